/*
 * Tests a JSON reader that walks over text in place, at three levels. validate judges a whole
 * document and gives an error text, readString decodes one string, and readNumber reports a
 * number's form as well as its value. Documents and strings are also put to nlohmann-json, so a
 * wrong expectation in the tables fails as well as a wrong reader.
 */
#include "save/JsonCursor.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace duskrun {
namespace {

// Every case is also put to nlohmann-json, a conforming reader, which must agree.
TEST(JsonCursor, AcceptsExactlyWhatAConformingReaderAccepts) {
  struct Case {
    std::string text;
    bool json;
  };
  const Case cases[] = {
      {"{}", true},
      {" \t\r\n{ \"a\" : [ 1 , -2.5e+3 , true , false , null , \"x\" , { } , [ ] ] } \n", true},
      {"5", true},
      {"\"\"", true},
      {"\xEF\xBB\xBF{}", true},
      {"\xEF\xBB{}", false},
      {"", false},
      {" ", false},
      {"{", false},
      {"{\"a\"}", false},
      {"{\"a\":}", false},
      {"{\"a\":1,}", false},
      {"[1,]", false},
      {"[,1]", false},
      {"[1 2]", false},
      {"{'a':1}", false},
      {"{a:1}", false},
      {"{} {}", false},
      {"{}x", false},
      {"// note\n{}", false},
      {"tru", false},
      {"truex", false},
      {"nul", false},
      {"NaN", false},
      {"Infinity", false},
      {"-", false},
      {"+1", false},
      {"01", false},
      {"-01", false},
      {"1.", false},
      {".5", false},
      {"1e", false},
      {"1e+", false},
      {"0.5e-3", true},
      {"-0", true},
      {"1E400", false},
      {"-1e400", false},
      {"1e-400", true},
      {"123456789012345678901234567890", true},
      {"-9223372036854775809", true},
      {"1e99999999999999999999", false},
      {"0e99999999999999999999", true},
      {"\"\\u00e9\\n\\t\\/\\\\\\\"\"", true},
      {"\"\\ud83d\\ude00\"", true},
      {"\"\\ud83d\"", false},
      {"\"\\ud83dx\"", false},
      {"\"\\ude00\"", false},
      {"\"\\ud83d\\u0041\"", false},
      {"\"\\u12\"", false},
      {"\"\\u12g4\"", false},
      {"\"\\x41\"", false},
      {"\"\\'\"", false},
      {"\"tab\there\"", false},
      {std::string("\"nul\0byte\"", 10), false},
      {"\"\x7f\"", true},
      {"\"h\xc3\xa9ros \xe2\x98\x85 \xf0\x9f\x90\x89\"", true},
      {"\"\xc3\"", false},
      {"\"\xc0\xaf\"", false},         // overlong
      {"\"\xe0\x80\xaf\"", false},     // overlong
      {"\"\xed\xa0\x80\"", false},     // a surrogate in UTF-8
      {"\"\xf4\x90\x80\x80\"", false}, // past U+10FFFF
      {"\"\xff\"", false},
      {"\"unterminated", false},
      {"[[[[[[[[[[]]]]]]]]]]", true},
      {"[[[[[[[[[[]]]]]]]]]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_EQ(JsonCursor::validate(c.text, &error), c.json) << error;
    EXPECT_EQ(nlohmann::json::accept(c.text), c.json) << "the cases disagree with nlohmann-json";
    if (!c.json) {
      // rfind with position 0 can match only at the start, so this asks for the prefix "not JSON"
      // and not just for the words somewhere in the error.
      EXPECT_EQ(error.rfind("not JSON", 0), 0u) << error;
    }
  }
}

// A reader that calls itself for each bracket would need 200000 nested calls here and could run
// out of stack.
TEST(JsonCursor, SkipsAnyDepthWithoutRecursing) {
  const size_t depth = 200000;
  const std::string deep = std::string(depth, '[') + std::string(depth, ']');
  EXPECT_TRUE(JsonCursor::validate(deep));
  // Dropping the first character leaves one closing bracket too many, so the open brackets have to
  // be counted at this depth too.
  EXPECT_FALSE(JsonCursor::validate(deep.substr(1)));
}

TEST(JsonCursor, DecodesStrings) {
  const std::pair<std::string, std::string> cases[] = {
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u2605\uD83D\uDE00")", "A\xc3\xa9\xe2\x98\x85\xf0\x9f\x98\x80"},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"h\xc3\xa9ros\"", "h\xc3\xa9ros"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    JsonCursor cursor(text);
    std::string out;
    cursor.readString(out);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), expected);
  }
}

TEST(JsonCursor, ReadsNumbersAsIntegersWhileTheyFitAndAsTheNearestDoubleElse) {
  // A number counts as an integer when it has no fraction or exponent and fits 64 bits, up to 2^64
  // - 1 above zero and down to -2^63 below. Its size is then in magnitude and its sign in
  // negative. One step past either end, only the double is left. The text -0 is an integer with no
  // sign, while -0.0 is a double and keeps its sign.
  struct Case {
    const char* text;
    bool integer;
    bool negative;
    std::uint64_t magnitude;
    double value;
  };
  const Case cases[] = {
      {"0", true, false, 0, 0.0},
      {"-0", true, false, 0, 0.0},
      {"255", true, false, 255, 255.0},
      {"-128", true, true, 128, -128.0},
      {"18446744073709551615", true, false, 18446744073709551615u, 18446744073709551615.0},
      {"18446744073709551616", false, false, 0, 18446744073709551616.0},
      {"-9223372036854775808", true, true, 9223372036854775808u, -9223372036854775808.0},
      {"-9223372036854775809", false, true, 0, -9223372036854775809.0},
      {"1.0", false, false, 0, 1.0},
      {"2e0", false, false, 0, 2.0},
      {"0.1", false, false, 0, 0.1},
      {"-0.0", false, true, 0, -0.0},
      {"4.9406564584124654e-324", false, false, 0, 4.9406564584124654e-324},
      {"1e-400", false, false, 0, 0.0},
      {"-1e-400", false, true, 0, -0.0},
      {"1.7976931348623157e308", false, false, 0, 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    JsonCursor cursor(c.text);
    const JsonCursor::Number n = cursor.readNumber();
    cursor.finish();
    EXPECT_EQ(n.integer, c.integer);
    EXPECT_EQ(n.negative, c.negative);
    // Magnitude is compared only for integers. The zeros in the other rows are fillers.
    if (c.integer) {
      EXPECT_EQ(n.magnitude, c.magnitude);
    }
    EXPECT_EQ(n.value, c.value);
    // 0.0 and -0.0 compare equal, so the line above cannot see a lost sign, for example in
    // -1e-400.
    EXPECT_EQ(std::signbit(n.value), std::signbit(c.value));
    // The number's own spelling is kept too, so digits that the double rounds away can still be
    // read.
    EXPECT_EQ(n.text, c.text);
  }
}

} // namespace
} // namespace duskrun
