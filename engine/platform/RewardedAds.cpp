/*
 * Forwards advertisement requests to one shared provider, if installed. show() checks readiness
 * first, so without a ready provider it returns false and drops the callback; true means only that
 * the request was handed over.
 */
#include "engine/platform/RewardedAds.h"

namespace duskrun {
namespace {

std::shared_ptr<RewardedAdProvider>& provider() {
  static std::shared_ptr<RewardedAdProvider> installed;
  return installed;
}

} // namespace

bool RewardedAds::hasProvider() { return provider() != nullptr; }

bool RewardedAds::isReady() { return provider() && provider()->isReady(); }

bool RewardedAds::show(std::function<void()> onReward) {
  if (!isReady()) return false;
  provider()->show(std::move(onReward));
  return true;
}

void RewardedAds::setProvider(std::shared_ptr<RewardedAdProvider> p) { provider() = std::move(p); }

} // namespace duskrun
