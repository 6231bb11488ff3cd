#pragma once
// The seam to a rewarded-advertisement provider. The desktop build has none, so no
// advertisement is ever ready and every caller takes its "none ready" path (a revive
// is granted at once); a phone port or a test installs a provider here.
#include <functional>
#include <memory>

namespace duskrun {

class RewardedAdProvider {
public:
  virtual ~RewardedAdProvider() = default;
  virtual bool isReady() const = 0;
  // Shows one; `onReward` runs on the game loop if and when the reward is granted.
  virtual void show(std::function<void()> onReward) = 0;
};

class RewardedAds {
public:
  static bool isReady();
  // Whether this build has an advertisement provider at all (a desktop build has none).
  static bool hasProvider();
  // False when none is ready (nothing is shown and onReward never runs).
  static bool show(std::function<void()> onReward);
  // Null restores "none".
  static void setProvider(std::shared_ptr<RewardedAdProvider> provider);
};

} // namespace duskrun
