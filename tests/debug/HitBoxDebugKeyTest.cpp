// The debug key fires every attack descriptor of the hero as a hit box that the physics
// debug view outlines.
#include "StageFixture.h"

#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsSystem.h"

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

TEST_F(SandboxAttack, TheDebugKeyFiresEveryDescriptorAndTheBoxesShowInTheDebugView) {
  openStage(0);
  placeHero({40.0f, 3.2f});
  PhysicsSystem& physics = *PhysicsSystem::current();
  physics.setDebugEnabled(true);
  const size_t outlinesBefore = physics.debugShapes().outlines.size();
  InputSystem& input = *InputSystem::current();
  input.setControl(input.keyboard(), "f8", {1, 0});
  frames(1);
  EXPECT_EQ(activeHeroBoxes(), static_cast<int>(state().ea.size()));
  const auto& outlines = physics.debugShapes().outlines;
  EXPECT_EQ(outlines.size(), outlinesBefore + state().ea.size());
  int triggers = 0;
  for (const DebugOutline& o : outlines) triggers += o.kind == DebugShapeKind::Trigger ? 1 : 0;
  EXPECT_GE(triggers, static_cast<int>(state().ea.size()));
  // Holding the key does not fire again; their lives end and the pool is whole again.
  frames(3);
  EXPECT_EQ(activeHeroBoxes(), static_cast<int>(state().ea.size()));
  input.setControl(input.keyboard(), "f8", {0, 0});
  seconds(1.2);
  EXPECT_EQ(activeHeroBoxes(), 0);
  EXPECT_FALSE(log_.contains("error:")) << log_.text();
}

} // namespace
} // namespace duskrun::test
