/*
 * Keeps a shared list of activated selectables, finds the one a navigation move reaches, and shows
 * each one's state. Components join the list on activation and leave it on deactivation or
 * destruction, and findSelectable scans it for every mode except None and Explicit. isInteractable
 * decides both who can be a target and who looks disabled. applyLooks reduces the flags its caller
 * passes to one state, then gives it to a SelectableLook component or to the graphic's tint.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphic.h"

#include <algorithm>

namespace duskrun {
namespace {
// Built on first use, so the list exists for the first selectable whatever the order of static
// initialisation. It holds plain pointers and owns none of them, so an element has to be erased
// before it goes away.
std::vector<Selectable*>& registry() {
  static std::vector<Selectable*> list;
  return list;
}
} // namespace

// Initialising this constant is what runs registerEnum; the cast to void in the component block
// below marks it as used.
static const bool kNavigationEnums = registerEnum<NavigationMode>({{"None", NavigationMode::None},
                                                                   {"Automatic", NavigationMode::Automatic},
                                                                   {"Explicit", NavigationMode::Explicit},
                                                                   {"Horizontal", NavigationMode::Horizontal},
                                                                   {"Vertical", NavigationMode::Vertical}});

DUSKRUN_COMPONENT(Selectable) {
  (void)kNavigationEnums;
  type.field("interactable", &Selectable::interactable)
      .field("navigation", &Selectable::navigation)
      .field("selectOnUp", &Selectable::selectOnUp)
      .field("selectOnDown", &Selectable::selectOnDown)
      .field("selectOnLeft", &Selectable::selectOnLeft)
      .field("selectOnRight", &Selectable::selectOnRight)
      .field("targetGraphic", &Selectable::targetGraphic)
      .field("normalColor", &Selectable::normalColor)
      .field("highlightedColor", &Selectable::highlightedColor)
      .field("pressedColor", &Selectable::pressedColor)
      .field("selectedColor", &Selectable::selectedColor)
      .field("disabledColor", &Selectable::disabledColor)
      .field("outlineColor", &Selectable::outlineColor)
      .field("outlineWidth", &Selectable::outlineWidth);
}

// Unit vectors with y growing upwards. findSelectable depends on the unit length when it reads a
// dot product as a distance.
Vec2 directionVector(MoveDirection d) {
  switch (d) {
  case MoveDirection::Left: return {-1.0f, 0.0f};
  case MoveDirection::Right: return {1.0f, 0.0f};
  case MoveDirection::Up: return {0.0f, 1.0f};
  case MoveDirection::Down: return {0.0f, -1.0f};
  }
  return {};
}

const std::vector<Selectable*>& Selectable::all() { return registry(); }
void Selectable::onActivated() {
  // The search keeps a repeated activation from listing the same element twice.
  if (std::find(registry().begin(), registry().end(), this) == registry().end()) registry().push_back(this);
}
// Erasing a pointer that is not in the list does nothing, so deactivation and destruction may both
// run, in either order.
void Selectable::onDeactivated() { std::erase(registry(), this); }
void Selectable::onDestroyed() { std::erase(registry(), this); }

bool Selectable::isInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::interactableAt(object());
}

UIRect Selectable::rect() const {
  const RectTransform* rt = object().getComponent<RectTransform>();
  return rt ? rt->rect() : UIRect{};
}

UIGraphic* Selectable::graphic() const {
  if (UIGraphic* g = targetGraphic.get()) return g;
  return object().getComponent<UIGraphic>();
}

Selectable* Selectable::findSelectable(MoveDirection direction) const {
  const bool horizontal = direction == MoveDirection::Left || direction == MoveDirection::Right;
  switch (navigation) {
  case NavigationMode::None: return nullptr;
  case NavigationMode::Horizontal:
    if (!horizontal) return nullptr;
    break;
  case NavigationMode::Vertical:
    if (horizontal) return nullptr;
    break;
  case NavigationMode::Explicit: {
    // A link that resolves to null or to an element that is not interactable gives null; there is
    // no fallback to the search below.
    const Handle<Selectable>& h = direction == MoveDirection::Up     ? selectOnUp
                                  : direction == MoveDirection::Down ? selectOnDown
                                  : direction == MoveDirection::Left ? selectOnLeft
                                                                     : selectOnRight;
    Selectable* s = h.get();
    return s && s->isInteractable() ? s : nullptr;
  }
  case NavigationMode::Automatic: break;
  }
  // Nearest that way: closeness to the direction over the squared distance, from the
  // edge of this element facing it.
  const Vec2 dir = directionVector(direction);
  const UIRect r = rect();
  // For a move right from an element centred at (50, 20) and 100 wide, this is (100, 20), the
  // middle of its right edge.
  const Vec2 from = r.center() + Vec2::scale(dir, r.size * 0.5f);
  // Rectangles of different canvases are in different units, and a panel on another
  // canvas is another screen: the search stays on this one.
  const Canvas* canvas = object().getComponentInParent<Canvas>();
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (Selectable* other : registry()) {
    // Mode None also hides an element from this search, though an explicit link can still reach
    // it. The other modes limit only moves that start at an element, so a Horizontal one can be
    // reached by a move up.
    if (other == this || !other->isInteractable() || other->navigation == NavigationMode::None) continue;
    if (other->object().getComponentInParent<Canvas>() != canvas) continue;
    const Vec2 to = other->rect().center() - from;
    const float along = Vec2::dot(dir, to);
    // Centres level with the facing edge or behind it are out, so what remains scores above the
    // starting 0.
    if (along <= 0.0f) continue;
    // Lying off to the side costs score: 10 ahead gives 10 / 100 = 0.1, while 10 ahead and 10
    // aside gives 10 / 200 = 0.05. The floor keeps a tiny squared distance from blowing up the
    // quotient.
    const float score = along / std::max(to.sqrLength(), 1e-4f);
    // Strictly greater, so on a tie the element earlier in the list, the one activated first,
    // wins.
    if (score > bestScore) {
      bestScore = score;
      best = other;
    }
  }
  return best;
}

void Selectable::applyLooks(bool selected, bool hovered, bool pressed) {
  // The order is the priority: a selected element under the pointer shows as Selected, not
  // Highlighted, and one that is not interactable shows as Disabled whatever the flags say.
  lookState_ = !isInteractable() ? SelectionState::Disabled
               : pressed         ? SelectionState::Pressed
               : selected        ? SelectionState::Selected
               : hovered         ? SelectionState::Highlighted
                                 : SelectionState::Normal;
  UIGraphic* g = graphic();
  for (const auto& component : object().components())
    if (auto* look = dynamic_cast<SelectableLook*>(component.get())) {
      // A custom look replaces the colours, so the tint returns to its default and no colour from
      // an earlier call stays multiplied in. The first such component found is the one served.
      if (g) g->tint = {};
      look->showLook(lookState_);
      return;
    }
  // With no graphic there is nothing to tint, but lookState() already reports the new state.
  if (!g) return;
  switch (lookState_) {
  case SelectionState::Disabled: g->tint = disabledColor; break;
  case SelectionState::Pressed: g->tint = pressedColor; break;
  case SelectionState::Selected: g->tint = selectedColor; break;
  case SelectionState::Highlighted: g->tint = highlightedColor; break;
  case SelectionState::Normal: g->tint = normalColor; break;
  }
}

} // namespace duskrun
