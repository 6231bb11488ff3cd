// What a sprite renderer puts in the draw list: placement by pivot, mirroring, the
// sized and tiled modes, the flash material and sorting.
#include "tests/render/RenderTestSupport.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/SortingLayers.h"

#include <gtest/gtest.h>

namespace duskrun::test {
namespace {

// Null for no sprites as well as for several, so one null check covers both. The pointer leads
// into the list's own storage, which is why the tests fetch it again after each frame.
const SpriteItem* only(const DrawList& list) { return list.sprites().size() == 1 ? &list.sprites()[0] : nullptr; }

// Sets fields from JSON through the type registry instead of assigning members, so names such as
// "Tiled" and colour strings are parsed too. Problems go to Content's error sink, which the tests
// then expect to be empty.
void setFields(Component& component, const Json& fields) {
  FieldContext context;
  context.errors = &Content::instance().errorSink();
  TypeRegistry::instance().readFields(component, fields, context);
}

TEST(SpriteRenderer, PlacedByItsPivotAndSizedByPixelsPerUnit) {
  RenderRig rig;
  rig.camera({0.0f, 0.0f}, 5.0f);
  SpriteRenderer* hero = rig.sprite("hero0/idle/0", {1.0f, -2.0f});
  hero->object().transform().setLocalScale({2.0f, 2.0f});
  rig.frames(1);
  const SpriteItem* item = only(DrawList::current());
  ASSERT_NE(item, nullptr);
  // 48x40 pixels at 16 per unit, doubled; the pivot between the feet.
  EXPECT_FLOAT_EQ(item->size.x, 6.0f);
  // 40 pixels at 16 per unit are 2.5 units, and the scale of 2 makes 5.
  EXPECT_FLOAT_EQ(item->size.y, 5.0f);
  EXPECT_FLOAT_EQ(item->pivot.x, 0.5f);
  // The pivot is a fraction of the frame, here one pixel up from the bottom of 40.
  EXPECT_FLOAT_EQ(item->pivot.y, 1.0f / 40.0f);
  EXPECT_EQ(item->position, (Vec2{1.0f, -2.0f}));
  EXPECT_FALSE(item->flipX);
  EXPECT_EQ(DrawList::texturePath(item->texture), "sprites/hero0.png");
  Bounds b;
  ASSERT_TRUE(hero->worldBounds(b));
  // The pivot at x = 1 halves a width of 6, so the sprite spans 1 - 3 = -2 to 1 + 3 = 4.
  EXPECT_FLOAT_EQ(b.min.x, -2.0f);
  EXPECT_FLOAT_EQ(b.max.x, 4.0f);
  // One fortieth of the height of 5 lies below the pivot: -2 - 0.125.
  EXPECT_FLOAT_EQ(b.min.y, -2.125f);
}

TEST(SpriteRenderer, NegativeScaleMirrorsAboutThePivot) {
  struct Case {
    const char* name;
    Vec2 scale;
    bool flipXField;
    bool drawnFlipped;
    float minX;
    float maxX;
  };
  // A tile's pivot is its bottom-left corner, so mirroring moves it to the left.
  const Case cases[] = {
      {"plain", {1.0f, 1.0f}, false, false, 0.0f, 1.0f},
      {"negative scale", {-1.0f, 1.0f}, false, true, -1.0f, 0.0f},
      {"flipX field", {1.0f, 1.0f}, true, true, -1.0f, 0.0f},
      {"both cancel", {-1.0f, 1.0f}, true, false, 0.0f, 1.0f},
      {"a mirrored parent", {-3.0f, 1.0f}, false, true, -3.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh rig, since a tile left over from the last one would make only()
    // return null.
    RenderRig rig;
    rig.camera({0.0f, 0.0f}, 5.0f);
    SpriteRenderer* tile = rig.sprite("tiles/ground/top", {0.0f, 0.0f});
    tile->flipX = c.flipXField;
    // The case's name picks this branch; renaming the table entry would put the scale on the tile
    // itself and leave the parent untested.
    if (std::string(c.name) == "a mirrored parent") {
      SceneObject* parent = rig.engine.world().createObject("Parent");
      parent->transform().setLocalScale(c.scale);
      // The expected span of -3 to 0 holds only if the tile keeps its own scale of 1 and takes on
      // the parent's -3.
      tile->object().setParent(parent, false);
    } else {
      tile->object().transform().setLocalScale(c.scale);
    }
    rig.frames(1);
    const SpriteItem* item = only(DrawList::current());
    ASSERT_NE(item, nullptr);
    // The flag is set when exactly one of the negative scale and the flipX field asks for
    // mirroring; both together give an unmirrored tile.
    EXPECT_EQ(item->flipX, c.drawnFlipped);
    EXPECT_GT(item->size.x, 0.0f) << "sizes stay positive; the flag mirrors";
    Bounds b;
    ASSERT_TRUE(tile->worldBounds(b));
    EXPECT_FLOAT_EQ(b.min.x, c.minX);
    EXPECT_FLOAT_EQ(b.max.x, c.maxX);
  }
}

TEST(SpriteRenderer, SizedStretchesAndTiledRepeatsCuttingTheLastTile) {
  RenderRig rig;
  rig.camera({0.0f, 0.0f}, 5.0f);
  SpriteRenderer* sized = rig.sprite("tiles/ground/fill", {-4.0f, 0.0f});
  setFields(*sized, {{"drawMode", "Sized"}, {"size", {4, 2}}});
  SpriteRenderer* tiled = rig.sprite("tiles/ground/top", {0.0f, 0.0f});
  setFields(*tiled, {{"drawMode", "Tiled"}, {"size", {3.5, 1}}});
  // Checked before drawing, so a rejected field shows up here and not as a puzzling size further
  // down.
  EXPECT_TRUE(Content::instance().errors().empty());
  rig.frames(1);
  const auto& sprites = DrawList::current().sprites();
  // One item for the stretched sprite and four for the tiled one, as a width of 3.5 needs three
  // whole tiles and a cut one.
  ASSERT_EQ(sprites.size(), 5u);
  EXPECT_EQ(sprites[0].size, (Vec2{4.0f, 2.0f}));
  EXPECT_EQ(sprites[0].source.w, 16) << "the whole frame, stretched";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(sprites[1 + i].position, (Vec2{static_cast<float>(i), 0.0f}));
    EXPECT_EQ(sprites[1 + i].size, (Vec2{1.0f, 1.0f}));
  }
  EXPECT_EQ(sprites[4].position, (Vec2{3.0f, 0.0f}));
  // Tiles start at 0, 1, 2 and 3, which leaves 3.5 - 3 = 0.5 units for the last, or 8 of its 16
  // source pixels.
  EXPECT_FLOAT_EQ(sprites[4].size.x, 0.5f);
  EXPECT_EQ(sprites[4].source.w, 8) << "half a tile of pixels, not a squeezed whole one";
  Bounds b;
  ASSERT_TRUE(tiled->worldBounds(b));
  EXPECT_FLOAT_EQ(b.max.x, 3.5f);
}

TEST(SpriteRenderer, ColourAlphaAndTheFlashMaterial) {
  RenderRig rig;
  rig.camera({0.0f, 0.0f}, 5.0f);
  SpriteRenderer* hero = rig.sprite("hero1/idle/0", {0.0f, 0.0f});
  setFields(*hero, {{"color", "#ff800080"}, {"material", "anim/Materials/Flash"}});
  EXPECT_TRUE(Content::instance().errors().empty());
  rig.frames(1);
  const SpriteItem* item = only(DrawList::current());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->material, DrawMaterial::FlashWhite);
  // The digits run red, green, blue, alpha, so green and alpha are both hex 80, which is 128 of
  // 255.
  EXPECT_NEAR(item->color.g, 128.0f / 255.0f, 1e-3f);
  EXPECT_NEAR(hero->alpha(), 128.0f / 255.0f, 1e-3f);
  setFields(*hero, {{"material", "anim/Materials/Normal"}});
  // The list holds what the last frame drew, so each change to the renderer needs another frame
  // before it can be seen.
  rig.frames(1);
  ASSERT_NE(only(DrawList::current()), nullptr);
  EXPECT_EQ(only(DrawList::current())->material, DrawMaterial::Normal);
  hero->setFlash(true);
  rig.frames(1);
  EXPECT_EQ(only(DrawList::current())->material, DrawMaterial::FlashWhite);
  hero->setAlpha(0.0f);
  rig.frames(1);
  // A fully transparent sprite is left out of the list altogether, not added with zero alpha.
  EXPECT_TRUE(DrawList::current().empty());
}

TEST(SpriteRenderer, DrawnBySortingLayerThenOrderThenArrival) {
  RenderRig rig;
  rig.camera({0.0f, 0.0f}, 5.0f);
  struct Entry {
    const char* name;
    const char* layer;
    int order;
  };
  // Created out of drawing order, so a list that was merely left in arrival order would fail. The
  // layer outranks the order within it: "front" has the lowest order, -5, and is still drawn last.
  const Entry entries[] = {{"hero", "Characters", 0},    {"sky", "Far", 0},          {"front", "Foreground", -5},
                           {"shadow", "Characters", -1}, {"hero2", "Characters", 0}, {"hills", "Background", 3}};
  for (const Entry& e : entries) {
    SpriteRenderer* s = rig.sprite("tiles/ground/top", {0.0f, 0.0f}, e.name);
    s->sortingLayer = e.layer;
    s->sortingOrder = e.order;
  }
  rig.frames(1);
  const DrawList& list = DrawList::current();
  std::vector<std::string> order;
  for (const DrawCommand& c : list.sorted(DrawSpace::World)) {
    // Sorting yields commands and leaves the sprites where they were added; index leads back to
    // the sprite. Only sprites are in this scene, so the kind needs no check.
    const SpriteItem& item = list.sprites()[c.index];
    order.push_back(SortingLayers::name(item.key.sortingLayer) + std::to_string(item.key.order));
  }
  const std::vector<std::string> expected = {"Far0",        "Background3", "Characters-1",
                                             "Characters0", "Characters0", "Foreground-5"};
  EXPECT_EQ(order, expected);
  // Position 3 is the first of the two Characters0 entries. Index 0 is "hero", added first, ahead
  // of "hero2" at index 4.
  EXPECT_EQ(list.sorted(DrawSpace::World)[3].index, 0u) << "equal keys keep the order they were added in";

  // The capture has to exist before the frames run, because the complaint about the layer is
  // logged while they do.
  LogCapture log;
  SpriteRenderer* lost = rig.sprite("tiles/ground/top", {0.0f, 0.0f}, "lost");
  lost->sortingLayer = "Nowhere";
  rig.frames(2);
  EXPECT_TRUE(log.contains("unknown sorting layer \"Nowhere\""));
  // The sprite is not dropped but drawn on the Default layer. It was created last, so it is at the
  // back of the unsorted sprites.
  EXPECT_EQ(list.sprites().back().key.sortingLayer, SortingLayers::index("Default"));
}

TEST(SpriteRenderer, AnimatorShowsItsClipsOnTheRenderer) {
  RenderRig rig;
  rig.camera({0.0f, 0.0f}, 5.0f);
  SpriteRenderer* hero = rig.sprite("hero0/idle/0", {0.0f, 0.0f});
  auto* animator = hero->object().addComponent<Animator>();
  animator->setControllerPath("anim/Demo/Hero0Showcase");
  animator->play("Run");
  rig.frames(10); // 10/90 s at 12 frames a second: the second run frame
  // 10/90 s times 12 is 1.33 frames, so index 1 counting from 0. The renderer began on an idle
  // frame, so a run frame here can only have come from the animator.
  EXPECT_EQ(hero->sprite.frame->name, "hero0/run/1");
  EXPECT_TRUE(Content::instance().errors().empty());
}

} // namespace
} // namespace duskrun::test
