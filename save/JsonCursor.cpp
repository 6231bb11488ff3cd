/*
 * Reads JSON text in a single forward pass, with at_ as the offset of the next unread byte. A
 * caller peeks at the kind of the next value and calls the matching reader, which skips white
 * space, checks the syntax and moves at_ past the value. In a container, a true result from an
 * enter or next call means that one value must be consumed before the next such call. skipValue
 * drives these same steps, so skipped text is checked as strictly as text that is read. A syntax
 * error goes through fail, which throws, and validate turns that into a false result.
 */
#include "save/JsonCursor.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

namespace duskrun {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The caller passes at most 0x10FFFF and no surrogates, so four bytes are enough. Each
// continuation byte carries six bits: 0x20AC becomes 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, which is
// E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

} // namespace

// low and high bound the second byte, which is where overlong forms, surrogates and codes above
// 0x10FFFF show. After lead 0xE0, for example, a second byte below 0xA0 would spell a code that
// fits in two bytes. Leads 0xC0 and 0xC1 could only start overlong forms and are refused with the
// other bad leads.
size_t JsonCursor::utf8SequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F; // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

JsonCursor::JsonCursor(std::string_view text) : text_(text) {
  if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
}

// at_ counts from 0 and the message from 1; a skipped byte-order mark is included in the count.
void JsonCursor::fail(std::string_view problem) const {
  throw SyntaxError("not JSON: " + std::string(problem) + " at byte " + std::to_string(at_ + 1));
}

void JsonCursor::skipSpace() {
  while (at_ < text_.size()) {
    const char c = text_[at_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++at_;
  }
}

// Only the first character is judged and only white space is consumed, so "tru" peeks as True and
// fails later in readLiteral.
JsonCursor::Kind JsonCursor::peek() {
  skipSpace();
  if (at_ >= text_.size()) return Kind::End;
  switch (text_[at_]) {
  case '{': return Kind::Object;
  case '[': return Kind::Array;
  case '"': return Kind::String;
  case 't': return Kind::True;
  case 'f': return Kind::False;
  case 'n': return Kind::Null;
  case '-': return Kind::Number;
  default: return isDigit(text_[at_]) ? Kind::Number : Kind::Bad;
  }
}

const char* JsonCursor::kindName(Kind kind) {
  switch (kind) {
  case Kind::Object: return "object";
  case Kind::Array: return "array";
  case Kind::String: return "string";
  case Kind::Number: return "number";
  case Kind::True:
  case Kind::False: return "boolean";
  case Kind::Null: return "null";
  case Kind::End: return "end of text";
  case Kind::Bad: break;
  }
  return "something that is no value";
}

void JsonCursor::expect(char c, std::string_view what) {
  skipSpace();
  if (at_ >= text_.size()) fail(std::string("unexpected end, expected ") + std::string(what));
  if (text_[at_] != c) fail(std::string("expected ") + std::string(what));
  ++at_;
}

void JsonCursor::readKey(std::string& key) {
  skipSpace();
  if (at_ >= text_.size() || text_[at_] != '"') fail("expected a member name");
  readString(key);
  expect(':', "':'");
}

bool JsonCursor::enterObject(std::string& key) {
  expect('{', "'{'");
  skipSpace();
  if (at_ < text_.size() && text_[at_] == '}') {
    ++at_;
    return false;
  }
  readKey(key);
  return true;
}

// The comma is consumed before readKey demands a quote, so the trailing comma in {"a":1,} fails
// there.
bool JsonCursor::nextMember(std::string& key) {
  skipSpace();
  if (at_ < text_.size() && text_[at_] == '}') {
    ++at_;
    return false;
  }
  expect(',', "',' or '}'");
  readKey(key);
  return true;
}

bool JsonCursor::enterArray() {
  expect('[', "'['");
  skipSpace();
  if (at_ < text_.size() && text_[at_] == ']') {
    ++at_;
    return false;
  }
  return true;
}

// A trailing comma passes here: in [1,] the call returns true, and the error comes when the caller
// reads the value and meets ']'.
bool JsonCursor::nextElement() {
  skipSpace();
  if (at_ < text_.size() && text_[at_] == ']') {
    ++at_;
    return false;
  }
  expect(',', "',' or ']'");
  return true;
}

unsigned JsonCursor::readHex4() {
  if (text_.size() - at_ < 4) fail("unexpected end in a \\u escape");
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = text_[at_++];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else fail("bad hex digit in a \\u escape");
    value = value << 4 | digit;
  }
  return value;
}

