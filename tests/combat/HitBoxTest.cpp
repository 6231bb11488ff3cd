// What a hitbox does to what it touches: the contract's call order, dashing targets,
// knock, hit-once and always-active boxes, multi-hit re-arming, world objects that
// only the hero's boxes reach, and parts that forward to their owner.
#include "CombatScene.h"

#include "combat/DamageChild.h"

namespace duskrun::test {
namespace {

using Journal = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so each starts with its own world, journal and
// log.
class HitBox : public ::testing::Test {
protected:
  CombatScene scene;
};

TEST_F(HitBox, CallsDashCheckKnockHurtThenDamageAndGoesBackToItsPool) {
  Fighter* target = scene.fighter("Ghoul", {0, 0});
  HitBoxSetup box;
  box.damage = 12.0f;
  // The box starts 5 units away so that hurt and knock are set before anything touches it. Moving
  // it onto the target then makes the contact.
  HitBoxControl* h = scene.hitbox(box, {5, 0});
  h->ApplyHurt(true);
  h->ApplyKnock({5, 2}, 0.3f);
  h->transform().setPosition({0.2f, 0.0f});
  scene.step(2);
  // The dash check has to come first because its answer can call off the rest.
  EXPECT_EQ(scene.journal, (Journal{"Ghoul:CheckIsDash", "Ghoul:Knock", "Ghoul:Hurting", "Ghoul:TakenDamage"}));
  EXPECT_FLOAT_EQ(target->taken, 12.0f);
  EXPECT_EQ(target->lastChild, 0);
  EXPECT_EQ(target->lastKnock, (Vec2{5, 2}));
  EXPECT_FLOAT_EQ(target->lastKnockDuration, 0.3f);
  EXPECT_FALSE(h->object().activeSelf()) << "consumed by its first contact";
}

TEST_F(HitBox, NoKnockWithoutPowAndNoHurtUnlessAsked) {
  scene.fighter("Ghoul", {0, 0});
  HitBoxControl* h = scene.hitbox({}, {5, 0});
  h->ApplyKnock({0, 0}, 0.5f);
  EXPECT_FALSE(h->isknock);
  h->transform().setPosition({0, 0});
  scene.step(2);
  EXPECT_EQ(scene.journal, (Journal{"Ghoul:CheckIsDash", "Ghoul:TakenDamage"}));
}

TEST_F(HitBox, ADashingTargetIsLeftAloneAndTheBoxStaysArmed) {
  Fighter* hero = scene.fighter("Hero", {0, 0}, "Player");
  hero->dashing = true;
  HitBoxSetup box;
  box.layer = "EnemyHitBox";
  box.tag = "Untagged";
  box.damages = "Player";
  HitBoxControl* h = scene.hitbox(box, {0, 0});
  scene.step(2);
  EXPECT_EQ(hero->hits, 0);
  EXPECT_TRUE(h->object().activeSelf());
  EXPECT_TRUE(h->collisionEnabled());
  // The next one in its way, not dashing, takes the hit.
  Fighter* other = scene.fighter("Other", {0, 3}, "Player");
  // Being active does not prove the box can still hit, so it is moved onto a second target, which
  // takes the hit and uses it up.
  h->transform().setPosition({0, 3});
  scene.step(2);
  EXPECT_EQ(other->hits, 1);
  EXPECT_FALSE(h->object().activeSelf());
}

TEST_F(HitBox, HitOnceAlwaysActiveDamagesOneTargetAndPassesThroughTheRest) {
  HitBoxSetup box;
  box.hitonce = true;
  box.alwaysActive = true;
  box.speed = 10.0f;
  box.kinematic = true;
  box.lifetime = 2.0f;
  Fighter* first = scene.fighter("First", {3, 0});
  Fighter* second = scene.fighter("Second", {6, 0});
  HitBoxControl* h = scene.hitbox(box, {0, 0});
  h->movingDirection = MovingDirection::Horizontal;
  // movingDirection was set after the box went live, so it is switched off and on to start its
  // flight in that direction. At 10 units a second it meets First near 0.3 s and Second near 0.6
  // s, and an x above 7 shows it went past both.
  h->object().setActive(false);
  h->object().setActive(true);
  scene.seconds(1.0);
  EXPECT_EQ(first->hits, 1);
  EXPECT_EQ(second->hits, 0);
  EXPECT_TRUE(h->object().activeSelf()) << "still flying";
  EXPECT_GT(h->transform().position().x, 7.0f);
}

// An always-active box standing still, a first target in it from the start and a
// second walking in later: the hit switches the box off, a re-armed box hits again,
// and `hitonce` holds even a re-armed box to its one hit.
TEST_F(HitBox, ASecondTargetEnteringAnAlwaysActiveBoxLater) {
  const struct {
    const char* name;
    bool hitonce;
    bool rearms;
    bool secondHit;
  } cases[] = {{"switched off by its hit", false, false, false},
               {"re-armed", false, true, true},
               {"re-armed but hit once", true, true, false}};
  // Fighters of earlier cases stay in the world, so each case stands 10 units further along, out
  // of their reach.
  float x = 0.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HitBoxSetup setup;
    setup.hitonce = c.hitonce;
    setup.alwaysActive = true;
    setup.lifetime = 2.0f;
    Fighter* first = scene.fighter("First", {x, 0});
    Fighter* second = scene.fighter("Second", {x, 5});
    // The box is created inactive so that its re-arming is set before activation starts it.
    HitBoxControl* h = scene.hitbox(setup, {x, 0}, false);
    h->SetContinueHit(c.rearms, 0.2f);
    h->object().setActive(true);
    scene.seconds(0.5);
    // Re-armed every 0.2 s, the box hits at 0, 0.2 and 0.4 s, which makes 3 within the 0.5 s.
    // Second then has from 0.5 to 1.0 s, well inside the 2 s life, to meet a later re-arming.
    EXPECT_EQ(first->hits, c.rearms && !c.hitonce ? 3 : 1);
    first->object().setActive(false);
    second->transform().setPosition({x, 0});
    scene.seconds(0.5);
    EXPECT_EQ(second->hits > 0, c.secondHit) << second->hits << " hits";
    EXPECT_TRUE(h->object().activeSelf()) << "always active";
    h->object().setActive(false);
    x += 10.0f;
  }
}

TEST_F(HitBox, AMultiHitBoxReArmsEveryIntervalWhileStandingOnItsTarget) {
  Fighter* target = scene.fighter("Ghoul", {0, 0});
  HitBoxSetup box;
  box.alwaysActive = true;
  box.lifetime = 1.0f;
  HitBoxControl* h = scene.hitbox(box, {0, 0}, false);
  h->SetContinueHit(true, 0.2f);
  h->object().setActive(true);
  // The hits fall at 0, 0.2, 0.4, 0.6 and 0.8 s. The one that would be due at 1.0 s meets the end
  // of the life and does not count, and 1.1 s runs past that end.
  scene.seconds(1.1);
  // At 0 and then every 0.2 s within the 1 s life.
  EXPECT_EQ(target->hits, 5);
  EXPECT_FALSE(h->object().activeSelf());

  // Without re-arming, an always-active box damages once and then only travels.
  target->hits = 0;
  h->SetContinueHit(false, 0.0f);
  h->object().setActive(true);
  scene.seconds(1.1);
  EXPECT_EQ(target->hits, 1);
}

TEST_F(HitBox, ADelayedBoxHitsWhatAlreadyStandsInItWhenItSwitchesOn) {
  Fighter* target = scene.fighter("Ghoul", {0, 0});
  HitBoxControl* h = scene.hitbox({}, {0, 0}, false);
  h->waitenablecollision = 0.3f;
  h->object().setActive(true);
  // The delay of 0.3 s lies between the two checks, at 0.24 and 0.34 s. The target stays put, so
  // the hit has to come from the overlap found when collision switches on.
  scene.seconds(0.24);
  EXPECT_EQ(target->hits, 0);
  scene.seconds(0.1);
  EXPECT_EQ(target->hits, 1);
  EXPECT_FALSE(h->object().activeSelf());
}

TEST_F(HitBox, ADamageLayerWithoutTheContractStillConsumesTheBox) {
  SceneObject* crate = scene.world().createObject("Crate");
  crate->setLayer(Layers::index("Enemy"));
  crate->addComponent<RigidBody>()->setGravityScale(0.0f);
  crate->addComponent<BoxCollider>();
  // The crate has a body and the Enemy layer but nothing that answers the damage calls. Being
  // touched on that layer is enough to spend the box.
  HitBoxControl* h = scene.hitbox({}, {0, 0});
  scene.step(2);
  EXPECT_FALSE(h->object().activeSelf());
}

// A world object reached by operation name, recording what reached it.
class Reactor : public Component {
public:
  int opened = 0, fired = 0, boomed = 0;
  void EvtOpenItemBox() { ++opened; }
  void evtinteract() { ++fired; }
  void BoomHit() { ++boomed; }
};
// Operations are looked up by these strings, so their spelling and case must match what the caller
// asks for.
DUSKRUN_COMPONENT(Reactor) {
  type.operation("EvtOpenItemBox", &Reactor::EvtOpenItemBox)
      .operation("evtinteract", &Reactor::evtinteract)
      .operation("BoomHit", &Reactor::BoomHit);
}

TEST_F(HitBox, ItemBoxesSwitchesAndBombsAnswerOnlyTheHerosBoxes) {
  struct Case {
    const char* tag;
    // A pointer to member lets each row name the counter its tag should raise, read below as
    // reactor->*c.counter.
    int Reactor::*counter;
  } cases[] = {{"ItemBox", &Reactor::opened}, {"InteractObj", &Reactor::fired}, {"Boom", &Reactor::boomed}};
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    SceneObject* thing = scene.world().createObject(c.tag);
    thing->setTag(c.tag);
    thing->setLayer(Layers::index("Default"));
    thing->transform().setPosition({x, 0});
    thing->addComponent<RigidBody>()->setGravityScale(0.0f);
    thing->addComponent<BoxCollider>();
    auto* reactor = thing->addComponent<Reactor>();

    HitBoxSetup enemy;
    enemy.layer = "EnemyHitBox";
    enemy.tag = "Untagged";
    enemy.damages = "Player";
    // The enemy's box goes first and is switched off afterwards, so the count of 1 below can come
    // only from the hero's box.
    HitBoxControl* theirs = scene.hitbox(enemy, {x, 0});
    scene.step(2);
    EXPECT_EQ(reactor->*c.counter, 0);
    EXPECT_TRUE(theirs->object().activeSelf()) << "an enemy box is not spent on it";
    theirs->object().setActive(false);

    HitBoxControl* ours = scene.hitbox({}, {x, 0});
    scene.step(2);
    EXPECT_EQ(reactor->*c.counter, 1);
    EXPECT_FALSE(ours->object().activeSelf());
    x += 10.0f;
  }
}

