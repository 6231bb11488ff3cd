/*
 * Keeps a token bucket per address behind one mutex: each call credits the time since the last
 * one, up to a minute's worth, then spends one token or reports a wait.
 */
#include "server/results/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace duskrun {

bool RateLimiter::allow(const std::string& address, Clock::time_point now, int& wait) {
  wait = 0;
  if (perMinute_ <= 0) return true;
  const double capacity = perMinute_;
  const double perSecond = perMinute_ / 60.0;
  std::lock_guard lock(mutex_);
  // Full buckets hold nothing worth keeping; the map never grows with every address seen.
  if (++sinceSweep_ >= 4096) {
    sinceSweep_ = 0;
    std::erase_if(buckets_, [&](const auto& item) {
      return item.second.tokens + std::chrono::duration<double>(now - item.second.at).count() * perSecond >= capacity;
    });
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{capacity, now});
  Bucket& b = it->second;
  if (!fresh) {
    b.tokens = std::min(capacity, b.tokens + std::chrono::duration<double>(now - b.at).count() * perSecond);
    b.at = now;
  }
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return true;
  }
  // Rounded up so that a retry after the wait finds a whole token: at 30 a minute, 0.25 tokens
  // lack 0.75, which takes 1.5 s and reports 2.
  wait = std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond)));
  return false;
}

} // namespace duskrun
