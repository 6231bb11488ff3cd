// Frame-by-frame effects and hit flashes: frame timing at any frame rate, looping and
// play-once ends, visibility restarts, the boss-fight freeze, spin and drift, sounds
// by index, and flashes that never stack.
#include "combat/DamageChild.h"
#include "combat/HitSplash.h"
#include "combat/IDamage.h"
#include "combat/SpriteAnimation.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Content.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIImage.h"
#include "manager/AudioManager.h"
#include "manager/GameManager.h"
#include "stage/StageControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace duskrun::test {
namespace {

// Drives sprite effects and hit flashes through a real engine loop and checks the picture shown,
// the play state and the sounds after a known number of frames. Tests build an object while it is
// switched off, set its fields, switch it on and then step the engine, so start-up code sees
// finished fields. Two sets of four frames, from different characters, let a test tell which list
// a picture came from. Sounds go to a recording backend and are read back as clip paths. The flash
// tests reuse the same fixture with a fighter in place of an effect.
std::vector<SpriteRef> sheetFrames(const std::string& clip, int count) {
  std::vector<SpriteRef> out;
  for (int i = 0; i < count; ++i) {
    SpriteRef ref;
    EXPECT_TRUE(SpriteRef::resolve(clip + "/" + std::to_string(i), ref)) << clip << " " << i;
    out.push_back(ref);
  }
  return out;
}

// An engine that draws nothing but keeps visibility exact, a camera at the origin, a
// game manager whose audio manager records what it plays, and a stage controller
// whose boss-fight flag the tests set by hand.
class SpriteEffects : public ::testing::Test {
protected:
  void SetUp() override {
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
    Content::instance().clearErrors();
    render = std::make_unique<RenderSystem>(SystemConfig{});
    engine.addSystem(&animation, 300);
    engine.addSystem(render.get(), 400);
    engine.addSystem(&audio, 500);

    camera = engine.world().createObject("Camera")->addComponent<Camera>();
    camera->orthographicSize = 5.0f;

    // Held switched off: only their handles and fields matter here.
    SceneObject* managerObject = engine.world().createObject("GameManager");
    managerObject->setActive(false);
    sounds = managerObject->addComponent<AudioManager>();
    // Even indexes hold the click and odd ones the move sound, so indexes 6 and 1 give different
    // paths.
    for (int i = 0; i < 8; ++i)
      sounds->soundeffectclips.push_back({AudioClip::get(i % 2 ? "Audio/ui_move.wav" : "Audio/ui_click.wav")});
    GameManager* manager = managerObject->addComponent<GameManager>();
    manager->audiomanager = sounds;
    GameManager::INSTANCE = manager;

    SceneObject* stageObject = engine.world().createObject("StageControl");
    stageObject->setActive(false);
    stage = stageObject->addComponent<StageControl>();
    StageControl::INSTANCE = stage;

    hero = sheetFrames("hero0/run", 4);
    other = sheetFrames("hero1/run", 4);
    // The tests tell original pictures and swapped-in frames from the hero's by comparing
    // references, which works only if the two sets differ.
    ASSERT_NE(hero[0], other[0]);
  }
  // The engine is declared before its systems, so it is destroyed after them and would be left
  // with pointers to dead systems. They are taken out here by hand, once the scene is gone, and
  // the renderer is freed only after its removal.
  void TearDown() override {
    GameManager::INSTANCE.reset();
    StageControl::INSTANCE.reset();
    engine.world().destroyScene(engine.world().currentScene());
    engine.removeSystem(&audio);
    engine.removeSystem(render.get());
    engine.removeSystem(&animation);
    render.reset();
  }

