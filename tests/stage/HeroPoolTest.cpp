// The sandbox stage fills the hero's pool from its hit-box templates, as many copies of
// each as the hero's model says.
#include "StageFixture.h"

#include "engine/assets/Content.h"

namespace duskrun::test {
namespace {

class SandboxAttack : public StageFixture {
protected:
  StageControl& stage() { return *StageControl::INSTANCE; }
  // Entries whose object is gone are passed over, not counted as active.
  int activeHeroBoxes() {
    int n = 0;
    for (const PooledObject& e : stage().pools.pobj_pooling) n += e.object && e.object->activeSelf() ? 1 : 0;
    return n;
  }
};

// Templates and amounts pair up by index: two templates with amounts 3 and 2 would need 5 pool
// entries, all inactive until used. A model listing fewer amounts than its folder has templates
// fails at the .at(k) lookup.
TEST_F(SandboxAttack, TheHeroPoolHoldsTheModelsCopiesOfEachTemplateOfItsLetter) {
  struct Case {
    int hero;
    const char* folder;
  } cases[] = {{0, "Player/M"}, {1, "Player/F"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hero);
    openStage(c.hero);
    const auto paths = Content::instance().list(c.folder);
    ASSERT_EQ(stage().pools.phitobjs.size(), paths.size());
    size_t expected = 0;
    for (size_t k = 0; k < paths.size(); ++k) expected += static_cast<size_t>(state().projectileamounts.at(k));
    EXPECT_EQ(stage().pools.pobj_pooling.size(), expected);
    EXPECT_EQ(activeHeroBoxes(), 0);
    for (const PooledObject& e : stage().pools.pobj_pooling) {
      EXPECT_TRUE(e.object->compareTag("PlayerHitbox"));
      EXPECT_TRUE(e.attribute && e.config && e.box);
    }
    EXPECT_FALSE(log_.contains("error:")) << log_.text();
    // Closes this hero's stage so that the next one opens from nothing. The framework calls
    // TearDown again after the test, so it must bear being run twice.
    TearDown();
  }
}

} // namespace
} // namespace duskrun::test
