// Gamepad navigation of the stage's panels: the first selection of each and the
// submit switch.
#include "StageFixture.h"

#include "engine/input/InputSystem.h"
#include "engine/input/UIInputModule.h"
#include "engine/ui/UISystem.h"
#include "stage/PlayerUIController.h"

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

} // namespace
} // namespace duskrun::test
