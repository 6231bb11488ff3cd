#pragma once
// Visibility and drawing. Each frame:
//  - input: the frame's draw list starts empty;
//  - animate: particle effects move;
//  - visibility: every active renderer's bounds are tested against every active
//    camera (and its culling mask); an object whose first renderer came into view, or
//    whose last one left it, tells its components (onBecameVisible /
//    onBecameInvisible), in the order renderers were switched on;
//  - draw: visible renderers add their items (and, with --physics-debug, collider
//    outlines are added);
//  - frameEnded: the back end draws the list, a requested screenshot is written,
//    the picture is shown.
// The window back end is made when the game runs with a window; headless runs draw
// nothing unless a screenshot is asked for (--screenshot FILE@F), which draws on an
// off-screen software renderer.
#include "engine/core/EngineSystem.h"
#include "engine/core/SystemRegistry.h"
#include "engine/render/DisplaySettings.h"
#include "engine/render/RenderBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace duskrun {

class Renderer;
class SceneObject;
class SdlBackend;

class RenderSystem : public EngineSystem {
public:
  explicit RenderSystem(const SystemConfig& config = {});
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // The live system, or null.
  static RenderSystem* current();

  void platformEvent(const void* nativeEvent) override;
  void input() override;
  void animate(float deltaSeconds, float unscaledDeltaSeconds) override;
  void visibility() override;
  void draw() override;
  void frameEnded() override;

  // Asks for a PNG of the given frame (Time::frameCount()); "FILE@F[,F...]" on the
  // command line. Several frames: the frame number goes before the extension.
  void requestScreenshot(const std::string& file, long long frame);
  const std::vector<std::string>& screenshotsWritten() const { return written_; }

  // The window's focus (always true without a window).
  bool windowFocused() const;
  const DisplaySettings& settings() const { return settings_; }
  void setSettings(const DisplaySettings& settings);
  bool hasWindow() const { return window_ != nullptr; }
  RenderBackend& backend() { return *backend_; }
  // Draws the last frame's list again (a window uncovered while the game stands still).
  void redraw();

  static void addRenderer(Renderer& renderer);
  static void removeRenderer(Renderer& renderer);
  static const std::vector<Renderer*>& renderers();
  // onBecameVisible / onBecameInvisible to every enabled component of the object.
  static void tellVisibility(SceneObject& object, bool visible);

private:
  struct Shot {
    std::string file;
    long long frame;
  };
  void renderNow();

  std::unique_ptr<RenderBackend> backend_;
  SdlBackend* window_ = nullptr;
  DisplaySettings settings_;
  std::vector<Shot> shots_;
  std::vector<std::string> written_;
  bool physicsDebug_ = false;
  bool headless_ = true;
  std::vector<struct CameraView> views_;
};

} // namespace duskrun
