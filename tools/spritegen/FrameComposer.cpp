/*
 * Draws the frames of one art document, running each frame's steps in order on a blank image so
 * that later steps paint over earlier ones. A single Composer serves the whole document and sends
 * every fault through error(), which adds the file and the current frame's name. Parts come from
 * the document itself, while Draw and Tilemap steps take finished frames from the library, so the
 * caller must have put those there first. Drawing goes on after a fault, but the frame concerned
 * is then left out of the result.
 */
#include "tools/spritegen/FrameComposer.h"

#include <algorithm>
#include <cmath>

namespace duskrun::spritegen {

namespace {

IndexedImage flipped(const IndexedImage& image) {
  IndexedImage out(image.width(), image.height());
  out.blit(image, 0, 0, true);
  return out;
}

class Composer {
public:
  Composer(const ArtDocument& doc, const Palette& palette, const FrameLibrary& library, Diagnostics& errors)
      : doc_(doc), palette_(palette), library_(library), errors_(errors) {}

  // Whether this frame failed is judged by the growth of the shared error list, so faults already
  // there from earlier frames do not count against it.
  std::optional<ComposedFrame> compose(const FrameDef& frame) {
    const std::size_t before = errors_.size();
    ComposedFrame out;
    out.name = doc_.isPreview ? doc_.name : doc_.name + "/" + frame.name;
    out.image = IndexedImage(frame.width, frame.height);
    out.pivot = frame.pivot.value_or(doc_.pivot);
    // Must be set before the first step is drawn, because error() reads the frame's name through
    // it.
    frame_ = &frame;
    for (const auto& op : frame.ops) draw(op, out.image);
    // A pivot is a point between pixels, not a pixel, so the far edges are allowed: a 16x16 frame
    // accepts 16,16.
    if (out.pivot.first < 0 || out.pivot.second < 0 || out.pivot.first > frame.width || out.pivot.second > frame.height)
      error(frame.line, "pivot lies outside the " + std::to_string(frame.width) + "x" + std::to_string(frame.height) + " frame");
    if (doc_.outline) {
      // Has to be tested before outlining, since the outline takes one more pixel on each side and
      // may rightly end up on the edge itself.
      if (out.image.touchesEdge())
        error(frame.line, "pixels reach the frame's edge, so the outline would be cut; move the parts in or make the frame larger");
      out.image.outline(palette_.outlineIndex());
    }
    if (errors_.size() != before) return std::nullopt;
    return out;
  }

private:
  void error(int line, std::string message) {
    errors_.push_back({doc_.file, line, "frame '" + frame_->name + "': " + std::move(message)});
  }

  void draw(const DrawOp& op, IndexedImage& image) {
    switch (op.kind) {
    case OpKind::Place: return place(op, image);
    case OpKind::Fill:
    case OpKind::Clear: return rect(op, image, false);
    case OpKind::Dither: return rect(op, image, true);
    case OpKind::Ridge: return ridge(op, image);
    case OpKind::Disc: return disc(op, image);
    case OpKind::Draw: return drawFrame(op, image);
    case OpKind::Tilemap: return tilemap(op, image);
    }
  }

  void place(const DrawOp& op, IndexedImage& image) {
    auto found = doc_.parts.find(op.ref);
    if (found == doc_.parts.end()) return error(op.line, "no part named '" + op.ref + "'");
    // A copy, because shading and flipping change the pixels and other steps may place the same
    // part again.
    IndexedImage part = found->second.pixels;
    if (op.shade) {
      for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) part.set(x, y, palette_.shadeOf(part.at(x, y)));
      }
    }
    if (op.flip) part = flipped(part);
    if (op.outlined) {
      // The ring image is one pixel larger on each side to give the outline room, hence the part
      // at 1,1 and the matching -1 when it is drawn. It goes down before the part. Ring pixels
      // outside the frame are dropped without a fault; only the part's own pixels are checked
      // below.
      IndexedImage ring(part.width() + 2, part.height() + 2);
      ring.blit(part, 1, 1);
      ring.outline(palette_.outlineIndex());
      image.blit(ring, op.x - 1, op.y - 1);
    }
    if (image.blit(part, op.x, op.y) > 0)
      error(op.line, "part '" + op.ref + "' at " + std::to_string(op.x) + "," + std::to_string(op.y) + " reaches outside the frame");
  }

  void rect(const DrawOp& op, IndexedImage& image, bool dither) {
    // Ordered 2x2 pattern: density n puts colour2 on n of every 4 pixels.
    static constexpr int kBayer[2][2] = {{0, 2}, {3, 1}};
    // The rectangle is clipped to the image, so unlike a part it may reach outside the frame
    // without a fault.
    for (int y = std::max(0, op.y); y < std::min(image.height(), op.y + op.h); ++y) {
      for (int x = std::max(0, op.x); x < std::min(image.width(), op.x + op.w); ++x) {
        // The pattern follows image coordinates, not the rectangle's corner, so neighbouring
        // dithered areas join without a seam. Density 2 passes the thresholds 0 and 1, which lie
        // on a diagonal, and gives a checkerboard.
        bool second = dither && kBayer[y & 1][x & 1] < op.density;
        image.set(x, y, second ? op.colour2 : op.colour);
      }
    }
  }

