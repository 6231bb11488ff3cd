#pragma once
// Gamepad navigation of the stage's panels: what is selected when a panel opens, and
// whether the UI's submit action is live (panels) or taken away (play, so the south
// button jumps instead of clicking a button).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <cstdint>

namespace duskrun {

class InputAction;
class SceneObject;

class PlayerUIController : public Component {
public:
  Handle<SceneObject> pausefirstselect;
  Handle<SceneObject> supplyfirstselect;
  Handle<SceneObject> inventoryfirstselect;
  Handle<SceneObject> gameoverfirstselect;
  Handle<SceneObject> learnfirstselect;
  Handle<SceneObject> mapfirstselect;

  // Clears the selection, then selects the first element of panel `opt` (255: none).
  void InitFirstSelect(std::uint8_t opt);
  // 1 gives the UI its submit action back, 0 takes it away; other values nothing. The
  // one switch of the submit key: panels, the hero's controller, death and the revive.
  static void BlockSubmitKey(std::uint8_t opt);
  // The selected element, or null.
  SceneObject* getCurrentSelected() const;
  // The open inventory's gamepad commands (the menu navigator's west, north and east,
  // on their started phase): pick up or put down the selected slot's stack, use the
  // stack in the detail panel, throw one of it away. Nothing while it is closed.
  void CtrSelectDrag();
  void CtrUseItem();
  void CtrRemoveItem();
};

} // namespace duskrun
