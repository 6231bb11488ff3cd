#include "InputFixture.h"

#include "engine/input/InputActionAsset.h"

#include <gtest/gtest.h>

namespace duskrun {
namespace {

using testing::TestContentRoot;

// SDL's own virtual joystick stands in for a pad: it is unknown to SDL, so it only
// becomes a controller through the shipped mapping file.
class VirtualPad : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

  int attach() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 6;
    desc.nbuttons = 15;
    desc.vendor_id = 0x1209;
    desc.product_id = 0x0d05;
    desc.name = "Duskrun Test Pad";
    return SDL_JoystickAttachVirtualEx(&desc);
  }
};

TEST_F(VirtualPad, MappingFileMakesItAControllerThatComesAndGoes) {
  TestContentRoot root;
  Engine engine;
  SystemConfig config;
  config.headless = false;
  // Not headless: the back end loads the mapping file and opens pads.
  InputSystem input(config);
  engine.addSystem(&input, 100);
  auto asset = InputActionAsset::load("Input/PlayerInput");
  InputAction& jump = *asset->findAction("Jump");
  jump.enable();

  const int index = attach();
  ASSERT_GE(index, 0) << SDL_GetError();
  EXPECT_TRUE(SDL_IsGameController(index));
  // What the app's loop does: every pending SDL event to the system, then a frame.
  auto pumpFrame = [&] {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.platformEvent(&e);
    engine.runFrame(1.0 / 90.0);
  };
  pumpFrame();
  EXPECT_EQ(input.joystickNames(), (std::vector<std::string>{"Duskrun Test Pad"}));
  EXPECT_TRUE(input.gamepadConnected());

  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_TRUE(joystick);
  SDL_JoystickSetVirtualButton(joystick, 0, SDL_PRESSED); // mapped as the south button
  pumpFrame();
  EXPECT_TRUE(jump.isPressed());
  EXPECT_EQ(input.currentControlScheme(), "GamePad");

  SDL_JoystickDetachVirtual(index);
  pumpFrame();
  EXPECT_FALSE(jump.isPressed());
  EXPECT_FALSE(input.gamepadConnected());
  EXPECT_EQ(input.joystickNames(), (std::vector<std::string>{""}));
  engine.removeSystem(&input);
}

} // namespace
} // namespace duskrun
