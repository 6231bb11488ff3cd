/*
 * Fills the victory screen from the finished run's result, reveals it line by line and turns the
 * win into saved progress. The manager's victory flag tells whether a payout is still owed:
 * continuing clears it, banks the score and coins at once and leaves completing the stage to a
 * delayed Backtohome. Closing the game goes through payOutBeforeQuit, which does whatever part of
 * that is outstanding. Submitting a result runs apart from the payout, as a sequence that waits
 * for the upload.
 */
#include "shell/HomeSummary.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIImageFrame.h"
#include "engine/ui/UIText.h"
#include "manager/AudioManager.h"
#include "manager/GameManager.h"
#include "manager/ModelSO.h"
#include "save/ResultUploader.h"
#include "save/SaveLoadHandler.h"
#include "shell/HomeManager.h"
#include "shell/NumberFormat.h"
#include "shell/ShellSounds.h"
#include "shell/UIController.h"

#include <string>

namespace duskrun {
namespace {

// What the chapter select hides once the saved run is over (its continue entry).
constexpr const char* kClearLoadData = "ClearLoadData";

// An index past the end or an empty handle is passed over, so a screen with fewer lines still
// shows the rest.
void setText(const std::vector<Handle<UIText>>& texts, std::size_t index, const std::string& value) {
  if (index < texts.size())
    if (UIText* text = texts[index].get()) text->text = value;
}

} // namespace

void HomeSummary::LoadSummaryScreen() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  const ModalResult& r = manager->playdata.Result;
  if (SceneObject* screen = home_.summaryscreen.get()) screen->setActive(true);
  if (manager->language < summarytitlesprites.size())
    showFrame(summarytitle.get(), summarytitlesprites[manager->language]);
  // keepHighScore compares the run's score only on continuing or quitting, so this line shows the
  // best score as it stood before that.
  if (UIText* high = txthighscore.get()) high->text = NumberFormat::grouped(manager->user.highscore);
  if (UIButton* next = btnsummaryscreen.get()) next->interactable = true;
  const ModelSO* hero = manager->model(r.characterid);
  setText(summarytexts, 0, hero ? hero->model_name : std::string());
  setText(summarytexts, 1, "0" + std::to_string(r.stageid + 1));
  if (summarytexts.size() > 2)
    manager->ChangeLanguageText(summarytexts[2].get(), r.modeid != 0 ? "Hard" : "Normal", manager->language);
  setText(summarytexts, 3, std::to_string(r.kill));
  setText(summarytexts, 4, NumberFormat::plain(r.coin));
  setText(summarytexts, 5, r.totalplaytime);
  setText(summarytexts, 6, NumberFormat::grouped(r.score));
  home_.startSequence(reveal());
}

// An entry takes its 0.4 seconds even when its handle is empty, so seven entries and the pause
// after them put the bonus at 7 x 0.4 + 0.5 = 3.3 seconds.
Sequence HomeSummary::reveal() {
  for (const Handle<Animator>& text : summarytext_anims) {
    if (Animator* anim = text.get()) anim->play(Anim::kText);
    co_await waitSeconds(0.4f);
  }
  co_await waitSeconds(0.5f);
  if (summarytexts.size() < 7 || !summarytexts[6]) co_return;
  // The bonus line is found by position: it has to be the last child of the score text. A score
  // text without children ends the sequence with no bonus shown.
  const auto& below = summarytexts[6]->object().transform().children();
  if (below.empty()) co_return;
  SceneObject& bonus = below.back()->object();
  const GameManager* manager = GameManager::INSTANCE.get();
  if (UIText* line = bonus.getComponent<UIText>(); line && manager)
    line->text = "+ " + NumberFormat::plain(manager->playdata.Result.bonus) + " Bonus";
  if (Animator* anim = bonus.getComponent<Animator>()) anim->play(Anim::kAdditional);
}

void HomeSummary::SummaryContinue() {
  if (UIController* controller = home_.uicontroller.get()) controller->BlockSubmitKey(0);
  SummaryContinueAfterAds();
}

