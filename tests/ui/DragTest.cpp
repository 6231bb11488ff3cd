// Drags: a press that moves far enough on an element with a drag handler begins a
// drag, the element under the pointer at the end hears the drop, and a drag is never
// also a click.
#include "UIFixture.h"

#include "engine/ui/UIButton.h"
#include "engine/ui/UIDragHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace duskrun {
namespace {

using testing::UIFixture;

// Writes what it hears into a shared log: "begin", "drag", "end" and "drop <name>".
class Recorder : public Component, public UIDragHandler, public UIDropHandler {
public:
  std::vector<std::string>* log = nullptr;
  void onBeginDrag(Vec2) override { log->push_back("begin " + object().name()); }
  void onDrag(Vec2) override {
    if (log->empty() || log->back() != "drag") log->push_back("drag");
  }
  void onEndDrag(Vec2) override { log->push_back("end " + object().name()); }
  void onDrop(SceneObject& dragged) override { log->push_back("drop " + dragged.name() + " on " + object().name()); }
};

// Two buttons side by side, each a drag handler and a drop target, with a plain child
// image over the right one (the drop finds its handler through the parent).
struct TwoSlots {
  explicit TwoSlots(UIFixture& f) {
    left = f.selectable<UIButton>(nullptr, "Left", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, 0}, {100, 100}});
    right = f.selectable<UIButton>(nullptr, "Right", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 0}, {100, 100}});
    f.element(&right->object(), "Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60}})
        ->addComponent<UIImage>();
    for (UIButton* b : {left, right}) {
      b->object().addComponent<Recorder>()->log = &log;
      connections.add(b->onClick.add([this, b] { log.push_back("click " + b->object().name()); }));
    }
  }
  UIButton* left;
  UIButton* right;
  std::vector<std::string> log;
  EventConnections connections;
};

struct DragCase {
  const char* name;
  // Window pixels, y down; the press is on the left slot's middle (440, 360).
  int moveX, upX;
  std::vector<std::string> heard;
};
void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class Drags : public ::testing::TestWithParam<DragCase> {};

TEST_P(Drags, WithTheMouse) {
  const DragCase& c = GetParam();
  UIFixture f;
  TwoSlots slots(f);
  f.frame();
  f.mouseButton(true, 440, 360);
  f.frame();
  f.mouseMove(c.moveX, 360);
  f.frame();
  f.mouseMove(c.upX, 360);
  f.mouseButton(false, c.upX, 360);
  f.frame();
  EXPECT_EQ(slots.log, c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    UI, Drags,
    ::testing::Values(DragCase{"OntoTheOtherSlot", 500, 840, {"begin Left", "drag", "drop Left on Right", "end Left"}},
                      DragCase{"BackOntoItself", 500, 445, {"begin Left", "drag", "drop Left on Left", "end Left"}},
                      DragCase{"OntoNothing", 500, 640, {"begin Left", "drag", "end Left"}},
                      DragCase{"ThatStaysUnderTheThresholdIsAClick", 445, 446, {"click Left"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Drag, AFingerDragsAndASecondPressStartsAfresh) {
  UIFixture f;
  TwoSlots slots(f);
  f.frame();
  // Fingers are 0..1 of the window: the left slot's middle is (440/1280, 0.5).
  f.finger(SDL_FINGERDOWN, 1, 440.0f / 1280.0f, 0.5f);
  f.frame();
  f.finger(SDL_FINGERMOTION, 1, 600.0f / 1280.0f, 0.5f);
  f.frame();
  EXPECT_TRUE(f.ui.dragging());
  f.finger(SDL_FINGERMOTION, 1, 840.0f / 1280.0f, 0.5f);
  f.finger(SDL_FINGERUP, 1, 840.0f / 1280.0f, 0.5f);
  f.frame();
  EXPECT_FALSE(f.ui.dragging());
  EXPECT_EQ(slots.log, (std::vector<std::string>{"begin Left", "drag", "drop Left on Right", "end Left"}));
  // A tap afterwards is a click again, not the tail of the drag.
  slots.log.clear();
  f.finger(SDL_FINGERDOWN, 1, 840.0f / 1280.0f, 0.5f);
  f.finger(SDL_FINGERUP, 1, 840.0f / 1280.0f, 0.5f);
  f.frame();
  EXPECT_EQ(slots.log, (std::vector<std::string>{"click Right"}));
}

TEST(Drag, TheSelectionSaysWhenItMoves) {
  UIFixture f;
  TwoSlots slots(f);
  std::vector<Selectable*> seen;
  const EventConnection watch = f.ui.selectionChanged.add([&](Selectable* s) { seen.push_back(s); });
  f.ui.setSelected(slots.left);
  f.ui.setSelected(slots.left);
  f.ui.setSelected(slots.right);
  f.ui.setSelected(nullptr);
  EXPECT_EQ(seen, (std::vector<Selectable*>{slots.left, slots.right, nullptr}));
}

} // namespace
} // namespace duskrun
