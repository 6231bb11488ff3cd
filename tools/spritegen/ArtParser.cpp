/*
 * Turns the text of one art file into an ArtDocument, or into a list of faults with their line
 * numbers. The parser goes line by line, and its state decides whether a line is a pixel row, a
 * tilemap row, a drawing step or a top-level setting. Words that open a block change the state,
 * and 'end' changes it back. A fault is recorded and reading goes on, so one run can report
 * several; the document is handed out only if none was added. Clip frames are checked once the
 * whole text has been read.
 */
#include "tools/spritegen/ArtParser.h"

#include <charconv>
#include <cstdlib>
#include <set>
#include <sstream>

namespace duskrun::spritegen {

namespace {

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Dropping '\r' lets files with Windows line ends read the same: otherwise 'end' would not match
// and a pixel row would carry one stray character.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The whole string has to be the number: '-3' passes, while '12px', '+3', an empty string and a
// value too big for int give nothing.
std::optional<int> toInt(const std::string& s) {
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Sheet names become file names, so they may not lead anywhere but content/sprites/.
bool fileSafeName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  }
  return true;
}

// Slashes may separate parts of a name but leave none of them empty: 'run/0' passes, 'run//0' and
// '/run' do not. Dots are refused, which keeps '..' free for the frame ranges in clip().
bool frameName(const std::string& s) {
  if (s.empty() || s.front() == '/' || s.back() == '/' || s.find("//") != std::string::npos) return false;
  for (char c : s) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '/'))
      return false;
  }
  return true;
}

constexpr int kMaxCoordinate = 100000;
constexpr int kMaxScale = 16;

// Good for one text: run() moves the document out at the end, and the state is not reset. It keeps
// references to the file name, palette and error list, which must outlive it.
class Parser {
public:
  Parser(const std::string& file, const Palette& palette, Diagnostics& errors)
      : file_(file), palette_(palette), errors_(errors) {
    doc_.file = file;
  }

  std::optional<ArtDocument> run(std::string_view text) {
    // The list may already hold faults from elsewhere, so success is judged by whether it grew
    // during this run.
    const std::size_t before = errors_.size();
    int lineNo = 0;
    std::size_t start = 0;
    // The <= gives text ending in a newline one last empty line, which handle() ignores. On the
    // final line end is text.size(), so start moves past it and the loop stops.
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++lineNo;
      line_ = lineNo;
      handle(trim(text.substr(start, end - start)));
      start = end + 1;
    }
    // Top and Preview are the two states that need no 'end'. The message points at the line that
    // opened the block, since the last line of the file would say little.
    if (state_ != State::Top && state_ != State::Preview)
      error(blockLine_, "block opened here has no 'end'");
    if (doc_.name.empty()) error(0, "the file must start with 'sheet NAME' or 'preview NAME W H SCALE'");
    checkClips();
    if (errors_.size() != before) return std::nullopt;
    return std::move(doc_);
  }

