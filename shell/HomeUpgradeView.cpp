/*
 * Toggles the home screen between its normal and upgrade layouts. OpenUpgrade flips the shared
 * openupgrade flag, starts a slide for each listed piece and a camera zoom as sequences on the
 * home screen, and switches the key bindings. It also locks the buttons and withholds the toggle
 * key until the scheduled ResetBtnHeroes gives both back. Sequence ids are kept so that a reversal
 * replaces the old motion instead of competing with it.
 */
#include "shell/HomeUpgradeView.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIText.h"
#include "manager/GameManager.h"
#include "shell/ClickOnObj.h"
#include "shell/HomeManager.h"
#include "shell/UIController.h"

#include <cmath>

namespace duskrun {

DUSKRUN_RECORD(UpgradeSlide) {
  type.field("element", &UpgradeSlide::element)
      .field("open", &UpgradeSlide::open)
      .field("openspeed", &UpgradeSlide::openspeed)
      .field("closed", &UpgradeSlide::closed)
      .field("closedspeed", &UpgradeSlide::closedspeed);
}

namespace {

void setInteractable(RectTransform* element, bool on) {
  if (!element) return;
  if (Selectable* button = element->getComponent<Selectable>()) button->interactable = on;
}

} // namespace

// The distance is tested before the first wait, so a piece already in place finishes without a
// step. At speed 1000 and a step of 0.02 seconds a move covers at most 20 units: 90 units take
// four moves of 20 and a last one of 10.
Sequence HomeUpgradeView::slide(Handle<RectTransform> element, Vec2 to, float speed) {
  while (element) {
    const Vec2 at = element->anchoredPosition;
    if ((to - at).length() <= 1e-5f) {
      element->anchoredPosition = to;
      co_return;
    }
    co_await nextStep();
    // The element can be destroyed while the sequence waits, so the handle is tested again before
    // use.
    if (!element) co_return;
    element->anchoredPosition =
        moveTowards(element->anchoredPosition, to, speed * Engine::current().time().fixedDeltaTime);
  }
}

void HomeUpgradeView::slideTo(const Handle<RectTransform>& element, Vec2 to, float speed) {
  // The raw pointer serves only as a key to compare; the slide itself holds the handle, which can
  // go empty.
  const RectTransform* key = element.get();
  if (!key) return;
  for (auto& [piece, id] : running_)
    if (piece == key) {
      // The new slide starts from wherever the old one had brought the piece. Its entry is reused,
      // so running_ holds one per element and keeps it after the slide has ended.
      home_.stopSequence(id);
      id = home_.startSequence(slide(element, to, speed));
      return;
    }
  running_.emplace_back(key, home_.startSequence(slide(element, to, speed)));
}

Sequence HomeUpgradeView::zoom(Handle<Camera> camera, float size, Vec2 at) {
  while (camera) {
    // Frame by frame rather than by time: the zoom takes as many frames on any machine.
    camera->orthographicSize = moveTowards(camera->orthographicSize, size, zoomspeed);
    Transform& t = camera->object().transform();
    t.setPosition(moveTowards(t.position(), at, zoommove));
    if (camera->orthographicSize == size || (t.position() - at).length() <= 1e-5f) co_return;
    co_await nextFrame();
  }
}

// btnheroes and btnchoose carry their own Selectable, while btnupgradeback acts as a parent: its
// direct children are switched, and deeper ones are not reached.
void HomeUpgradeView::lockButtons(bool locked) {
  setInteractable(home_.btnheroes.get(), !locked);
  setInteractable(home_.btnchoose.get(), !locked);
  if (RectTransform* back = home_.btnupgradeback.get())
    for (Transform* child : back->object().transform().children())
      if (Selectable* button = child->object().getComponent<Selectable>()) button->interactable = !locked;
}

void HomeUpgradeView::OpenUpgrade() {
  HomeManager& h = home_;
  if (!h.activehomebutton) return;
  h.openupgrade = !h.openupgrade;
  const bool opening = h.openupgrade;
  if (h.connectcontroller && h.ctrsigns.size() > 2)
    if (SceneObject* sign = h.ctrsigns[2].get()) sign->setActive(!opening);
  for (const UpgradeSlide& s : slides)
    slideTo(s.element, opening ? s.open : s.closed, opening ? s.openspeed : s.closedspeed);
  UIController* controller = h.uicontroller.get();
  if (opening) {
    h.keys.bind(HomeKeys::Key::West, HomeKeys::To::ChooseHeroes);
    h.keys.unbind(HomeKeys::Key::East);
    h.keys.unbind(HomeKeys::Key::South);
    if (controller) controller->InitFirstSelected(3);
    // Stopping the previous zoom first lets a reversal carry on from the camera's present size and
    // place.
    h.stopSequence(zoom_);
    zoom_ = h.startSequence(zoom(h.cam, upgradesize, upgradepos));
    for (const Handle<ClickOnObj>& figure : h.btnClickHeroes)
      if (figure) figure->EnableButton(0);
    h.keys.bind(HomeKeys::Key::L, HomeKeys::To::PreHeroes);
    h.keys.bind(HomeKeys::Key::R, HomeKeys::To::NextHeroes);
  } else {
    h.keys.bind(HomeKeys::Key::West, HomeKeys::To::SelectedUpgrade);
    h.keys.bind(HomeKeys::Key::East, HomeKeys::To::OpenSetting);
    h.keys.bind(HomeKeys::Key::South, HomeKeys::To::SelectedStage);
    if (controller) controller->InitFirstSelected(255);
    h.stopSequence(zoom_);
    zoom_ = h.startSequence(zoom(h.cam, homesize, homepos));
    for (const Handle<ClickOnObj>& figure : h.btnClickHeroes)
      if (figure) figure->EnableButton(1);
    if (h.btnClickHeroes.size() > 2 && h.btnClickHeroes[2])
      if (GameManager* manager = GameManager::INSTANCE.get())
        manager->ChangeLanguageText(h.btnClickHeroes[2]->btntext.get(), std::string(ClickOnObj::kSelected),
                                    manager->language);
    h.keys.unbind(HomeKeys::Key::L);
    h.keys.unbind(HomeKeys::Key::R);
    h.keys.enable(HomeKeys::Key::L, false);
    h.keys.enable(HomeKeys::Key::R, false);
  }
  // The buttons wait for the zoom; the upgrade key comes back with them.
  lockButtons(true);
  // Opening moves the toggle to East and closing returns it to West. That key is unbound after the
  // branch has set the others, so pressing it again cannot reverse the view before ResetBtnHeroes
  // binds it.
  h.keys.unbind(opening ? HomeKeys::Key::East : HomeKeys::Key::West);
  h.schedule("ResetBtnHeroes", 1.0f);
  // Listeners hear of the change once the flag and keys have switched, but while the buttons are
  // still locked.
  h.upgradeViewChanged.invoke(opening);
}

// The key follows openupgrade as it stands when the delay ends: East to leave an open view, West
// to enter it from home.
void HomeUpgradeView::ResetBtnHeroes() {
  lockButtons(false);
  home_.keys.bind(home_.openupgrade ? HomeKeys::Key::East : HomeKeys::Key::West, HomeKeys::To::SelectedUpgrade);
}

} // namespace duskrun
