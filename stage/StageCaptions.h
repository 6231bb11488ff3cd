#pragma once
// What the stage lays over play: the captions in the player's language (child k of a
// language's group is caption k: 0 stage start, 1 victory, 2 game over, 3 boss
// warning, 4 fight, 5 combat start), the game-over buttons, the input blocker behind
// dialogs and menus, and the letterbox bars. Owned by the stage controller, whose
// registration lists these fields and operations under their own names.
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Sequence.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace duskrun {

class RectTransform;
class SceneObject;
class StageControl;

class StageCaptions {
public:
  explicit StageCaptions(StageControl& stage) : stage_(stage) {}
  StageCaptions(const StageCaptions&) = delete;
  StageCaptions& operator=(const StageCaptions&) = delete;

  // One caption group per language.
  std::vector<Handle<SceneObject>> txtgroups;
  // The game-over buttons, shown a moment after the caption.
  Handle<SceneObject> retryexitgroup;
  // Full-screen input blocker behind dialogs and menus.
  Handle<SceneObject> blockpanel;
  // Letterbox bars: [0] top, [1] bottom.
  std::vector<Handle<RectTransform>> blackpanels;

  // Shows caption `opt` in the current language and starts its frames; the game-over
  // caption also blocks the screen and brings its buttons 1.2 s later.
  void PlayTextAnimation(std::uint8_t opt);
  void EnableGameOverButton();
  // The caption object `opt` of language group `language`, or null.
  SceneObject* caption(std::size_t language, std::uint8_t opt) const;
  // A continued run does not announce the stage again.
  void hideStartCaption();
  // Moves both letterbox bars towards their anchored positions; stops when either arrives.
  void MoveBlackPanels(Vec2 top, Vec2 bottom, float speed);

private:
  Sequence blackPanelMotor(Vec2 top, Vec2 bottom, float speed);
  StageControl& stage_;
  SequenceId blackPanels_ = 0;
};

} // namespace duskrun
