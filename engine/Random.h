#pragma once

#include <cstdint>

namespace Lumo {

// The one seedable generator of the game; a run is reproducible from its seed.
class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    static int Range(int minInclusive, int maxExclusive);  // min when the range is empty
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1)
    static uint64_t Next();
};

}  // namespace Lumo