// Only a strictly better score is written: with 1000 on record, 1200 replaces it in memory and in
// the save, while another 1000 writes nothing. Both callers run this before Backtohome completes
// the stage.
void HomeSummary::keepHighScore() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  const double score = manager->playdata.Result.score;
  if (score > manager->user.highscore) {
    manager->user.highscore = score;
    manager->Savehandler().SaveHighScore(score);
  }
}

void HomeSummary::SummaryContinueAfterAds() {
  GameManager* manager = GameManager::INSTANCE.get();
  // Guarded by the victory flag, so the button and the advertisement path pay once.
  if (!manager || !manager->isvictory) return;
  if (UIController* controller = home_.uicontroller.get()) controller->BlockSubmitKey(1);
  // The flag falls before anything is paid, so a second call during the transition returns at the
  // check above.
  manager->isvictory = false;
  if (UIButton* next = btnsummaryscreen.get()) next->interactable = false;
  home_.startSequence(home_.AnimateTranDoor(2.5f, home_.summaryscreen, false));
  keepHighScore();
  // payOutBeforeQuit looks this schedule up by name to learn whether the stage is still to be
  // completed, so the strings must match.
  home_.schedule("Backtohome", 0.5f);
  home_.schedule("SubscribeBack", 3.2f);
  // The coin label below is read after this call, so it shows the total as the call leaves it.
  manager->SaveTotalCoin();
  if (UIText* coins = home_.txtcoin.get()) coins->text = NumberFormat::plain(manager->user.totalcoin);
}

void HomeSummary::Backtohome() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  manager->CompleteStage();
  if (SceneObject* chapter = home_.chapterselected.get()) chapter->sendMessage(kClearLoadData);
}

void HomeSummary::SubscribeBack() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (AudioManager* audio = manager ? manager->Audiomanager() : nullptr) audio->ChangeMusic(ShellSounds::kHomeTheme);
  home_.keys.bindHome();
}

void HomeSummary::payOutBeforeQuit() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  if (manager->isvictory) {
    // Closed on the summary: the win is banked as continuing would have banked it.
    manager->isvictory = false;
    keepHighScore();
    manager->SaveTotalCoin();
    Backtohome();
  } else if (home_.isScheduled("Backtohome")) {
    // Cancelled first, so the stage is not completed a second time when the delay ends.
    home_.cancelScheduled("Backtohome");
    Backtohome();
  }
}

void HomeSummary::SubmitResult() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) return;
  home_.clearDialogHandlers();
  manager->DiaPopup(true, "Submit", ResultUploader::kUnavailableText, 2);
  if (UIController* controller = home_.uicontroller.get()) controller->InitFirstSelected(1);
}

// A confirm is ignored while an upload is running or once one has succeeded. CancelSubmit does not
// clear submitting_, so a new attempt has to wait until the pending upload returns.
void HomeSummary::ConfirmSubmit() {
  if (submitting_ || home_.issubmit == 1) return;
  home_.startSequence(submit());
}

Sequence HomeSummary::submit() {
  GameManager* manager = GameManager::INSTANCE.get();
  if (!manager) co_return;
  submitting_ = true;
  home_.clearDialogHandlers();
  home_.dialogClose = manager->OnEvtDiaClose.add([this] { CancelSubmit(); });
  co_await manager->uploaddata();
  submitting_ = false;
  // The manager is looked up again because it may have gone during the wait. After a failed upload
  // issubmit and the button stay as they were, so the player can try again.
  if (GameManager* still = GameManager::INSTANCE.get(); still && still->uploadsucess) {
    home_.issubmit = 1;
    if (UIButton* button = btnsubmit.get()) button->interactable = false;
  }
  if (UIController* controller = home_.uicontroller.get()) controller->InitFirstSelected(1);
}

void HomeSummary::CancelSubmit() {
  home_.clearDialogHandlers();
  if (UIController* controller = home_.uicontroller.get()) controller->InitFirstSelected(6);
}

} // namespace duskrun
