// Counts every allocation of the test program, so tests can show that handing out
// pooled objects costs none of its own.
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace duskrun::test {
std::atomic<long long> allocations{0};
}

#if !defined(__SANITIZE_ADDRESS__)

void* operator new(std::size_t size) {
  duskrun::test::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  duskrun::test::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif
