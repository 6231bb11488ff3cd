#pragma once
// World position of one background layer at an in-stage save.
namespace duskrun {

struct mParallaxBG {
  float posx = 0;
  float posy = 0;
  float posz = 0;

  bool operator==(const mParallaxBG&) const = default;
};

} // namespace duskrun