  // Fills each column from the height line through the points down to the bottom of the image.
  // There must be at least one point, and they must be ordered by rising x. Beyond the first and
  // last point the line runs on level.
  void ridge(const DrawOp& op, IndexedImage& image) {
    for (int x = 0; x < image.width(); ++x) {
      int top = op.points.front().second;
      if (x >= op.points.back().first) {
        top = op.points.back().second;
      } else if (x > op.points.front().first) {
        // The search ends because x lies before the last point. It leaves x0 < x <= x1, so the
        // division below is never by zero.
        std::size_t i = 1;
        while (op.points[i].first < x) ++i;
        const auto [x0, y0] = op.points[i - 1];
        const auto [x1, y1] = op.points[i];
        // Between 0,10 and 8,14, column 3 gives 4 * 3 / 8 = 1.5, rounded to 2, so top is 12.
        top = y0 + static_cast<int>(std::lround(static_cast<double>(y1 - y0) * (x - x0) / (x1 - x0)));
      }
      for (int y = std::max(0, top); y < image.height(); ++y) image.set(x, y, op.colour);
      if (op.rim != 0 && image.contains(x, top)) image.set(x, top, op.rim);
    }
  }

  void disc(const DrawOp& op, IndexedImage& image) {
    const int r = op.w;
    for (int y = std::max(0, op.y - r); y <= std::min(image.height() - 1, op.y + r); ++y) {
      for (int x = std::max(0, op.x - r); x <= std::min(image.width() - 1, op.x + r); ++x) {
        const int dx = x - op.x, dy = y - op.y;
        // In whole numbers r * r + r is the same limit as a radius of r + 0.5, which avoids
        // single-pixel tips. With r = 2 the limit is 6, so offset 2,1 (5) is in and 2,2 (8) is
        // out.
        if (dx * dx + dy * dy <= r * r + r && image.contains(x, y)) image.set(x, y, op.colour);
      }
    }
  }

  const ComposedFrame* lookup(const std::string& name, int line) {
    auto found = library_.find(name);
    if (found == library_.end()) {
      error(line, "no sheet frame named '" + name + "' (use the full name, e.g. hero0/idle/0)");
      return nullptr;
    }
    return &found->second;
  }

  void drawFrame(const DrawOp& op, IndexedImage& image) {
    const ComposedFrame* frame = lookup(op.ref, op.line);
    if (!frame) return;
    IndexedImage picture = op.flip ? flipped(frame->image) : frame->image;
    // Mirroring moves the pivot too: in a picture 16 wide, 5 from the left becomes 11.
    const int pivotX = op.flip ? picture.width() - frame->pivot.first : frame->pivot.first;
    int left = op.x - pivotX;
    // The pivot counts up from the bottom while image rows count down, so it is turned round to
    // make the pivot land on op.y.
    const int top = op.y - (picture.height() - frame->pivot.second);
    if (!op.repeat) {
      image.blit(picture, left, top);
      return;
    }
    // Moves the start to the last copy position at or left of the image's edge, so the copies
    // cover the full width. With a width of 16, a left of 20 becomes 4 and then -12; a negative
    // remainder is already in range.
    left = left % picture.width();
    if (left > 0) left -= picture.width();
    for (; left < image.width(); left += picture.width()) image.blit(picture, left, top);
  }

  void tilemap(const DrawOp& op, IndexedImage& image) {
    for (std::size_t row = 0; row < op.rows.size(); ++row) {
      for (std::size_t col = 0; col < op.rows[row].size(); ++col) {
        const char key = op.rows[row][col];
        if (key == palette_.transparentLetter()) continue;
        // Row 0 is reported one line below the step itself, so a fault points at the row of
        // letters that holds it.
        const int line = op.line + 1 + static_cast<int>(row);
        auto name = doc_.keys.find(key);
        if (name == doc_.keys.end()) {
          error(line, std::string("tile letter '") + key + "' has no 'key'");
          continue;
        }
        // Tiles are set by their top-left corner and their pivot is ignored. One larger than the
        // cell spills over, and tiles drawn later cover it.
        if (const ComposedFrame* tile = lookup(name->second, line))
          image.blit(tile->image, op.x + static_cast<int>(col) * op.cell, op.y + static_cast<int>(row) * op.cell);
      }
    }
  }

  const ArtDocument& doc_;
  const Palette& palette_;
  const FrameLibrary& library_;
  Diagnostics& errors_;
  const FrameDef* frame_ = nullptr;
};

} // namespace

std::vector<ComposedFrame> composeFrames(const ArtDocument& doc, const Palette& palette, const FrameLibrary& library,
                                         Diagnostics& errors) {
  Composer composer(doc, palette, library, errors);
  std::vector<ComposedFrame> frames;
  for (const auto& frame : doc.frames) {
    if (auto composed = composer.compose(frame)) frames.push_back(std::move(*composed));
  }
  return frames;
}

} // namespace duskrun::spritegen
