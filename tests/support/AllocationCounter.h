#pragma once
#include <atomic>

namespace duskrun::test {
// Every operator new of the program since it started. The address sanitizer owns
// operator new itself, so under it nothing is counted.
extern std::atomic<long long> allocations;
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountingAllocations = false;
#else
inline constexpr bool kCountingAllocations = true;
#endif
} // namespace duskrun::test
