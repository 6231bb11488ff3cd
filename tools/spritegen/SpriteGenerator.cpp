/*
 * Runs the whole sprite build in memory and returns the files, pictures, reports and faults in a
 * Generation. generateSprites loads the palette and art texts from a folder, and
 * generateFromDocuments composes them, packs the sheets and encodes the results. Sheets are
 * finished before previews because previews draw from the library that the sheets fill. reportText
 * and contactSheetPng then turn the finished Generation into a text table and one overview
 * picture.
 */
#include "tools/spritegen/SpriteGenerator.h"

#include "engine/platform/FileIO.h"
#include "tools/spritegen/ArtParser.h"
#include "tools/spritegen/PngWriter.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

namespace duskrun::spritegen {

// Also hands back the layout through its last parameter, so that sheetJson can describe the very
// positions used here.
IndexedImage packSheet(const std::vector<ComposedFrame>& frames, int columns, SheetLayout& layout) {
  std::vector<std::pair<int, int>> sizes;
  for (const auto& f : frames) sizes.emplace_back(f.image.width(), f.image.height());
  layout = packGrid(sizes, columns);
  IndexedImage sheet(layout.width, layout.height);
  for (std::size_t i = 0; i < frames.size(); ++i) sheet.blit(frames[i].image, layout.rects[i].x, layout.rects[i].y);
  return sheet;
}

std::string sheetJson(const ArtDocument& doc, const std::vector<ComposedFrame>& frames, const SheetLayout& layout) {
  // One frame or clip per line, so a change to the art shows as a readable diff.
  auto quoted = [](const std::string& s) { return nlohmann::json(s).dump(); };
  std::string out = "{\n  \"type\": \"SpriteSheet\",\n  \"image\": " + quoted(doc.name + ".png") +
                    ",\n  \"pixelsPerUnit\": " + std::to_string(doc.pixelsPerUnit) + ",\n  \"frames\": {";
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameRect& r = layout.rects[i];
    // The ordered type keeps the keys as written here, where the plain one would sort them. Note
    // the two directions: x and y count from the sheet's top-left, the pivot from the frame's
    // bottom-left.
    nlohmann::ordered_json f = {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h},
                                {"pivot", {frames[i].pivot.first, frames[i].pivot.second}}};
    out += std::string(i ? "," : "") + "\n    " + quoted(frames[i].name) + ": " + f.dump();
  }
  out += "\n  },\n  \"clips\": {";
  for (std::size_t i = 0; i < doc.clips.size(); ++i) {
    const ClipDef& clip = doc.clips[i];
    auto names = nlohmann::ordered_json::array();
    // Clips list frames by short name; the sheet's name is put in front so they match the keys
    // under "frames".
    for (const auto& f : clip.frames) names.push_back(doc.name + "/" + f);
    nlohmann::ordered_json c = {{"frames", names}, {"fps", clip.fps}, {"loop", clip.loop}};
    out += std::string(i ? "," : "") + "\n    " + quoted(doc.name + "/" + clip.name) + ": " + c.dump();
  }
  // Without clips the braces close on the same line, as an empty pair.
  out += std::string(doc.clips.empty() ? "" : "\n  ") + "}\n}\n";
  return out;
}

namespace {
// Larger textures fail to load on many phones' GPUs.
constexpr int kMaxSheetSide = 4096;
} // namespace

// A document with faults yields no files, but the others are still built, so the result can hold
// both files and errors.
Generation generateFromDocuments(const Palette& palette, const std::vector<ArtDocument>& docs) {
  Generation out;
  out.palette = palette;
  FrameLibrary library;
  std::set<std::string> names;
  for (const auto& doc : docs) {
    if (!names.insert(doc.name).second)
      out.errors.push_back({doc.file, 0, "another art file already makes '" + doc.name + "'"});
  }
  // Sheets first: previews draw the finished frames of any sheet.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& doc : docs) {
      // Pass 0 takes the sheets and pass 1 the previews.
      if (doc.isPreview != (pass == 1)) continue;
      const std::size_t before = out.errors.size();
      auto frames = composeFrames(doc, palette, library, out.errors);
      // Composing leaves out faulty frames, so going on would pack an incomplete sheet.
      if (out.errors.size() != before) continue;
      if (doc.isPreview) {
        if (frames.empty()) continue;
        // A preview uses its first frame only. The file gets the enlarged picture, while the
        // contact sheet gets the unscaled one and applies its own scale.
        IndexedImage picture = frames.front().image.scaled(doc.scale);
        out.files.push_back({doc.name + ".png", encodeIndexedPng(picture, palette)});
        out.pictures.push_back({doc.name, frames.front().image});
        continue;
      }
      if (frames.empty()) {
        out.errors.push_back({doc.file, 0, "sheet '" + doc.name + "' has no frames"});
        continue;
      }
      std::vector<std::pair<int, int>> sizes;
      for (const auto& f : frames) sizes.emplace_back(f.image.width(), f.image.height());
      // The layout is worked out once ahead of packing, so an oversized sheet is refused before
      // its pixels are allocated.
      SheetLayout planned = packGrid(sizes, doc.columns);
      if (planned.width > kMaxSheetSide || planned.height > kMaxSheetSide) {
        out.errors.push_back({doc.file, 0, "sheet '" + doc.name + "' would be " + std::to_string(planned.width) + "x" +
                                               std::to_string(planned.height) + " pixels; at most " +
                                               std::to_string(kMaxSheetSide) + " a side loads on every device (set 'columns')"});
        continue;
      }
      SheetLayout layout;
      IndexedImage sheet = packSheet(frames, doc.columns, layout);
      out.files.push_back({doc.name + ".png", encodeIndexedPng(sheet, palette)});
      out.files.push_back({doc.name + ".json", sheetJson(doc, frames, layout)});
      out.pictures.push_back({doc.name, sheet});
      SheetReport report{doc.name, measureArt(sheet, palette), {}};
      for (const auto& f : frames) report.frames.emplace_back(f.name, measureArt(f.image, palette));
      out.reports.push_back(std::move(report));
      // Must come last, because moving the frames empties them and the JSON and reports above
      // still need them. It also means a sheet's frames cannot be looked up while that same sheet
      // is being drawn.
      for (auto& f : frames) library.emplace(f.name, std::move(f));
    }
  }
  return out;
}

