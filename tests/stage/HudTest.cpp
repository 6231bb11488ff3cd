// Gamepad navigation of the stage's panels: the first selection of each and the
// submit switch.
#include "StageFixture.h"

#include "engine/input/InputSystem.h"
#include "engine/input/UIInputModule.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISystem.h"
#include "player/OnScreenButton.h"
#include "stage/PlayerUIController.h"

#include <functional>

namespace duskrun::test {
namespace {

class Hud : public StageFixture {};

TEST_F(Hud, PanelsSelectTheirFirstElementAndTheSubmitKeyFollows) {
  openStage(0, "Stage/sandbox", "0");
  auto* ui = engine().world().createObject("ui")->addComponent<PlayerUIController>();
  SceneObject* jump = engine().world().findObject("Jump");
  ASSERT_TRUE(jump);
  ui->pausefirstselect = jump;
  ui->InitFirstSelect(2);
  EXPECT_EQ(ui->getCurrentSelected(), jump);
  ui->InitFirstSelect(4);
  EXPECT_EQ(ui->getCurrentSelected(), nullptr) << "4 names no panel: nothing stays selected";

  UIInputModule& module = InputSystem::current()->uiModule();
  EXPECT_EQ(module.submit(), nullptr) << "play took the submit key away";
  ui->BlockSubmitKey(1);
  EXPECT_EQ(module.submit(), module.defaultSubmit());
  ui->BlockSubmitKey(7);
  EXPECT_EQ(module.submit(), module.defaultSubmit()) << "other values change nothing";
  ui->BlockSubmitKey(0);
  EXPECT_EQ(module.submit(), nullptr);
}

// The touch layout's buttons are round faces with their icons: no image of theirs is
// left without a picture, which would draw as a bare square.
TEST_F(Hud, EveryTouchButtonImageShowsAPicture) {
  for (int hero : {0, 1}) {
    SCOPED_TRACE(hero);
    openStage(hero, "Stage/sandbox", "0");
    SceneObject* controls = StageControl::INSTANCE->hud.controllerObj.get();
    ASSERT_TRUE(controls);
    int buttons = 0;
    std::function<void(SceneObject&)> visit = [&](SceneObject& node) {
      if (node.getComponent<OnScreenButton>()) ++buttons;
      auto* image = node.getComponent<UIImage>();
      if (image && node.activeInHierarchy() && image->color.a > 0.0f) {
        EXPECT_FALSE(image->sprite.empty()) << node.path();
      }
      for (Transform* child : node.transform().children()) visit(child->object());
    };
    visit(*controls);
    EXPECT_GE(buttons, 6);
    TearDown();
  }
}

} // namespace
} // namespace duskrun::test
