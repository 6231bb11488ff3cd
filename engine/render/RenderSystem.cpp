/*
 * Turns the scene's renderers into a picture each frame and saves screenshots on request.
 * Renderers sit in one list shared by the whole process. visibility() tests them against the
 * active cameras and leaves behind the visible flags that draw() reads and the camera views that
 * the back end is given. draw() fills the current DrawList, which frameEnded() hands to the back
 * end before it saves due shots and presents. The phases therefore need the order input, animate,
 * visibility, draw, frameEnded.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlBackend.h"

#ifdef DUSKRUN_HAS_PHYSICS
#include "engine/physics/PhysicsSystem.h"
#endif

#include <algorithm>
#include <charconv>
#include <sstream>

namespace duskrun {
namespace {

RenderSystem* gCurrent = nullptr;

// The list is built at first use and belongs to no system, so renderers can register while no
// RenderSystem exists.
std::vector<Renderer*>& rendererList() {
  static std::vector<Renderer*> list;
  return list;
}

void tellObjectNow(SceneObject& object, bool visible) {
  // Index loop: a handler may add components.
  const auto& components = object.components();
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    // Tested right before each call, so a component switched off by an earlier handler in this
    // loop is not told.
    if (!c->isActiveAndEnabled()) continue;
    if (visible)
      c->onBecameVisible();
    else
      c->onBecameInvisible();
  }
}

// With several frames, "out/run.png" at frame 30 becomes "out/run-30.png"; with a single frame the
// name stays as given.
std::string shotName(const std::string& file, long long frame, bool several) {
  if (!several) return file;
  const size_t dot = file.rfind('.');
  const size_t slash = file.find_last_of("/\\");
  const std::string suffix = "-" + std::to_string(frame);
  // A dot before the last slash belongs to a folder, so "run.d/shot" at frame 30 becomes
  // "run.d/shot-30".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + suffix;
  return file.substr(0, dot) + suffix + file.substr(dot);
}

} // namespace

RenderSystem::RenderSystem(const SystemConfig& config) : headless_(config.headless) {
  // Without an engine there is no target frame rate to ask for, and 90 is passed instead.
  settings_ = DisplaySettings::load(Engine::exists() ? Engine::current().targetFrameRate() : 90);
  physicsDebug_ = config.flag("physics-debug");
#ifndef DUSKRUN_HAS_PHYSICS
  if (physicsDebug_) logWarning("--physics-debug: this build has no physics module, so there are no outlines to draw");
#endif
  const std::string shot = config.option("screenshot");
  if (!shot.empty()) {
    // The last '@' splits the text, so "a.png@10,20" gives the file "a.png" and the list "10,20",
    // and a file name may itself contain '@'.
    size_t at = shot.rfind('@');
    std::string frameList = at == std::string::npos ? std::string() : shot.substr(at + 1);
    // Without a frame, the last frame of the run (--frames N) is photographed.
    if (at == std::string::npos && !config.option("frames").empty()) {
      // Placing the split at the end makes the whole text the file name, so substr(0, at) below
      // serves both forms.
      at = shot.size();
      frameList = config.option("frames");
    }
    bool ok = at != std::string::npos && at > 0;
    std::vector<long long> frames;
    if (ok) {
      std::stringstream list(frameList);
      std::string item;
      while (std::getline(list, item, ',')) {
        long long f = 0;
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), f);
        // The number has to use up its whole item: "12x", an empty item and "0" all fail, and one
        // bad item rejects the entire list.
        if (ec != std::errc() || end != item.data() + item.size() || f < 1)
          ok = false;
        else
          frames.push_back(f);
      }
    }
    if (!ok || frames.empty()) {
      logError("--screenshot needs FILE@FRAME[,FRAME...] (frames from 1), or FILE with --frames N, not \"", shot, "\"");
    } else {
      for (long long f : frames) shots_.push_back({shotName(shot.substr(0, at), f, frames.size() > 1), f});
    }
  }
  if (!headless_ || !shots_.empty()) {
    auto sdl =
        std::make_unique<SdlBackend>(headless_ ? SdlBackend::Mode::Offscreen : SdlBackend::Mode::Window, settings_);
    if (sdl->ok()) {
      // A plain pointer to the object backend_ owns; moving the unique_ptr does not move the
      // object. It stays null in headless runs, which is how the window-only paths are switched
      // off.
      window_ = headless_ ? nullptr : sdl.get();
      backend_ = std::move(sdl);
    } else if (!shots_.empty()) {
      logError("no renderer: screenshots cannot be written");
    }
  }
  // The other methods use backend_ without a null check, so the constructor has to leave one in
  // place whatever failed above.
  if (!backend_) backend_ = std::make_unique<HeadlessBackend>();
  gCurrent = this;
}

RenderSystem::~RenderSystem() {
  // A system made later may have taken the pointer over, and it must not be cleared by this one's
  // end.
  if (gCurrent == this) gCurrent = nullptr;
}

RenderSystem* RenderSystem::current() { return gCurrent; }

void RenderSystem::addRenderer(Renderer& renderer) {
  // An index of -1 means not listed, so adding twice or removing twice does nothing.
  if (renderer.registryIndex_ >= 0) return;
  auto& list = rendererList();
  renderer.registryIndex_ = static_cast<int>(list.size());
  list.push_back(&renderer);
}

void RenderSystem::removeRenderer(Renderer& renderer) {
  if (renderer.registryIndex_ < 0) return;
  auto& list = rendererList();
  // Erasing in place keeps the order in which renderers were switched on. Later entries move down
  // and need new numbers: removing index 1 of 4 turns 2 and 3 into 1 and 2.
  list.erase(list.begin() + renderer.registryIndex_);
  for (size_t i = static_cast<size_t>(renderer.registryIndex_); i < list.size(); ++i)
    list[i]->registryIndex_ = static_cast<int>(i);
  renderer.registryIndex_ = -1;
}

const std::vector<Renderer*>& RenderSystem::renderers() { return rendererList(); }

void RenderSystem::tellVisibility(SceneObject& object, bool visible) { tellObjectNow(object, visible); }

void RenderSystem::platformEvent(const void* nativeEvent) {
  backend_->platformEvent(nativeEvent);
  // F11 switches fullscreen inside the back end; the choice is the player's, so it is kept.
  if (window_ && window_->fullscreen() != settings_.fullscreen) {
    settings_.fullscreen = window_->fullscreen();
    settings_.save();
  }
}

void RenderSystem::input() { DrawList::current().clear(); }

void RenderSystem::animate(float deltaSeconds, float) {
  thread_local std::vector<Renderer*> snapshot;
  // Works on a copy because animating may switch renderers on or off and change the live list. One
  // removed meanwhile has index -1 and is skipped.
  snapshot = rendererList();
  for (Renderer* r : snapshot)
    if (r->registryIndex_ >= 0 && r->isActiveAndEnabled()) r->animateRenderer(deltaSeconds);
}

void RenderSystem::visibility() {
  const std::vector<Camera*> cameras = Camera::all();
  views_.clear();
  for (Camera* c : cameras) {
    if (!c->isActiveAndEnabled()) continue;
    CameraView v;
    v.view = c->view();
    v.pixelRect = c->pixelRect();
    v.background = c->backgroundColor;
    v.clear = c->clearBackground;
    v.mask = c->cullingMask();
    views_.push_back(v);
  }
  thread_local std::vector<Renderer*> snapshot;
  snapshot = rendererList();
  bool anyChange = false;
  for (Renderer* r : snapshot) {
    bool seen = false;
    Bounds bounds;
    // A renderer that is inactive or has no bounds counts as unseen; otherwise one camera with its
    // layer bit set and an overlapping view is enough.
    if (r->isActiveAndEnabled() && r->worldBounds(bounds)) {
      const int layer = r->object().layer();
      for (const CameraView& v : views_)
        if (((v.mask >> layer) & 1u) && v.view.overlaps(bounds)) {
          seen = true;
          break;
        }
    }
    r->nextVisible_ = seen;
    anyChange = anyChange || seen != r->visible_;
  }
  // With no difference, visible_ already holds this frame's answer and nothing needs copying.
  if (!anyChange) return;
  // An object is seen while any of its renderers is; it hears only when that changes.
  struct News {
    SceneObject* object;
    bool before;
    bool after;
  };
  thread_local std::vector<News> news;
  news.clear();
  for (Renderer* r : snapshot) {
    if (r->nextVisible_ == r->visible_) continue;
    SceneObject* object = &r->object();
    // Several renderers of one object may have changed, but the object gets a single entry.
    if (std::any_of(news.begin(), news.end(), [object](const News& n) { return n.object == object; })) continue;
    News n{object, false, false};
    for (Renderer* sibling : object->getComponents<Renderer>()) {
      if (sibling->registryIndex_ < 0) continue;
      // If one sibling leaves view while another enters, before and after are both true and the
      // object hears nothing.
      n.before = n.before || sibling->visible_;
      n.after = n.after || sibling->nextVisible_;
    }
    news.push_back(n);
  }
  // Settle every renderer first, so a handler that asks sees this frame's answer.
  for (Renderer* r : snapshot) r->visible_ = r->nextVisible_;
  for (const News& n : news)
    if (n.before != n.after) tellVisibility(*n.object, n.after);
}

void RenderSystem::draw() {
  DrawList& list = DrawList::current();
  // Nothing reads the list headless except tests and screenshots, but building it
  // is cheap and keeps every run drawing the same items.
  for (Renderer* r : rendererList())
    if (r->visible_ && r->isActiveAndEnabled()) r->buildDraw(list);
#ifdef DUSKRUN_HAS_PHYSICS
  if (physicsDebug_) {
    if (PhysicsSystem* physics = PhysicsSystem::current()) {
      physics->setDebugEnabled(true);
      const DebugShapes& shapes = physics->debugShapes();
      for (const DebugOutline& o : shapes.outlines) {
        DrawKey key;
        key.space = DrawSpace::World;
        key.sortingLayer = 1 << 20; // over everything in the world
        // Carries the collider's layer, so a camera that masks out that layer leaves out its
        // outline too.
        key.cullLayer = o.layer;
        list.addPolyline(key, shapes.points.data() + o.firstPoint, o.pointCount, o.closed, o.color, 1.0f);
      }
    }
  }
#endif
}

void RenderSystem::renderNow() { backend_->render(DrawList::current(), views_); }

void RenderSystem::frameEnded() {
  // Without an engine the frame is 0, which matches no command-line shot because those start at 1.
  const long long frame = Engine::exists() ? Engine::current().time().frameCount : 0;
  bool shotDue = false;
  for (const Shot& s : shots_) shotDue = shotDue || s.frame == frame;
  // Off-screen drawing is slow in software; headless runs draw only frames that are photographed.
  if (!headless_ || shotDue) renderNow();
  // Read before present(), since SDL does not promise the back buffer's contents afterwards. A
  // file is listed as written once its screenshot succeeds.
  for (const Shot& s : shots_)
    if (s.frame == frame && backend_->screenshot(s.file)) written_.push_back(s.file);
  if (!headless_) backend_->present();
}

void RenderSystem::redraw() {
  if (headless_) return;
  renderNow();
  backend_->present();
}

// The file name is used as given, with no frame number added. A back end that cannot draw is
// replaced here, so a reference taken earlier from backend() must not be kept across this call.
void RenderSystem::requestScreenshot(const std::string& file, long long frame) {
  shots_.push_back({file, frame});
  if (backend_->draws()) return;
  // A headless run that did not ask for pictures at start-up has no renderer yet.
  auto sdl = std::make_unique<SdlBackend>(SdlBackend::Mode::Offscreen, settings_);
  if (sdl->ok())
    backend_ = std::move(sdl);
  else
    logError("no renderer: screenshots cannot be written");
}

bool RenderSystem::windowFocused() const { return window_ ? window_->focused() : true; }

void RenderSystem::setSettings(const DisplaySettings& settings) {
  if (window_) {
    if (settings.vsync != settings_.vsync) window_->setVsync(settings.vsync);
    // Compared with the window rather than the stored settings, because a key press can switch
    // fullscreen inside the back end.
    if (settings.fullscreen != window_->fullscreen()) window_->setFullscreen(settings.fullscreen);
  }
  settings_ = settings;
}

DUSKRUN_SYSTEM(RenderSystem, 400) { return std::make_unique<RenderSystem>(config); }

} // namespace duskrun
