/*
 * Draws numbers from one process-wide Mersenne Twister, so integer and float draws advance the
 * same sequence and reseeding restarts both.
 */
#include "engine/Random.h"

namespace tw {
namespace {
std::mt19937_64 g_engine{Random::kDefaultSeed};
}

void Random::InitState(uint64_t seed) {
    g_engine.seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends, hence the - 1: Range(1, 4) draws from 1 to 3.
    std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
    return dist(g_engine);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // Draw on a closed grid so that both ends can come up.
    constexpr uint64_t kSteps = 1u << 24;
    std::uniform_int_distribution<uint64_t> dist(0, kSteps);
    // A draw of 8388608 out of 16777216 gives t = 0.5, the middle of the range.
    const double t = static_cast<double>(dist(g_engine)) / static_cast<double>(kSteps);
    return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * t);
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

std::mt19937_64& Random::Engine() {
    return g_engine;
}

}  // namespace tw
