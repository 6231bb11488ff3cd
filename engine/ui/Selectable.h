#pragma once
// Base of the UI elements that can be selected and used: buttons, toggles, scroll
// bars. Keyboard and pad navigation moves the selection to the explicit neighbour
// set for a direction, or (automatic) to the nearest selectable that way. The
// target graphic is tinted by state, and the selected element is framed.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/UIRect.h"

#include <vector>

namespace duskrun {

class UIGraphic;
class RectTransform;

enum class NavigationMode { None, Automatic, Explicit, Horizontal, Vertical };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

// A component beside a selectable that shows its state its own way (another picture
// per state) instead of the colour tint.
class SelectableLook {
public:
  virtual ~SelectableLook() = default;
  virtual void showLook(SelectionState state) = 0;
};
enum class MoveDirection { Left, Right, Up, Down };

Vec2 directionVector(MoveDirection direction);

class Selectable : public Component {
public:
  bool interactable = true;
  NavigationMode navigation = NavigationMode::Automatic;
  Handle<Selectable> selectOnUp;
  Handle<Selectable> selectOnDown;
  Handle<Selectable> selectOnLeft;
  Handle<Selectable> selectOnRight;
  // The graphic that shows the state; empty: the object's own graphic.
  Handle<UIGraphic> targetGraphic;
  Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Color highlightedColor{0.9f, 0.9f, 0.9f, 1.0f};
  Color pressedColor{0.7f, 0.7f, 0.7f, 1.0f};
  Color selectedColor{1.0f, 0.8f, 0.45f, 1.0f};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
  // The frame drawn round the element while it is selected, so the selection reads
  // on any colours; reference pixels wide, 0 for none.
  Color outlineColor{1.0f, 0.957f, 0.863f, 1.0f};
  float outlineWidth = 3.0f;

  // Its own flag, every canvas group above, and active and enabled.
  bool isInteractable() const;
  UIRect rect() const;
  // Where navigation in this direction goes from here; null when nowhere.
  Selectable* findSelectable(MoveDirection direction) const;

  // --- what the UI system calls ----------------------------------------------------
  virtual void onSubmit() {}
  virtual void onPointerClick() {}
  virtual void onPointerDown(Vec2 canvasPoint) { (void)canvasPoint; }
  virtual void onPointerDrag(Vec2 canvasPoint) { (void)canvasPoint; }
  // The press ends, over the element or not (before any click).
  virtual void onPointerUp(Vec2 canvasPoint) { (void)canvasPoint; }
  // True when the element used the move itself (a scroll bar's value).
  virtual bool onMove(MoveDirection direction) {
    (void)direction;
    return false;
  }
  void applyLooks(bool selected, bool hovered, bool pressed);
  UIGraphic* graphic() const;
  SelectionState lookState() const { return lookState_; }

  static const std::vector<Selectable*>& all();
  void onActivated() override;
  void onDeactivated() override;
  void onDestroyed() override;

private:
  SelectionState lookState_ = SelectionState::Normal;
};

} // namespace duskrun
