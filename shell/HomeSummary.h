#pragma once
// The stage summary that greets the player after a victory: the hero, stage, mode,
// kills, coins, time and score revealed one by one with the time bonus, the high
// score and the title in the player's language. Continuing pays the coins into the
// bank, keeps the better score, then unlocks the next stage and empties the continue
// slot; closing the game on it pays out all the same.
#include "engine/anim/SpriteSheet.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Sequence.h"

#include <string_view>
#include <vector>

namespace duskrun {

class Animator;
class HomeManager;
class UIButton;
class UIImage;
class UIText;

class HomeSummary {
public:
  struct Anim {
    static constexpr std::string_view kText = "SummaryText";
    static constexpr std::string_view kAdditional = "SummaryTextAdditional";
  };

  explicit HomeSummary(HomeManager& home) : home_(home) {}
  HomeSummary(const HomeSummary&) = delete;
  HomeSummary& operator=(const HomeSummary&) = delete;

  Handle<UIText> txthighscore;
  Handle<UIImage> summarytitle;
  // The summary's title picture, per language.
  std::vector<SpriteRef> summarytitlesprites;
  // Hero, stage, mode, kills, coins, time, score.
  std::vector<Handle<UIText>> summarytexts;
  std::vector<Handle<Animator>> summarytext_anims;
  Handle<UIButton> btnsummaryscreen;
  Handle<UIButton> btnsubmit;

  void LoadSummaryScreen();
  void SummaryContinue();
  void SummaryContinueAfterAds();
  void Backtohome();
  void SubscribeBack();
  void SubmitResult();
  void ConfirmSubmit();
  void CancelSubmit();
  // The window closes (or the game quits) before the win is banked.
  void payOutBeforeQuit();
  Sequence reveal();

private:
  Sequence submit();
  void keepHighScore();
  HomeManager& home_;
  bool submitting_ = false;
};

} // namespace duskrun
