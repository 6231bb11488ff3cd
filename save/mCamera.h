#pragma once
// The stage camera as it stood at an in-stage save.
namespace duskrun {

struct mCamera {
  float posx = 0;
  float posy = 0;
  float size = 0;
  float smooth = 0;
  bool lockcam = false;
  float lockposx = 0;
  float lockposy = 0;
  float minx = 0;
  float maxx = 0;
  float miny = 0;
  float maxy = 0;
  float offsetx = 0;
  float offsety = 0;

  bool operator==(const mCamera&) const = default;
};

} // namespace duskrun
