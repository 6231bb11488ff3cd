/*
 * Expands a seed into two words of state and derives every kind of draw from nextU32(), which
 * advances that state. Results therefore depend on the number and order of draws as well as the
 * seed: adding or removing one shifts all that follow.
 */
#include "engine/core/Random.h"

namespace duskrun {
namespace {

// Advances x as well as returning a mixed value, so consecutive calls fill the state with
// different words.
std::uint64_t splitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

} // namespace

void Random::setSeed(std::uint64_t seed) {
  seed_ = seed;
  std::uint64_t x = seed;
  state_[0] = splitMix(x);
  state_[1] = splitMix(x);
  // An all-zero state would produce zeros forever.
  if (state_[0] == 0 && state_[1] == 0) state_[1] = 1;
}

// xoroshiro128+ upper bits: fast, and its high bits are well distributed.
std::uint32_t Random::nextU32() {
  const std::uint64_t s0 = state_[0];
  std::uint64_t s1 = state_[1];
  const std::uint64_t result = s0 + s1;
  s1 ^= s0;
  state_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
  state_[1] = (s1 << 37) | (s1 >> 27);
  return static_cast<std::uint32_t>(result >> 32);
}

int Random::range(int a, int b) {
  // Returns without drawing, so an empty range leaves the sequence where it was.
  if (b <= a) return a;
  // Subtracting in 64 bits avoids signed overflow when a and b are far apart.
  const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
  // Rejection keeps every value equally likely whatever the span.
  const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
  std::uint32_t draw;
  // For a span of 10 the limit is 4294967290, a multiple of 10; the six draws from there up are
  // thrown away.
  do {
    draw = nextU32();
  } while (draw >= limit);
  return static_cast<int>(static_cast<std::int64_t>(a) + draw % span);
}

// 24 bits fit a float exactly, and dividing by the largest such value makes 1 reachable.
float Random::value() { return static_cast<float>(nextU32() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::range(float a, float b) { return a + (b - a) * value(); }

Random& Random::shared() {
  static Random random;
  return random;
}

} // namespace duskrun
