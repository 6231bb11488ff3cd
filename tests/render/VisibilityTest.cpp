// Became-visible and became-invisible, as cameras move and renderers come and go.
#include "tests/render/RenderTestSupport.h"

#include "engine/render/ParticleEffect.h"

#include <gtest/gtest.h>

namespace duskrun::test {
namespace {

using Heard = std::vector<std::string>;

TEST(Visibility, PanningCameraTellsTheSpriteWhenItComesAndGoes) {
  RenderRig rig;
  // A 16:9 view 9 units tall (five screen pixels per art pixel): 16 units wide. The
  // sprite is 3 units wide around x = 20.
  Camera* camera = rig.camera({0.0f, 0.0f}, 4.5f);
  SpriteRenderer* sprite = rig.sprite("hero0/idle/0", {20.0f, 0.0f});
  auto* log = sprite->object().addComponent<VisibilityLog>();
  struct Step {
    float cameraX;
    Heard news;
  };
  const Step steps[] = {
      {0.0f, {}},
      {11.0f, {"visible"}},  // right edge at 19, the sprite from 18.5
      {10.0f, {"invisible"}}, // right edge at 18
      {12.0f, {"visible"}},
      {20.0f, {}},
      {29.4f, {}},            // left edge at 21.4, the sprite to 21.5
      {30.0f, {"invisible"}}, // left edge at 22
      {-40.0f, {}},
      {15.0f, {"visible"}},
  };
  Heard expected;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.cameraX);
    camera->object().transform().setPosition({s.cameraX, 0.0f});
    rig.frames(1);
    expected.insert(expected.end(), s.news.begin(), s.news.end());
    EXPECT_EQ(log->heard, expected);
    EXPECT_EQ(sprite->isVisible(), !expected.empty() && expected.back() == "visible");
  }
}

TEST(Visibility, AnyCameraThatShowsTheLayerCounts) {
  RenderRig rig;
  Camera* left = rig.camera({-50.0f, 0.0f}, 5.0f, "Left");
  Camera* right = rig.camera({50.0f, 0.0f}, 5.0f, "Right");
  right->cullingLayers = {"UI"};
  SpriteRenderer* sprite = rig.sprite("hero1/idle/0", {50.0f, 0.0f});
  auto* log = sprite->object().addComponent<VisibilityLog>();
  rig.frames(1);
  EXPECT_TRUE(log->heard.empty()) << "the right camera shows only the UI layer";
  right->cullingLayers.clear();
  rig.frames(1);
  EXPECT_EQ(log->heard, Heard{"visible"});
  // Leaving one camera's view is nothing while another still sees it.
  left->object().transform().setPosition({50.0f, 1.0f});
  rig.frames(1);
  right->object().setActive(false);
  rig.frames(1);
  EXPECT_EQ(log->heard, Heard{"visible"});
  left->object().setActive(false);
  rig.frames(1);
  EXPECT_EQ(log->heard, (Heard{"visible", "invisible"}));
}

TEST(Visibility, SwitchingTheRendererOffIsHeardAndSwitchingItBackInView) {
  RenderRig rig;
  rig.camera({0.0f, 0.0f}, 5.0f);
  SpriteRenderer* sprite = rig.sprite("hero0/idle/0", {0.0f, 0.0f});
  auto* log = sprite->object().addComponent<VisibilityLog>();
  rig.frames(1);
  sprite->setEnabled(false);
  rig.frames(1);
  sprite->setEnabled(true);
  rig.frames(1);
  EXPECT_EQ(log->heard, (Heard{"visible", "invisible", "visible"}));
  // The whole object off: nobody is left to hear; back on in view, it is seen again.
  sprite->object().setActive(false);
  rig.frames(1);
  sprite->object().setActive(true);
  rig.frames(1);
  EXPECT_EQ(log->heard, (Heard{"visible", "invisible", "visible", "visible"}));
  // A fully transparent sprite draws nothing and is seen by nobody.
  sprite->setAlpha(0.0f);
  rig.frames(1);
  EXPECT_EQ(log->heard.back(), "invisible");
  EXPECT_FALSE(sprite->isVisible());
}

TEST(Visibility, AnObjectIsSeenWhileAnyOfItsRenderersIs) {
  RenderRig rig;
  Camera* camera = rig.camera({0.0f, 0.0f}, 5.0f);
  SpriteRenderer* hero = rig.sprite("hero0/idle/0", {0.0f, 0.0f}, "Hero");
  auto* dust = hero->object().addComponent<ParticleEffect>();
  dust->playOnStart = false;
  dust->lifetime = {0.1f, 0.1f};
  dust->bursts = {{0.0f, 5}};
  dust->duration = 0.05f;
  dust->speed = {0.0f, 0.0f};
  auto* log = hero->object().addComponent<VisibilityLog>();
  rig.frames(1);
  dust->play();
  rig.frames(2);
  EXPECT_TRUE(dust->isVisible());
  rig.frames(20);
  EXPECT_FALSE(dust->isVisible()) << "the puff is over";
  EXPECT_EQ(log->heard, Heard{"visible"}) << "the hero is still in view";
  // Out of view with the dust still puffing at the same place: one word, when both are gone.
  dust->play();
  rig.frames(1);
  camera->object().transform().setPosition({40.0f, 0.0f});
  rig.frames(1);
  EXPECT_EQ(log->heard, (Heard{"visible", "invisible"}));
  hero->setEnabled(false);
  camera->object().transform().setPosition({0.0f, 0.0f});
  dust->play();
  rig.frames(1);
  EXPECT_EQ(log->heard, (Heard{"visible", "invisible", "visible"})) << "the dust alone is enough";
}

TEST(Visibility, HeadlessRunsDrawNothingButBuildTheSameList) {
  RenderRig rig;
  rig.camera({0.0f, 0.0f}, 5.0f);
  rig.sprite("hero0/idle/0", {0.0f, 0.0f});
  rig.sprite("hero0/idle/0", {100.0f, 0.0f}, "Far away");
  rig.frames(2);
  EXPECT_FALSE(rig.render->backend().draws());
  EXPECT_EQ(DrawList::current().sprites().size(), 1u) << "only what a camera sees is drawn";
}

} // namespace
} // namespace duskrun::test
