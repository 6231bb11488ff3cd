/*
 * Keeps one manager object alive and runs its shared records, dialog and scoring. onCreated
 * settles which instance stays, and startUp loads the profile and the run once. SaveVictory fills
 * and scores playdata.Result; uploaddata, SaveTotalCoin and CompleteStage then read it, and
 * CompleteStage belongs last because it replaces playdata. Dialogs go through DiaPopup, which
 * chooses the buttons and sends title and body through ChangeLanguageText, while EvtDiaClose runs
 * the waiting listeners and drops them.
 */
#include "manager/GameManager.h"

#include "engine/assets/AssetRef.h"
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Network.h"
#include "engine/ui/UIFonts.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIText.h"
#include "manager/AccessSettings.h"
#include "manager/AudioManager.h"
#include "manager/CustomNavigator.h"
#include "manager/TextTable.h"
#include "save/ResultRules.h"
#include "save/ResultUploadSystem.h"
#include "save/ResultUploader.h"
#include "save/SaveLoadHandler.h"
#include "save/SaveManager.h"
#include "save/TimeSpan.h"

#include <memory>
#include <optional>

namespace duskrun {

DUSKRUN_RECORD(MappingText) { type.field("enname", &MappingText::enname).field("khname", &MappingText::khname); }

DUSKRUN_COMPONENT(GameManager) {
  type.field("audiomanager", &GameManager::audiomanager)
      .field("cnav", &GameManager::cnav)
      .field("isvictory", &GameManager::isvictory)
      .field("controltype", &GameManager::controltype)
      .field("language", &GameManager::language)
      .field("ispause", &GameManager::ispause)
      .field("adsupgrade", &GameManager::adsupgrade)
      .field("fontassets", &GameManager::fontassets)
      .field("mapping", &GameManager::mapping)
      .field("diatitle", &GameManager::diatitle)
      .field("diadesc", &GameManager::diadesc)
      .field("dia_anim", &GameManager::dia_anim)
      .field("dialoguefirstselected", &GameManager::dialoguefirstselected)
      .field("dialoguefirstselected2", &GameManager::dialoguefirstselected2)
      .field("uploadsucess", &GameManager::uploadsucess)
      .operation("OperationSystem", &GameManager::OperationSystem)
      .operation("EvtDiaConfirm", &GameManager::EvtDiaConfirm)
      .operation("EvtDiaClose", &GameManager::EvtDiaClose)
      .operation("BonusStage", &GameManager::BonusStage)
      .operation("CompleteStage", &GameManager::CompleteStage)
      .operation("SaveTotalCoin", &GameManager::SaveTotalCoin);
}

// The handler is built on a reference to the save manager, so savemanager_ must stay declared
// before savehandler_: members are built in that order and destroyed in reverse.
GameManager::GameManager()
    : savemanager_(std::make_unique<SaveManager>()), savehandler_(std::make_unique<SaveLoadHandler>(*savemanager_)) {}

// Defined here because the header only forward-declares the two save classes, and unique_ptr needs
// their full types to delete them.
GameManager::~GameManager() = default;

void GameManager::onCreated() {
  // A second manager, for instance from a scene that carries its own, removes its whole object and
  // leaves INSTANCE untouched.
  if (INSTANCE && INSTANCE.get() != this) {
    object().world().destroy(&object());
    return;
  }
  INSTANCE = handleAs<GameManager>();
  Engine::current().setTargetFrameRate(90);
  if (!audiomanager) audiomanager = getComponent<AudioManager>();
  if (!cnav) cnav = getComponent<CustomNavigator>();
  // The table of UI texts lives in its own file; a template may still list entries.
  if (mapping.empty())
    if (auto table = Content::instance().load<TextTable>("UI/Mapping")) mapping = table->mapping;
  if (fontassets.empty()) fontassets = UIFonts::fonts();
}

void GameManager::onStart() { startUp(); }

void GameManager::startUp() {
  // Makes the early call and the later onStart add up to one start-up. A duplicate that is not
  // INSTANCE stops here too, so it neither loads the save nor marks itself persistent.
  if (started_ || INSTANCE.get() != this) return;
  started_ = true;
  // The save handler is initialised before LoadUser and LoadGamePlay ask it for data.
  savehandler_->InitSaveHandler();
  AccessSettings::load();
  FetchPlayerModel();
  user = savehandler_->LoadUser();
  playdata = savehandler_->LoadGamePlay();
  object().markPersistent();
}

void GameManager::FetchPlayerModel() {
  PlayerModelDatabase.clear();
  for (const auto& asset : Content::instance().loadAll<ModelSO>("SO/PlayerModel")) {
    if (PlayerModelDatabase.count(asset->id)) {
      logError(asset->resourcePath, ": id: hero model ", asset->id, " is defined twice; the first one is kept");
      continue;
    }
    // The map owns a copy of the asset. Pointers given out by model() stay valid until
    // FetchPlayerModel clears the map again.
    PlayerModelDatabase[asset->id] = std::make_shared<ModelSO>(*asset);
  }
}

void GameManager::FetchResultScore() { playdata.Result = savehandler_->LoadModalResultPlayScore(1); }

ModelSO* GameManager::model(int id) {
  auto found = PlayerModelDatabase.find(id);
  if (found != PlayerModelDatabase.end()) return found->second.get();
  logError("no hero model with id ", id, " under SO/PlayerModel");
  return nullptr;
}

// ---- dialog -------------------------------------------------------------------------

namespace {

// The dialog's pieces hang under what the panel shows (its own object when it
// shows itself): 0 the frame, 1 the title, 2 the body, 3 to 5 the buttons.
const std::vector<Transform*>* dialogChildren(const UIPanel* panel) {
  if (!panel) return nullptr;
  SceneObject* shown = panel->content.get();
  // Gives the address of the live child list, which leaves null free to mean that there is no
  // panel.
  return &(shown ? shown : &panel->object())->transform().children();
}

} // namespace

UIText* GameManager::dialogButtonLabel(int child) const {
  const auto* list = dialogChildren(dia_anim.get());
  if (!list) return nullptr;
  const auto& children = *list;
  // A dialog built with fewer children simply lacks that button; callers get null here, and
  // showDialogButton skips it.
  if (child >= static_cast<int>(children.size())) return nullptr;
  return children[static_cast<size_t>(child)]->object().getComponentInChildren<UIText>(true);
}

void GameManager::showDialogButton(int child, bool shown) const {
  const auto* list = dialogChildren(dia_anim.get());
  if (!list) return;
  const auto& children = *list;
  if (child < static_cast<int>(children.size())) children[static_cast<size_t>(child)]->object().setActive(shown);
}

bool GameManager::isDialogOpen() const {
  const UIPanel* panel = dia_anim.get();
  return panel && panel->isOpen();
}

void GameManager::DiaPopup(bool open, const std::string& title, const std::string& desc, std::uint8_t type,
                           const std::string& txtclose, const std::string& txtcomplete, bool directtranslate) {
  // The type picks buttons by child index. 1 shows the pair 3 and 4 and hides 5; 2 does the
  // reverse; 3 and 4 hide the pair without switching 5 here. Other values, such as the default 0
  // used when closing, leave the buttons as the last popup set them.
  switch (type) {
  case 1:
    showDialogButton(3, true);
    showDialogButton(4, true);
    showDialogButton(5, false);
    break;
  case 2:
    showDialogButton(3, false);
    showDialogButton(4, false);
    showDialogButton(5, true);
    ChangeLanguageText(dialogButtonLabel(5), txtclose, language);
    break;
  case 3:
    showDialogButton(3, false);
    showDialogButton(4, false);
    // Set directly, without the table lookup that types 2 and 4 use for the same label.
    if (UIText* label = dialogButtonLabel(5)) label->text = txtclose;
    // The dialog shows `title` and `desc` at once; two real seconds later the sequence puts
    // `txtcomplete` in the body and brings up button 5.
    startSequence(WaitSaveComplete(title, txtcomplete));
    break;
  case 4:
    showDialogButton(3, false);
    showDialogButton(4, false);
    ChangeLanguageText(dialogButtonLabel(5), txtclose, language);
    break;
  default:
    break;
  }
  ChangeLanguageText(diatitle.get(), title, language);
  ChangeLanguageText(diadesc.get(), desc, language, directtranslate);
  ChangeLanguageText(dialogButtonLabel(3), "Close", language);
  ChangeLanguageText(dialogButtonLabel(4), "OK", language);
  if (UIPanel* panel = dia_anim.get()) panel->setOpen(open);
}

// The strings are taken by value because the sequence outlives the DiaPopup call whose references
// they came from.
Sequence GameManager::WaitSaveComplete(std::string title, std::string desc) {
  // Real time: the game is paused while it saves.
  co_await waitRealSeconds(2.0f);
  showDialogButton(5, true);
  ChangeLanguageText(diatitle.get(), title, language);
  ChangeLanguageText(diadesc.get(), desc, language);
  ChangeLanguageText(dialogButtonLabel(5), "Close", language);
}

void GameManager::EvtDiaConfirm() { OnEvtDiaConfirm.invoke(); }

void GameManager::EvtDiaClose() {
  // Listeners run before the lists are cleared, so a retry added by CheckConnection gets its call.
  // Clearing both lists afterwards keeps one dialog's listeners from firing for the next.
  OnEvtDiaClose.invoke();
  OnEvtDiaConfirm.clear();
  OnEvtDiaClose.clear();
  DiaPopup(false);
}

void GameManager::ChangeLanguageText(UIText* txt, const std::string& text, std::uint8_t lang, bool directtranslate) {
  if (!txt) return;
  if (directtranslate) {
    txt->text = text;
  } else {
    // The reset matters when no row matches: the text then becomes empty instead of showing the
    // row found by the previous call. With duplicate rows the first one wins.
    mapTmp = {};
    for (const MappingText& entry : mapping)
      if (entry.enname == text) {
        mapTmp = entry;
        break;
      }
    // Language 1 takes the second column and 0 the first; for other values the words stay as they
    // are and only the font step below applies.
    if (lang == 1) txt->text = mapTmp.khname;
    else if (lang == 0) txt->text = mapTmp.enname;
  }
  // A pixel text (numbers, captions, labels) follows the language to its pixel font,
  // which is the language's own font where it has none.
  if (txt->pixelFont) {
    txt->font.clear();
    txt->language = lang;
  } else if (lang < fontassets.size()) {
    // A language index past the end of the font list keeps the current font.
    txt->font = fontassets[lang];
  }
}

void GameManager::setLanguage(std::uint8_t lang) {
  // DiaPopup reads `language` for its lookups, so dialogs opened after this use the new one.
  language = lang;
  UIFonts::setLanguage(lang);
}

bool GameManager::CheckConnection(OnDialogueConfirm retry) {
  if (Network::reachability() != Reachability::NotReachable) {
    // Being online drops the close listeners, including a retry left from an earlier failed check,
    // so closing a later dialog does not run it.
    OnEvtDiaClose.clear();
    return true;
  }
  DiaPopup(true, "Connection Failed", "No internet connection, Please try again !", 2, "Retry");
  // The retry hangs on the close event and therefore runs from EvtDiaClose. The caller gets false
  // now and should stop its own work until then.
  if (retry) retry_ = OnEvtDiaClose.add(std::move(retry));
  return false;
}

void GameManager::OperationSystem(int opt) {
  // Checked first so that the time scale and `ispause` change together or not at all.
  if (opt != 0 && opt != 1) return;
  Engine::current().time().timeScale = opt == 0 ? 1.0f : 0.0f;
  ispause = opt == 1;
}

// ---- scoring ------------------------------------------------------------------------

void GameManager::SaveVictory(std::uint8_t loadstage, const std::string& playtime) {
  ModalResult& r = playdata.Result;
  // Non-zero takes the ids from the saved run and adds its earlier play time; zero takes them from
  // the profile and counts this play time alone.
  if (loadstage != 0) {
    r.stageid = playdata.stageid;
    r.characterid = playdata.characterid;
    r.modeid = playdata.modeid;
    const auto now = TimeSpan::parse(playtime);
    const auto before = TimeSpan::parse(playdata.totalplaytime.empty() ? "00:00:00" : playdata.totalplaytime);
    if (!now || !before)
      logWarning("play time \"", playtime, "\" or saved total \"", playdata.totalplaytime,
                 "\" is not a time; the run's total counts only what reads");
    // A time that does not parse counts as 0. A saved 00:10:00 and a new 00:02:30 give 600 + 150 =
    // 750 seconds, formatted back to text.
    r.totalplaytime = TimeSpan::format(now.value_or(0) + before.value_or(0));
  } else {
    r.stageid = user.stageid;
    r.characterid = user.characterid;
    r.modeid = user.modeid;
    r.totalplaytime = playtime;
  }
  // The result server recomputes these, so they come from the one set of rules.
  r.recoin = ResultRules::recoin(r.coin, r.modeid);
  // These two need the ids set above and must precede the score, which is built from them and the
  // bonus.
  r.redamagetaken = ResultRules::redamagetaken(r.damagetaken);
  if (!r.totalplaytime.empty()) {
    if (auto seconds = TimeSpan::parse(r.totalplaytime)) {
      // BonusStage reads playsec from the record, so it has to be stored before the call.
      r.playsec = static_cast<double>(*seconds);
      BonusStage();
    } else {
      logWarning("play time \"", r.totalplaytime, "\" is not a time; no time bonus");
    }
  }
  r.score = ResultRules::score(r.recoin, r.redamagetaken, r.bonus);
}

void GameManager::BonusStage() {
  ModalResult& r = playdata.Result;
  // When the rules give no bonus value, the one already in the record stays.
  if (const auto bonus = ResultRules::bonus(r.stageid, r.modeid, r.playsec)) r.bonus = *bonus;
}

void GameManager::CompleteStage() {
  if (AudioManager* audio = Audiomanager()) audio->StopMusic(true);
  // The result is copied to the profile and saved with the stage unlock before ClearGamePlay's
  // return value overwrites playdata.
  user.Result = playdata.Result;
  savehandler_->SaveUnlockStage(playdata.Result.stageid, playdata.Result);
  playdata = savehandler_->ClearGamePlay();
}

// ---- result upload --------------------------------------------------------------------

Sequence GameManager::uploaddata() {
  // Reset first, so that an early exit or a failed send cannot leave the previous upload's true
  // behind.
  uploadsucess = false;
  ResultUploader* uploader = ResultUploadSystem::uploader();
  if (!uploader || !uploader->available()) {
    DiaPopup(true, "Submit", ResultUploader::kUnavailableText, 2);
    co_return;
  }
  // The answer outlives this sequence if the manager goes first.
  auto answer = std::make_shared<std::optional<ResultUploader::Answer>>();
  // The callback only fills the shared answer; the loop below checks it before waiting, so an
  // answer given during submit itself works as well.
  uploader->submit(ResultRules::fromResult(playdata.Result, DeviceId::get()),
                   [answer](const ResultUploader::Answer& a) { *answer = a; });
  while (!*answer) co_await nextFrame();
  if ((*answer)->status == ResultUploader::Status::Sent) {
    uploadsucess = true;
    // A result sent is not a better one: the high score only ever goes up.
    if (playdata.Result.score > user.highscore) {
      user.highscore = playdata.Result.score;
      savehandler_->SaveHighScore(user.highscore);
    }
  }
  DiaPopup(true, "Submit", (*answer)->message, 2);
}

void GameManager::SaveTotalCoin() {
  // Adds to the running total on every call, so it should run once per finished result: 100 held
  // and 25 earned give 125, and a second call 150.
  user.totalcoin += playdata.Result.coin;
  savehandler_->SaveTotalCoin(user.totalcoin);
}

} // namespace duskrun