  // A sprite effect in front of the camera, set up by `configure` before it is
  // switched on (the way a template sets fields first).
  template <typename F> SpriteAnimation* effect(F configure, Vec2 at = {}) {
    SceneObject* o = engine.world().createObject("Effect");
    // Must come before the components are added: an effect that plays on start would otherwise
    // begin before `configure` has set its fields.
    o->setActive(false);
    o->transform().setPosition(at);
    auto* renderer = o->addComponent<SpriteRenderer>();
    auto* fx = o->addComponent<SpriteAnimation>();
    fx->spr = renderer;
    fx->spriteClips = hero;
    // Set ahead of `configure`, so a test may still replace the frames and the count.
    fx->maxIndex = static_cast<int>(hero.size());
    configure(*fx);
    o->setActive(true);
    return fx;
  }

  void frames(int count, double dt) {
    for (int i = 0; i < count; ++i) engine.runFrame(dt);
  }
  // Rounds to whole frames, so 0.1 s at 0.02 s is five frames even if the division comes out just
  // under 5.
  void seconds(double s, double dt = 0.02) { frames(static_cast<int>(std::lround(s / dt)), dt); }
  double now() { return engine.time().time; }

  static SpriteRef shown(const SpriteAnimation* fx) { return fx->spr->sprite; }
  // Gives the place of the shown picture in `list`, or -1 when the picture is not from that list
  // or nothing is shown yet.
  static int shownIndex(const SpriteAnimation* fx, const std::vector<SpriteRef>& list) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == shown(fx)) return static_cast<int>(i);
    return -1;
  }

  // Returns the plays since the recording was last cleared, in order, leaving out other kinds of
  // audio event.
  std::vector<std::string> heardClips() {
    std::vector<std::string> out;
    for (const AudioEvent& e : audio.recording()->events())
      if (e.kind == AudioEvent::Kind::Play) out.push_back(e.clip);
    return out;
  }
  std::string clipOf(int index) { return sounds->soundeffectclips[static_cast<size_t>(index)].get()->path(); }

  Engine engine;
  AnimationSystem animation;
  std::unique_ptr<RenderSystem> render;
  AudioSystem audio{std::make_unique<RecordingAudioBackend>()};
  Camera* camera = nullptr;
  AudioManager* sounds = nullptr;
  StageControl* stage = nullptr;
  std::vector<SpriteRef> hero;
  std::vector<SpriteRef> other;
};

// Each rate gets a fresh effect and is stepped one frame at a time. A change of picture may come
// up to one engine frame after its due time, but that lateness must not add up over five loops.
TEST_F(SpriteEffects, FramesKeepTheirTimesAtEveryFrameRateWithNoneLostOrDoubled) {
  // Four frames of 0.1 s and a 0.5 s pause: a loop is 0.9 s, the last frame stays 0.6 s.
  const double ideal[] = {0.0, 0.1, 0.2, 0.3};
  for (double fps : {24.0, 30.0, 50.0, 60.0, 90.0, 144.0}) {
    SCOPED_TRACE(fps);
    const double dt = 1.0 / fps;
    SpriteAnimation* fx = effect([](SpriteAnimation& a) {
      a.duration = 0.1f;
      a.refreshduration = 0.5f;
    });
    engine.runFrame(dt);
    ASSERT_TRUE(fx->isplaying);
    // The effect starts in the first frame it is run, so times count from here; the engine's clock
    // has already moved on with the earlier rates.
    const double start = now();
    int last = shownIndex(fx, hero);
    ASSERT_EQ(last, 0);
    int changes = 0;
    // Five whole loops.
    while (now() - start < 4.5 - dt / 2) {
      engine.runFrame(dt);
      const int index = shownIndex(fx, hero);
      // At most rates several engine frames pass within one 0.1 s picture, and those say nothing
      // about timing.
      if (index == last) continue;
      ++changes;
      ASSERT_EQ(index, (last + 1) % 4) << "frames step one at a time, in order";
      // Whole loops done times 0.9 s, plus the place inside the loop. Change 5 shows index 1: 5 /
      // 4 gives one loop, so it is due at 0.9 + 0.1 = 1.0 s.
      const double due = static_cast<int>(changes / 4) * 0.9 + ideal[index];
      const double late = (now() - start) - due;
      // The millisecond of slack here and below absorbs float rounding in the summed frame times.
      EXPECT_GT(late, -1e-3) << "change " << changes << " came early";
      EXPECT_LT(late, dt + 1e-3) << "change " << changes << " came more than a frame late";
      last = index;
    }
    EXPECT_EQ(changes, 5 * 4) << "every frame of five loops, then the sixth's first at 4.5 s";
    // Destroys the effect and runs one more frame, so that the next rate starts without it.
    engine.world().destroy(&fx->object());
    engine.runFrame(dt);
  }
}

TEST_F(SpriteEffects, PlayOnceEndsOnItsLastFrameAndLeavingTheViewStartsItOver) {
  SpriteAnimation* fx = effect([&](SpriteAnimation& a) {
    a.loop = false;
    a.duration = 0.1f;
    a.waitstart = 0.2f;
    a.originalClip = other[0];
  });
  seconds(0.1);
  EXPECT_TRUE(fx->isplaying);
  EXPECT_EQ(shown(fx), other[0]) << "the original picture shows while it waits to start";
  // About 0.32 s after the start, 0.12 s of it past the wait, so the second picture is up.
  seconds(0.24);
  EXPECT_TRUE(fx->isplaying);
  EXPECT_EQ(shown(fx), hero[1]);
  // Now about 0.32 s past the wait. The last picture came at 0.3 s and playing is already over,
  // without waiting out that picture's own 0.1 s.
  seconds(0.2);
  EXPECT_FALSE(fx->isplaying);
  EXPECT_EQ(shown(fx), hero[3]);
  seconds(1.0);
  EXPECT_EQ(shown(fx), hero[3]) << "the last frame stays";

  // Out of view it stops; back in view it starts from the top, original picture first.
  camera->object().transform().setPosition({100.0f, 0.0f});
  // The camera moves rather than the effect, and a couple of frames let the renderer notice that
  // the effect is out of view.
  seconds(0.04);
  camera->object().transform().setPosition({0.0f, 0.0f});
  seconds(0.04);
  EXPECT_TRUE(fx->isplaying);
  EXPECT_EQ(shown(fx), other[0]);
  // The 0.2 s wait applies again after coming back, and the first frame follows it.
  seconds(0.2);
  EXPECT_EQ(shown(fx), hero[0]);

  // Switched off halfway, it is stopped; switched on again, it starts over.
  fx->object().setActive(false);
  // Stops inside the call, with no engine frame needed.
  EXPECT_FALSE(fx->isplaying);
  seconds(0.5);
  EXPECT_EQ(shown(fx), hero[0]);
  fx->object().setActive(true);
  seconds(0.04);
  // The wait has begun again, so the original picture replaces the frame left over from before.
  EXPECT_EQ(shown(fx), other[0]);
}

TEST_F(SpriteEffects, EffectsThatDoNotPlayOnStartWaitToBeToldAndNeverRunTwice) {
  SpriteAnimation* fx = effect([](SpriteAnimation& a) {
    a.playonstart = false;
    a.duration = 0.1f;
  });
  seconds(0.5);
  EXPECT_FALSE(fx->isplaying);
  // Nothing has been put on the renderer yet, so its sprite reference is still empty.
  EXPECT_FALSE(shown(fx));

  fx->PlayAnimation(0);
  EXPECT_TRUE(fx->isplaying);
  EXPECT_EQ(shown(fx), hero[0]) << "the first frame shows at once";
  // Far enough for the second picture to be up, so the return to the first one below can be seen.
  seconds(0.14);
  // Replays and stage-driven starts while playing must not speed it up.
  fx->PlayAnimation(0);
  // Three ways to start the same effect. If each added its own run, the pictures would change
  // faster than the 0.1 s steps checked below.
  fx->StartAnimate();
  fx->object().sendMessage("animate");
  EXPECT_EQ(shown(fx), hero[0]) << "a replay starts from the first frame";
  seconds(0.1);
  EXPECT_EQ(shown(fx), hero[1]);
  seconds(0.1);
  EXPECT_EQ(shown(fx), hero[2]);

  fx->PlayAnimation(7);
  EXPECT_FALSE(fx->isplaying) << "an unknown kind stops it and plays nothing";
  seconds(0.3);
  EXPECT_EQ(shown(fx), hero[2]);

  fx->PlayAnimation(0);
  // Stopping at once leaves the first frame on the renderer, and the 0.3 s that follow, enough for
  // three changes, must not move it.
  fx->StopSpriteAnimate();
  EXPECT_FALSE(fx->isplaying);
  seconds(0.3);
  EXPECT_EQ(shown(fx), hero[0]);
}

