// Counts every allocation of the benchmark program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace duskrun::bench {
std::atomic<long long> allocations{0};
}

void* operator new(std::size_t size) {
  // Relaxed order is enough: the total must lose no increment between threads, but it orders no
  // other memory.
  duskrun::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be thrown as bad_alloc, so a zero-byte request asks for
  // 1.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  duskrun::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Must pair with the malloc above; frees leave the count unchanged.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