void JsonCursor::appendEscape(std::string& out) {
  // at_ is just past the backslash.
  if (at_ >= text_.size()) fail("unexpected end in an escape");
  const char c = text_[at_++];
  switch (c) {
  case '"': out += '"'; return;
  case '\\': out += '\\'; return;
  case '/': out += '/'; return;
  case 'b': out += '\b'; return;
  case 'f': out += '\f'; return;
  case 'n': out += '\n'; return;
  case 'r': out += '\r'; return;
  case 't': out += '\t'; return;
  case 'u': break;
  // Steps back so that the reported position is that of the unknown character.
  default: --at_; fail("unknown escape");
  }
  std::uint32_t code = readHex4();
  if (code >= 0xDC00 && code <= 0xDFFF) fail("a low surrogate without a high one");
  if (code >= 0xD800 && code <= 0xDBFF) {
    if (text_.size() - at_ < 2 || text_[at_] != '\\' || text_[at_ + 1] != 'u')
      fail("a high surrogate without a low one");
    at_ += 2;
    const std::uint32_t low = readHex4();
    if (low < 0xDC00 || low > 0xDFFF) fail("a high surrogate without a low one");
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  appendUtf8(out, code);
}

// out is replaced, not appended to; if an error comes inside the string, it keeps the part decoded
// so far.
void JsonCursor::readString(std::string& out) {
  expect('"', "a string");
  out.clear();
  for (;;) {
    // Plain runs are copied whole; they are nearly all of every save's text.
    const size_t start = at_;
    while (at_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++at_;
    }
    out.append(text_.substr(start, at_ - start));
    if (at_ >= text_.size()) fail("unexpected end in a string");
    const unsigned char c = static_cast<unsigned char>(text_[at_]);
    if (c == '"') {
      ++at_;
      return;
    }
    if (c == '\\') {
      ++at_;
      appendEscape(out);
    } else if (c < 0x20) {
      fail("a control character in a string");
    } else {
      const size_t length = utf8SequenceLength(text_, at_);
      if (length == 0) fail("text that is not UTF-8");
      out.append(text_.substr(at_, length));
      at_ += length;
    }
  }
}

// The JSON grammar is scanned by hand first, since from_chars alone would also take forms such as
// "1." or "007"; then the scanned span is converted. number.text is a view into the source text
// and is valid only as long as that text.
JsonCursor::Number JsonCursor::readNumber() {
  skipSpace();
  const size_t start = at_;
  Number number;
  if (at_ < text_.size() && text_[at_] == '-') {
    number.negative = true;
    ++at_;
  }
  const auto digits = [&] {
    const size_t from = at_;
    while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    return at_ - from;
  };
  const size_t intStart = at_;
  const size_t intDigits = digits();
  if (intDigits == 0) fail("expected a digit");
  // Puts at_ on the digit after the zero, so "012" is reported at byte 2.
  if (intDigits > 1 && text_[intStart] == '0') {
    at_ = intStart + 1;
    fail("a number with a leading zero");
  }
  bool whole = true;
  if (at_ < text_.size() && text_[at_] == '.') {
    ++at_;
    whole = false;
    if (digits() == 0) fail("expected a digit after '.'");
  }
  if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
    ++at_;
    whole = false;
    if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
    if (digits() == 0) fail("expected a digit in the exponent");
  }
  number.text = text_.substr(start, at_ - start);
  const char* first = text_.data() + start;
  const char* last = text_.data() + at_;

  // Converts the digits without the sign into an unsigned magnitude, then allows a negative one up
  // to 2^63, so -9223372036854775808 is still exact. A whole number beyond the 64-bit range falls
  // through and is read as a double, with integer left false.
  if (whole) {
    const auto [end, ec] = std::from_chars(text_.data() + intStart, last, number.magnitude);
    constexpr std::uint64_t negativeLimit = std::uint64_t{1} << 63;
    if (ec == std::errc() && end == last && (!number.negative || number.magnitude <= negativeLimit)) {
      number.integer = true;
      // "-0" is the integer zero, as every reader has it.
      if (number.magnitude == 0) number.negative = false;
      const double size = static_cast<double>(number.magnitude);
      number.value = number.negative ? -size : size;
      return number;
    }
    // A magnitude past the negative limit was parsed successfully and would otherwise stay in the
    // result.
    number.magnitude = 0;
  }
  const auto [end, ec] = std::from_chars(first, last, number.value);
  if (ec == std::errc::result_out_of_range) {
    // Too small for a double reads as zero; too large is no number a double can hold.
    // The decimal exponent of the first significant digit tells the two apart.
    long exponent = 0;
    const auto ePos = number.text.find_first_of("eE");
    if (ePos != std::string_view::npos) {
      std::string_view e = number.text.substr(ePos + 1);
      if (!e.empty() && e[0] == '+') e.remove_prefix(1);
      // Exponents this long are out of range whichever way they point.
      if (std::from_chars(e.data(), e.data() + e.size(), exponent).ec != std::errc())
        exponent = e.starts_with('-') ? std::numeric_limits<long>::min() / 2 : std::numeric_limits<long>::max() / 2;
    }
    const std::string_view mantissa = number.text.substr(0, ePos);
    const size_t point = mantissa.find('.');
    const size_t significant = mantissa.find_first_of("123456789");
    if (significant == std::string_view::npos) {
      number.value = number.negative ? -0.0 : 0.0;
    } else {
      const long pointAt = static_cast<long>(point == std::string_view::npos ? mantissa.size() : point);
      const long digitAt = static_cast<long>(significant);
      // leading is the power of ten of the first nonzero digit: 2 for "123", -3 for "0.001". So
      // 123e400 gives 402 and fails, while 0.001e-400 gives -403 and reads as zero. The halved
      // limits above leave room for this sum without overflow.
      const long leading = digitAt < pointAt ? pointAt - digitAt - 1 : pointAt - digitAt;
      if (exponent + leading >= 0) fail("a number too large for a double");
      number.value = number.negative ? -0.0 : 0.0;
    }
  } else if (ec != std::errc() || end != last) {
    fail("a number that does not read");
  }
  return number;
}

