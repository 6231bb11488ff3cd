#pragma once
// A figure of the home scene that a tap or a click works: a tap on the screen finds
// it by a point query of the physics world through the home camera. While the upgrade
// manager handles a tap (2 s), while its blocker is up, or while the figure's label
// reads "Selected", taps are ignored; a hero figure bounces as it is tapped.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/UICall.h"

#include <string_view>
#include <vector>

namespace duskrun {

class Animator;
class UIText;
class UpgradeManager;

class ClickOnObj : public Component {
public:
  // States of the figure's animation machine.
  struct Anim {
    static constexpr std::string_view kTapped = "btnHeroes";
    static constexpr std::string_view kEnable = "btnHeroesEnable";
    static constexpr std::string_view kDisable = "btnHeroesDisable";
  };
  // The label text that means "this hero is the chosen one already" (before lookup).
  static constexpr std::string_view kSelected = "Selected";

  Handle<UpgradeManager> upgradeManager;
  Handle<Animator> animation;
  Handle<UIText> btntext;
  bool isbtnHeroes = false;
  std::vector<UICall> evtonclick;

  void onActivated() override;
  void onDeactivated() override;

  // A tap on the figure.
  void OnClick();
  void ResetProcess();
  // 1 the figure goes quiet, 0 it wakes; other values nothing.
  void EnableButton(int opt);
  // A pointer press at a point of the reference view: whether it landed on this figure.
  bool hitBy(Vec2 referencePoint) const;

private:
  bool labelSaysSelected() const;
  EventConnection tap_;
};

} // namespace duskrun
