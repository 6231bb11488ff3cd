// The hero's handlers end with the hero: every event it subscribes to (the combat
// lock's clamp in the stage's per-step event, the interact button's action, the revive
// offer's dialog answers) falls back to what it was once the hero is destroyed mid-stage,
// and the stage and the dialog run on without reaching it.
#include "StageFixture.h"

#include "engine/core/World.h"
#include "engine/platform/Network.h"
#include "manager/GameManager.h"

#include <functional>
#include <string>

namespace duskrun::test {
namespace {

class HeroSubscriptions : public StageFixture {
protected:
  void SetUp() override { Network::setProvider([] { return Reachability::ReachableViaLocalArea; }); }
  void TearDown() override {
    Network::setProvider({});
    StageFixture::TearDown();
  }
};

TEST_F(HeroSubscriptions, EndWithTheHeroDestroyedMidStage) {
  struct Case {
    const char* subscription;
    std::function<void()> subscribe;
    std::function<std::size_t()> handlers;
    // Fires the event once the hero is gone, as play would.
    std::function<void()> fire;
  };
  auto stage = [] { return StageControl::INSTANCE.get(); };
  auto manager = [] { return GameManager::INSTANCE.get(); };
  const Case cases[] = {
      {"the combat lock's clamp",
       [this] { state().SetBoundryPosition(30.0f, 50.0f); },
       [stage] { return stage()->EvtMainMovement.size(); }, [] {}},
      {"the checkpoint's interact action",
       [this] { placeHero({82.5f, 3.5f}); },
       [stage] { return stage()->OnEvtOtherClick.size(); }, [stage] { stage()->OtherButtonOnClick(); }},
      {"the revive offer's confirm",
       [this] { motor()->TakenDamage(state().hp); },
       [manager] { return manager()->OnEvtDiaConfirm.size(); }, [manager] { manager()->EvtDiaConfirm(); }},
      {"the revive offer's close",
       [this] { motor()->TakenDamage(state().hp); },
       [manager] { return manager()->OnEvtDiaClose.size(); }, [manager] { manager()->EvtDiaClose(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subscription);
    openStage(0);
    placeHero({40.0f, 3.2f});
    const std::size_t before = c.handlers();
    c.subscribe();
    ASSERT_EQ(c.handlers(), before + 1) << "the hero subscribed";
    engine().world().destroy(&motor()->object());
    frames(1);
    ASSERT_FALSE(StageControl::INSTANCE->player) << "the hero is gone";
    EXPECT_EQ(c.handlers(), before) << "its handler went with it";
    // The game goes on: the stage steps, the button and the dialog answer, and nothing
    // reaches the hero that was.
    GameManager::INSTANCE->OperationSystem(0);
    c.fire();
    seconds(0.2);
    EXPECT_TRUE(StageControl::INSTANCE->isactive);
    TearDown();
  }
}

} // namespace
} // namespace duskrun::test
