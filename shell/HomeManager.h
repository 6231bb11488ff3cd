#pragma once
// The home scene: its buttons, the settings panel, the exit question, the credits,
// the sliding door in front of the chapter select, the switch into and out of the
// upgrade view, and the stage summary that greets the player after a victory and pays
// out the stage. The shared UI actions reach it through the UIController, bound and
// unbound here as panels open and close. Settings, summary, upgrade view and keys are
// parts it owns; its registration lists every field and operation under its own name.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"
#include "shell/HomeKeys.h"
#include "shell/HomeSettings.h"
#include "shell/HomeSummary.h"
#include "shell/HomeUpgradeView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duskrun {

class Animator;
class Camera;
class ChangeLanguage;
class ClickOnObj;
class RectTransform;
class UIController;
class UIText;
class UpgradeManager;

class HomeManager : public Component {
public:
  // The door halves' clips.
  struct Anim {
    static constexpr std::string_view kCloseDoorL = "CloseDoorL";
    static constexpr std::string_view kCloseDoorR = "CloseDoorR";
    static constexpr std::string_view kOpenDoorL = "OpenDoorL";
    static constexpr std::string_view kOpenDoorR = "OpenDoorR";
  };
  // The stored preference that says the home buttons' entrance has played this run.
  static constexpr const char* kIntroPref = "intro";

  Handle<UIController> uicontroller;
  Handle<ChangeLanguage> changeLanguage;
  // Gamepad hints, shown while a pad is connected (sign 2 not in the upgrade view).
  std::vector<Handle<SceneObject>> ctrsigns;
  Handle<RectTransform> btnheroes;
  Handle<RectTransform> btnstage;
  Handle<RectTransform> btnsetting;
  Handle<RectTransform> btnchoose;
  Handle<RectTransform> btnupgradeback;
  Handle<RectTransform> upgradeframe;
  Handle<RectTransform> stateinfoframe;
  Handle<SceneObject> chapterselected;
  Handle<SceneObject> creditscreen;
  Handle<SceneObject> summaryscreen;
  Handle<Camera> cam;
  // Left and right door of the transition.
  std::vector<Handle<Animator>> trandoors;
  // The hero figures; [2] carries the "Selected" label.
  std::vector<Handle<ClickOnObj>> btnClickHeroes;
  Handle<UpgradeManager> upgradeManager;
  Handle<UIText> txtcoin;
  bool connectcontroller = false;
  std::vector<std::string> controllersdetect;
  bool openchapter = false;
  bool activehomebutton = true;
  bool startplay = false;
  bool openupgrade = false;
  // 1 once the won stage's result reached the server.
  std::uint8_t issubmit = 0;
  // Where the stage button enters from on the first visit of a run, and rests.
  Vec2 btnstagehome{-23.0f, 17.0f};
  float btnstagespeed = 1000.0f;

  HomeKeys keys{*this};
  HomeSettings settings{*this};
  HomeSummary summary{*this};
  HomeUpgradeView upgradeview{*this};

  // The upgrade view opened (true) or closed (false); the upgrade manager listens.
  Event<bool> upgradeViewChanged;

  void onCreated() override;
  void onStart() override;
  void onUpdate() override;
  void onDeactivated() override;
  void onDestroyed() override;

  void ExitGame();
  void ConfirmExitGame();
  void CancelExitGame();
  // 1 opens the chapter select behind the door, 0 closes it.
  void OpenChapterSelected(int active);
  void ResetBtnChapter();
  Sequence AnimateTranDoor(float waittime, Handle<SceneObject> display, bool active);
  void OpenCreditScreen(int active);
  void ButtonClickSound(int index);
  // The home keys let go (a run is starting).
  void UnSubScribeKey();
  void OpenUpgrade() { upgradeview.OpenUpgrade(); }

  // The dialog's two handler slots, for the panel that opened it.
  EventConnection dialogConfirm;
  EventConnection dialogClose;
  void clearDialogHandlers();

private:
  EventConnection quitting_;
};

} // namespace duskrun
