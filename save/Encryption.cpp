/*
 * Enciphers text into Base64 and back again. Encrypt derives a key from the hash text, runs the
 * cipher and encodes the bytes; Decrypt goes the other way, decoding and checking the length
 * before the cipher runs. Both share runCipher, where a flag sets the direction. Failure is
 * returned as nullopt, with a reason written to error if the caller passed a string.
 */
#include "save/Encryption.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace duskrun {
namespace {

// The DES block size in bytes; it sizes the output buffer and the length check in Decrypt.
constexpr int blockSize = 8;

// Lets the unique_ptr release the context on every return path of runCipher.
struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The reason OpenSSL gives for its last failure; also empties its error queue so a
// stale entry never explains a later call.
std::string takeOpenSslError(std::string_view fallback) {
  // Takes the oldest queued entry before the clear drops the rest. Code 0 means the queue was
  // empty, so the fallback text is used.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string(fallback);
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

std::optional<std::string> runCipher(std::string_view input, std::string_view hash, bool encrypt, std::string* error) {
  // The cipher's lengths are ints; no save comes near this.
  if (input.size() > static_cast<size_t>(INT_MAX - 2 * blockSize)) {
    setError(error, "text too long to encipher");
    return std::nullopt;
  }
  // The same hash text must be given for both directions, as the key is derived anew on each call.
  const auto key = Encryption::keyFor(hash);
  if (!key) {
    setError(error, "cannot make the key: " + takeOpenSslError("MD5 unavailable"));
    return std::nullopt;
  }
  CipherContext context(EVP_CIPHER_CTX_new());
  // Two-key triple DES takes a 16-byte key, exactly what keyFor yields. ECB mode has no
  // initialisation vector, hence the null after the key.
  if (!context ||
      EVP_CipherInit_ex(context.get(), EVP_des_ede_ecb(), nullptr, key->data(), nullptr, encrypt ? 1 : 0) != 1) {
    setError(error, "cipher set-up failed: " + takeOpenSslError("no reason given"));
    return std::nullopt;
  }
  // Padding adds 1 to 8 bytes when enciphering, so one spare block is enough: 5 bytes become 8,
  // and 16 become 24.
  std::string output(input.size() + blockSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(output.data());
  int written = 0;
  int finalWritten = 0;
  if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1) {
    setError(error, "cipher failed: " + takeOpenSslError("no reason given"));
    return std::nullopt;
  }
  // The last block is written after the bytes Update produced. When deciphering, this is also
  // where the padding is checked and removed, so success is known only here.
  if (EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1) {
    setError(error, encrypt ? "cipher failed: " + takeOpenSslError("no reason given")
                            : "bad padding (wrong password or damaged file): " + takeOpenSslError("bad decrypt"));
    return std::nullopt;
  }
  // Cuts the buffer to the bytes really written, dropping the unused spare.
  output.resize(static_cast<size_t>(written + finalWritten));
  return output;
}

// Value of each Base64 character, -1 for everything else.
constexpr std::array<std::int8_t, 256> base64Values = [] {
  std::array<std::int8_t, 256> values{};
  // Zero cannot mark an invalid character, since it is the value of 'A'.
  values.fill(-1);
  constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}();

// The unsigned parameter keeps the index within 0 to 255; a plain char could be negative.
int base64Value(unsigned char c) { return base64Values[c]; }

bool isAsciiSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

std::optional<std::array<std::uint8_t, 16>> Encryption::keyFor(std::string_view hash) {
  std::array<std::uint8_t, 16> key{};
  unsigned int length = 0;
  // MD5 sits in the default provider; a build whose OpenSSL lacks it can read and
  // write no save at all, and says so through the cipher calls.
  if (EVP_Digest(hash.data(), hash.size(), key.data(), &length, EVP_md5(), nullptr) != 1 || length != key.size())
    return std::nullopt;
  return key;
}

std::string Encryption::toBase64(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Each started group of 3 bytes takes 4 characters. Filling with '=' first means a short last
  // group writes only its data characters and the padding is already there.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  size_t i = 0;
  size_t o = 0;
  const auto at = [&](size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out[o++] = alphabet[n >> 18 & 63];
    out[o++] = alphabet[n >> 12 & 63];
    out[o++] = alphabet[n >> 6 & 63];
    out[o++] = alphabet[n & 63];
  }
  if (bytes.size() - i == 1) {
    const std::uint32_t n = at(i) << 16;
    out[o++] = alphabet[n >> 18 & 63];
    out[o++] = alphabet[n >> 12 & 63];
  } else if (bytes.size() - i == 2) {
    // Two bytes give 16 bits, spread over three characters with two zero bits at the end: "Ma"
    // becomes "TWE=".
    const std::uint32_t n = at(i) << 16 | at(i + 1) << 8;
    out[o++] = alphabet[n >> 18 & 63];
    out[o++] = alphabet[n >> 12 & 63];
    out[o++] = alphabet[n >> 6 & 63];
  }
  return out;
}

std::optional<std::string> Encryption::fromBase64(std::string_view text, std::string* error) {
  // White space is rare (only in hand-made files), so the text is copied only then.
  std::string compact;
  std::string_view chars = text;
  if (std::any_of(text.begin(), text.end(), [](char c) { return isAsciiSpace(static_cast<unsigned char>(c)); })) {
    compact.reserve(text.size());
    for (const char c : text)
      if (!isAsciiSpace(static_cast<unsigned char>(c))) compact += c;
    chars = compact;
  }
  if (chars.size() % 4 != 0) {
    setError(error, "bad Base64: " + std::to_string(chars.size()) + " characters, not a whole number of 4-character groups");
    return std::nullopt;
  }
  // At most two '=' count as padding. One anywhere else has no Base64 value and is refused in the
  // loop below.
  size_t padding = 0;
  while (padding < 2 && padding < chars.size() && chars[chars.size() - 1 - padding] == '=') ++padding;
  const size_t dataChars = chars.size() - padding;
  // Each character carries 6 bits and the division drops the leftovers: 7 data characters hold 42
  // bits, so 5 bytes.
  std::string out(dataChars * 6 / 8, '\0');
  size_t o = 0;
  std::uint32_t bits = 0;
  for (size_t i = 0; i < dataChars; ++i) {
    const int value = base64Value(static_cast<unsigned char>(chars[i]));
    if (value < 0) {
      // The position counts from 1 in the text after white space is removed.
      setError(error, "bad Base64: unexpected character at position " + std::to_string(i + 1));
      return std::nullopt;
    }
    bits = bits << 6 | static_cast<std::uint32_t>(value);
    // Four characters fill 24 bits, which leave as three bytes; the reset leaves bits holding only
    // a short last group after the loop.
    if (i % 4 == 3) {
      out[o++] = static_cast<char>(bits >> 16 & 0xFF);
      out[o++] = static_cast<char>(bits >> 8 & 0xFF);
      out[o++] = static_cast<char>(bits & 0xFF);
      bits = 0;
    }
  }
  // The bits a padded last group leaves over must be zero, or two texts would stand
  // for the same bytes.
  if (padding == 1) {
    // Three characters hold 18 bits: two bytes and two spare bits. "TWE=" gives 79236, whose
    // shifts by 10 and 2 yield 77 and 97, "Ma" again.
    if (bits & 0x3) {
      setError(error, "bad Base64: stray bits before the padding");
      return std::nullopt;
    }
    out[o++] = static_cast<char>(bits >> 10 & 0xFF);
    out[o++] = static_cast<char>(bits >> 2 & 0xFF);
  } else if (padding == 2) {
    // Two characters hold 12 bits: one byte and four spare bits.
    if (bits & 0xF) {
      setError(error, "bad Base64: stray bits before the padding");
      return std::nullopt;
    }
    out[o++] = static_cast<char>(bits >> 4 & 0xFF);
  }
  return out;
}

std::optional<std::string> Encryption::Encrypt(std::string_view input, std::string_view hash, std::string* error) {
  auto cipher = runCipher(input, hash, true, error);
  if (!cipher) return std::nullopt;
  return toBase64(*cipher);
}

std::optional<std::string> Encryption::Decrypt(std::string_view input, std::string_view hash, std::string* error) {
  auto cipher = fromBase64(input, error);
  if (!cipher) return std::nullopt;
  // Padding makes even an empty text encipher to one full block, so zero bytes cannot come from
  // Encrypt.
  if (cipher->empty() || cipher->size() % blockSize != 0) {
    setError(error, "cipher text is " + std::to_string(cipher->size()) + " bytes, not a whole number of " +
                        std::to_string(blockSize) + "-byte blocks");
    return std::nullopt;
  }
  return runCipher(*cipher, hash, false, error);
}

} // namespace duskrun
