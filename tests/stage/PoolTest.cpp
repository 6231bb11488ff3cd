// The stage pools: hand-out by id in insertion order, configuration of what is handed
// out, return by deactivation, clearing, and the boss start-up empty-and-refill.
#include "AllocationCounter.h"
#include "CombatScene.h"

#include "combat/EnemySO.h"
#include "combat/IERespawn.h"
#include "combat/IERespawnShooter.h"
#include "stage/StageControl.h"

namespace duskrun::test {
namespace {

// Builds hit box and enemy templates in memory, fills a StageControl's pools from them, and asks
// those pools for objects. The Pools fixture owns the scene and the controller; fillStandard sets
// the template lists and then creates the copies, so a test calls it before its first ask. Results
// are compared by pointer with the pool lists, which proves the order of hand-outs as well as
// their success. Hit boxes count as taken while active, but enemies while they carry a parent key,
// so the two kinds are freed in different ways.
TemplateRef hitBoxTemplate(int id, const char* layer = "EnemyHitBox", float lifetime = 0.5f) {
  TemplateRef ref;
  ref.path = "test/HitBox" + std::to_string(id);
  auto t = std::make_shared<Template>();
  t->resourcePath = ref.path;
  t->root = {{"name", "HitBox" + std::to_string(id)},
             {"layer", layer},
             {"components",
              {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1, 1}}},
               {{"type", "HitBoxControl"},
                {"bc", ""},
                {"id", id},
                {"damage", 3},
                {"lifetime", lifetime},
                {"damageOnLayer", {"Player"}}}}}};
  // The finished template travels inside the ref, so the copies are built from the JSON above,
  // with its damage of 3 and its 0.5 s life as the values to compare with later.
  ref.asset = t;
  return ref;
}

// A pooled common enemy that records how it was prepared.
class TestEnemy : public Component, public IERespawn {
public:
  int id = 0;
  // -1 marks a free enemy; any key set by a hand-out keeps it taken until a test writes -1 back.
  int parentkey = -1;
  Vec2 start{};
  void InitRespawn(Vec2 startpos, float, float, int) override { start = startpos; }
  bool CheckID(int asked) override { return asked == id; }
  void SetParentKey(int key, int, int) override { parentkey = key; }
  int GetParentKey() override { return parentkey; }
  // Never dead, so in these tests the key alone decides whether an enemy can be handed out again.
  bool CheckDead() override { return false; }
  int GetID() override { return id; }
  int GetTempIndex() override { return 0; }
  void BoundryPosition() override {}
};
// Registers the type by name and its id as a field, which is how the "type" and "id" entries of
// enemyTemplate reach a TestEnemy.
DUSKRUN_COMPONENT(TestEnemy) { type.field("id", &TestEnemy::id); }

// A pooled shooter that keeps the lifetime and facing it was given. It implements only
// IERespawnShooter, so a search for a land enemy must pass it over even when the id matches.
class TestShooter : public Component, public IERespawnShooter {
public:
  int id = 0;
  float life = 0.0f;
  int dir = 0;
  void InitRespawn(Vec2, float, float, float, float, float lifetime, int facing) override {
    life = lifetime;
    dir = facing;
  }
  bool CheckID(int asked) override { return asked == id; }
  bool CheckDead() override { return false; }
  int GetID() override { return id; }
  void SetRouteTarget(const std::vector<Vec2>&) override {}
};
DUSKRUN_COMPONENT(TestShooter) { type.field("id", &TestShooter::id); }

// The type string must be the registered component name. It is also part of the path, so TestEnemy
// with id 4 becomes "test/TestEnemy4" and cannot clash with a shooter of the same id.
TemplateRef enemyTemplate(const char* type, int id) {
  TemplateRef ref;
  ref.path = std::string("test/") + type + std::to_string(id);
  auto t = std::make_shared<Template>();
  t->resourcePath = ref.path;
  t->root = {{"name", ref.path}, {"components", {{{"type", type}, {"id", id}}}}};
  ref.asset = t;
  return ref;
}

