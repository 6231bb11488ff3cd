// Pixel art drawn at a whole number of screen pixels per art pixel: the camera picks
// the whole scale nearest its size, its view follows, the picture is made of square
// blocks of that many pixels, and the pixel font keeps to it too.
#include "tests/render/RenderTestSupport.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/SpriteSheet.h"
#include "engine/render/SdlBackend.h"
#include "engine/render/SortingLayers.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace duskrun::test {
namespace {

namespace fs = std::filesystem;

// 16 art pixels a unit on the 720-pixel reference: 22.5 units tall at 1x.
TEST(PixelScale, TheCameraShowsTheWholeScaleNearestItsSize) {
  struct Case {
    float size;
    bool snap;
    float output; // window pixels per reference pixel
    float scale, shown;
  };
  const Case cases[] = {
      {11.25f, true, 1.0f, 2.0f, 11.25f}, // the stage's default: 2x, as asked
      {8.5f, true, 1.0f, 3.0f, 7.5f},     // 2.65x would alternate 2- and 3-pixel rows
      {9.5f, true, 1.0f, 2.0f, 11.25f},
      {7.5f, true, 1.0f, 3.0f, 7.5f},
      {4.5f, true, 1.0f, 5.0f, 4.5f},
      {30.0f, true, 1.0f, 1.0f, 22.5f},
      {60.0f, true, 1.0f, 1.0f / 3.0f, 67.5f}, // far out: every third art pixel, evenly
      {8.5f, false, 1.0f, 720.0f / (2 * 8.5f * 16), 8.5f},
      {11.25f, true, 1.5f, 3.0f, 11.25f},       // a 1920x1080 window: 3x on the screen
      {7.5f, true, 1.5f, 5.0f, 6.75f},          // 4.5x rounds to 5x and shows a little less
      {11.25f, true, 768.0f / 720, 2.0f, 12.0f}, // 1366x768: 2x shows a little more
  };
  RenderRig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << (c.snap ? " snapped" : " free") << " on " << c.output);
    Camera* camera = rig.camera({0.0f, 0.0f}, c.size);
    camera->pixelSnap = c.snap;
    Camera::setOutputScale(c.output);
    EXPECT_NEAR(camera->pixelScale(), c.scale, 1e-4f);
    EXPECT_NEAR(camera->viewSize(), c.shown, 1e-4f);
    EXPECT_NEAR(camera->top() - camera->bottom(), 2.0f * c.shown, 1e-4f);
    EXPECT_NEAR(camera->unitsPerPixel(), 2.0f * c.shown / 720.0f, 1e-6f);
    rig.engine.world().destroy(&camera->object());
  }
  Camera::setOutputScale(1.0f);
}

// With the centre on a whole screen pixel, every art pixel edge lands on one too, so
// a moving camera never splits an art pixel between two rounding choices.
TEST(PixelScale, TheViewCentreSitsOnAWholeScreenPixel) {
  RenderRig rig;
  Camera* camera = rig.camera({0.0f, 0.0f}, 11.25f);
  for (float x : {0.0f, 0.013f, 3.7019f, -12.34567f, 101.2f}) {
    camera->object().transform().setPosition({x, x * 0.37f});
    for (Vec2 world : {Vec2{0.0f, 0.0f}, Vec2{std::floor(x), 2.0f}, Vec2{x + 0.0625f * 7, -3.0625f}}) {
      const Vec2 at = camera->worldToScreen({std::round(world.x * 16) / 16, std::round(world.y * 16) / 16});
      EXPECT_NEAR(at.x, std::round(at.x), 1e-3f) << "camera at " << x;
      EXPECT_NEAR(at.y, std::round(at.y), 1e-3f) << "camera at " << x;
    }
    EXPECT_NEAR(camera->viewCentre().x, x, 1.0f / 32.0f) << "no further than half a screen pixel";
  }
}

struct FixtureContent {
  FixtureContent() { use(fs::path(DUSKRUN_TEST_FIXTURES) / "content"); }
  ~FixtureContent() { use(DUSKRUN_TEST_CONTENT); }
  static void use(const fs::path& root) {
    Content::instance().setRoot(root);
    Content::instance().clearCache();
    SpriteSheet::clearCache();
    AnimationClip::clearCache();
    SortingLayers::setNames({});
  }
};

