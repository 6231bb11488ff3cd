#pragma once
// What one art file says, after parsing and before anything is drawn.
#include "tools/spritegen/IndexedImage.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace duskrun::spritegen {

struct PartDef {
  std::string name;
  IndexedImage pixels;
  int line = 0;
};

enum class OpKind { Place, Fill, Clear, Dither, Ridge, Disc, Draw, Tilemap };

// One drawing step of a frame; steps run in the order written, later ones on top.
struct DrawOp {
  OpKind kind = OpKind::Place;
  int line = 0;
  std::string ref;           // part (place) or full frame name (draw)
  int x = 0, y = 0, w = 0, h = 0;
  bool flip = false;         // mirror left to right
  bool shade = false;        // swap every colour for its palette shade (far-side limbs)
  bool outlined = false;     // give this part its own outline over what lies below
  bool repeat = false;       // draw: repeat across the whole width
  std::uint8_t colour = 0;
  std::uint8_t colour2 = 0;
  std::uint8_t rim = 0;      // ridge: colour of the top edge, 0 for none
  int density = 2;           // dither: quarters of colour2, 1..3
  std::vector<std::pair<int, int>> points; // ridge: x, y pairs, y down
  int cell = 16;             // tilemap: tile size
  std::vector<std::string> rows;           // tilemap: one key letter per tile
};

struct FrameDef {
  std::string name; // local name, e.g. "run/0"
  int width = 0;
  int height = 0;
  std::optional<std::pair<int, int>> pivot; // pixels from the bottom-left, y up
  std::vector<DrawOp> ops;
  int line = 0;
};

struct ClipDef {
  std::string name;
  std::vector<std::string> frames; // local frame names
  int fps = 10;
  bool loop = true;
  int line = 0;
};

// A sheet becomes <name>.png and <name>.json; a preview becomes <name>.png only,
// drawn from the frames of the sheets and scaled up.
struct ArtDocument {
  std::string file;
  bool isPreview = false;
  std::string name;
  int pixelsPerUnit = 16;
  int columns = 0; // 0: about as many columns as rows
  int frameWidth = 0;
  int frameHeight = 0;
  std::pair<int, int> pivot{0, 0};
  bool outline = false;
  int scale = 1;
  std::map<std::string, PartDef> parts;
  std::vector<FrameDef> frames;
  std::vector<ClipDef> clips;
  std::map<char, std::string> keys; // tilemap letters → full frame names
};

} // namespace duskrun::spritegen