TEST_F(SpriteEffects, NewFramesTakeOverARunningEffectWithoutRestartingIt) {
  SpriteAnimation* fx = effect([](SpriteAnimation& a) {
    a.duration = 0.1f;
    a.soundindex = 3;
  });
  seconds(0.14);
  ASSERT_EQ(shown(fx), hero[1]);
  // Swaps the list, its count and the index, but leaves alone the time at which the running
  // picture ends.
  fx->InitAnimation({other[0], other[1]}, true);
  EXPECT_EQ(fx->spriteIndex, 0);
  EXPECT_EQ(fx->maxIndex, 2);
  EXPECT_TRUE(fx->isplaying);
  EXPECT_EQ(shown(fx), hero[1]) << "nothing changes until the running frame is up";
  // The effect started in the first of these frames, so after 0.20 s it is only 0.18 s in and the
  // second picture still has one step to go.
  seconds(0.06);
  EXPECT_EQ(shown(fx), hero[1]);
  seconds(0.02);
  EXPECT_EQ(shown(fx), other[0]) << "on the old schedule, from the new first frame";
  seconds(0.1);
  EXPECT_EQ(shown(fx), other[1]);
  seconds(0.1);
  EXPECT_EQ(shown(fx), other[0]) << "loops over the new count";
  EXPECT_EQ(heardClips().size(), 1u) << "not started again: its sound played once";

  // Emptied while playing, it ends rather than showing a frame that is gone.
  fx->InitAnimation({}, true);
  // Longer than one 0.1 s picture, so the effect has reached for its next frame and found the list
  // empty.
  seconds(0.12);
  EXPECT_FALSE(fx->isplaying);
}

TEST_F(SpriteEffects, TheBossFightFreezesOnlyEffectsMeantToStopForIt) {
  // Builds the same effect twice, differing only in `stoponboss`, and sets them apart on both
  // sides of the camera so that both stay in view.
  auto spinning = [](bool stop) {
    return [stop](SpriteAnimation& a) {
      a.duration = 0.1f;
      a.rotate = true;
      a.rotatespeed = 90.0f;
      a.stoponboss = stop;
    };
  };
  SpriteAnimation* stops = effect(spinning(true), {-2.0f, 0.0f});
  SpriteAnimation* goesOn = effect(spinning(false), {2.0f, 0.0f});
  seconds(0.5);
  // 90 degrees a second for 0.5 s is 45. One 0.02 s step turns 1.8 degrees, so the tolerance
  // allows for being a step off.
  EXPECT_NEAR(stops->transform().localRotation(), 45.0f, 2.0f);
  EXPECT_NEAR(goesOn->transform().localRotation(), 45.0f, 2.0f);

  stage->isbossfight = true;
  // Gives the freeze more than one picture's time to take hold before the picture and angle to
  // compare with are read.
  seconds(0.12);
  const SpriteRef frozen = shown(stops);
  const float angle = stops->transform().localRotation();
  EXPECT_FALSE(stops->isplaying);
  EXPECT_TRUE(goesOn->isplaying);
  seconds(0.5);
  EXPECT_EQ(shown(stops), frozen);
  EXPECT_FLOAT_EQ(stops->transform().localRotation(), angle);
  // The fight has lasted 0.12 + 0.5 = 0.62 s, which adds 55.8 degrees to the 45 from before it.
  EXPECT_NEAR(goesOn->transform().localRotation(), 45.0f + 0.62f * 90.0f, 2.0f);

  // The freeze is for the fight: the end of it does not bring the effect back by itself.
  stage->isbossfight = false;
  seconds(0.3);
  EXPECT_EQ(shown(stops), frozen);

  // UI images are not frozen by the fight.
  stage->isbossfight = true;
  SceneObject* caption = engine.world().createObject("Caption");
  caption->setActive(false);
  auto* image = caption->addComponent<UIImage>();
  auto* fx = caption->addComponent<SpriteAnimation>();
  // With type 1 the frames go to the UIImage on the same object, so no sprite renderer is given.
  fx->type = 1;
  fx->stoponboss = true;
  fx->duration = 0.1f;
  fx->loop = false;
  fx->InitAnimation(hero, false);
  caption->setActive(true);
  // Read with no engine frame in between: it starts inside setActive, although the fight is on and
  // `stoponboss` is set.
  EXPECT_TRUE(fx->isplaying) << "an image on its own starts when switched on";
  seconds(0.4);
  EXPECT_FALSE(fx->isplaying);
  // An image has no sprite reference, so the last frame is recognised by its sheet's path and the
  // corner of its rectangle.
  EXPECT_EQ(image->sprite, hero[3].sheet->imagePath);
  EXPECT_EQ(image->spriteRect[0], hero[3].frame->x);
  EXPECT_EQ(image->spriteRect[1], hero[3].frame->y);
}

