// The hero's attack descriptors become hit boxes from its pool: mirrored by its facing,
// with the hero's damage rule.
#include "StageFixture.h"

#include "combat/HitBoxControl.h"
#include "engine/physics/BoxCollider.h"

namespace duskrun::test {
namespace {

class SandboxAttack : public StageFixture {
protected:
  StageControl& stage() { return *StageControl::INSTANCE; }
  int activeHeroBoxes() {
    int n = 0;
    for (const PooledObject& e : stage().pools.pobj_pooling) n += e.object && e.object->activeSelf() ? 1 : 0;
    return n;
  }
};

TEST_F(SandboxAttack, DescriptorsBecomeBoxesMirroredByFacingWithTheHerosDamageRule) {
  openStage(0);
  placeHero({40.0f, 3.2f});
  State& s = state();
  s.ea = {EAtk{}, EAtk{}};
  s.ea[0].id = 1;
  s.ea[0].damage = 12.0f;
  s.ea[0].pointoffset = {1.0f, 0.5f};
  s.ea[0].vknock = {5.0f, 2.0f};
  s.ea[0].knockduration = 0.3f;
  s.ea[0].ishurt = true;
  s.ea[0].edit = true;
  s.ea[0].voffset = {0.4f, 0.1f};
  s.ea[0].vsize = {2.0f, 1.0f};
  s.ea[1].id = 1;
  s.damageMod.mod_values = {2.0f, 3.0f};
  Transform& point = motor()->transform();
  const Vec2 at = point.position();

  SceneObject* left = s.PoolingEvtAttack(0, point, -1);
  ASSERT_TRUE(left);
  auto* h = left->getComponent<HitBoxControl>();
  EXPECT_EQ(left->transform().position(), (at + Vec2{-1.0f, 0.5f}));
  // Mirrored with the box itself: the offset lands on the facing side in the world.
  const Vec2 offset = left->transform().transformPoint(h->bc->offset()) - left->transform().position();
  EXPECT_NEAR(offset.x, -0.4f, 1e-5f);
  EXPECT_NEAR(offset.y, 0.1f, 1e-5f);
  EXPECT_LT(left->transform().lossyScale().x, 0.0f);
  EXPECT_EQ(h->bc->size(), (Vec2{2.0f, 1.0f}));
  EXPECT_EQ(h->pow, (Vec2{5.0f, 2.0f})) << "knock is not mirrored";
  EXPECT_TRUE(h->ishurt);
  EXPECT_FLOAT_EQ(h->damage, 12.0f) << "a normal attack's own damage stands alone";

  SceneObject* skill = s.PoolingSkillAttack(0, point, 1);
  ASSERT_TRUE(skill);
  EXPECT_FLOAT_EQ(skill->getComponent<HitBoxControl>()->damage, 17.0f);
  SceneObject* plain = s.PoolingEvtAttack(1, point, 1);
  ASSERT_TRUE(plain);
  EXPECT_FLOAT_EQ(plain->getComponent<HitBoxControl>()->damage, s.damage);
  EXPECT_FALSE(plain->getComponent<HitBoxControl>()->isknock);
  EXPECT_EQ(s.PoolingEvtAttack(5, point, 1), nullptr) << "an unknown descriptor makes nothing";

  // The hero's death gives every hero box back.
  stage().pools.ClearPoolingObj(0);
  EXPECT_EQ(activeHeroBoxes(), 0);
}

} // namespace
} // namespace duskrun::test
