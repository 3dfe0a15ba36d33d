#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The one seedable generator of the game.
class Random {
public:
    static void Seed(uint64_t seed);
    // A whole number from min to max, both included.
    static int Range(int min, int max);
    // A float from min to max.
    static float Range(float min, float max);
    static float Value();  // [0, 1]

private:
    static std::mt19937_64& Engine();
};

}  // namespace engine
