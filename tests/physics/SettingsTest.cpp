/*
 * Loads physics settings from the game's content, from inline JSON and from a folder without them,
 * and checks layer names, collision masks, gravity and the errors reported. The content root and
 * error list belong to one shared Content instance, so tests set the root they need and clear
 * errors around their checks. A final test with a live physics system compares debug outlines with
 * the colliders they are drawn from.
 */
#include "PhysicsTestSupport.h"

#include "engine/physics/EdgeChainCollider.h"

namespace duskrun::test {
namespace {

TEST(PhysicsSettingsTest, GameLayersLoadCleanlyAndMasksComeFromNames) {
  GameContent content;
  // Errors left by earlier work on the shared instance would otherwise fail the check below.
  Content::instance().clearErrors();
  PhysicsSettings settings = PhysicsSettings::fromContent();
  EXPECT_TRUE(Content::instance().errors().empty());
  settings.applyLayerNames();
  for (const char* name : {"Default", "Ground", "WallSlide", "Player", "Enemy"})
    EXPECT_GE(Layers::index(name), 0) << name;
  EXPECT_EQ(Layers::index("Default"), 0);
  const int player = Layers::index("Player");
  const int enemy = Layers::index("Enemy");
  const int ground = Layers::index("Ground");
  // A mask has one bit per layer, at the layer's index: Default, at 0, would be 1u << 0 = 1.
  EXPECT_EQ(Layers::mask({"Player", "Ground"}), (1u << player) | (1u << ground));
  EXPECT_FALSE(settings.layersCollide(player, enemy));
  // Asked both ways round, because one entry for a pair must hold for either order.
  EXPECT_FALSE(settings.layersCollide(enemy, player));
  EXPECT_TRUE(settings.layersCollide(player, ground));
  // Bit n of a layer's mask stands for layer n, so this asks whether enemies collide with each
  // other.
  EXPECT_EQ((settings.collisionMask(enemy) >> enemy) & 1u, 0u);
  EXPECT_NEAR(settings.gravity.y, -9.81f, 1e-6f);
}

struct BadSettings {
  const char* name;
  const char* json;
  const char* field; // expected in the error
};

// Each row has one faulty member beside sound ones. Gravity of -20 differs from the game's -9.81,
// so finding it shows that the row's own value was read despite the error.
TEST(PhysicsSettingsTest, BadMembersAreReportedAndTheRestStillApplies) {
  GameContent content;
  const BadSettings cases[] = {
      {"not Default first", R"({"layers": ["Ground", "Default"], "gravity": [0, -20]})", "layers[0]"},
      {"duplicate layer", R"({"layers": ["Default", "A", "A"], "gravity": [0, -20]})", "layers[2]"},
      {"layer not a name", R"({"layers": ["Default", 3], "gravity": [0, -20]})", "layers[1]"},
      {"unknown layer in a pair", R"({"doNotCollide": [["Player", "Nobody"]], "gravity": [0, -20]})",
       "doNotCollide[0]"},
      {"pair of three", R"({"doNotCollide": [["Player", "Enemy", "Ground"]], "gravity": [0, -20]})", "doNotCollide[0]"},
      {"gravity not a pair", R"({"gravity": [1], "layers": ["Default"]})", "gravity"},
      {"unknown member", R"({"gravty": [0, -1], "gravity": [0, -20]})", "gravty"},
      {"bad colour", R"({"debugColors": {"solid": "green"}, "gravity": [0, -20]})", "debugColors"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so an error from the previous one can't satisfy the search for the
    // field name.
    Content::instance().clearErrors();
    PhysicsSettings s = PhysicsSettings::fromJson(Json::parse(c.json), "physics/layers.json");
    // Fatal on purpose: the message below calls front(), which needs at least one error.
    ASSERT_FALSE(Content::instance().errors().empty());
    bool named = false;
    for (const auto& e : Content::instance().errors()) named = named || e.find(c.field) != std::string::npos;
    EXPECT_TRUE(named) << Content::instance().errors().front();
    // What was fine still counts.
    if (std::string(c.json).find("-20") != std::string::npos) {
      EXPECT_EQ(s.gravity.y, -20.0f);
    }
    EXPECT_FALSE(s.layerNames.empty());
    // Holds even for the row that lists Ground first: Default keeps index 0.
    EXPECT_EQ(s.layerNames.front(), "Default");
  }
  Content::instance().clearErrors();
  // A root that is not an object leaves the current layer names in place and reports an error.
  EXPECT_EQ(PhysicsSettings::fromJson(Json::array(), "x.json").layerNames, Layers::names());
  EXPECT_FALSE(Content::instance().errors().empty());
  Content::instance().clearErrors();
}

TEST(PhysicsSettingsTest, MissingFileKeepsEveryLayerTouchingEveryLayer) {
  Content::instance().setRoot(DUSKRUN_TEST_FIXTURES); // has no physics folder
  PhysicsSettings s = PhysicsSettings::fromContent();
  // The game's own file keeps this pair apart, so true can only come from the fallback.
  EXPECT_TRUE(s.layersCollide(Layers::index("Player"), Layers::index("Enemy")));
  // Puts the shared root back for later tests. Only a non-fatal check comes before it, so a
  // failure there doesn't skip it.
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
}

class DebugShapesTest : public PhysicsTest {};

TEST_F(DebugShapesTest, OutlinesFollowCollidersInWorldSpaceOnlyWhileOn) {
  box("Crate", {2, 3}, {2, 1});
  auto* zone = object("Zone", {0, 0}, "Enemy")->addComponent<CircleCollider>();
  zone->setTrigger(true);
  auto* chain = object("Floor", {0, -5}, "Ground")->addComponent<EdgeChainCollider>();
  chain->setPoints({{-5, 0}, {0, 0}, {5, 1}});
  step();

  EXPECT_TRUE(physics_->debugShapes().outlines.empty());
  physics_->setDebugEnabled(true);
  const DebugShapes& shapes = physics_->debugShapes();
  // One outline per collider; the chain's segments don't count separately.
  ASSERT_EQ(shapes.outlines.size(), 3u);
  const PhysicsSettings& colors = physics_->settings();
  for (const DebugOutline& o : shapes.outlines) {
    // Outlines share one point array and each owns a slice of it, so the range is checked before
    // it is indexed below.
    ASSERT_LE(o.firstPoint + o.pointCount, shapes.points.size());
    switch (o.kind) {
    case DebugShapeKind::Solid: {
      EXPECT_EQ(o.pointCount, 4u);
      EXPECT_TRUE(o.closed);
      EXPECT_EQ(o.color, colors.solidColor);
      // Taking extremes avoids relying on corner order. A 2x1 box at (2, 3) spans x from 1 to 3
      // and y from 2.5 to 3.5.
      float minX = 1e9f, maxY = -1e9f;
      for (uint32_t i = 0; i < o.pointCount; ++i) {
        minX = std::min(minX, shapes.points[o.firstPoint + i].x);
        maxY = std::max(maxY, shapes.points[o.firstPoint + i].y);
      }
      EXPECT_NEAR(minX, 1.0f, 1e-5f);
      EXPECT_NEAR(maxY, 3.5f, 1e-5f);
      break;
    }
    case DebugShapeKind::Trigger:
      EXPECT_TRUE(o.closed);
      EXPECT_EQ(o.layer, Layers::index("Enemy"));
      EXPECT_EQ(o.color, colors.triggerColor);
      break;
    case DebugShapeKind::Chain:
      EXPECT_FALSE(o.closed);
      EXPECT_EQ(o.pointCount, 3u);
      EXPECT_EQ(o.layer, Layers::index("Ground"));
      break;
    }
  }
  zone->setEnabled(false);
  // No step has run since the trigger was switched off, yet its outline must be gone.
  EXPECT_EQ(physics_->debugShapes().outlines.size(), 2u);
}

} // namespace
} // namespace duskrun::test
