/*
 * Checks password-based text encryption against fixed cipher texts, then checks how damaged input
 * is turned down. Encrypt pads, enciphers and writes Base64, and Decrypt undoes those steps in
 * reverse, so bad input can fail at the Base64, at the block length or at the padding. The failure
 * tests look for a word in the error text that tells which of the three stopped it. No salt or
 * random start value goes in, so the same text and password give the same cipher text and can be
 * compared literally.
 */
#include "save/Encryption.h"

#include <gtest/gtest.h>

#include <random>

namespace duskrun {
namespace {

// Expected values come from the command line, not from this code:
//   K=$(printf %s duskrun-test-key | md5sum | cut -c1-32)
//   printf '<plain>' | openssl enc -des-ede -K "$K" -nosalt | base64 -w0
constexpr const char* testPassword = "duskrun-test-key";

struct KnownAnswer {
  const char* name;
  std::string plain;
  const char* cipher;
};

// Cipher sizes follow from the padding. Empty text becomes 8 bytes, or 12 Base64 characters, and
// "12345678" becomes 16 bytes, or 24 characters. The non-ASCII text is 17 bytes in UTF-8, so it
// fills three blocks, or 32 characters.
const KnownAnswer knownAnswers[] = {
    {"empty text is one block of padding", "", "PQqiYMm6exs="},
    {"eight bytes get a whole block of padding", "12345678", "8LKe0JWFPu58FlDanbm5Qf=="},
    {"non-ASCII text is enciphered as UTF-8", "H\xc3\xa9ros \xe2\x98\x85 \xe5\x8b\x87\xe8\x80\x85",
     "zhCKxhwqEGsQ4c2JpG6DJwO5GgOBUoLo"},
    {"a small document", R"({"music":0.4})", "CYsJDZKqw6AzQ6hi6CpKSw=="},
};

TEST(Encryption, KeyIsTheMd5OfThePassword) {
  // printf %s duskrun-test-key | md5sum
  const std::array<std::uint8_t, 16> expected{0xe4, 0xb2, 0xb8, 0x13, 0xb3, 0xb0, 0xdf, 0x47,
                                              0xab, 0xee, 0x46, 0xb3, 0x4b, 0xd0, 0xe1, 0xc6};
  EXPECT_EQ(Encryption::keyFor(testPassword), expected);
}

TEST(Encryption, MatchesKnownAnswersBothWays) {
  for (const auto& answer : knownAnswers) {
    SCOPED_TRACE(answer.name);
    EXPECT_EQ(Encryption::Encrypt(answer.plain, testPassword), std::optional<std::string>(answer.cipher));
    EXPECT_EQ(Encryption::Decrypt(answer.cipher, testPassword), std::optional<std::string>(answer.plain));
  }
}

TEST(Encryption, RoundTripsEveryLengthAroundTheBlockSize) {
  // The fixed seed gives the same bytes on each run, so a failing length can be repeated.
  std::mt19937 random(7);
  for (size_t length = 0; length <= 40; ++length) {
    std::string plain(length, '\0');
    // Keeps the low byte of each random number, so NUL and bytes that are not valid UTF-8 can
    // occur. The cipher has to treat the text as plain bytes.
    for (char& c : plain) c = static_cast<char>(random());
    const auto cipher = Encryption::Encrypt(plain, testPassword);
    // Must stop the test on failure, since the next checks dereference the result.
    ASSERT_TRUE(cipher);
    // PKCS#7 always adds 1 to 8 bytes.
    EXPECT_EQ(Encryption::fromBase64(*cipher)->size(), (length / 8 + 1) * 8);
    EXPECT_EQ(Encryption::Decrypt(*cipher, testPassword), plain) << "length " << length;
  }
}

// The cipher text is the known answer for "12345678". Under another key its last block deciphers
// to other bytes, and those do not end in valid padding.
TEST(Encryption, AnotherPasswordFailsOnThePadding) {
  std::string error;
  EXPECT_FALSE(Encryption::Decrypt("8LKe0JWFPu58FlDanbm5Qf==", "another-password", &error));
  EXPECT_NE(error.find("padding"), std::string::npos) << error;
}

TEST(Encryption, RejectsBadPadding) {
  // Single blocks enciphered without padding (openssl enc -nopad), so the deciphered
  // last block ends in bytes PKCS#7 never makes.
  struct Case {
    const char* name;
    const char* cipher;
  };
  // The last byte of the final block gives the pad length, which must be 1 to 8, and that many
  // bytes must all hold the same value. In the third case the last byte says 3 but the one before
  // it is 2.
  const Case cases[] = {
      {"pad byte 0", "/43LvaK1RnE="},
      {"pad byte 9, longer than a block", "ZbNCyc6N/H4="},
      {"pad bytes that disagree (03 02 03)", "n+Z6OF78bxs="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(Encryption::Decrypt(c.cipher, testPassword, &error));
    EXPECT_NE(error.find("padding"), std::string::npos) << error;
  }
  // The same kind of block with one byte of valid padding reads.
  EXPECT_EQ(Encryption::Decrypt("lEwoCP0I/Z8=", testPassword), std::optional<std::string>("ABCDEFG"));
}

TEST(Encryption, RejectsCipherTextOfTheWrongLength) {
  struct Case {
    const char* name;
    const char* text;
  };
  // All of these are well-formed Base64, so the length check has to catch them. Empty input is
  // wrong too, because even empty text enciphers to one 8-byte block.
  const Case cases[] = {
      {"nothing", ""},
      {"twelve bytes", "AAAAAAAAAAAAAAAA"},
      {"one byte", "AA=="},
      {"seven bytes", "8LSu9SRFXQ=="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(Encryption::Decrypt(c.text, testPassword, &error));
    EXPECT_NE(error.find("block"), std::string::npos) << error;
  }
}

TEST(Encryption, Base64IsStrictButSkipsWhiteSpace) {
  struct Case {
    const char* name;
    std::string text;
    bool reads;
  };
  // In the stray bits case the last character before "==" carries only two data bits. The w is
  // 110000 and the x is 110001, so x sets a bit that belongs to no byte. The NUL case passes its
  // length of 24, as the string would otherwise end at the NUL.
  const Case cases[] = {
      {"plain", "8LKe0JWFPu58FlDanbm5Qf==", true},
      {"trailing line break", "8LKe0JWFPu58FlDanbm5Qf==\n", true},
      {"wrapped lines", "8LSu9SRF\r\nXf89CqJg\nybp7Gw==", true},
      {"missing padding", "8LSu9SRFXf89CqJgybp7Gw", false},
      {"too much padding", "8LKe0JWFPu58FlDanbm5Qf===", false},
      {"padding in the middle", "8LSu9SRF=f89CqJgybp7Gw==", false},
      {"character outside the alphabet", "8LSu9SRFXf89CqJg*bp7Gw==", false},
      {"URL-safe alphabet", "8LSu9SRFXf89CqJgybp7Gw-_", false},
      {"stray bits before padding", "8LSu9SRFXf89CqJgybp7Gx==", false},
      {"a NUL byte", std::string("8LSu9SRF\0f89CqJgybp7Gw==", 24), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto bytes = Encryption::fromBase64(c.text, &error);
    EXPECT_EQ(bytes.has_value(), c.reads) << error;
    if (!c.reads) {
      EXPECT_NE(error.find("Base64"), std::string::npos) << error;
    }
    if (c.reads) {
      // The accepted spellings differ only in white space, so they all decipher to the same text.
      EXPECT_EQ(Encryption::Decrypt(c.text, testPassword), std::optional<std::string>("12345678"));
    }
  }
}

TEST(Encryption, Base64MatchesTheStandardEncoding) {
  // RFC 4648 test vectors.
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(Encryption::toBase64(plain), encoded);
    EXPECT_EQ(Encryption::fromBase64(encoded), std::optional<std::string>(plain));
  }
  // Runs through all 256 byte values, including NUL and those above 127. As 256 is 3 * 85 + 1, the
  // encoding also ends in two padding characters.
  std::string every;
  for (int i = 0; i < 256; ++i) every += static_cast<char>(i);
  EXPECT_EQ(Encryption::fromBase64(Encryption::toBase64(every)), every);
}

} // namespace
} // namespace duskrun
