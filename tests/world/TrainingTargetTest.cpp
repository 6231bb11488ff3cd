// The sandbox's training dummies: they take the hero's blows, flash, spark and say what
// they took, and the sparring one swings back as every fighter strikes, through a hit
// box from the stage's enemy pool.
#include "StageFixture.h"

#include "combat/HitBoxControl.h"
#include "combat/HitSplash.h"
#include "combat/SpriteAnimation.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIText.h"
#include "world/TrainingTarget.h"

#include <cmath>

namespace duskrun::test {
namespace {

class Dummies : public StageFixture {
protected:
  // Turns the hero the way `facing` says, as a move input would.
  void face(float facing) {
    hold("Move", {facing, 0.0f});
    frames(1);
    hold("Move", {0.0f, 0.0f});
    frames(1);
    ASSERT_EQ(motor()->scaleX, facing);
  }
  TrainingTarget* target(const char* name) {
    SceneObject* dummy = engine().world().findObject(name);
    return dummy ? dummy->getComponent<TrainingTarget>() : nullptr;
  }
  // Frames until `done` holds, at most `limit`; whether it did.
  template <typename F> bool until(F done, int limit = 120) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }
  int activeSwings() {
    int n = 0;
    for (const PooledObject& e : StageControl::INSTANCE->pools.eobj_pooling)
      n += e.object && e.object->activeSelf() && e.attribute && e.attribute->getID() == target("Target1")->strike.id;
    return n;
  }
};

// The sandbox's training dummies take the hero's blows and say what they took.
TEST_F(Dummies, ATrainingTargetTakesTheBlowAndShowsIt) {
  openStage(0);
  placeHero({40.0f, 3.2f});
  SceneObject* dummy = engine().world().findObject("Target0");
  ASSERT_TRUE(dummy);
  auto* target = dummy->getComponent<TrainingTarget>();
  ASSERT_TRUE(target);
  placeHero({dummy->transform().position().x - 1.6f, 3.2f});
  hold("Move", {1.0f, 0.0f});
  frames(1);
  hold("Move", {0.0f, 0.0f});
  press("Atk");
  seconds(0.8);
  EXPECT_GE(target->hits, 1);
  EXPECT_FLOAT_EQ(target->lastdamage, state().AttackDamage(0, false));
  EXPECT_FALSE(target->label->text.empty());
}

TEST_F(Dummies, TheSparringDummySwingsBackOnceACooldownAndTheOtherNever) {
  openStage(0);
  placeHero({40.0f, 3.2f});
  struct Case {
    const char* dummy;
    float blow;
  };
  for (const Case c : {Case{"Target1", 30.0f}, Case{"Target0", 0.0f}}) {
    SCOPED_TRACE(c.dummy);
    SceneObject* found = engine().world().findObject(c.dummy);
    ASSERT_TRUE(found);
    auto* dummy = found->getComponent<TrainingTarget>();
    ASSERT_TRUE(dummy);
    placeHero({found->transform().position().x - 1.2f, 3.2f});
    const float hp = state().hp;
    const int count = StageControl::INSTANCE->hud.atkcount;
    dummy->TakenDamage(5.0f);
    dummy->TakenDamage(5.0f);
    EXPECT_EQ(StageControl::INSTANCE->hud.atkcount, count + 2) << "every blow counts in the combo";
    seconds(0.4);
    EXPECT_FLOAT_EQ(state().hp, hp) << "not before its wind-up";
    seconds(0.1);
    EXPECT_FLOAT_EQ(state().hp, hp - c.blow) << "one swing for both blows";
    seconds(2.0);
    EXPECT_FLOAT_EQ(state().hp, hp - c.blow) << "and no more";
    if (c.blow > 0.0f) {
      motor()->isdash = true;
      dummy->TakenDamage(5.0f);
      seconds(0.5);
      EXPECT_FLOAT_EQ(state().hp, hp - c.blow) << "a dash slips through";
      motor()->isdash = false;
      seconds(1.5);
    }
  }
}

TEST_F(Dummies, ALandedBlowStartsTheDummysSparkAndTheNextBlowStartsItOver) {
  openStage(0);
  TrainingTarget* dummy = target("Target0");
  ASSERT_TRUE(dummy);
  SpriteAnimation* spark = dummy->hitvfx.get();
  ASSERT_TRUE(spark) << "the dummy's template names its spark";
  auto* renderer = spark->getComponent<SpriteRenderer>();
  ASSERT_TRUE(renderer);
  ASSERT_GE(spark->spriteClips.size(), 2u);
  const SpriteRef first = spark->spriteClips.front();
  EXPECT_FALSE(spark->isplaying) << "nothing shows before a blow";

  placeHero({dummy->transform().position().x - 1.6f, 3.2f});
  face(1.0f);
  press("Atk");
  ASSERT_TRUE(until([&] { return dummy->hits >= 1; })) << log_.text();
  EXPECT_TRUE(spark->isplaying);
  EXPECT_EQ(renderer->sprite, first);
  ASSERT_TRUE(until([&] { return spark->spriteIndex >= 3; }, 40)) << "the frames run on";
  EXPECT_NE(renderer->sprite, first);

  // The spark stays on the dummy's body, near where the template puts it.
  const Vec2 local = spark->transform().localPosition();
  EXPECT_LE(std::fabs(local.x), dummy->sparkspread.x + 0.01f);
  EXPECT_GT(local.y, 0.5f);
  EXPECT_LT(local.y, 2.2f);

  // The next step of the combo lands while the spark may still be running.
  const int hits = dummy->hits;
  press("Atk");
  ASSERT_TRUE(until([&] { return dummy->hits > hits; })) << log_.text();
  EXPECT_TRUE(spark->isplaying);
  EXPECT_EQ(renderer->sprite, first) << "started over from its first frame";
  EXPECT_EQ(spark->spriteIndex, 1);

  // A spark left alone ends on an empty frame instead of staying on the dummy.
  ASSERT_TRUE(until([&] { return !spark->isplaying; }, 90));
  EXPECT_EQ(renderer->sprite, spark->spriteClips.back());
  EXPECT_LE(renderer->sprite.frame->w, 2);
}

// The swing is no direct blow: it is the dummy's descriptor made a hit box of the
// stage's enemy pool, placed round the dummy, which hurts the hero and goes back.
TEST_F(Dummies, TheSwingIsAPooledEnemyHitBoxThatHurtsTheHeroAndGoesBack) {
  openStage(0);
  TrainingTarget* dummy = target("Target1");
  ASSERT_TRUE(dummy);
  placeHero({dummy->transform().position().x - 1.2f, 3.2f});
  const float hp = state().hp;
  dummy->StrikeBack();
  ASSERT_EQ(activeSwings(), 1) << "the swing came out of the pool";
  SceneObject* swing = nullptr;
  for (const PooledObject& e : StageControl::INSTANCE->pools.eobj_pooling)
    if (e.object->activeSelf()) swing = e.object.get();
  const Vec2 at = dummy->transform().position() + dummy->strike.pointoffset;
  EXPECT_NEAR(swing->transform().position().x, at.x, 1e-4f);
  EXPECT_NEAR(swing->transform().position().y, at.y, 1e-4f);
  EXPECT_FLOAT_EQ(swing->getComponent<HitBoxControl>()->damage, dummy->strikeback);
  frames(3);
  EXPECT_FLOAT_EQ(state().hp, hp - dummy->strikeback);
  EXPECT_EQ(activeSwings(), 0) << "a hit sends it back to its pool";

  // Swings faster than the pool gives copies back land nowhere, as an enemy's would.
  placeHero({dummy->transform().position().x - 30.0f, 3.2f});
  const size_t copies = StageControl::INSTANCE->pools.eobj_pooling.size();
  for (size_t i = 0; i <= copies; ++i) dummy->StrikeBack();
  EXPECT_EQ(activeSwings(), static_cast<int>(copies));
  EXPECT_EQ(StageControl::INSTANCE->pools.eobj_pooling.size(), copies) << "nothing made in play";
  seconds(0.3);
  EXPECT_EQ(activeSwings(), 0) << "missed swings end their short life";
}

// A struck dummy flashes through its own hit flash, and a flurry does not stack it.
TEST_F(Dummies, ABlowFlashesTheDummyOnce) {
  openStage(0);
  TrainingTarget* dummy = target("Target0");
  ASSERT_TRUE(dummy);
  HitSplash* flash = dummy->hitsplash.get();
  ASSERT_TRUE(flash) << "the template gives the dummy its flash";
  dummy->TakenDamage(5.0f);
  EXPECT_TRUE(flash->isplaying);
  seconds(flash->duration * 0.5);
  dummy->TakenDamage(5.0f);
  seconds(flash->duration * 0.5 + 0.02);
  EXPECT_FALSE(flash->isplaying) << "a blow during the flash does not stretch it";
  EXPECT_EQ(dummy->hits, 2);
}

} // namespace
} // namespace duskrun::test
