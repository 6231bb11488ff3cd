/*
 * Runs the UI's share of a frame. Each turn lays out the canvases, replays queued finger events,
 * polls the mouse, then reads navigation, and last hands every selectable its state. Fingers
 * arrive through callbacks that only fill a queue, while the mouse is read directly, and both end
 * in the same pointerDown, pointerMove and pointerUp. Those share one press, so a single pointer
 * works an element at a time. Selection is shared by pointer and navigation, and its changes go
 * through setSelected so listeners hear of them.
 */
#include "engine/ui/UISystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphic.h"

#include <algorithm>
#include <cmath>

namespace duskrun {
namespace {
UISystem* currentSystem = nullptr;
// The mouse is one pointer; fingers are told apart by their source ids.
constexpr long long kMousePointer = TouchInput::kMouseFinger;
} // namespace

// Right after the input system, so a press reaches the UI in the frame it happened.
DUSKRUN_SYSTEM(UISystem, 110) { return std::make_unique<UISystem>(); }

UISystem::UISystem() {
  if (currentSystem) logWarning("a second UI system was created; the newest one takes the selection");
  currentSystem = this;
}

UISystem::~UISystem() {
  if (Engine::exists()) Engine::current().removeSystem(this);
  if (tracked_) {
    // Only while the system listened to is still the running one.
    if (InputSystem* input = InputSystem::current(); input == tracked_) input->touch().disableTracking();
  }
  // A newer system may have taken the slot already, so it is emptied only by the one that holds
  // it.
  if (currentSystem == this) currentSystem = nullptr;
}

UISystem* UISystem::current() { return currentSystem; }

std::vector<Canvas*> UISystem::canvasesTopFirst() {
  std::vector<Canvas*> out;
  for (Canvas* c : Canvas::all())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // Equal sorting orders keep the sequence of Canvas::all(), so ties do not reshuffle between
  // calls.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
  return out;
}

void UISystem::layoutAll() {
  for (Canvas* c : canvasesTopFirst()) c->layout();
}

void UISystem::input() {
  InputSystem* input = InputSystem::current();
  if (input && input != tracked_) {
    // Fingers are queued as they come and handled here, after the whole input turn,
    // so a tap that lands and lifts inside one frame is still a click.
    TouchInput& touch = input->touch();
    touch.enableTracking();
    auto queue = [this](PendingFinger::Phase phase) {
      return [this, phase](const Finger& f) {
        // The mouse is skipped because readPointer polls it through the click action; queued here
        // too, its press would be handled twice.
        if (f.sourceId != kMousePointer) fingers_.push_back({phase, f.sourceId, f.screenPosition});
      };
    };
    // Subscriptions to a previous input system go first, so only the new one fills the queue.
    fingerEvents_.clear();
    fingerEvents_.add(touch.fingerDown.add(queue(PendingFinger::Phase::Down)));
    fingerEvents_.add(touch.fingerMove.add(queue(PendingFinger::Phase::Move)));
    fingerEvents_.add(touch.fingerUp.add(queue(PendingFinger::Phase::Up)));
    tracked_ = input;
  }
  // Layout comes before hit tests and navigation, which both compare rectangles. Pointers come
  // before navigation, so a submit in this turn acts on what a press just selected.
  layoutAll();
  readPointer();
  readNavigation();
  applyLooks();
}

// An inactive element reads as no selection, but the handle stays, so it counts as selected again
// once it is reactivated.
Selectable* UISystem::selected() const {
  Selectable* s = selected_.get();
  return s && s->isActiveAndEnabled() ? s : nullptr;
}

// The handle is stored before listeners run, so they already read the new selection. Selecting the
// same element again tells nobody.
void UISystem::setSelected(Selectable* selectable) {
  const bool changed = selected_.get() != selectable;
  selected_ = selectable ? Handle<Selectable>(selectable) : nullptr;
  if (changed) selectionChanged.invoke(selectable);
}

Selectable* UISystem::firstSelectable() const {
  for (Canvas* canvas : canvasesTopFirst()) {
    // A canvas's own choice only has to be interactable; NavigationMode::None does not rule it out
    // as it does in the search below.
    if (Selectable* chosen = canvas->firstSelected.get(); chosen && chosen->isInteractable()) return chosen;
    Selectable* best = nullptr;
    for (Selectable* s : Selectable::all()) {
      if (!s->isInteractable() || s->navigation == NavigationMode::None) continue;
      if (s->object().getComponentInParent<Canvas>() != canvas) continue;
      if (!best) {
        best = s;
        continue;
      }
      // Tops within half a unit count as one row: at 100.3 and 100.0 the element further left
      // wins, whichever is higher.
      const UIRect a = s->rect(), b = best->rect();
      // Reading order: the highest top edge, then the leftmost.
      if (a.max().y > b.max().y + 0.5f || (std::fabs(a.max().y - b.max().y) <= 0.5f && a.min.x < b.min.x)) best = s;
    }
    if (best) return best;
  }
  return nullptr;
}

void UISystem::navigate(MoveDirection direction) {
  Selectable* from = selected();
  // With nothing usable selected, the press only picks a starting element and moves no further.
  if (!from || !from->isInteractable()) {
    setSelected(firstSelectable());
    return;
  }
  // The element has first claim on the press, as a slider that steps its value; returning true
  // keeps the selection where it is.
  if (from->onMove(direction)) return;
  if (Selectable* next = from->findSelectable(direction)) setSelected(next);
}

void UISystem::readNavigation() {
  InputSystem* input = InputSystem::current();
  UIInputModule* module = UIInputModule::current();
  if (!input || !module) return;
  const double now = input->time();
  std::optional<MoveDirection> direction;
  if (InputAction* move = module->move()) {
    const Vec2 v = move->readValue();
    const float threshold = input->settings().pressPoint;
    if (std::max(std::fabs(v.x), std::fabs(v.y)) >= threshold) {
      // The larger axis decides and a tie goes to the vertical: (0.7, 0.7) is Up.
      if (std::fabs(v.x) > std::fabs(v.y)) direction = v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
      else direction = v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
    }
  }
  if (!direction) {
    // Forgetting the direction on release makes the next press act at once, even the same way.
    held_.reset();
  } else if (direction != held_) {
    held_ = direction;
    nextRepeat_ = now + input->settings().navigationRepeatDelay;
    navigate(*direction);
  } else if (now + 1e-9 >= nextRepeat_) {
    // Adding to the due time rather than to now keeps the rhythm steady. With a rate of 0.1, due
    // at 10.5 and now 11.0, the sum 10.6 is already past, so the next repeat is set to 11.1.
    nextRepeat_ += input->settings().navigationRepeatRate;
    // A long stall repeats once, not once per missed period.
    if (nextRepeat_ < now) nextRepeat_ = now + input->settings().navigationRepeatRate;
    navigate(*direction);
  }

  // Taken away during play: the pad's south button then belongs to the game alone.
  if (InputAction* submit = module->submit(); submit && submit->wasPressedThisFrame())
    if (Selectable* s = selected(); s && s->isInteractable()) s->onSubmit();
  if (InputAction* cancel = module->cancel(); cancel && cancel->wasPressedThisFrame()) cancelPressed.invoke();
}

UISystem::Hit UISystem::raycast(Vec2 windowPoint) const {
  for (Canvas* canvas : canvasesTopFirst()) {
    const Vec2 p = canvas->fromWindow(windowPoint);
    const std::vector<UIGraphic*> graphics = canvas->graphics();
    // Drawn last is on top.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
      UIGraphic* g = *it;
      if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
      const RectTransform* rt = g->rectTransform();
      if (!rt || !rt->rect().contains(p)) continue;
      if (!CanvasGroup::blocksRaycastsAt(g->object())) continue;
      Hit hit{canvas, g, g->object().getComponentInParent<Selectable>(), p};
      // A graphic of an element that takes no input still ends the search, so it shields whatever
      // lies beneath it and the world.
      if (hit.selectable && !hit.selectable->isInteractable()) hit.selectable = nullptr;
      return hit;
    }
  }
  return {};
}

