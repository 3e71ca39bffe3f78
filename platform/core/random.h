#pragma once
// Seeded pseudo-random numbers. One global stream serves the game (Random::...), so that a run
// with a fixed seed and fixed frame durations repeats exactly; Rng is the same generator as a
// value for code that wants a stream of its own.
#include <cstdint>

#include "platform/core/vector.h"

namespace platform {

class Rng {
 public:
  explicit Rng(std::uint32_t seed = 0x5eed) { setSeed(seed); }
  void setSeed(std::uint32_t seed);
  std::uint32_t nextU32();
  // [min, max): max is never returned unless min == max, which returns min. When min > max
  // the range is (max, min].
  int range(int min, int max);
  // [min, max], both ends included.
  float range(float min, float max);
  // [0, 1], both ends included.
  float value();
  // Uniform over the ball's volume, |v| <= 1.
  Vector3 insideUnitSphere();
  Vector2 insideUnitCircle();
  Vector3 onUnitSphere();

 private:
  std::uint32_t s_[4];
};

namespace Random {
void initState(std::uint32_t seed);
int range(int min, int max);
float range(float min, float max);
float value();
Vector3 insideUnitSphere();
Vector2 insideUnitCircle();
Vector3 onUnitSphere();
Rng& global();
}  // namespace Random

}  // namespace platform