// Reads a PNG as RGBA rows.
struct Picture {
  explicit Picture(const std::string& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    w = rgba->w;
    h = rgba->h;
    pixels.resize(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      std::memcpy(&pixels[static_cast<size_t>(y * w)], static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch,
                  static_cast<size_t>(w) * 4);
    SDL_FreeSurface(rgba);
  }
  Uint32 at(int x, int y) const { return pixels[static_cast<size_t>(y * w + x)]; }
  int w = 0, h = 0;
  std::vector<Uint32> pixels;
};

// Share of the scale x scale blocks (aligned on the given offset) that are not one colour.
double mixedBlocks(const Picture& p, int scale, int offsetX, int offsetY) {
  int blocks = 0, mixed = 0;
  for (int by = offsetY; by + scale <= p.h; by += scale) {
    for (int bx = offsetX; bx + scale <= p.w; bx += scale) {
      ++blocks;
      const Uint32 first = p.at(bx, by);
      bool same = true;
      for (int y = by; y < by + scale && same; ++y)
        for (int x = bx; x < bx + scale && same; ++x) same = p.at(x, y) == first;
      mixed += same ? 0 : 1;
    }
  }
  return blocks ? double(mixed) / blocks : 1.0;
}

// Tiles over the whole view, photographed at the stage camera's size and at sizes the
// camera passes while it eases: every art pixel is a square of the camera's scale.
TEST(PixelScale, ThePictureIsMadeOfWholeArtPixels) {
  for (float size : {11.25f, 9.7f, 8.8f, 8.5f}) {
    SCOPED_TRACE(size);
    ScratchFolder out("pixel-scale");
    const fs::path shot = out / "tiles.png";
    SystemConfig config;
    config.options["screenshot"] = shot.string() + "@1";
    RenderRig rig(config);
    FixtureContent fixture;
    Camera* camera = rig.camera({3.29f, 1.71f}, size);
    SpriteRenderer* ground = rig.sprite("tiles/ground/fill", {-30.0f, -20.0f}, "Ground");
    ground->drawMode = SpriteDrawMode::Tiled;
    ground->size = {70.0f, 45.0f};
    rig.frames(1);
    ASSERT_TRUE(fs::exists(shot));
    const Picture picture(shot.string());
    ASSERT_EQ(picture.w, 1280);
    const int scale = static_cast<int>(camera->pixelScale());
    ASSERT_EQ(static_cast<float>(scale), camera->pixelScale());
    const Vec2 origin = camera->worldToScreen({0.0f, 0.0f});
    const int ox = ((static_cast<int>(std::lround(origin.x)) % scale) + scale) % scale;
    const int oy = ((static_cast<int>(std::lround(origin.y)) % scale) + scale) % scale;
    EXPECT_EQ(mixedBlocks(picture, scale, ox, oy), 0.0) << "at " << scale << "x";
    // The test can tell: one pixel off the grid, the blocks straddle art pixels.
    EXPECT_GT(mixedBlocks(picture, scale, (ox + 1) % scale, oy), 0.05);
  }
}

// What a scene or stage asks for is what it shows: every snapping camera in content
// has a size that is a whole scale already (22.5 / n on the reference view).
TEST(PixelScale, EveryCameraInContentAsksForAWholeScaleSize) {
  int cameras = 0;
  std::function<void(const Json&, const std::string&)> walk = [&](const Json& node, const std::string& file) {
    if (node.is_object()) {
      if (node.value("type", "") == "Camera" && node.value("pixelSnap", true)) {
        ++cameras;
        const float size = node.value("orthographicSize", 5.0f);
        const float scale = 720.0f / (2.0f * size * node.value("pixelsPerUnit", 16.0f));
        EXPECT_NEAR(scale, std::round(scale), 1e-4f) << file << ": orthographicSize " << size;
      }
      for (const auto& [key, value] : node.items()) walk(value, file);
    } else if (node.is_array()) {
      for (const auto& value : node) walk(value, file);
    }
  };
  for (const auto& entry : fs::recursive_directory_iterator(DUSKRUN_TEST_CONTENT)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    const Json doc = Json::parse(in, nullptr, false);
    if (!doc.is_discarded()) walk(doc, entry.path().string());
  }
  EXPECT_GE(cameras, 3) << "the sandbox's and the demo scenes' cameras";
}

// Glyphs of the pixel font at a whole multiple: no blended edge, so only the fill,
// the outline and the background are on screen, and strokes are whole multiples wide.
TEST(PixelScale, PixelFontTextIsDrawnAtAWholeScale) {
  if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  test::ScratchFolder out("pixel-font");
  DisplaySettings settings;
  SdlBackend backend(SdlBackend::Mode::Offscreen, settings);
  ASSERT_TRUE(backend.ok());
  for (int size : {20, 30, 44}) {
    SCOPED_TRACE(size);
    DrawList list;
    TextItem text;
    text.font = "sprites/font.json";
    text.pixelSize = size;
    text.text = "HIT 1234";
    text.color = {1.0f, 1.0f, 1.0f, 1.0f};
    text.rect = {100.0f, 100.0f, 600.0f, 200.0f};
    list.addText(std::move(text));
    CameraView view;
    view.view = {{-10.0f, -5.0f}, {10.0f, 5.0f}};
    view.pixelRect = {0.0f, 0.0f, 1280.0f, 720.0f};
    view.background = {0.0f, 0.5f, 0.0f, 1.0f};
    backend.render(list, {view});
    const fs::path shot = out / ("text-" + std::to_string(size) + ".png");
    ASSERT_TRUE(backend.screenshot(shot.string()));
    const Picture picture(shot.string());
    std::set<Uint32> colours;
    int leftmost = picture.w, top = picture.h;
    for (int y = 100; y < 300; ++y)
      for (int x = 100; x < 700; ++x) {
        const Uint32 c = picture.at(x, y);
        colours.insert(c);
        if (c != picture.at(5, 5)) leftmost = std::min(leftmost, x), top = std::min(top, y);
      }
    EXPECT_EQ(colours.size(), 3u) << "background, outline and fill, nothing blended";
    // The H's left stem: its outline column, then the fill, both `scale` wide.
    const int scale = static_cast<int>(std::lround(size / 10.0));
    const int y = top + scale * 2;
    int run = 0;
    while (picture.at(leftmost + scale + run, y) == picture.at(leftmost + scale, y)) ++run;
    EXPECT_EQ(run, scale) << "one art pixel of fill";
    EXPECT_NE(picture.at(leftmost, y), picture.at(leftmost + scale, y)) << "outline, then fill";
  }
}

} // namespace
} // namespace duskrun::test