void UISystem::pointerDown(long long pointer, Vec2 windowPoint) {
  // A second pointer's press is dropped whole, so it does not reach worldPointerDown either.
  if (pressed_) return; // one pointer at a time works an element
  const Hit hit = raycast(windowPoint);
  if (!hit.graphic) worldPointerDown.invoke(Canvas::windowToReference(windowPoint));
  if (!hit.selectable) return;
  pressed_ = hit.selectable;
  pressedBy_ = pointer;
  pressPoint_ = hit.canvasPoint;
  dragging_ = false;
  setSelected(hit.selectable);
  hit.selectable->onPointerDown(hit.canvasPoint);
}

void UISystem::pointerMove(long long pointer, Vec2 windowPoint) {
  Selectable* s = pressed_.get();
  if (!s || pointer != pressedBy_) return;
  const Canvas* canvas = s->object().getComponentInParent<Canvas>();
  if (!canvas) return;
  s->onPointerDrag(canvas->fromWindow(windowPoint));
  // onPointerDrag may have ended the press, so it is checked again before a drag can begin.
  if (pressed_) dragMove(*s, canvas->fromWindow(windowPoint));
}

void UISystem::pointerUp(long long pointer, Vec2 windowPoint) {
  Selectable* s = pressed_.get();
  if (!s || pointer != pressedBy_) {
    if (pointer == pressedBy_) pressed_.reset();
    return;
  }
  // A last move brings the element to the release point, even when no move event came before the
  // lift.
  pointerMove(pointer, windowPoint);
  // Cleared before the callbacks, so pressed() is already null in onPointerUp and onPointerClick.
  pressed_.reset();
  if (const Canvas* canvas = s->object().getComponentInParent<Canvas>()) s->onPointerUp(canvas->fromWindow(windowPoint));
  // Letting go of a drag ends here, so it never counts as a click as well.
  if (endDrag(*s, windowPoint)) return;
  // Let go somewhere else: the press is withdrawn, nothing is clicked.
  if (raycast(windowPoint).selectable == s && s->isInteractable()) s->onPointerClick();
}

