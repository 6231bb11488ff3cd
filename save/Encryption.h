#pragma once
// The save cipher: Base64 of two-key Triple-DES (ECB, PKCS#7) of the text, keyed by
// the MD5 of a password. Stateless; every call sets up and releases its own objects.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duskrun {

class Encryption {
public:
  // Base64 of the cipher text of input, or nothing (and why, in *error) when the
  // cipher library fails.
  static std::optional<std::string> Encrypt(std::string_view input, std::string_view hash,
                                            std::string* error = nullptr);
  // The plain text, or nothing (and why) when input is not Base64, not a whole number
  // of cipher blocks, or does not decipher to valid padding (mostly: another password).
  static std::optional<std::string> Decrypt(std::string_view input, std::string_view hash,
                                            std::string* error = nullptr);

  // The 16-byte Triple-DES key a password gives: its MD5 digest. Nothing when the
  // digest is unavailable, so that no file is ever written under a made-up key.
  static std::optional<std::array<std::uint8_t, 16>> keyFor(std::string_view hash);

  // Standard Base64 with padding and no line breaks.
  static std::string toBase64(std::string_view bytes);
  // Strict standard Base64: only the alphabet, padding only at the end, whole quads.
  // ASCII white space is skipped, as hand-edited files and base64(1) add line breaks.
  static std::optional<std::string> fromBase64(std::string_view text, std::string* error = nullptr);
};

} // namespace duskrun
