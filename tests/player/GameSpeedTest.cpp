// The assist speed: the stage plays slower in the same real time, a pause still
// freezes it, and a run played slowed is known as assisted.
#include "StageFixture.h"

#include "manager/GameManager.h"

namespace duskrun::test {
namespace {

class GameSpeed : public StageFixture {};

constexpr Vec2 kOpenFloor{40.0f, 3.2f};

TEST_F(GameSpeed, HalfSpeedCoversHalfTheDistanceInTheSameRealTime) {
  openStage(0);
  Time::clearAssisted();
  auto run = [&](float speed) {
    Time::setGameSpeed(1.0f);
    placeHero(kOpenFloor);
    Time::setGameSpeed(speed);
    const float from = position().x;
    hold("Move", {1.0f, 0.0f});
    seconds(1.0);
    hold("Move", {0.0f, 0.0f});
    frames(2);
    return position().x - from;
  };
  const float full = run(1.0f);
  EXPECT_FALSE(Time::assisted());
  const float half = run(0.5f);
  ASSERT_GT(full, 1.0f);
  EXPECT_NEAR(half / full, 0.5f, 0.03f) << full << " at full speed, " << half << " at half";
  EXPECT_TRUE(Time::assisted());
  EXPECT_NEAR(run(0.75f) / full, 0.75f, 0.03f);
}

TEST_F(GameSpeed, ThePauseStillFreezesASlowedStage) {
  openStage(0);
  placeHero(kOpenFloor);
  Time::setGameSpeed(0.5f);
  GameManager::INSTANCE->OperationSystem(1);
  const Vec2 at = position();
  hold("Move", {1.0f, 0.0f});
  seconds(1.0);
  EXPECT_EQ(position().x, at.x);
  GameManager::INSTANCE->OperationSystem(0);
  EXPECT_FLOAT_EQ(Time::gameSpeed(), 0.5f) << "the end of a pause does not undo the player's speed";
  seconds(0.5);
  EXPECT_GT(position().x, at.x);
}

} // namespace
} // namespace duskrun::test