void UISystem::readPointer() {
  // The queue is taken out first, so events added by callbacks wait for the next turn instead of
  // growing the list being walked.
  auto fingers = std::move(fingers_);
  fingers_.clear();
  for (const PendingFinger& f : fingers) {
    if (f.phase == PendingFinger::Phase::Down) pointerDown(f.source, f.position);
    else if (f.phase == PendingFinger::Phase::Move) pointerMove(f.source, f.position);
    else pointerUp(f.source, f.position);
  }

  InputSystem* input = InputSystem::current();
  UIInputModule* module = UIInputModule::current();
  if (!input || !module) return;
  const Vec2 mouse = module->point() && module->point()->enabled() ? module->point()->readValue()
                                                                   : input->mouse().raw("position");
  hovered_ = raycast(mouse).selectable;
  if (InputAction* click = module->click()) {
    if (click->wasPressedThisFrame()) pointerDown(kMousePointer, mouse);
    if (pressed_ && pressedBy_ == kMousePointer) pointerMove(kMousePointer, mouse);
    // The second test ends a mouse press whose release edge was not seen. Without a press,
    // pointerUp does nothing to any element, so repeating it each frame is harmless.
    if (click->wasReleasedThisFrame() || (pressedBy_ == kMousePointer && !click->isPressed()))
      pointerUp(kMousePointer, mouse);
  }
}

void UISystem::applyLooks() {
  Selectable* sel = selected();
  Selectable* pressed = pressed_.get();
  Selectable* hovered = hovered_.get();
  for (Selectable* s : Selectable::all()) s->applyLooks(s == sel, s == hovered, s == pressed);
}

} // namespace duskrun