TEST_F(SpriteEffects, DriftApproachesItsTargetByItsShareOfTheWayEachStep) {
  SpriteAnimation* fx = effect([](SpriteAnimation& a) {
    a.floating = true;
    a.floatingspeed = 5.0f;
    a.floatingpos = {{2.0f, 0.0f}};
    // One target held for 10 s, so the drift has a single goal for the whole test.
    a.floatingduration = {10.0f};
  });
  seconds(0.2);
  EXPECT_EQ(fx->floatingtarget, (Vec2{2.0f, 0.0f}));
  // Each step of 0.02 s covers a tenth of what is left.
  const float before = fx->transform().localPosition().x;
  // After n steps the position is 2 * (1 - 0.9^n): about 1.3 after ten, so it is past halfway and
  // still short of the target.
  EXPECT_GT(before, 1.0f);
  EXPECT_LT(before, 2.0f);
  seconds(0.02);
  // Speed 5 times 0.02 s is 0.1 of the rest, so from about 1.30 the next step goes to about 1.37.
  EXPECT_NEAR(fx->transform().localPosition().x, before + (2.0f - before) * 0.1f, 1e-4f);
  EXPECT_FLOAT_EQ(fx->transform().localPosition().y, 0.0f);

  // A drift with nowhere to go is a content fault: said once, nothing moves.
  LogCapture log;
  // Drifts with a speed but with no target positions or durations.
  SpriteAnimation* broken = effect([](SpriteAnimation& a) {
    a.floating = true;
    a.floatingspeed = 5.0f;
  }, {1.0f, 1.0f});
  seconds(0.2);
  EXPECT_TRUE(log.contains("drifting effect needs"));
  EXPECT_EQ(broken->transform().localPosition(), (Vec2{1.0f, 1.0f}));
  EXPECT_TRUE(broken->isplaying) << "its frames still play";
}

