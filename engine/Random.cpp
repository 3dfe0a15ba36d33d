/*
 * Draws all numbers from one shared generator, so the same seed and the same sequence of calls
 * repeat the same results.
 */
#include "engine/Random.h"

#include <utility>

namespace engine {

namespace {
constexpr uint64_t kStartSeed = 20261222u;
}

std::mt19937_64& Random::Engine() {
    static std::mt19937_64 generator(kStartSeed);
    return generator;
}

void Random::Seed(uint64_t seed) { Engine().seed(seed); }

void Random::Reset() { Engine().seed(kStartSeed); }

int Random::Range(int min, int max) {
    if (max < min) std::swap(min, max);
    return std::uniform_int_distribution<int>(min, max)(Engine());
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    // Equal bounds return without a draw, so the generator's sequence does not advance.
    if (min == max) return min;
    return std::uniform_real_distribution<float>(min, max)(Engine());
}

float Random::Value() { return Range(0.0f, 1.0f); }

}  // namespace engine
