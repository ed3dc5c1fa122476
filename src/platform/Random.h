// The engine's random generator: seedable and reproducible (xoshiro128** seeded through splitmix64).
#pragma once

#include <cstdint>

namespace vh {

class Random {
public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }

    void Seed(uint64_t seed);
    uint32_t NextUInt();
    // Uniform in [0, 1]; both ends can come up.
    float Value();
    // Uniform in [a, b]; both ends can come up.
    float Range(float a, float b);
    // Uniform in [a, b); a when b <= a.
    int Range(int a, int b);

private:
    uint32_t state_[4] = {};
};

} // namespace vh