TEST_F(SpriteEffects, SoundsPlayByIndexOncePerStartAfterTheirDelays) {
  struct Case {
    int index;
    float waitstart;
    float waitplaysound;
    double heardAt; // seconds after the start; below 0: never
  } cases[] = {
      {-1, 0.0f, 0.0f, -1.0},
      {3, 0.0f, 0.0f, 0.0},
      {4, 0.2f, 0.0f, 0.2},
      {5, 0.2f, 0.3f, 0.5},
  };
  // The two delays add up: with 0.2 s before the start and 0.3 s before the sound, it is heard at
  // 0.5 s.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    audio.recording()->clear();
    SpriteAnimation* fx = effect([&](SpriteAnimation& a) {
      a.soundindex = static_cast<std::int8_t>(c.index);
      a.waitstart = c.waitstart;
      a.waitplaysound = c.waitplaysound;
      a.duration = 0.05f;
    });
    engine.runFrame(0.02);
    const double start = now();
    // A sound without delays plays in the frame that starts the effect, before the loop below
    // could time it, so it counts as heard at 0.
    double heardAt = heardClips().empty() ? -1.0 : 0.0;
    // Two seconds cover about ten loops of four 0.05 s pictures, enough to show a sound that
    // repeats with each loop.
    while (now() - start < 2.0) {
      engine.runFrame(0.02);
      if (heardAt < 0.0 && !heardClips().empty()) heardAt = now() - start;
    }
    if (c.heardAt < 0.0) {
      EXPECT_TRUE(heardClips().empty());
    } else {
      ASSERT_EQ(heardClips().size(), 1u) << "once per start, not once per loop";
      EXPECT_EQ(heardClips()[0], clipOf(c.index));
      // The sound may land one 0.02 s step away from its due time, and the last 0.001 is for
      // rounding.
      EXPECT_NEAR(heardAt, c.heardAt, 0.021);
    }
    engine.world().destroy(&fx->object());
    engine.runFrame(0.02);
  }

  audio.recording()->clear();
  SpriteAnimation* fx = effect([](SpriteAnimation& a) {
    a.soundindex = 6;
    a.playonstart = false;
  });
  // Both messages play at once, without the effect running. The first uses the effect's own index,
  // the second the index passed with it.
  fx->object().sendMessage("EvtSoundEffect");
  fx->object().sendMessage("EvtSoundCustom", OpArg(1));
  EXPECT_EQ(heardClips(), (std::vector<std::string>{clipOf(6), clipOf(1)}));
}

TEST_F(SpriteEffects, TheHitSparkTemplatePlaysOnceAsItComesIntoView) {
  std::vector<std::string> errors;
  InstantiateOptions options;
  options.errors = &errors;
  auto source = Content::instance().loadTemplate("Effects/HitSpark");
  ASSERT_TRUE(source);
  SceneObject* spark = instantiate(engine.world(), *source, options);
  ASSERT_NE(spark, nullptr);
  // The message part runs only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  auto* fx = spark->getComponent<SpriteAnimation>();
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->spriteClips.empty());
  // The template's reference must point to the renderer on this very object, or the pictures would
  // go elsewhere.
  EXPECT_EQ(fx->spr.get(), spark->getComponent<SpriteRenderer>());
  seconds(0.04);
  EXPECT_TRUE(fx->isplaying);
  // Playing is over about 0.26 s after the spark was made, while the object itself is still
  // switched on.
  seconds(0.22);
  EXPECT_FALSE(fx->isplaying);
  EXPECT_EQ(shown(fx), fx->spriteClips.back()) << "the last frame holds until its life is up";
  EXPECT_TRUE(spark->activeSelf());
  seconds(0.1);
  EXPECT_FALSE(spark->activeSelf()) << "then it goes back to its pool";
}

// ---------------------------------------------------------------------------------

class Owner : public Component, public IDamage {
public:
  int hits = 0;
  // Counts calls and ignores the amount, which is enough to see whether a hit on a part was passed
  // on.
  void TakenDamage(float, int) override { ++hits; }
  void Knock(Vec2, float) override {}
  void AwakeFromKnock() override {}
  bool CheckIsDash() override { return false; }
  void Hurting() override {}
};

// Adds a fighter that can flash to the effect fixture. The flash is read from the material the
// renderer would draw with, so the tests work the same with or without material assets.
class HitFlash : public SpriteEffects {
protected:
  HitSplash* fighter(float duration, bool withMaterials = true) {
    SceneObject* o = engine.world().createObject("Fighter");
    o->setActive(false);
    auto* renderer = o->addComponent<SpriteRenderer>();
    renderer->sprite = hero[0];
    auto* splash = o->addComponent<HitSplash>();
    splash->duration = duration;
    // Without this step both material references stay empty, and the flash must still turn the
    // sprite white and back.
    if (withMaterials) {
      splash->hitmaterial = material("anim/Materials/Flash");
      splash->originalmaterial = material("anim/Materials/Normal");
      renderer->material = splash->originalmaterial;
    }
    o->setActive(true);
    return splash;
  }
  static AssetRef<SpriteMaterial> material(const std::string& path) {
    AssetRef<SpriteMaterial> ref;
    ref.path = path;
    ref.asset = Content::instance().load<SpriteMaterial>(path);
    EXPECT_TRUE(ref) << path;
    return ref;
  }
  // Reads the renderer through the splash's own `spr`, which `fighter` does not set: HitSplash has
  // to find it by itself.
  static bool white(const HitSplash* s) { return s->spr->currentMaterial() == DrawMaterial::FlashWhite; }
};

