// What the player sees of a fight: the visuals on the hero's hitboxes, the falling
// blade, and that their templates load cleanly.
#include "StageFixture.h"

#include "combat/HitBoxControl.h"
#include "combat/SpriteAnimation.h"
#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "world/TrainingTarget.h"

#include <cmath>
#include <string>
#include <vector>

namespace duskrun::test {
namespace {

class Effects : public StageFixture {
protected:
  // Turns the hero the way `facing` says, as a move input would.
  void face(float facing) {
    hold("Move", {facing, 0.0f});
    frames(1);
    hold("Move", {0.0f, 0.0f});
    frames(1);
    ASSERT_EQ(motor()->scaleX, facing);
    ASSERT_EQ(std::signbit(motor()->transform().lossyScale().x), facing < 0.0f);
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
  template <typename Check> void eachHandOut(Check check);
};

// Which way a sprite is drawn, in the world: a mirrored transform or a flipped
// renderer turns it, both together turn it back.
float drawnFacing(const SpriteRenderer& renderer) {
  const bool mirrored = renderer.transform().lossyScale().x < 0.0f;
  return mirrored != renderer.flipX ? -1.0f : 1.0f;
}

// Hands out every hitbox of both heroes twice per facing (the second hand-out is the
// same pooled object or a sibling) and lets `check` look at it one frame later;
// `check` returns how many more frames it wants to watch the box, then the box is left
// to end its life and go back to the pool the way it always does.
template <typename Check> void Effects::eachHandOut(Check check) {
  for (int hero : {0, 1}) {
    if (hero == 1) TearDown();
    openStage(hero);
    for (float facing : {1.0f, -1.0f}) {
      placeHero({40.0f, 3.2f});
      face(facing);
      for (int index = 0; index < static_cast<int>(state().ea.size()); ++index) {
        SCOPED_TRACE("hero " + std::to_string(hero) + ", descriptor " + std::to_string(index) + ", facing " +
                     std::to_string(static_cast<int>(facing)));
        for (int use = 0; use < 2; ++use) {
          SceneObject* box = state().PoolingEvtAttack(index, motor()->atkpoint->transform(), facing < 0.0f ? -1 : 1);
          ASSERT_TRUE(box) << "the pool has a free copy";
          const Vec2 start = box->transform().position();
          frames(1);
          check(*box, facing, start);
          ASSERT_TRUE(until([&] { return !box->activeSelf(); }, 150)) << "expires";
        }
      }
    }
  }
}

TEST_F(Effects, EveryHeroHitboxShowsItsVisualEachTimeItIsHandedOut) {
  eachHandOut([](SceneObject& box, float, Vec2) {
    const auto renderers = box.getComponentsInChildren<SpriteRenderer>();
    const auto visuals = box.getComponentsInChildren<SpriteAnimation>();
    ASSERT_FALSE(renderers.empty()) << box.name() << " has something to see";
    ASSERT_FALSE(visuals.empty());
    for (SpriteRenderer* r : renderers) EXPECT_TRUE(r->sortingLayer == "Effects" || r->sortingLayer == "Characters");
    for (SpriteAnimation* v : visuals) {
      EXPECT_TRUE(v->isplaying) << v->object().path() << " plays on every activation";
      EXPECT_LE(v->spriteIndex, 2) << "from its first frames";
    }
  });
}

// Drawn the way the hero faces; those that fly, fly that way too.
TEST_F(Effects, HeroHitboxesAreDrawnAndFlyTheWayTheHeroFaces) {
  eachHandOut([this](SceneObject& box, float facing, Vec2 start) {
    for (SpriteRenderer* r : box.getComponentsInChildren<SpriteRenderer>())
      EXPECT_EQ(drawnFacing(*r), facing) << r->object().path();
    auto* control = box.getComponent<HitBoxControl>();
    ASSERT_TRUE(control);
    if (control->speed > 0.0f) {
      frames(6);
      EXPECT_GT((box.transform().position().x - start.x) * facing, 0.5f) << "flies ahead of the hero";
    }
  });
}

TEST_F(Effects, TheFallingBladeIsOneObjectThatDropsOntoWhatStandsBelowAndGoesAway) {
  openStage(0);
  TrainingTarget* dummy = target("Target0");
  ASSERT_TRUE(dummy);
  // The hero passes through dummies, so it can stand right over one.
  placeHero({dummy->transform().position().x, 3.2f});
  const Vec2 hero = position();
  const int before = dummy->hits;

  motor()->EvtFallGun("Player/Weapons/FallBlade");
  SceneObject* blade = motor()->fallgunobj.get();
  ASSERT_TRUE(blade) << log_.text();
  EXPECT_TRUE(blade->activeSelf());
  EXPECT_NEAR(blade->transform().position().x, hero.x, 1e-4f);
  EXPECT_NEAR(blade->transform().position().y, hero.y + 10.0f, 1e-4f);
  frames(10);
  const float fallen = blade->transform().position().y;
  EXPECT_LT(fallen, hero.y + 9.0f) << "it falls";
  EXPECT_NEAR(blade->transform().position().x, hero.x, 1e-4f) << "straight down";

  auto* control = blade->getComponent<HitBoxControl>();
  ASSERT_TRUE(control);
  ASSERT_TRUE(until([&] { return !blade->activeSelf(); }, 200)) << "gone after its lifetime";
  EXPECT_EQ(dummy->hits, before + 1) << "the blow landed once on the way down";
  EXPECT_FLOAT_EQ(dummy->lastdamage, control->damage);

  // The second call reuses the same object, facing the other way now.
  face(-1.0f);
  const Vec2 now = position();
  motor()->EvtFallGun("Player/Weapons/FallBlade");
  EXPECT_EQ(motor()->fallgunobj.get(), blade);
  EXPECT_TRUE(blade->activeSelf());
  EXPECT_NEAR(blade->transform().position().y, now.y + 10.0f, 1e-4f);
  EXPECT_LT(blade->transform().lossyScale().x, 0.0f);
  int copies = 0;
  for (SceneObject* root : engine().world().roots()) copies += root->name() == blade->name() ? 1 : 0;
  EXPECT_EQ(copies, 1);
}

// A blow on the shield shows a short burst round the hero: linked from the hero's
// motor, quiet until asked, and over within a moment.
TEST_F(Effects, EachHeroCarriesAShortShieldBurstThatWaitsToBePlayed) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    if (hero == 1) TearDown();
    openStage(hero);
    ParticleEffect* burst = motor()->shieldvfx.get();
    ASSERT_TRUE(burst) << "the motor's shieldvfx names the burst";
    EXPECT_FALSE(burst->loop);
    EXPECT_FALSE(burst->isAlive()) << "nothing before a blow";
    burst->play();
    frames(3);
    EXPECT_GT(burst->particleCount(), 8u);
    seconds(0.6);
    EXPECT_FALSE(burst->isAlive()) << "a short burst, not a stream";
  }
}

// The hero's hitbox templates are all instantiated into the pool; the weapon
// templates on demand. Each must load with every field and frame found.
TEST_F(Effects, EveryHeroAttackTemplateLoadsWithoutContentErrors) {
  openStage(0);
  Content& content = Content::instance();
  std::vector<std::string> paths;
  for (const char* folder : {"Player/M", "Player/F", "Player/Weapons"}) {
    const auto found = content.list(folder);
    EXPECT_FALSE(found.empty()) << folder;
    paths.insert(paths.end(), found.begin(), found.end());
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    content.clearErrors();
    log_.clear();
    auto source = content.loadTemplate(path);
    ASSERT_TRUE(source);
    SceneObject* made = instantiate(engine().world(), *source);
    ASSERT_TRUE(made);
    frames(1);
    EXPECT_TRUE(content.errors().empty()) << log_.text();
    EXPECT_FALSE(log_.contains("rror")) << log_.text();
    const auto visuals = made->getComponentsInChildren<SpriteAnimation>(true);
    EXPECT_FALSE(visuals.empty()) << "every attack has something to see";
    for (SpriteAnimation* v : visuals) {
      EXPECT_EQ(v->maxIndex, static_cast<int>(v->spriteClips.size())) << v->object().path();
      for (const SpriteRef& frame : v->spriteClips) EXPECT_TRUE(frame) << v->object().path();
    }
    engine().world().destroy(made);
    frames(1);
  }
}

} // namespace
} // namespace duskrun::test
