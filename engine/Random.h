#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The one seedable generator of the game.
class Random {
public:
    static void Seed(uint64_t seed);
    // Back to the seed a process starts with (engine::ResetWorld), so no test draws depend on the
    // ones before it.
    static void Reset();
    // A whole number from min to max, both included.
    static int Range(int min, int max);
    // A float from min to max.
    static float Range(float min, float max);
    static float Value();  // [0, 1]

private:
    static std::mt19937_64& Engine();
};

}  // namespace engine
