// Going home and back to a stage again and again leaves nothing behind: every scene
// takes its objects with it, and the persistent ones are made once.
#include "ShellFixture.h"

#include "stage/StageControl.h"

#include <vector>

namespace duskrun::test {
namespace {

class Trips : public ShellFixture {
protected:
  // Waits for the loading screen to finish, at most `limit` seconds.
  void settle(double limit = 12.0) {
    for (double t = 0.0; t < limit && loading().isLoading(); t += kFrame) frames(1);
  }
};

TEST_F(Trips, TwentyTripsHomeAndBackKeepTheObjectCountFlat) {
  open("Home", {{"stage-path", "Stage/sandbox"}});
  seconds(1.0);
  std::vector<std::size_t> objects;
  std::vector<std::size_t> components;
  for (int trip = 0; trip < 20; ++trip) {
    SCOPED_TRACE(trip);
    Prefs::setInt("loadstage", 0);
    loading().StartLoadingGame(2, -1);
    settle();
    ASSERT_TRUE(StageControl::INSTANCE);
    loading().ChangeMusicOnload(true, true, 0);
    loading().StartLoadingGame(1, -1);
    settle();
    ASSERT_TRUE(home());
    frames(2);
    objects.push_back(engine().world().objectCount());
    components.push_back(engine().world().componentCount());
  }
  EXPECT_EQ(objects.front(), objects.back());
  EXPECT_EQ(components.front(), components.back());
  EXPECT_EQ(GameManager::INSTANCE->object().world().findAllWithTag("MainCamera").size(), 1u);
}

} // namespace
} // namespace duskrun::test
