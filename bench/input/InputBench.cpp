// The input and UI turns of one frame: every enabled action of the play and menu
// documents evaluated after a key change, and a menu of buttons laid out, hit-tested
// and tinted. Both run every frame at 90 frames a second.
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

namespace duskrun {
namespace {

void BM_EvaluateActionsAfterAKeyChange(benchmark::State& state) {
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  Engine engine;
  InputSystem input;
  // The hero's controller and the menu navigator each hold a collection.
  auto player = InputActionAsset::load("Input/PlayerInput");
  auto navigator = InputActionAsset::load("Input/PlayerInput");
  player->enable();
  navigator->findActionMap("UI")->enable();
  bool down = false;
  for (auto _ : state) {
    down = !down;
    input.setControl(input.keyboard(), "space", {down ? 1.0f : 0.0f, 0.0f});
    input.evaluateActions();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateActionsAfterAKeyChange);

void BM_MenuFrame(benchmark::State& state) {
  Content::instance().setRoot(DUSKRUN_TEST_CONTENT);
  Engine engine;
  InputSystem input;
  UISystem ui;
  engine.addSystem(&input, 100);
  engine.addSystem(&ui, 110);
  SceneObject* root = engine.world().createObject("Canvas");
  root->addComponent<Canvas>()->setView({0, 0}, {1280, 720});
  const int buttons = static_cast<int>(state.range(0));
  for (int i = 0; i < buttons; ++i) {
    SceneObject* b = engine.world().createObject("Button" + std::to_string(i), root);
    auto* rt = b->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->anchoredPosition = {100.0f + 150.0f * static_cast<float>(i % 8), -60.0f - 80.0f * static_cast<float>(i / 8)};
    rt->sizeDelta = {120, 60};
    b->addComponent<UIImage>();
    b->addComponent<UIButton>();
  }
  for (auto _ : state) engine.runFrame(1.0 / 90.0);
  engine.removeSystem(&ui);
  engine.removeSystem(&input);
}
BENCHMARK(BM_MenuFrame)->Arg(8)->Arg(32);

} // namespace
} // namespace duskrun
BENCHMARK_MAIN();