class Pools : public ::testing::Test {
protected:
  // The holder stands at (100, 100), away from the origin, so that a pooled object placed at the
  // controller can be told from one left at a default position. INSTANCE is set by hand here.
  void SetUp() override {
    SceneObject* holder = scene.world().createObject("Stage");
    holder->setActive(false);
    holder->transform().setPosition({100, 100});
    stage = holder->addComponent<StageControl>();
    StageControl::INSTANCE = stage->handleAs<StageControl>();
  }
  // INSTANCE is static and outlives the fixture, so it is reset before the scene goes; otherwise
  // the next test would start with this test's controller.
  void TearDown() override { StageControl::INSTANCE.reset(); }

  // Three copies of id 1, two of id 2 in the enemy pool; one trap box of id 1.
  void fillStandard() {
    // The order of the entries fixes the indexes the tests rely on: id 1 fills 0 to 2, id 2 fills
    // 3 and 4, and id 9 with amount 0 fills none.
    stage->pools.EProjectileTmp = {{hitBoxTemplate(1), 3}, {hitBoxTemplate(2), 2}, {hitBoxTemplate(9), 0}};
    stage->pools.TrapProjectileTmp = {{hitBoxTemplate(1), 1}};
    // These two boxes stay out of the five counted in the enemy pool; they appear only once
    // FillBossProjectilePool runs.
    stage->pools.BossProjectileTmp = {{hitBoxTemplate(7), 2}};
    stage->pools.EInstantiateTmp = {{enemyTemplate("TestEnemy", 4), 2}, {enemyTemplate("TestShooter", 5), 1}};
    stage->pools.SetUpModelsAndPools(false, 0);
  }
  // The smallest useful request: an id and a place. The other fields keep their defaults, so a
  // test sets just what it wants to see applied.
  HitBoxRequest ask(int id) {
    HitBoxRequest r;
    r.id = id;
    r.point = &point->transform();
    return r;
  }
  // Counts entries whose own active flag is set. A handle whose object is gone counts as inactive
  // instead of being dereferenced.
  int activeIn(const std::vector<PooledObject>& pool) {
    int n = 0;
    for (const PooledObject& e : pool) n += e.object && e.object->activeSelf() ? 1 : 0;
    return n;
  }

  CombatScene scene;
  StageControl* stage = nullptr;
  // Created through scene in its initializer, so scene has to stay declared above it.
  SceneObject* point = scene.world().createObject("AttackPoint");
};

TEST_F(Pools, AreFilledOnceInactiveAtTheControllerAndCountedByTheirAmounts) {
  fillStandard();
  EXPECT_EQ(stage->pools.eobj_pooling.size(), 5u) << "amount 0 adds nothing";
  EXPECT_EQ(stage->pools.trapobj_pooling.size(), 1u);
  // Land enemies and shooters share one list: two copies of id 4 and one of id 5.
  EXPECT_EQ(stage->pools.enemypoolings.size(), 3u);
  EXPECT_EQ(activeIn(stage->pools.eobj_pooling) + activeIn(stage->pools.trapobj_pooling) + activeIn(stage->pools.enemypoolings), 0);
  for (const PooledObject& e : stage->pools.eobj_pooling)
    EXPECT_EQ(e.object->transform().position(), (Vec2{100, 100}));
  EXPECT_EQ(stage->pools.EnemyModelDatabase.size(), 3u);
  ASSERT_TRUE(stage->pools.bossSO);
  EXPECT_EQ(stage->pools.bossSO->model_name, "Spiderus");
}

