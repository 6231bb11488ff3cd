#pragma once
// The UI's turn in the frame, right after the input system: lays out every canvas,
// moves the selection with the UI input module's navigate action (at once, then
// repeating while held), sends submit to the selected element (unless submitting
// was switched off), and routes the mouse and fingers to what is under them: the
// topmost raycast target on the topmost canvas decides, and the element it belongs
// to is pressed, selected, dragged and, when the pointer is let go over it, clicked.
// Finally every selectable's looks are set from its state.
#include "engine/core/EngineSystem.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/SystemRegistry.h"
#include "engine/ui/Selectable.h"

#include <optional>
#include <vector>

namespace duskrun {

class Canvas;
class UIGraphic;

class UISystem : public EngineSystem {
public:
  UISystem();
  ~UISystem() override;
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  static UISystem* current();

  void input() override;

  // --- selection -------------------------------------------------------------------------
  // Null when nothing is, or what was is gone, hidden or not interactable any more.
  Selectable* selected() const;
  void setSelected(Selectable* selectable);
  // What navigation picks when nothing is selected: the first canvas's own choice,
  // else the top-left interactable element of the topmost canvas.
  Selectable* firstSelectable() const;
  // One navigation press, as the navigate action gives it.
  void navigate(MoveDirection direction);
  // The cancel action was pressed (menus close their panel).
  Event<> cancelPressed;
  // The selection moved to another element (or to none).
  Event<Selectable*> selectionChanged;
  // A pointer went down where no UI element catches it, in pixels of the reference
  // view (y down from its top-left, as cameras take them): objects of the world that
  // can be tapped look through their camera for it.
  Event<Vec2> worldPointerDown;

  // --- pointer ---------------------------------------------------------------------------
  // Window pixels, y up from the bottom-left.
  struct Hit {
    Canvas* canvas = nullptr;
    UIGraphic* graphic = nullptr;
    // The element the graphic belongs to, when it takes input.
    Selectable* selectable = nullptr;
    Vec2 canvasPoint{};
  };
  Hit raycast(Vec2 windowPoint) const;
  void pointerDown(long long pointer, Vec2 windowPoint);
  void pointerMove(long long pointer, Vec2 windowPoint);
  void pointerUp(long long pointer, Vec2 windowPoint);
  // True while the pointer is over a raycast target: the game ignores such touches.
  bool isPointerOverUI(Vec2 windowPoint) const { return raycast(windowPoint).graphic != nullptr; }

  Selectable* pressed() const { return pressed_.get(); }
  // The pressed element is being dragged (UIDragHandler.h).
  bool dragging() const { return dragging_; }
  Selectable* hovered() const { return hovered_.get(); }

  // Every active canvas, topmost (highest sorting order) first.
  static std::vector<Canvas*> canvasesTopFirst();
  static void layoutAll();

private:
  struct PendingFinger {
    enum class Phase { Down, Move, Up } phase;
    long long source;
    Vec2 position;
  };
  void readNavigation();
  void readPointer();
  void applyLooks();
  // Drags of the pressed element (UISystemDrag.cpp): a move past the threshold begins
  // one; letting go drops and ends it, and says whether it did.
  void dragMove(Selectable& pressed, Vec2 canvasPoint);
  bool endDrag(Selectable& pressed, Vec2 windowPoint);

  Handle<Selectable> selected_;
  Handle<Selectable> pressed_;
  Handle<Selectable> hovered_;
  long long pressedBy_ = 0;
  Vec2 pressPoint_{};
  bool dragging_ = false;
  std::optional<MoveDirection> held_;
  double nextRepeat_ = 0.0;
  std::vector<PendingFinger> fingers_;
  // The input system whose fingers this listens to, and the subscriptions to them.
  class InputSystem* tracked_ = nullptr;
  EventConnections fingerEvents_;
};

} // namespace duskrun