TEST_F(HitFlash, AFlashLastsItsDurationAndHitsDuringItDoNotStackOrStretchIt) {
  for (bool withMaterials : {true, false}) {
    SCOPED_TRACE(withMaterials);
    HitSplash* splash = fighter(0.2f, withMaterials);
    EXPECT_FALSE(white(splash));
    splash->object().sendMessage("EvtSplash");
    EXPECT_TRUE(splash->isplaying);
    EXPECT_TRUE(white(splash));
    seconds(0.1);
    // Two more hits at 0.1 s, one called directly and one sent as a message. Had either restarted
    // the timer, the sprite would be white until 0.3 s instead of being back at 0.22 s.
    splash->EvtSplash();
    splash->object().sendMessage("EvtSplash");
    seconds(0.08);
    EXPECT_TRUE(white(splash));
    seconds(0.04);
    EXPECT_FALSE(white(splash)) << "over 0.2 s after the first hit, however many came after";
    EXPECT_FALSE(splash->isplaying);
    if (withMaterials) {
      // The renderer must hold its own material again, not just stop looking white.
      EXPECT_EQ(splash->spr->material.path, "anim/Materials/Normal");
    }

    splash->EvtSplash();
    EXPECT_TRUE(white(splash)) << "the next hit after a flash flashes again";
    // Ends the new flash long before its 0.2 s are up.
    splash->resetsplash();
    EXPECT_FALSE(white(splash)) << "reset puts the own look back at once";
    seconds(0.3);
  }
}

TEST_F(HitFlash, AFighterSwitchedOffMidFlashComesBackInItsOwnLook) {
  HitSplash* splash = fighter(0.5f);
  splash->EvtSplash();
  seconds(0.1);
  // Switching off at 0.1 s of a 0.5 s flash must restore the look itself, as the rest of the flash
  // will not run.
  splash->object().setActive(false);
  EXPECT_FALSE(white(splash));
  EXPECT_FALSE(splash->isplaying);
  // A hit while switched off must be dropped, not kept for later, or the fighter would come back
  // white.
  splash->EvtSplash();
  EXPECT_FALSE(white(splash)) << "nothing flashes while switched off";
  splash->object().setActive(true);
  EXPECT_FALSE(white(splash));
  splash->EvtSplash();
  EXPECT_TRUE(white(splash)) << "and it can flash again once back";
}

TEST_F(HitFlash, AHitOnABodyPartFlashesThePartOnceAndReachesTheOwner) {
  HitSplash* splash = fighter(0.2f);
  SceneObject* ownerObject = engine.world().createObject("Boss");
  auto* owner = ownerObject->addComponent<Owner>();
  auto* part = engine.world().createObject("Leg")->addComponent<DamageChild>();
  // The part knows two objects: one that receives the damage and one that flashes. Here they are
  // separate, so each effect can be checked on its own.
  part->parentobject = ownerObject;
  part->hitsplash = &splash->object();
  part->TakenDamage(5.0f);
  EXPECT_TRUE(white(splash));
  seconds(0.1);
  part->TakenDamage(5.0f);
  // Now 0.22 s after the first hit. A flash restarted by the second one would still have 0.08 s to
  // go.
  seconds(0.12);
  EXPECT_FALSE(white(splash)) << "the second hit did not restart the flash";
  EXPECT_EQ(owner->hits, 2);
}

} // namespace
} // namespace duskrun::test
