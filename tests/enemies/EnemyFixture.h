#pragma once
// A small stage for enemies (fixtures/Field: flat ground walled at both ends, open
// ground at x 4..28 for enemies placed by hand, two spawn zones and an arena), played
// headless as the game plays it, with the game's own enemy templates and models.
#include "FixtureContent.h"
#include "StageFixture.h"

#include "combat/IHero.h"
#include "enemies/BasicEnemyCtr.h"
#include "enemies/EnemyRespawn.h"
#include "enemies/EnemyState.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Content.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "manager/GameManager.h"

#include <string>
#include <vector>

namespace duskrun::test {

// Model ids of the three land enemies.
inline constexpr int kWanderer = 0;
inline constexpr int kStander = 3;
inline constexpr int kNinja = 4;

class EnemyFixture : public StageFixture {
protected:
  void openField(const std::map<std::string, std::string>& extra = {}, int hero = 0,
                 const std::function<void(const std::filesystem::path&)>& prepare = {}) {
    contentDir_ = content_.root().string();
    openStage(hero, "Test/Field", "1", extra, prepare);
    // Out of every zone's way, on the open ground.
    placeHero({6.0f, 2.0f});
  }
  void TearDown() override {
    StageFixture::TearDown();
    Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  }

  StageControl& stage() { return *StageControl::INSTANCE; }
  IHero& hero() { return *stage().hero(); }

  // A free enemy of `id` from the stage's pool, placed at `at` facing `dir` with the
  // zone [min, max] and switched on. Keyed by no zone unless given one.
  BasicEnemyCtr* spawn(int id, Vec2 at, float min, float max, int dir = 1, int zone = kNoZone, int group = 0,
                       int slot = 0) {
    SceneObject* object = stage().pools.PoolingEnemy(id, at, min, max, zone, group, slot);
    if (!object) return nullptr;
    auto* enemy = object->getComponent<BasicEnemyCtr>();
    enemy->InitRespawn(at, min, max, dir);
    object->setActive(true);
    frames(1);
    return enemy;
  }
  // The key of enemies placed by hand: held (not free), and past every zone.
  static constexpr int kNoZone = 1000;
  static EnemyState& stats(BasicEnemyCtr& enemy) { return *enemy.state; }
  static float x(const Component& c) { return c.transform().position().x; }

  // Zones of the field by group and number; null when there is none.
  EnemyRespawn* spawnZone(int number) { return zoneIn(stage().enemyrespawngroup.get(), number); }
  EnemyRespawn* combatZone(int number) { return zoneIn(stage().enemycombatgroup.get(), number); }

  // Enemies of the stage's pool, by state.
  std::vector<BasicEnemyCtr*> enemies(bool activeOnly = true) {
    std::vector<BasicEnemyCtr*> out;
    for (const PooledObject& entry : stage().pools.enemypoolings)
      if (SceneObject* o = entry.object.get(); o && (!activeOnly || o->activeSelf()))
        out.push_back(o->getComponent<BasicEnemyCtr>());
    return out;
  }
  int activeEnemies() { return static_cast<int>(enemies().size()); }

  // Runs frames until `done` holds or `seconds` pass; whether it held.
  template <typename F> bool until(F done, double seconds) {
    const int limit = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }

  double now() { return engine().time().time; }

private:
  static EnemyRespawn* zoneIn(SceneObject* group, int number) {
    SceneObject* child = group ? group->find(std::to_string(number)) : nullptr;
    return child ? child->getComponent<EnemyRespawn>() : nullptr;
  }
  FixtureContent content_{DUSKRUN_TEST_FIXTURES};
};

} // namespace duskrun::test
