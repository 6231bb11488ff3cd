/*
 * Turns input actions into lists of scene calls and moves the UI selection for players without a
 * pointer. The Ctr handlers act only on the started phase of an action and hand their list to
 * raise. The Init methods choose what is selected, all through select, and can also be called by
 * name as registered operations. BlockSubmitKey swaps the input module's submit action, using the
 * one remembered at creation.
 */
#include "shell/UIController.h"

#include "engine/core/SceneObject.h"
#include "engine/input/InputAction.h"
#include "engine/input/UIInputModule.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "manager/GameManager.h"

namespace duskrun {

// The registered names are strings of their own, odd spellings included, so renaming a member does
// not rename its field or operation.
DUSKRUN_COMPONENT(UIController) {
  type.field("firstselectsetting", &UIController::firstselectsetting)
      .field("firstselectupgrade", &UIController::firstselectupgrade)
      .field("firstselectstage", &UIController::firstselectstage)
      .field("firstselectloadinfor", &UIController::firstselectloadinfor)
      .field("firstselectsummary", &UIController::firstselectsummary)
      .field("firstselectcredit", &UIController::firstselectcredit)
      .field("stageselects", &UIController::stageselects)
      .field("upgradeselects", &UIController::upgradeselects)
      .field("opensetting", &UIController::opensetting)
      .field("seletectstage", &UIController::seletectstage)
      .field("selectedupgrade", &UIController::selectedupgrade)
      .field("evtpreviousheroes", &UIController::evtpreviousheroes)
      .field("evtnextheroes", &UIController::evtnextheroes)
      .field("evtchooseheroes", &UIController::evtchooseheroes)
      .field("closeselectedstage", &UIController::closeselectedstage)
      .field("scrollup", &UIController::scrollup)
      .field("scrolldown", &UIController::scrolldown)
      .field("rightinfor", &UIController::rightinfor)
      .field("leftinfor", &UIController::leftinfor)
      .operation("InitFirstSelected", &UIController::InitFirstSelected)
      .operation("InitStageSelect", &UIController::InitStageSelect)
      .operation("InitSelectUpgrade", &UIController::InitSelectUpgrade)
      .operation("BlockSubmitKey", &UIController::BlockSubmitKey);
}

void UIController::onCreated() {
  // Remembered so that BlockSubmitKey can put it back. With no input module yet it stays null, and
  // the module's default is asked for later.
  if (UIInputModule* module = UIInputModule::current()) original_submitaction = module->defaultSubmit();
}

void UIController::raise(const std::vector<UICall>& event) {
  // Calls run in list order, and an empty list does nothing.
  for (const UICall& call : event) call.invoke();
}

void UIController::select(Selectable* selectable) {
  // A null selectable clears the selection; without a UI system the request is dropped.
  if (UISystem* ui = UISystem::current()) ui->setSelected(selectable);
}

void UIController::InitFirstSelected(int opt) {
  // Clearing first means that an unknown option, a missing manager or an empty handle ends with
  // nothing selected, not with an element of the previous panel.
  select(nullptr);
  const GameManager* manager = GameManager::INSTANCE.get();
  // The manager holds its dialog buttons as scene objects, so the selectable has to be looked up;
  // a missing object or component gives null.
  auto dialogButton = [](SceneObject* button) { return button ? button->getComponent<Selectable>() : nullptr; };
  switch (opt) {
  case 0:
    select(manager ? dialogButton(manager->dialoguefirstselected.get()) : nullptr);
    break;
  case 1:
    select(manager ? dialogButton(manager->dialoguefirstselected2.get()) : nullptr);
    break;
  case 2:
    // From here on the targets are this component's own handles, so these cases work without a
    // manager.
    select(firstselectsetting.get());
    break;
  case 3:
    select(firstselectupgrade.get());
    break;
  case 4:
    select(firstselectstage.get());
    break;
  case 5:
    select(firstselectloadinfor.get());
    break;
  case 6:
    select(firstselectsummary.get());
    break;
  case 7:
    select(firstselectcredit.get());
    break;
  default:
    break;
  }
}

void UIController::InitStageSelect(int opt) {
  // Unlike InitFirstSelected, an index outside the list leaves the present selection alone. With
  // three entries, 0 to 2 select and 3 or -1 do nothing.
  if (opt >= 0 && opt < static_cast<int>(stageselects.size())) select(stageselects[static_cast<size_t>(opt)].get());
}

void UIController::InitSelectUpgrade(int opt) {
  // Same bounds rule as InitStageSelect, so an empty list ignores every index.
  if (opt >= 0 && opt < static_cast<int>(upgradeselects.size())) select(upgradeselects[static_cast<size_t>(opt)].get());
}

void UIController::BlockSubmitKey(int opt) {
  UIInputModule* module = UIInputModule::current();
  if (!module) return;
  // Giving back prefers the action remembered at creation; a null submit action is what takes the
  // key away.
  if (opt == 1)
    module->setSubmit(original_submitaction ? original_submitaction : module->defaultSubmit());
  else if (opt == 0)
    module->setSubmit(nullptr);
}

void UIController::CtrOpenSetting(const InputActionContext& context) {
  // An action reports further phases after its start; without this test one press could raise the
  // event again.
  if (!context.started()) return;
  raise(opensetting);
  // Selected after the event's calls have run, so this choice replaces any selection they made.
  InitFirstSelected(2);
}

void UIController::CtrSelectedStage(const InputActionContext& context) {
  // Unlike CtrOpenSetting, this handler and those below select nothing themselves; that is left to
  // the calls in their lists.
  if (context.started()) raise(seletectstage);
}
void UIController::CtrSelectedUpgrade(const InputActionContext& context) {
  if (context.started()) raise(selectedupgrade);
}
void UIController::CtrNextHeroes(const InputActionContext& context) {
  if (context.started()) raise(evtnextheroes);
}
void UIController::CtrPreHeroes(const InputActionContext& context) {
  if (context.started()) raise(evtpreviousheroes);
}
void UIController::CtrChooseHeroes(const InputActionContext& context) {
  if (context.started()) raise(evtchooseheroes);
}
void UIController::CtrCloseSelectedStage(const InputActionContext& context) {
  if (context.started()) raise(closeselectedstage);
}
void UIController::CtrSCrollDown(const InputActionContext& context) {
  // One scroll step for each start of the action; holding the key does not repeat it here.
  if (context.started()) raise(scrolldown);
}
void UIController::CtrScrollUp(const InputActionContext& context) {
  if (context.started()) raise(scrollup);
}
void UIController::CtrRightInfor(const InputActionContext& context) {
  if (context.started()) raise(rightinfor);
}
void UIController::CtrLeftInfor(const InputActionContext& context) {
  if (context.started()) raise(leftinfor);
}

} // namespace duskrun
