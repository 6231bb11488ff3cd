/*
 * Feeds short art texts to parseArt with the small fixture palette and checks both outcomes. A
 * well-formed sheet must come back as parts, frames and clips with the right fields, while each
 * faulty text must give no document and a diagnostic with file, line and reason. The faulty texts
 * sit in one table run by a single parameterised test. Frames are checked here as recorded
 * operations, not as drawn pixels.
 */
#include "SpritegenFixtures.h"

#include <gmock/gmock.h>

namespace duskrun::spritegen {
namespace {

using ::testing::HasSubstr;

TEST(ArtParser, ReadsPartsFramesAndClips) {
  Palette palette = test::smallPalette();
  Diagnostics errors;
  auto doc = parseArt(R"(# a comment
sheet hero
size 6 5
pivot 3 0
outline on
part body
  ab
  ba
end
frame run/0
  place body 1 1 flip shade
end
frame run/1
  place body 2 1 outlined
  pivot 2 1
end
tile floor
  aaaa
end
clip run 12 loop run/0..1
clip stop 4 once run/1
)",
                      "hero.txt", palette, errors);
  ASSERT_TRUE(doc.has_value()) << test::allText(errors);
  EXPECT_EQ(doc->name, "hero");
  EXPECT_TRUE(doc->outline);
  ASSERT_EQ(doc->parts.size(), 2u);
  EXPECT_EQ(doc->parts.at("body").pixels.width(), 2);
  // Pixels are addressed as column, then row: (1, 0) is the second letter of the first row, "ab".
  EXPECT_EQ(doc->parts.at("body").pixels.at(1, 0), *palette.indexOf('b'));
  // Two frames and the tile, kept in the order they were written.
  ASSERT_EQ(doc->frames.size(), 3u);
  const FrameDef& run0 = doc->frames[0];
  // run/0 gives no size of its own and takes the sheet's 6 by 5.
  EXPECT_EQ(run0.width, 6);
  EXPECT_EQ(run0.height, 5);
  ASSERT_EQ(run0.ops.size(), 1u);
  EXPECT_TRUE(run0.ops[0].flip);
  EXPECT_TRUE(run0.ops[0].shade);
  EXPECT_FALSE(run0.ops[0].outlined);
  EXPECT_EQ(run0.ops[0].line, 11);
  // The frame's own pivot wins over the sheet's 3 0.
  EXPECT_EQ(doc->frames[1].pivot, (std::pair{2, 1}));
  // A tile is a frame the size of its rows.
  EXPECT_EQ(doc->frames[2].name, "floor");
  EXPECT_EQ(doc->frames[2].width, 4);
  EXPECT_EQ(doc->frames[2].height, 1);
  ASSERT_EQ(doc->clips.size(), 2u);
  // The range run/0..1 is spelled out into one name per frame, both ends included.
  EXPECT_EQ(doc->clips[0].frames, (std::vector<std::string>{"run/0", "run/1"}));
  EXPECT_EQ(doc->clips[0].fps, 12);
  EXPECT_TRUE(doc->clips[0].loop);
  EXPECT_FALSE(doc->clips[1].loop);
}

// The label becomes the end of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct BadArt {
  const char* label;
  const char* text;
  const char* expected; // file:line: and the reason
};
// A failing case names itself.
void PrintTo(const BadArt& c, std::ostream* out) { *out << c.label; }

class ArtFaults : public ::testing::TestWithParam<BadArt> {};

TEST_P(ArtFaults, NameFileLineAndReason) {
  Palette palette = test::smallPalette();
  Diagnostics errors;
  EXPECT_FALSE(parseArt(GetParam().text, "art.txt", palette, errors).has_value());
  // Matched as a substring, so an expected text may stop before the end of the message.
  EXPECT_THAT(test::allText(errors), HasSubstr(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArtFaults,
    ::testing::Values(
        BadArt{"letter_outside_palette", "sheet s\npart p\n  ab\n  aZ\nend\n", "art.txt:4: column 2: letter 'Z' is not in the palette"},
        BadArt{"ragged_rows", "sheet s\npart p\n  aaa\n  aa\nend\n", "art.txt:4: row is 2 pixels wide but the part's first row is 3"},
        BadArt{"space_in_row", "sheet s\npart p\n  a a\nend\n", "art.txt:3: column 2: space inside a pixel row"},
        BadArt{"missing_end", "sheet s\npart p\n  aa\n", "art.txt:2: block opened here has no 'end'"},
        BadArt{"empty_part", "sheet s\npart p\nend\n", "art.txt:2: part 'p' has no pixel rows"},
        BadArt{"duplicate_part", "sheet s\npart p\na\nend\npart p\na\nend\n", "art.txt:5: part 'p' is defined twice"},
        BadArt{"frame_without_size", "sheet s\nframe f\nend\n", "art.txt:2: frame 'f' has no size"},
        BadArt{"fill_outside_palette", "sheet s\nframe f 4 4\n  fill 0 0 4 4 Z\nend\n", "art.txt:3: letter 'Z' is not in the palette"},
        BadArt{"unknown_word", "sheet s\nsize 4 4\nframe f\n  plaice p 0 0\nend\n", "art.txt:4: unknown word 'plaice'"},
        BadArt{"clip_to_missing_frame", "sheet s\ntile a\na\nend\nclip c 8 loop a b\n", "art.txt:5: clip 'c' names frame 'b'"},
        BadArt{"bad_playback", "sheet s\ntile a\na\nend\nclip c 8 forever a\n", "art.txt:5: clip playback is 'loop' or 'once'"},
        BadArt{"name_leaves_folder", "sheet ../evil\n", "art.txt:1: name '../evil' may only use"},
        BadArt{"no_header", "size 4 4\n", "art.txt:1: the file must start with 'sheet NAME'"},
        BadArt{"ridge_backwards", "sheet s\nframe f 8 8\n  ridge a 5:1 2:3\nend\n", "art.txt:3: ridge points must go left to right"},
        BadArt{"not_a_number", "sheet s\nsize 4 x\n", "art.txt:2: height 'x' is not a whole number"},
        BadArt{"huge_coordinate", "sheet s\nframe f 4 4\n  place p 2147483000 0\nend\n", "art.txt:3: x 2147483000 is beyond"},
        BadArt{"huge_scale", "preview p 8 8 1000\n", "art.txt:1: scale may be at most 16"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace duskrun::spritegen
