#pragma once
// The root of a screen-space UI tree. It scales with the screen from a reference
// resolution: the scale factor blends the width and height ratios (in log space) by
// matchWidthOrHeight (0 follows the width, 1 the height), and the canvas is the
// view's size divided by it, in canvas units. Everything below with a RectTransform
// is laid out inside it.
//
// The view is the letterboxed 16:9 picture the render module draws into the window;
// tests and tools can set another view with setView. Canvas units are y up from the
// bottom-left; the draw list's reference pixels are y down, which toReference handles.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/UIRect.h"

#include <optional>
#include <string>
#include <vector>

namespace duskrun {

class UIGraphic;
class RectTransform;
class Selectable;

class Canvas : public Component {
public:
  // The reference view the render module draws: 16:9, in its own pixels.
  static constexpr float kViewWidth = 1280.0f;
  static constexpr float kViewHeight = 720.0f;

  Vec2 referenceResolution{1280.0f, 720.0f};
  float matchWidthOrHeight = 1.0f;
  // Canvases draw by this order (higher on top, and first to catch the pointer); a
  // name of the render's sorting layers.
  int sortingOrder = 0;
  std::string sortingLayer = "UI";
  // What navigation selects when nothing is; empty: the top-left selectable.
  Handle<Selectable> firstSelected;

  // The view in window pixels: its size and where its bottom-left corner sits.
  void setView(Vec2 offset, Vec2 size);
  void clearView() { view_.reset(); }
  Vec2 viewOffset() const;
  Vec2 viewSize() const;

  float scaleFactor() const;
  // The canvas rectangle, in canvas units (origin 0,0).
  UIRect rect() const;

  // Lays out every RectTransform below; the UI system does it before input and drawing.
  void layout();
  // Window pixels (y up from the bottom-left of the window) to canvas units.
  Vec2 fromWindow(Vec2 windowPixels) const;
  // Canvas units to the draw list's reference pixels (y down from the top-left), and back.
  Vec2 toReference(Vec2 canvasPoint) const;
  Vec2 fromReference(Vec2 referencePixels) const;
  float referencePerUnit() const;
  // Window pixels (y up) to pixels of the reference view (y down from its top-left),
  // where cameras take screen positions.
  static Vec2 windowToReference(Vec2 windowPixels);

  // Every graphic below in drawing order (parents before children), active ones only.
  std::vector<UIGraphic*> graphics() const;

  static const std::vector<Canvas*>& all();
  void onActivated() override;
  void onDeactivated() override;
  void onDestroyed() override;

private:
  struct View {
    Vec2 offset;
    Vec2 size;
  };
  std::optional<View> view_;
};

} // namespace duskrun
