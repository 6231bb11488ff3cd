#pragma once
// A strict JSON reader (RFC 8259) that hands out one value at a time, so the save is
// read straight into its records without building a tree of the document first: the
// tree is most of the time a load takes. It accepts exactly the texts a conforming
// parser accepts: UTF-8 only, no comments, no trailing commas, no lone surrogates, no
// number too large for a double. Any nesting depth is fine, as skipping is iterative.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace duskrun {

class JsonCursor {
public:
  enum class Kind { Object, Array, String, Number, True, False, Null, End, Bad };

  struct Number {
    // Written without fraction or exponent and within the 64-bit integers; then
    // magnitude and negative say the value exactly.
    bool integer = false;
    bool negative = false;
    std::uint64_t magnitude = 0;
    // The nearest double, always.
    double value = 0;
    std::string_view text;
  };

  // Every failure of the text to be JSON; what() starts with "not JSON".
  class SyntaxError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
  };

  // A leading UTF-8 byte-order mark is skipped, as other JSON readers do.
  explicit JsonCursor(std::string_view text);

  // What the next value is, after any white space; End when only white space is left,
  // Bad when the next character starts no value.
  Kind peek();
  static const char* kindName(Kind kind);

  // Consumes '{'; true when a member follows, its name in key and its ':' consumed.
  bool enterObject(std::string& key);
  // Consumes ',' and the next member's name and ':' (true), or the closing '}' (false).
  bool nextMember(std::string& key);
  // Consumes '['; true when an element follows.
  bool enterArray();
  // Consumes ',' (true: another element follows) or the closing ']' (false).
  bool nextElement();

  void readString(std::string& out);
  Number readNumber();
  bool readBool();
  void readNull();
  // Consumes the next value whole, whatever it is.
  void skipValue();
  // Only white space may be left.
  void finish();

  // True when the whole text is one JSON value; else false and why.
  static bool validate(std::string_view text, std::string* error = nullptr);

  // Length of the well-formed UTF-8 sequence whose lead byte (0x80 or above) is
  // text[i], or 0 when there is none there.
  static size_t utf8SequenceLength(std::string_view text, size_t i);

private:
  [[noreturn]] void fail(std::string_view problem) const;
  void skipSpace();
  void expect(char c, std::string_view what);
  void readKey(std::string& key);
  void readLiteral(std::string_view word);
  void appendEscape(std::string& out);
  unsigned readHex4();

  std::string_view text_;
  size_t at_ = 0;
  std::string scratch_;
};

} // namespace duskrun