void JsonCursor::readLiteral(std::string_view word) {
  skipSpace();
  if (text_.substr(at_, word.size()) != word) fail("expected " + std::string(word));
  at_ += word.size();
}

bool JsonCursor::readBool() {
  const Kind kind = peek();
  if (kind == Kind::True) {
    readLiteral("true");
    return true;
  }
  if (kind == Kind::False) {
    readLiteral("false");
    return false;
  }
  fail("expected true or false");
}

void JsonCursor::readNull() { readLiteral("null"); }

// The stack of open containers replaces recursion, so deep nesting uses heap rather than call
// stack. In [1,{"a":2}], '[' pushes false; 1 is complete and nextElement takes the comma; '{'
// pushes true and takes the name; after 2, nextMember takes '}' and pops, nextElement takes ']'
// and pops, and the empty stack ends the value.
void JsonCursor::skipValue() {
  // One entry per open container: true for an object, false for an array.
  std::vector<bool> open;
  for (;;) {
    // An empty container is consumed whole by its enter call, so it is not pushed and counts as a
    // complete value.
    bool opened = false;
    switch (peek()) {
    case Kind::Object:
      if (enterObject(scratch_)) {
        open.push_back(true);
        opened = true;
      }
      break;
    case Kind::Array:
      if (enterArray()) {
        open.push_back(false);
        opened = true;
      }
      break;
    case Kind::String: readString(scratch_); break;
    case Kind::Number: readNumber(); break;
    case Kind::True: readLiteral("true"); break;
    case Kind::False: readLiteral("false"); break;
    case Kind::Null: readLiteral("null"); break;
    case Kind::End: fail("unexpected end, expected a value");
    case Kind::Bad: fail("expected a value");
    }
    if (opened) continue;
    // A value is complete: close every container it completes, until one goes on.
    for (;;) {
      if (open.empty()) return;
      if (open.back() ? nextMember(scratch_) : nextElement()) break;
      open.pop_back();
    }
  }
}

void JsonCursor::finish() {
  skipSpace();
  if (at_ < text_.size()) fail("more text after the document");
}

// Only SyntaxError is caught; another exception, such as std::bad_alloc, reaches the caller. error
// is left untouched on success.
bool JsonCursor::validate(std::string_view text, std::string* error) {
  try {
    JsonCursor cursor(text);
    cursor.skipValue();
    cursor.finish();
    return true;
  } catch (const SyntaxError& e) {
    if (error) *error = e.what();
  }
  return false;
}

} // namespace duskrun