private:
  // Part and Frame go back to Top at their 'end', Tilemap goes back to Preview. A preview file
  // stays in Preview between its blocks.
  enum class State { Top, Preview, Part, Frame, Tilemap };

  void error(int line, std::string message) { errors_.push_back({file_, line, std::move(message)}); }
  void error(std::string message) { error(line_, std::move(message)); }

  void handle(std::string_view line) {
    // Holds in every state, so blank lines and lines starting with '#' are skipped inside parts
    // and tilemaps as well and do not count as rows.
    if (line.empty() || line.front() == '#') return;
    // Rows are taken as whole lines, before the split into words, because their characters are
    // data and not commands.
    if (state_ == State::Part) return pixelRow(line);
    if (state_ == State::Tilemap) return tilemapRow(line);
    auto w = words(line);
    if (state_ == State::Frame) return frameCommand(w, doc_.frames.back());
    // A word that is no preview command falls through to the top level, which is how settings such
    // as 'outline' work in a preview and how unknown words get their message.
    if (state_ == State::Preview && previewCommand(w)) return;
    topCommand(w);
  }

  // The count includes the command word itself, so 'pivot X Y' asks for 3. Callers index into w
  // right after this check and must return when it fails.
  bool needs(const std::vector<std::string>& w, std::size_t count, const char* usage) {
    if (w.size() >= count) return true;
    error(std::string("'") + w[0] + "' needs: " + usage);
    return false;
  }

  // Coordinates stay far inside int range so that no sum of them can overflow.
  std::optional<int> number(const std::string& s, const char* what) {
    auto v = toInt(s);
    if (!v) error(std::string(what) + " '" + s + "' is not a whole number");
    else if (*v < -kMaxCoordinate || *v > kMaxCoordinate) {
      error(std::string(what) + " " + s + " is beyond +-" + std::to_string(kMaxCoordinate));
      return std::nullopt;
    }
    return v;
  }

  // number() has already reported text that is no number, so the range is tested only on a value
  // and one mistake gives one message.
  std::optional<int> positive(const std::string& s, const char* what) {
    auto v = number(s, what);
    if (v && (*v <= 0 || *v > 4096)) {
      error(std::string(what) + " must be between 1 and 4096");
      return std::nullopt;
    }
    return v;
  }

  std::optional<std::uint8_t> colour(const std::string& s) {
    if (s.size() != 1) {
      error("'" + s + "' is not a single palette letter");
      return std::nullopt;
    }
    auto index = palette_.indexOf(s[0]);
    if (!index) error(std::string("letter '") + s + "' is not in the palette");
    return index;
  }

  void topCommand(const std::vector<std::string>& w) {
    const std::string& k = w[0];
    if (doc_.name.empty() && k != "sheet" && k != "preview") {
      error("the file must start with 'sheet NAME' or 'preview NAME W H SCALE', not '" + k + "'");
      // A placeholder name, so that the lines after this one are not reported for the same missing
      // header and run() does not add its own message. The error just recorded keeps the document
      // from being returned.
      doc_.name = "?";
      return;
    }
    if (k == "sheet" || k == "preview") {
      if (!doc_.name.empty()) return error("only one 'sheet' or 'preview' per file");
      if (k == "sheet" && !needs(w, 2, "sheet NAME")) return;
      if (k == "preview" && !needs(w, 5, "preview NAME WIDTH HEIGHT SCALE")) return;
      // Stored even when the check below refuses it, for otherwise each later line would be told
      // that the file has no header.
      doc_.name = w[1];
      if (!fileSafeName(w[1])) error("name '" + w[1] + "' may only use a-z, 0-9, '_' and '-' (it names the output file)");
      if (k == "preview") {
        doc_.isPreview = true;
        state_ = State::Preview;
        // A preview has this one frame, made here and filled by later lines. openPart() and
        // openFrame() refuse previews, so frames.front() remains the canvas for previewCommand()
        // and tilemapRow().
        FrameDef canvas;
        canvas.name = w[1];
        canvas.line = line_;
        auto width = positive(w[2], "width");
        auto height = positive(w[3], "height");
        auto scale = positive(w[4], "scale");
        if (width) canvas.width = *width;
        if (height) canvas.height = *height;
        if (scale && *scale > kMaxScale) error("scale may be at most " + std::to_string(kMaxScale));
        else if (scale) doc_.scale = *scale;
        doc_.frames.push_back(canvas);
      }
    } else if (k == "units") {
      if (!needs(w, 2, "units PIXELS_PER_UNIT")) return;
      if (auto v = positive(w[1], "pixels per unit")) doc_.pixelsPerUnit = *v;
    } else if (k == "size") {
      if (!needs(w, 3, "size WIDTH HEIGHT")) return;
      auto width = positive(w[1], "width");
      auto height = positive(w[2], "height");
      // Both or neither, so a zero width means that no size was set, and openFrame() need test the
      // width alone. The size applies to frames opened after this line.
      if (width && height) {
        doc_.frameWidth = *width;
        doc_.frameHeight = *height;
      }
    } else if (k == "pivot") {
      if (!needs(w, 3, "pivot X Y")) return;
      auto x = number(w[1], "pivot x");
      auto y = number(w[2], "pivot y");
      if (x && y) doc_.pivot = {*x, *y};
    } else if (k == "outline") {
      if (!needs(w, 2, "outline on|off")) return;
      if (w[1] != "on" && w[1] != "off") return error("outline is 'on' or 'off', not '" + w[1] + "'");
      doc_.outline = w[1] == "on";
    } else if (k == "columns") {
      if (!needs(w, 2, "columns N")) return;
      if (auto v = positive(w[1], "columns")) doc_.columns = *v;
    } else if (k == "part" || k == "tile") {
      if (!needs(w, 2, "part NAME")) return;
      openPart(w[1], k == "tile");
    } else if (k == "frame") {
      if (!needs(w, 2, "frame NAME [WIDTH HEIGHT]")) return;
      openFrame(w);
    } else if (k == "clip") {
      if (!needs(w, 5, "clip NAME FPS loop|once FRAME...")) return;
      clip(w);
    } else if (k == "end") {
      error("'end' without an open part, tile, frame or tilemap");
    } else {
      error("unknown word '" + k + "'");
    }
  }

  // A bad or repeated name is reported but the block still opens, so that its pixel rows are not
  // read as commands and reported one by one.
  void openPart(const std::string& name, bool alsoFrame) {
    if (doc_.isPreview) return error("previews draw frames of sheets; parts belong in a sheet");
    if (!frameName(name)) error("name '" + name + "' may only use letters, digits, '_', '-' and '/'");
    if (doc_.parts.count(name)) error("part '" + name + "' is defined twice");
    partName_ = name;
    partRows_.clear();
    rowsSeen_ = 0;
    partAlsoFrame_ = alsoFrame;
    blockLine_ = line_;
    state_ = State::Part;
  }

  void pixelRow(std::string_view line) {
    if (line == "end") return closePart();
    // Counted before the row is checked, so that closePart() can tell a part without rows from one
    // whose rows were all refused.
    ++rowsSeen_;
    std::vector<std::uint8_t> row;
    for (std::size_t i = 0; i < line.size(); ++i) {
      auto index = palette_.indexOf(line[i]);
      // Tested ahead of the palette result so that a space gets the more helpful message. Columns
      // count from 1 in the trimmed line, so indentation is not included.
      if (line[i] == ' ' || line[i] == '\t') {
        error("column " + std::to_string(i + 1) + ": space inside a pixel row (use '" + palette_.transparentLetter() +
              "' for transparent pixels)");
        return;
      }
      if (!index) {
        error("column " + std::to_string(i + 1) + ": letter '" + line[i] + "' is not in the palette");
        return;
      }
      row.push_back(*index);
    }
    // The first row that was accepted sets the width; a refused row is not kept and has no say in
    // it.
    if (!partRows_.empty() && row.size() != partRows_.front().size()) {
      error("row is " + std::to_string(row.size()) + " pixels wide but the part's first row is " +
            std::to_string(partRows_.front().size()));
      return;
    }
    partRows_.push_back(std::move(row));
  }

  void closePart() {
    // Done before the early returns below, so that a faulty part still closes and the next line is
    // read as a command.
    state_ = doc_.isPreview ? State::Preview : State::Top;
    if (rowsSeen_ == 0) return error(blockLine_, "part '" + partName_ + "' has no pixel rows");
    // Its rows had faults, already reported; one mistake should give one message.
    if (partRows_.empty()) return;
    PartDef part;
    part.name = partName_;
    part.line = blockLine_;
    // pixelRow() lets in rows of one width only, so the first row's size holds for the whole image
    // and the loops below stay inside it.
    part.pixels = IndexedImage(static_cast<int>(partRows_.front().size()), static_cast<int>(partRows_.size()));
    for (std::size_t y = 0; y < partRows_.size(); ++y) {
      for (std::size_t x = 0; x < partRows_[y].size(); ++x) part.pixels.set(static_cast<int>(x), static_cast<int>(y), partRows_[y][x]);
    }
    // A tile is a part and also a frame of the same name and size, whose single step places the
    // part at 0, 0.
    if (partAlsoFrame_) {
      FrameDef frame;
      frame.name = partName_;
      frame.line = blockLine_;
      frame.width = part.pixels.width();
      frame.height = part.pixels.height();
      DrawOp op;
      op.kind = OpKind::Place;
      op.line = blockLine_;
      op.ref = partName_;
      frame.ops.push_back(op);
      addFrame(std::move(frame));
    }
    // Moved last, since the frame above reads the size from part.pixels. With a repeated name
    // emplace keeps the first part.
    doc_.parts.emplace(partName_, std::move(part));
  }

  // A repeated frame is reported and still added: handle() sends the lines that follow to
  // frames.back(), which must be the frame just opened.
  void addFrame(FrameDef frame) {
    for (const auto& f : doc_.frames) {
      if (f.name == frame.name) error(frame.line, "frame '" + frame.name + "' is defined twice");
    }
    doc_.frames.push_back(std::move(frame));
  }

  void openFrame(const std::vector<std::string>& w) {
    if (doc_.isPreview) return error("a preview is one picture; draw into it directly");
    FrameDef frame;
    frame.name = w[1];
    frame.line = line_;
    if (!frameName(w[1])) error("name '" + w[1] + "' may only use letters, digits, '_', '-' and '/'");
    frame.width = doc_.frameWidth;
    frame.height = doc_.frameHeight;
    // Two words take the default size and four or more bring their own; 'frame NAME W' has three
    // and is refused below.
    if (w.size() >= 4) {
      auto width = positive(w[2], "width");
      auto height = positive(w[3], "height");
      if (width && height) {
        frame.width = *width;
        frame.height = *height;
      }
    } else if (w.size() != 2) {
      error("frame takes a name and optionally WIDTH HEIGHT");
    }
    if (frame.width == 0) error("frame '" + w[1] + "' has no size: give 'size W H' before it or 'frame NAME W H'");
    blockLine_ = line_;
    // Added while still empty; its steps and pivot are filled in place by the following lines
    // until 'end'.
    addFrame(std::move(frame));
    state_ = State::Frame;
  }

  // Drawing steps shared by frames and previews; false when w is none of them.
  bool drawCommand(const std::vector<std::string>& w, FrameDef& frame) {
    const std::string& k = w[0];
    // Built up locally and stored at the very end, so a step with a fault leaves nothing
    // half-filled in the frame. Such a step still returns true, because its word was known and the
    // fault has been reported.
    DrawOp op;
    op.line = line_;
    if (k == "place") {
      if (!needs(w, 4, "place PART X Y [flip] [shade] [outlined]")) return true;
      op.kind = OpKind::Place;
      op.ref = w[1];
      // Both numbers are read before either is tested, so two bad coordinates are reported
      // together. The other steps do the same.
      auto x = number(w[2], "x");
      auto y = number(w[3], "y");
      if (!x || !y) return true;
      op.x = *x;
      op.y = *y;
      for (std::size_t i = 4; i < w.size(); ++i) {
        if (w[i] == "flip") op.flip = true;
        else if (w[i] == "shade") op.shade = true;
        else if (w[i] == "outlined") op.outlined = true;
        else error("place: unknown option '" + w[i] + "' (flip, shade, outlined)");
      }
    } else if (k == "clear") {
      if (!needs(w, 5, "clear X Y W H")) return true;
      op.kind = OpKind::Clear;
      auto x = number(w[1], "x");
      auto y = number(w[2], "y");
      auto width = positive(w[3], "width");
      auto height = positive(w[4], "height");
      if (!x || !y || !width || !height) return true;
      op.x = *x;
      op.y = *y;
      op.w = *width;
      op.h = *height;
      op.colour = Palette::kTransparent;
    } else if (k == "fill" || k == "dither") {
      const bool dither = k == "dither";
      if (!needs(w, dither ? 7 : 6, dither ? "dither X Y W H LETTER LETTER [1|2|3]" : "fill X Y W H LETTER")) return true;
      op.kind = dither ? OpKind::Dither : OpKind::Fill;
      auto x = number(w[1], "x");
      auto y = number(w[2], "y");
      auto width = positive(w[3], "width");
      auto height = positive(w[4], "height");
      auto c = colour(w[5]);
      if (!x || !y || !width || !height || !c) return true;
      op.x = *x;
      op.y = *y;
      op.w = *width;
      op.h = *height;
      op.colour = *c;
      if (dither) {
        auto c2 = colour(w[6]);
        if (!c2) return true;
        op.colour2 = *c2;
        if (w.size() >= 8) {
          auto d = number(w[7], "density");
          // error() returns nothing, so the comma supplies the true that this function has to give
          // back. Without a density word the default of 2 stays.
          if (!d || *d < 1 || *d > 3) return error("dither density is 1, 2 or 3 quarters"), true;
          op.density = *d;
        }
      }
    } else if (k == "ridge") {
      if (!needs(w, 4, "ridge LETTER X:Y X:Y ... [rim LETTER]")) return true;
      op.kind = OpKind::Ridge;
      auto c = colour(w[1]);
      if (!c) return true;
      op.colour = *c;
      // Points and 'rim' may be mixed in whatever order. The ++i below takes the letter after
      // 'rim', so it is not read as a point.
      for (std::size_t i = 2; i < w.size(); ++i) {
        if (w[i] == "rim") {
          if (i + 1 >= w.size()) return error("'rim' needs a letter"), true;
          auto r = colour(w[++i]);
          if (!r) return true;
          op.rim = *r;
          continue;
        }
        // '8:-3' splits into x 8 and y -3. Without a colon both stay empty and fall into the same
        // message as a part that is no number.
        auto colon = w[i].find(':');
        auto px = colon == std::string::npos ? std::nullopt : toInt(w[i].substr(0, colon));
        auto py = colon == std::string::npos ? std::nullopt : toInt(w[i].substr(colon + 1));
        if (!px || !py) return error("ridge point '" + w[i] + "' is not X:Y"), true;
        if (std::abs(*px) > kMaxCoordinate || std::abs(*py) > kMaxCoordinate)
          return error("ridge point '" + w[i] + "' is beyond +-" + std::to_string(kMaxCoordinate)), true;
        // Equal x is refused too, so two points cannot stand in one column and the distance
        // between neighbours is at least 1.
        if (!op.points.empty() && *px <= op.points.back().first)
          return error("ridge points must go left to right"), true;
        op.points.emplace_back(*px, *py);
      }
      // The word count above cannot settle this: 'ridge K 0:5 rim b' has enough words but a single
      // point.
      if (op.points.size() < 2) return error("a ridge needs at least two points"), true;
    } else if (k == "disc") {
      if (!needs(w, 5, "disc LETTER CX CY RADIUS")) return true;
      op.kind = OpKind::Disc;
      auto c = colour(w[1]);
      auto x = number(w[2], "x");
      auto y = number(w[3], "y");
      auto r = positive(w[4], "radius");
      if (!c || !x || !y || !r) return true;
      op.colour = *c;
      op.x = *x;
      op.y = *y;
      // A disc has no width of its own, so its radius travels in w; x and y hold the centre.
      op.w = *r;
    } else {
      return false;
    }
    frame.ops.push_back(std::move(op));
    return true;
  }

  void frameCommand(const std::vector<std::string>& w, FrameDef& frame) {
    if (w[0] == "end") {
      state_ = State::Top;
      return;
    }
    // Sets this frame's own pivot. A frame without the line keeps the optional empty, which stays
    // distinct from a pivot of 0, 0.
    if (w[0] == "pivot") {
      if (!needs(w, 3, "pivot X Y")) return;
      auto x = number(w[1], "pivot x");
      auto y = number(w[2], "pivot y");
      if (x && y) frame.pivot = std::pair{*x, *y};
      return;
    }
    // A top-level word such as 'clip' arrives here when the frame before it was not closed, hence
    // the hint about 'end'.
    if (!drawCommand(w, frame)) error("unknown word '" + w[0] + "' in frame '" + frame.name + "' (or a missing 'end')");
  }

  // Returns false just when drawCommand() does not know the word either, which lets handle() try
  // it at the top level. A known word with faulty arguments returns true.
  bool previewCommand(const std::vector<std::string>& w) {
    FrameDef& canvas = doc_.frames.front();
    const std::string& k = w[0];
    if (k == "draw") {
      if (!needs(w, 4, "draw SHEET/FRAME X Y [flip] [repeat]")) return true;
      DrawOp op;
      op.kind = OpKind::Draw;
      op.line = line_;
      op.ref = w[1];
      auto x = number(w[2], "x");
      auto y = number(w[3], "y");
      if (!x || !y) return true;
      op.x = *x;
      op.y = *y;
      for (std::size_t i = 4; i < w.size(); ++i) {
        if (w[i] == "flip") op.flip = true;
        else if (w[i] == "repeat") op.repeat = true;
        else error("draw: unknown option '" + w[i] + "' (flip, repeat)");
      }
      canvas.ops.push_back(std::move(op));
      return true;
    }
    if (k == "key") {
      if (!needs(w, 3, "key LETTER SHEET/FRAME")) return true;
      if (w[1].size() != 1 || w[1][0] == palette_.transparentLetter())
        return error(std::string("a tile key is one letter other than '") + palette_.transparentLetter() + "'"), true;
      // One name per letter for the whole document: a later key for the same letter replaces the
      // earlier one.
      doc_.keys[w[1][0]] = w[2];
      return true;
    }
    if (k == "tilemap") {
      if (!needs(w, 4, "tilemap X Y CELL")) return true;
      DrawOp op;
      op.kind = OpKind::Tilemap;
      op.line = line_;
      auto x = number(w[1], "x");
      auto y = number(w[2], "y");
      auto cell = positive(w[3], "cell");
      // A bad number does not return here, unlike in the other steps. The block must still open so
      // that its rows are not taken for commands, and the recorded error already discards the
      // document.
      if (x) op.x = *x;
      if (y) op.y = *y;
      if (cell) op.cell = *cell;
      canvas.ops.push_back(std::move(op));
      blockLine_ = line_;
      state_ = State::Tilemap;
      return true;
    }
    return drawCommand(w, canvas);
  }

  void tilemapRow(std::string_view line) {
    if (line == "end") {
      state_ = State::Preview;
      return;
    }
    // The last step is the open tilemap, because no other step can be added until 'end'. The row
    // is kept as written, without looking its letters up in the keys.
    doc_.frames.front().ops.back().rows.emplace_back(line);
  }

  // Runs after the last line, so a clip may be written above the frames it names.
  void checkClips() {
    std::set<std::string> names;
    for (const auto& f : doc_.frames) names.insert(f.name);
    for (const auto& c : doc_.clips) {
      for (const auto& f : c.frames) {
        if (!names.count(f)) error(c.line, "clip '" + c.name + "' names frame '" + f + "', which this sheet does not have");
      }
    }
  }

  void clip(const std::vector<std::string>& w) {
    if (doc_.isPreview) return error("previews have no clips");
    ClipDef clip;
    clip.name = w[1];
    clip.line = line_;
    if (!frameName(w[1])) error("name '" + w[1] + "' may only use letters, digits, '_', '-' and '/'");
    auto fps = positive(w[2], "fps");
    if (fps) clip.fps = *fps;
    // Returns before the clip is stored, so its frames are not checked later and this mistake
    // gives no further messages.
    if (w[3] != "loop" && w[3] != "once") return error("clip playback is 'loop' or 'once', not '" + w[3] + "'");
    clip.loop = w[3] == "loop";
    for (std::size_t i = 4; i < w.size(); ++i) {
      // "run/0..5" stands for run/0 run/1 ... run/5
      auto dots = w[i].find("..");
      // Looks for the last slash before the dots. In 'run/0..5' the slash is at 3 and the dots at
      // 5, so the name is 'run/', the first number is the one character at 4 and the second starts
      // at 7.
      auto slash = w[i].rfind('/', dots);
      if (dots != std::string::npos && slash != std::string::npos) {
        auto from = toInt(w[i].substr(slash + 1, dots - slash - 1));
        auto to = toInt(w[i].substr(dots + 2));
        // Both ends are included, so a difference of 256 allows 257 frames. The limit keeps a
        // mistyped number from filling the list with a huge run of names.
        if (!from || !to || *from > *to || *to - *from > 256) return error("frame range '" + w[i] + "' is not NAME/A..B");
        for (int n = *from; n <= *to; ++n) clip.frames.push_back(w[i].substr(0, slash + 1) + std::to_string(n));
      } else {
        // A word with dots but no slash lands here as a plain name, and checkClips() reports it if
        // there is no such frame.
        clip.frames.push_back(w[i]);
      }
    }
    for (const auto& c : doc_.clips) {
      if (c.name == clip.name) error("clip '" + clip.name + "' is defined twice");
    }
    doc_.clips.push_back(std::move(clip));
  }

  const std::string& file_;
  const Palette& palette_;
  Diagnostics& errors_;
  ArtDocument doc_;
  State state_ = State::Top;
  int line_ = 0;
  // Where the latest block was opened. line_ has moved on by the time a missing 'end' or an empty
  // part is noticed.
  int blockLine_ = 0;
  std::string partName_;
  bool partAlsoFrame_ = false;
  int rowsSeen_ = 0;
  // Accepted rows of the open part as palette indices, top row first; openPart() empties it for
  // the next one.
  std::vector<std::vector<std::uint8_t>> partRows_;
};

} // namespace

// Uses a fresh parser for each text, so no state carries over from one file to the next. New
// faults are added behind those already in errors.
std::optional<ArtDocument> parseArt(std::string_view text, const std::string& file, const Palette& palette,
                                    Diagnostics& errors) {
  return Parser(file, palette, errors).run(text);
}

} // namespace duskrun::spritegen