// Palette faults end the run at once, since the art files are parsed against the palette. Faults
// in the art files are gathered across all of them before giving up.
Generation generateSprites(const std::filesystem::path& artDir) {
  Generation failed;
  const std::filesystem::path palettePath = artDir / "palette.json";
  auto paletteText = readFile(palettePath);
  if (!paletteText) {
    failed.errors.push_back({palettePath.string(), 0, "cannot be read"});
    return failed;
  }
  auto palette = Palette::parse(*paletteText, palettePath.string(), failed.errors);
  if (!palette) return failed;

  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  // Given an error code, the iterator does not throw when the folder cannot be opened; the loop
  // then runs zero times and the fault is recorded below. Subfolders are not searched.
  for (const auto& entry : std::filesystem::directory_iterator(artDir, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  if (ec) failed.errors.push_back({artDir.string(), 0, "cannot list the folder: " + ec.message()});
  // Directory order differs between machines; the output may not.
  std::sort(paths.begin(), paths.end());
  std::vector<ArtDocument> docs;
  for (const auto& path : paths) {
    auto text = readFile(path);
    if (!text) {
      failed.errors.push_back({path.string(), 0, "cannot be read"});
      continue;
    }
    if (auto doc = parseArt(*text, path.string(), *palette, failed.errors)) docs.push_back(std::move(*doc));
  }
  if (!failed.ok()) return failed;
  return generateFromDocuments(*palette, docs);
}

std::string reportText(const Generation& generation) {
  // The letters column needs the palette, so without one there is no table at all.
  if (!generation.palette) return {};
  const Palette& palette = *generation.palette;
  std::string out;
  char line[256];
  auto row = [&](const std::string& name, const ArtFigures& f) {
    // The widths must match those of the heading below, or the columns no longer line up. Coverage
    // is a fraction and is shown as a percentage.
    std::snprintf(line, sizeof line, "%-22s %8d %8d %9.1f %6.1f %8.1f  %s\n", name.c_str(), f.pixels, f.coloursUsed(),
                  f.outlineCoverage * 100, f.lightness, f.contrast, f.letters(palette).c_str());
    out += line;
  };
  std::snprintf(line, sizeof line, "%-22s %8s %8s %9s %6s %8s  %s\n", "sheet", "pixels", "colours", "outline%",
                "L*", "contrast", "colours by use");
  out += line;
  for (const SheetReport& r : generation.reports) {
    row(r.name, r.sheet);
    // A handful of big frames are layers or scenes worth telling apart.
    if (r.frames.size() <= 8)
      for (const auto& [name, figures] : r.frames) row("  " + name, figures);
  }
  return out;
}

// Stacks the pictures in one column, first adding up the size and then painting. At scale 2,
// pictures of 16x16 and 32x10 need a width of 64 + 16 = 80 and a height of 8 + 40 + 28 = 76.
std::string contactSheetPng(const Generation& generation, int scale) {
  constexpr int kGap = 8;
  int width = 0, height = kGap;
  for (const auto& p : generation.pictures) {
    width = std::max(width, p.image.width() * scale + 2 * kGap);
    height += p.image.height() * scale + kGap;
  }
  // With no pictures the width is still 0, and PNG does not allow that, so at least one column is
  // kept here and in the final call.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(std::max(width, 1) * height * 4));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // A checkerboard of 8-pixel squares in two greys, which shows where a picture is
      // transparent.
      const std::uint8_t grey = ((x / 8 + y / 8) & 1) ? 0x50 : 0x68;
      auto* px = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
      px[0] = px[1] = px[2] = grey;
      px[3] = 255;
    }
  }
  int top = kGap;
  for (const auto& p : generation.pictures) {
    for (int y = 0; y < p.image.height() * scale; ++y) {
      for (int x = 0; x < p.image.width() * scale; ++x) {
        // Dividing by the scale repeats each source pixel in a square. The palette must be present
        // whenever there are pictures.
        const auto& colour = generation.palette->colours()[p.image.at(x / scale, y / scale)];
        // Fully transparent pixels leave the checkerboard showing. Others replace it, alpha
        // included, with no blending.
        if (colour.rgba[3] == 0) continue;
        auto* px = &rgba[static_cast<std::size_t>(((top + y) * width + kGap + x) * 4)];
        std::copy(colour.rgba.begin(), colour.rgba.end(), px);
      }
    }
    // Has to advance by the same amount the height was summed with, or the last picture would run
    // past the buffer.
    top += p.image.height() * scale + kGap;
  }
  return encodeRgbaPng(std::max(width, 1), height, rgba);
}

} // namespace duskrun::spritegen
