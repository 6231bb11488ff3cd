#pragma once
// What every scene shares for the whole run of the application: the save operations,
// the hero models, the player's profile and the run record, the run-time settings,
// the pause switch, the one modal dialog, the language lookup and the scoring of a
// finished stage. Created by the first scene and kept across scene changes.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"
#include "manager/ModelSO.h"
#include "save/mPlay.h"
#include "save/mUser.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace duskrun {

class AudioManager;
class CustomNavigator;
class SaveLoadHandler;
class SaveManager;
class SceneObject;
class UIPanel;
class UIText;

// One row of the UI text table: an English text and its second-language text.
struct MappingText {
  std::string enname;
  std::string khname;
};

class GameManager : public Component {
public:
  static inline Handle<GameManager> INSTANCE;
  using OnDialogueConfirm = std::function<void()>;

  GameManager();
  ~GameManager() override;

  // On the same object.
  Handle<AudioManager> audiomanager;
  Handle<CustomNavigator> cnav;
  std::map<int, std::shared_ptr<ModelSO>> PlayerModelDatabase;
  mUser user;
  mPlay playdata;
  bool isvictory = false;
  std::uint8_t controltype = 1;
  std::uint8_t language = 0;
  bool ispause = false;
  std::uint8_t adsupgrade = 0;
  // Font file per language index (UI texts take theirs from it); the UI's font table
  // (UI/Fonts) when a template leaves it empty.
  std::vector<std::string> fontassets;
  std::vector<MappingText> mapping;
  MappingText mapTmp;
  Handle<UIText> diatitle;
  Handle<UIText> diadesc;
  Handle<UIPanel> dia_anim;
  Handle<SceneObject> dialoguefirstselected;
  Handle<SceneObject> dialoguefirstselected2;
  Event<> OnEvtDiaConfirm;
  Event<> OnEvtDiaClose;
  bool uploadsucess = false;

  SaveLoadHandler& Savehandler() { return *savehandler_; }
  AudioManager* Audiomanager() const { return audiomanager.get(); }
  mUser& User() { return user; }
  mPlay& Playdata() { return playdata; }

  void onCreated() override;
  void onStart() override;
  // The first-frame start-up (save file, models, profile, run); a stage opened from
  // the command line needs it before its own first frame, so it may come early, once.
  void startUp();

  void FetchPlayerModel();
  void FetchResultScore();
  // The model of a hero, or null (after a log line) when the content has none.
  ModelSO* model(int id);

  void DiaPopup(bool open, const std::string& title = "", const std::string& desc = "", std::uint8_t type = 0,
                const std::string& txtclose = "Close", const std::string& txtcomplete = "",
                bool directtranslate = false);
  bool isDialogOpen() const;
  void EvtDiaConfirm();
  void EvtDiaClose();
  void ChangeLanguageText(UIText* txt, const std::string& text, std::uint8_t lang, bool directtranslate = false);
  // The language in use: the lookup's and every text that follows the current
  // language's font (the UI's fonts), switched together.
  void setLanguage(std::uint8_t lang);
  bool CheckConnection(OnDialogueConfirm retry = {});
  // 0 resumes play (time scale 1), 1 pauses it (time scale 0); anything else nothing.
  void OperationSystem(int opt);
  void SaveVictory(std::uint8_t loadstage, const std::string& playtime);
  void BonusStage();
  void CompleteStage();
  void SaveTotalCoin();
  // Sends the finished stage's result and shows how it went in the dialog; ends with
  // `uploadsucess` true when the server has it. Never holds a frame: start it as a
  // sequence and await it.
  Sequence uploaddata();
  Sequence WaitSaveComplete(std::string title, std::string desc);

private:
  UIText* dialogButtonLabel(int child) const;
  void showDialogButton(int child, bool shown) const;
  std::unique_ptr<SaveManager> savemanager_;
  std::unique_ptr<SaveLoadHandler> savehandler_;
  // The caller's retry behind the "Connection Failed" dialog's button.
  EventConnection retry_;
  bool started_ = false;
};

} // namespace duskrun