// A tagged thing must answer what its tag asks of it; one that cannot is a content slip,
// reported once for that thing, while the box is spent as on any other.
TEST_F(HitBox, AThingThatCannotAnswerItsTagIsReportedOncePerThing) {
  // Two things share one tag, so a report made once per tag would miss the Barrel. Each is struck
  // twice to show that the second blow adds no line.
  for (const char* name : {"Crate", "Barrel"}) {
    SceneObject* thing = scene.world().createObject(name);
    thing->setTag("ItemBox");
    thing->setLayer(Layers::index("Default"));
    thing->addComponent<RigidBody>()->setGravityScale(0.0f);
    thing->addComponent<BoxCollider>();
    for (int blow = 0; blow < 2; ++blow) {
      HitBoxControl* ours = scene.hitbox({}, {0, 0});
      scene.step(2);
      EXPECT_FALSE(ours->object().activeSelf());
    }
    // Both things stand in the same place, so the first is removed before the second is made;
    // otherwise one box would touch both.
    scene.world().destroy(thing);
    scene.step(1);
  }
  const std::string& text = scene.log.text();
  for (const char* name : {"Crate", "Barrel"}) {
    const std::string line = std::string("\"") + name + "\" has no component with the operation \"EvtOpenItemBox\"";
    const size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << text;
    // Searching from first + 1 finds a second report. If the line is missing, first is npos and
    // first + 1 wraps to 0, so this check passes and only the one above fails.
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "once: " << text;
  }
}

