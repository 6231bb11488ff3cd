/*
 * Turns a screen press into a click on a scene figure and runs the calls configured for it. From
 * activation to deactivation the press event feeds hitBy, and a hit goes on to OnClick, which is
 * also registered so that it can be started by name. OnClick sets the upgrade manager's inprocess
 * flag as a lock, so figures that point at the same manager share it, and the scheduled
 * ResetProcess releases it.
 */
#include "shell/ClickOnObj.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIText.h"
#include "manager/GameManager.h"
#include "shell/UpgradeManager.h"

#include <string>

namespace duskrun {

DUSKRUN_COMPONENT(ClickOnObj) {
  type.field("upgradeManager", &ClickOnObj::upgradeManager)
      .field("animation", &ClickOnObj::animation)
      .field("btntext", &ClickOnObj::btntext)
      .field("isbtnHeroes", &ClickOnObj::isbtnHeroes)
      .field("evtonclick", &ClickOnObj::evtonclick)
      .operation("OnClick", &ClickOnObj::OnClick)
      .operation("ResetProcess", &ClickOnObj::ResetProcess)
      .operation("EnableButton", &ClickOnObj::EnableButton);
}

void ClickOnObj::onActivated() {
  if (UISystem* ui = UISystem::current())
    tap_ = ui->worldPointerDown.add([this](Vec2 at) {
      if (hitBy(at)) OnClick();
    });
}

// The listener captures this, so it is cut off here, before the figure can go away.
void ClickOnObj::onDeactivated() { tap_.disconnect(); }

bool ClickOnObj::hitBy(Vec2 referencePoint) const {
  const Camera* camera = Camera::main();
  if (!camera) return false;
  // The query yields one collider; the climb through its parents lets a hit on a child part count
  // for this figure.
  const Collider* hit = Physics::overlapPoint(camera->screenToWorld(referencePoint));
  // The figure's collider may sit on the part that shows it, so it goes with it.
  for (const SceneObject* at = hit ? &hit->object() : nullptr; at; at = at->parent())
    if (at == &object()) return true;
  return false;
}

bool ClickOnObj::labelSaysSelected() const {
  const UIText* label = btntext.get();
  if (!label) return false;
  // The label shows the looked-up word of the current language.
  const GameManager* manager = GameManager::INSTANCE.get();
  // With language 1 the label has to equal the entry's khname, otherwise its enname. Without a
  // manager or a matching entry the plain word is compared.
  if (manager)
    for (const MappingText& entry : manager->mapping)
      if (entry.enname == kSelected) return label->text == (manager->language == 1 ? entry.khname : entry.enname);
  return label->text == kSelected;
}

void ClickOnObj::OnClick() {
  UpgradeManager* upgrades = upgradeManager.get();
  if (upgrades && (upgrades->inprocess || upgrades->blocked())) return;
  if (labelSaysSelected()) return;
  if (isbtnHeroes)
    if (Animator* figure = animation.get()) {
      const AnimatorStateInfo now = figure->currentState();
      // A bounce still running is not restarted: at normalizedTime 0.4 nothing happens, at 1.2 the
      // clip plays again.
      if (!(now.isName(Anim::kTapped) && now.normalizedTime < 1.0f)) figure->play(Anim::kTapped);
    }
  for (const UICall& call : evtonclick) call.invoke();
  if (upgrades) upgrades->inprocess = true;
  // Scheduled by name, so ResetProcess has to stay registered above.
  schedule("ResetProcess", 2.0f);
}

void ClickOnObj::ResetProcess() {
  if (UpgradeManager* upgrades = upgradeManager.get()) upgrades->inprocess = false;
}

void ClickOnObj::EnableButton(int opt) {
  Animator* figure = animation.get();
  if (!figure) return;
  if (opt == 1)
    figure->play(Anim::kDisable);
  else if (opt == 0)
    figure->play(Anim::kEnable);
}

} // namespace duskrun