TEST_F(Pools, HandOutTheFirstFreeCopyOfTheIdUntilNoneIsLeft) {
  fillStandard();
  SceneObject* a = stage->pools.EnemyHitBoxPooling(ask(2));
  SceneObject* b = stage->pools.EnemyHitBoxPooling(ask(2));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b) << "two asks in one frame get two boxes";
  // Index 3 is the first id 2 box, right after the three copies of id 1.
  EXPECT_EQ(a, stage->pools.eobj_pooling[3].object.get()) << "list order";
  EXPECT_EQ(stage->pools.EnemyHitBoxPooling(ask(2)), nullptr) << "every copy busy";
  EXPECT_EQ(stage->pools.EnemyHitBoxPooling(ask(42)), nullptr) << "unknown id";
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(stage->pools.EnemyHitBoxPooling(ask(1)));
  EXPECT_EQ(stage->pools.EnemyHitBoxPooling(ask(1)), nullptr) << "a fourth attack with three copies makes nothing";
  // Their life ends and they are free again.
  scene.seconds(0.6);
  // The template's life is 0.5 s, so after 0.6 s the boxes have switched themselves off with no
  // call to the pool.
  EXPECT_EQ(activeIn(stage->pools.eobj_pooling), 0);
  EXPECT_EQ(stage->pools.EnemyHitBoxPooling(ask(2)), a);
}

