#pragma once
#include <cstdint>
#include <random>

namespace tw {

// The game's one random source; seeded from the command line for repeatable runs.
class Random {
  public:
    static constexpr uint64_t kDefaultSeed = 12345;  // the seed of a fresh process
    static void InitState(uint64_t seed);
    // Integers: the upper bound is excluded (Range(1, 4) gives 1, 2 or 3). max <= min returns min.
    static int Range(int minInclusive, int maxExclusive);
    // Floats: both bounds included.
    static float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    static float Value();
    static std::mt19937_64& Engine();
};

}  // namespace tw
