#pragma once
// So many requests a minute per client address, refilled evenly (a token bucket): a
// burst of a minute's worth is let through, then one every 60/limit seconds.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace duskrun {

class RateLimiter {
public:
  using Clock = std::chrono::steady_clock;
  // 0 lets everything through.
  explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
  // True when the address may go on; otherwise the seconds until it may, in `wait`.
  bool allow(const std::string& address, Clock::time_point now, int& wait);

private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  int perMinute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::size_t sinceSweep_ = 0;
};

} // namespace duskrun