TEST_F(Pools, ConfigurePlaceAndParentWhatTheyHandOut) {
  fillStandard();
  point->transform().setPosition({4, 5});
  point->transform().setRotation(30.0f);
  HitBoxRequest r = ask(1);
  // The offset is added along the world axes, although the point is turned by 30 degrees: (4, 5) +
  // (1, -1) gives (5, 4). An offset turned with the point would end near (5.37, 4.63).
  r.pointoffset = {1, -1};
  r.edit = true;
  r.offset = {0.5f, 0.25f};
  r.size = {3, 2};
  r.isparent = true;
  r.lifetime = 2.0f;
  r.damage = 9.0f;
  // Giving a knock power is what turns isknock on; the request sets no separate flag for it here.
  r.knockpow = Vec2{5, 2};
  r.knockduration = 0.4f;
  r.alwaysactive = true;
  r.iscontinue = true;
  r.conduration = 0.2f;
  SceneObject* got = stage->pools.EnemyHitBoxPooling(r);
  ASSERT_TRUE(got);
  auto* h = got->getComponent<HitBoxControl>();
  auto* box = got->getComponent<BoxCollider>();
  EXPECT_EQ(got->transform().position(), (Vec2{5, 4}));
  EXPECT_FLOAT_EQ(got->transform().rotation(), 30.0f);
  EXPECT_EQ(got->parent(), point);
  EXPECT_EQ(box->offset(), (Vec2{0.5f, 0.25f}));
  EXPECT_EQ(box->size(), (Vec2{3, 2}));
  EXPECT_FLOAT_EQ(h->lifetime, 2.0f);
  EXPECT_FLOAT_EQ(h->damage, 9.0f);
  EXPECT_TRUE(h->isknock);
  EXPECT_EQ(h->pow, (Vec2{5, 2}));
  EXPECT_TRUE(h->alwaysActive);
  EXPECT_TRUE(h->isContinue);
  EXPECT_FLOAT_EQ(h->conduration, 0.2f);

  // What a later ask leaves out keeps the last use, except the knock, which defaults
  // to none, and the life, which went back to the template's when it was freed.
  got->setParent(nullptr);
  // Deactivation is the whole return. The pool is not told, yet the next ask for id 1 finds this
  // same first copy.
  got->setActive(false);
  SceneObject* again = stage->pools.EnemyHitBoxPooling(ask(1));
  ASSERT_EQ(again, got);
  EXPECT_FLOAT_EQ(h->damage, 9.0f);
  EXPECT_TRUE(h->alwaysActive);
  EXPECT_FALSE(h->isknock);
  EXPECT_EQ(h->pow, (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(h->lifetime, 0.5f);
  // isContinue falls back to false as well, while alwaysActive above stays true from the last use.
  EXPECT_FALSE(h->isContinue);
  EXPECT_EQ(again->parent(), nullptr);
}

TEST_F(Pools, OnlyTheHeroAskSetsHurt) {
  fillStandard();
  // Both lists now refer to the same boxes. The enemy ask takes the first id 2 box, so the hero
  // ask, finding it active, gets the second one and the two flags can be compared.
  stage->pools.pobj_pooling = stage->pools.eobj_pooling;
  HitBoxRequest r = ask(2);
  r.ishurt = true;
  SceneObject* enemyBox = stage->pools.EnemyHitBoxPooling(r);
  EXPECT_FALSE(enemyBox->getComponent<HitBoxControl>()->ishurt) << "enemy boxes keep their template's value";
  SceneObject* heroBox = stage->pools.PlayerHitBoxPooling(r);
  EXPECT_TRUE(heroBox->getComponent<HitBoxControl>()->ishurt);
}

TEST_F(Pools, ATrapAskDrawsFromTheEnemyPoolWhenItSaysSo) {
  fillStandard();
  HitBoxRequest r = ask(1);
  SceneObject* own = stage->pools.TrapHitBoxPooling(r);
  EXPECT_EQ(own, stage->pools.trapobj_pooling[0].object.get());
  // The only trap box is busy, and without the flag the enemy pool is not tried, though it has
  // three free copies of id 1.
  EXPECT_EQ(stage->pools.TrapHitBoxPooling(r), nullptr);
  r.poolfromenemy = true;
  EXPECT_EQ(stage->pools.TrapHitBoxPooling(r), stage->pools.eobj_pooling[0].object.get());
}

TEST_F(Pools, ClearingDeactivatesOnlyTheChosenPool) {
  fillStandard();
  // Borrows the trap box so that the hero pool has an id 1 to hand out and clear.
  stage->pools.pobj_pooling = {stage->pools.trapobj_pooling[0]};
  stage->pools.EnemyHitBoxPooling(ask(1));
  stage->pools.EnemyHitBoxPooling(ask(2));
  stage->pools.PlayerHitBoxPooling(ask(1));
  // 7 names no pool and clears nothing; below, 0 clears the hero's pool and 1 the enemies'.
  stage->pools.ClearPoolingObj(7);
  EXPECT_EQ(activeIn(stage->pools.eobj_pooling), 2);
  stage->pools.ClearPoolingObj(0);
  EXPECT_EQ(activeIn(stage->pools.pobj_pooling), 0);
  EXPECT_EQ(activeIn(stage->pools.eobj_pooling), 2);
  stage->pools.ClearPoolingObj(1);
  EXPECT_EQ(activeIn(stage->pools.eobj_pooling), 0);
  EXPECT_EQ(stage->pools.eobj_pooling.size(), 5u) << "cleared, not destroyed";
}

TEST_F(Pools, EnemiesAreHandedOutPreparedAndInactiveAndKeptByTheirZone) {
  fillStandard();
  SceneObject* first = stage->pools.PoolingEnemy(4, {3, 4}, 0, 10, 2, 0, 0);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->activeSelf()) << "the zone decides when to show it";
  auto* enemy = first->getComponent<TestEnemy>();
  EXPECT_EQ(enemy->start, (Vec2{3, 4}));
  EXPECT_EQ(enemy->parentkey, 2);
  SceneObject* second = stage->pools.PoolingEnemy(4, {0, 0}, 0, 10, 3, 0, 1);
  // The first enemy is still inactive, so an active check alone would hand it out again; its key
  // of 2 is what holds it back.
  EXPECT_NE(second, first) << "a keyed enemy is not handed out twice";
  EXPECT_EQ(stage->pools.PoolingEnemy(4, {0, 0}, 0, 10, 3, 0, 2), nullptr);
  enemy->parentkey = -1;
  EXPECT_EQ(stage->pools.PoolingEnemy(4, {0, 0}, 0, 10, 1, 0, 2), first) << "freed by its key";
  // The id matches and the shooter is free, so it is the missing IERespawn that makes this ask
  // fail.
  EXPECT_EQ(stage->pools.PoolingEnemy(5, {0, 0}, 0, 10, 1, 0, 2), nullptr) << "a shooter lacks the land contract";

  SceneObject* shooter = stage->pools.PoolingEnemyShooter(5, {1, 1}, 0, 10, 2, 6, 12.0f);
  ASSERT_TRUE(shooter);
  EXPECT_FLOAT_EQ(shooter->getComponent<TestShooter>()->life, 12.0f);
  EXPECT_EQ(shooter->getComponent<TestShooter>()->dir, -1);
  EXPECT_EQ(stage->pools.PoolingEnemyShooter(4, {1, 1}, 0, 10, 2, 6, 12.0f), nullptr);
}

TEST_F(Pools, BossStartUpLeavesOnlyBossProjectiles) {
  fillStandard();
  // Handles, not raw pointers, because they can still be tested after their objects are destroyed.
  std::vector<Handle<SceneObject>> old;
  for (const PooledObject& e : stage->pools.eobj_pooling) old.push_back(e.object);
  // Emptying has to come first: the boss boxes go into eobj_pooling, the same list that is emptied
  // here.
  stage->pools.EmptyPoolsForBoss();
  stage->pools.FillBossProjectilePool();
  scene.step();
  for (const auto& h : old) EXPECT_FALSE(h) << "destroyed";
  EXPECT_TRUE(stage->pools.enemypoolings.empty());
  EXPECT_TRUE(stage->pools.trapobj_pooling.empty());
  ASSERT_EQ(stage->pools.eobj_pooling.size(), 2u);
  HitBoxRequest r = ask(1);
  EXPECT_EQ(stage->pools.TrapHitBoxPooling(r), nullptr);
  // The flag leads to the enemy list, which now holds only id 7, so an ask for id 1 still finds
  // nothing.
  r.poolfromenemy = true;
  EXPECT_EQ(stage->pools.TrapHitBoxPooling(r), nullptr);
  EXPECT_EQ(stage->pools.EnemyHitBoxPooling(ask(1)), nullptr);
  EXPECT_TRUE(stage->pools.EnemyHitBoxPooling(ask(7)));
  EXPECT_EQ(stage->pools.PoolingEnemy(4, {0, 0}, 0, 10, 1, 0, 0), nullptr);
}

TEST_F(Pools, AnAskThatFindsNothingFreeAllocatesNothing) {
  if (!kCountingAllocations) GTEST_SKIP() << "allocations are not counted under the address sanitizer";
  fillStandard();
  // Takes all three copies before the count starts, so the hundred asks below measure the failing
  // search alone.
  for (int i = 0; i < 3; ++i) stage->pools.EnemyHitBoxPooling(ask(1));
  const long long before = allocations.load();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(stage->pools.EnemyHitBoxPooling(ask(1)), nullptr);
  EXPECT_EQ(stage->pools.PoolingEnemy(99, {0, 0}, 0, 1, 0, 0, 0), nullptr);
  EXPECT_EQ(allocations.load() - before, 0);
}

// Hand-outs in play, after the pool has been through one round: the box switching on
// (its timer, its collider coming online) must not allocate either.
TEST_F(Pools, HandingOutAndTakingBackInPlayAllocatesNothing) {
  if (!kCountingAllocations) GTEST_SKIP() << "allocations are not counted under the address sanitizer";
  fillStandard();
  long long inRequests = 0;
  // ASSERT_TRUE inside the lambda leaves only that round, not the test. The difference is added
  // before scene.step(), so allocations made by the step itself are not counted.
  auto round = [&] {
    const long long before = allocations.load();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(stage->pools.EnemyHitBoxPooling(ask(1)));
    stage->pools.ClearPoolingObj(1);
    inRequests += allocations.load() - before;
    scene.step();
  };
  round();
  round();
  // Drops what the two warm-up rounds counted; the twenty that follow, sixty hand-outs in all,
  // must add nothing.
  inRequests = 0;
  for (int i = 0; i < 20; ++i) round();
  EXPECT_EQ(inRequests, 0);
}

} // namespace
} // namespace duskrun::test