class FlashProbe : public Component {
public:
  int flashes = 0;
  void EvtSplash() { ++flashes; }
};
DUSKRUN_COMPONENT(FlashProbe) { type.operation("EvtSplash", &FlashProbe::EvtSplash); }

TEST_F(HitBox, APartForwardsItsOwnIndexToItsOwnerAndFlashes) {
  // The boss stands far from the box, so a hit on it can arrive only through the limb's
  // DamageChild. The part passes on its own index of 2, where a direct hit gives 0.
  Fighter* boss = scene.fighter("Boss", {20, 20});
  SceneObject* limb = scene.world().createObject("Limb");
  limb->setLayer(Layers::index("Enemy"));
  limb->addComponent<RigidBody>()->setGravityScale(0.0f);
  limb->addComponent<BoxCollider>();
  auto* part = limb->addComponent<DamageChild>();
  part->parentobject = boss->object().handle();
  part->index = 2;
  SceneObject* flash = scene.world().createObject("Flash");
  auto* probe = flash->addComponent<FlashProbe>();
  part->hitsplash = flash->handle();

  HitBoxSetup box;
  box.damage = 7.0f;
  scene.hitbox(box, {0, 0});
  scene.step(2);
  EXPECT_EQ(boss->hits, 1);
  EXPECT_EQ(boss->lastChild, 2);
  EXPECT_FLOAT_EQ(boss->taken, 7.0f);
  EXPECT_EQ(probe->flashes, 1);
  EXPECT_FALSE(part->CheckIsDash());
  // Whatever index the hitbox passes, the part's own is what arrives.
  part->TakenDamage(1.0f, 9);
  EXPECT_EQ(boss->lastChild, 2);
}

} // namespace
} // namespace duskrun::test
