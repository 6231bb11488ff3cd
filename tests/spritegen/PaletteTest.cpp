/*
 * Tests Palette::parse from both sides. The small fixture palette must resolve letters to indices,
 * colours, an outline and shades, and each bad JSON text must give no palette but at least one
 * diagnostic that names the file and the reason. The bad texts form one table, several of them
 * built on a shared opening so that only the faulty entry differs.
 */
#include "SpritegenFixtures.h"

#include <gmock/gmock.h>

namespace duskrun::spritegen {
namespace {

using ::testing::HasSubstr;

TEST(Palette, TransparentComesFirstAndShadesResolve) {
  Palette palette = test::smallPalette();
  ASSERT_EQ(palette.colours().size(), 4u);
  EXPECT_EQ(palette.colours()[0].letter, '.');
  EXPECT_EQ(palette.indexOf('.'), Palette::kTransparent);
  EXPECT_EQ(palette.colours()[*palette.indexOf('K')].rgba, (std::array<std::uint8_t, 4>{0x10, 0x10, 0x10, 0xff}));
  EXPECT_EQ(palette.outlineIndex(), *palette.indexOf('K'));
  EXPECT_EQ(palette.shadeOf(*palette.indexOf('b')), *palette.indexOf('a'));
  // 'a' is its own shade, so shading it again changes nothing.
  EXPECT_EQ(palette.shadeOf(*palette.indexOf('a')), *palette.indexOf('a'));
  EXPECT_FALSE(palette.indexOf('z').has_value());
}

std::string tooMany() {
  std::string colours = R"({"letter": ".", "rgba": "#00000000"})";
  // These 32 letters and the '.' make 33 entries, one over the limit: the transparent entry counts
  // as well.
  for (char letter : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef"))
    colours += std::string(R"(, {"letter": ")") + letter + R"(", "rgba": "#102030"})";
  return R"({"transparent": ".", "outline": "A", "colours": [)" + colours + "]}";
}

struct BadPalette {
  const char* label;
  std::string json;
  const char* expected;
};
// A failing case names itself.
void PrintTo(const BadPalette& c, std::ostream* out) { *out << c.label; }

class PaletteFaults : public ::testing::TestWithParam<BadPalette> {};

TEST_P(PaletteFaults, AreRejectedWithAReason) {
  Diagnostics errors;
  EXPECT_FALSE(Palette::parse(GetParam().json, "palette.json", errors).has_value());
  ASSERT_FALSE(errors.empty());
  EXPECT_THAT(errors.front().text(), HasSubstr("palette.json"));
  EXPECT_THAT(test::allText(errors), HasSubstr(GetParam().expected));
}

// Ends after the transparent entry and its comma, so a case must add at least one more colour and
// close the array and the object.
const char* kHead = R"({"transparent": ".", "outline": "K", "colours": [{"letter": ".", "rgba": "#00000000"}, )";

// kHead is wrapped in std::string because two character pointers cannot be joined with +.
// opaque_transparent writes out its own opening, since its fault lies in the very entry kHead
// supplies.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteFaults,
    ::testing::Values(
        BadPalette{"not_json", "{", "not a JSON object"},
        BadPalette{"too_many", tooMany(), "at most 32"},
        BadPalette{"duplicate", std::string(kHead) + R"({"letter": "K", "rgba": "#000000"}, {"letter": "K", "rgba": "#ffffff"}]})", "used for two colours"},
        BadPalette{"bad_hex", std::string(kHead) + R"({"letter": "K", "rgba": "#00zz00"}]})", "#rrggbb"},
        BadPalette{"hash_letter", std::string(kHead) + R"({"letter": "#", "rgba": "#000000"}]})", "one-character"},
        BadPalette{"no_outline", std::string(kHead) + R"({"letter": "a", "rgba": "#000000"}]})", "outline letter 'K'"},
        BadPalette{"opaque_transparent", R"({"transparent": ".", "outline": "K", "colours": [{"letter": ".", "rgba": "#000000"}, {"letter": "K", "rgba": "#000000"}]})", "alpha 00"},
        BadPalette{"unknown_shade", std::string(kHead) + R"({"letter": "K", "rgba": "#000000", "shade": "q"}]})", "shades to 'q'"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace duskrun::spritegen
