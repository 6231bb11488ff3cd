#pragma once
// The game's one random source. Seeded once per run so the same seed and the same
// inputs give the same frames; its own generator, so every platform draws the same.
#include <cstdint>

namespace duskrun {

class Random {
public:
  explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
  void setSeed(std::uint64_t seed);
  std::uint64_t seed() const { return seed_; }

  std::uint32_t nextU32();
  // Integers uniform in [a, b): the upper bound is never drawn. Returns a when b <= a.
  int range(int a, int b);
  // Floats uniform in [a, b], both ends included.
  float range(float a, float b);
  // Uniform in [0, 1].
  float value();

  // The engine's shared source (the game's draws all go through this one).
  static Random& shared();

private:
  std::uint64_t seed_ = 1;
  std::uint64_t state_[2] = {0, 0};
};

} // namespace duskrun
