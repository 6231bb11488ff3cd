#pragma once
// Where a frame's draw list goes: the SDL window (or an off-screen SDL renderer for
// screenshots of headless runs), or nowhere (headless).
#include "engine/core/Layers.h"
#include "engine/render/Bounds.h"
#include "engine/render/DrawList.h"

#include <string>
#include <vector>

namespace duskrun {

// What a camera contributes to a frame, copied out of the component.
struct CameraView {
  Bounds view{};
  ScreenRect pixelRect{};
  Color background{};
  bool clear = true;
  LayerMask mask = ~LayerMask{0};
};

class RenderBackend {
public:
  virtual ~RenderBackend() = default;
  // Draws the list through the cameras (lowest depth first) and the screen items over them.
  virtual void render(const DrawList& list, const std::vector<CameraView>& cameras) = 0;
  // Writes what was last drawn to a PNG; false when this back end cannot.
  virtual bool screenshot(const std::string& file) {
    (void)file;
    return false;
  }
  virtual void present() {}
  virtual void platformEvent(const void* nativeEvent) { (void)nativeEvent; }
  // Whether drawing costs anything (the headless one skips building pictures).
  virtual bool draws() const { return false; }
};

class HeadlessBackend : public RenderBackend {
public:
  void render(const DrawList&, const std::vector<CameraView>&) override {}
};

} // namespace duskrun
