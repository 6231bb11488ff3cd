#pragma once
// The home scene's bridge from the shared UI actions to its screens: each Ctr*
// handler, bound by the screen to a key's start, raises a scene event (a list of calls
// set in the scene) and selects the first element of the panel it opens, so gamepad
// and keyboard players can work every panel. It also takes the UI submit key away and
// gives it back around advertisements and transitions.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/UICall.h"

#include <cstdint>
#include <vector>

namespace duskrun {

class InputAction;
class Selectable;
struct InputActionContext;

class UIController : public Component {
public:
  // First elements of the panels, for gamepad navigation.
  Handle<Selectable> firstselectsetting;
  Handle<Selectable> firstselectupgrade;
  Handle<Selectable> firstselectstage;
  Handle<Selectable> firstselectloadinfor;
  Handle<Selectable> firstselectsummary;
  Handle<Selectable> firstselectcredit;
  std::vector<Handle<Selectable>> stageselects;
  std::vector<Handle<Selectable>> upgradeselects;

  // Scene events raised by the handlers below.
  std::vector<UICall> opensetting;
  std::vector<UICall> seletectstage;
  std::vector<UICall> selectedupgrade;
  std::vector<UICall> evtpreviousheroes;
  std::vector<UICall> evtnextheroes;
  std::vector<UICall> evtchooseheroes;
  std::vector<UICall> closeselectedstage;
  std::vector<UICall> scrollup;
  std::vector<UICall> scrolldown;
  std::vector<UICall> rightinfor;
  std::vector<UICall> leftinfor;

  // The UI submit key as the input module had it when the scene started.
  InputAction* original_submitaction = nullptr;

  void onCreated() override;

  // Clears the selection, then selects: 0 the dialog's confirm button, 1 its single
  // button, 2 settings, 3 upgrades, 4 the stage list, 5 the saved-run entry, 6 the
  // summary, 7 the credits; 255 and any other value leave nothing selected.
  void InitFirstSelected(int opt);
  void InitStageSelect(int opt);
  void InitSelectUpgrade(int opt);
  // 1 gives the submit key back, 0 takes it away; other values nothing.
  void BlockSubmitKey(int opt);

  void CtrOpenSetting(const InputActionContext& context);
  void CtrSelectedStage(const InputActionContext& context);
  void CtrSelectedUpgrade(const InputActionContext& context);
  void CtrNextHeroes(const InputActionContext& context);
  void CtrPreHeroes(const InputActionContext& context);
  void CtrChooseHeroes(const InputActionContext& context);
  void CtrCloseSelectedStage(const InputActionContext& context);
  void CtrSCrollDown(const InputActionContext& context);
  void CtrScrollUp(const InputActionContext& context);
  void CtrRightInfor(const InputActionContext& context);
  void CtrLeftInfor(const InputActionContext& context);

  static void raise(const std::vector<UICall>& event);
  static void select(Selectable* selectable);
};

} // namespace duskrun
