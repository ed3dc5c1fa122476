/*
 * Spreads a 64-bit seed over four 32-bit state words and steps that state once for each raw draw.
 * Value and both Range overloads take their bits from NextUInt, so the same seed and the same
 * calls give the same results. The integer Range can use several draws, and none when b <= a.
 */
#include "platform/Random.h"

namespace vh {

namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

} // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix64(x), b = SplitMix64(x);
    state_[0] = static_cast<uint32_t>(a);
    state_[1] = static_cast<uint32_t>(a >> 32);
    state_[2] = static_cast<uint32_t>(b);
    state_[3] = static_cast<uint32_t>(b >> 32);
    // The step only shifts, rotates and xors, so an all-zero state would stay zero and return 0
    // forever.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0)
        state_[0] = 1;
}

uint32_t Random::NextUInt() {
    uint32_t result = Rotl(state_[1] * 5, 7) * 9;
    uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
}

float Random::Value() {
    // 24 bits fill a float's mantissa exactly, so 0 and 1 are both reachable and every step is equal.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float a, float b) {
    return a + (b - a) * Value();
}

int Random::Range(int a, int b) {
    if (b <= a)
        return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Lemire's multiply-and-reject keeps the draw unbiased.
    uint64_t m = static_cast<uint64_t>(NextUInt()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This equals 2^32 mod span. For span 10 it is 6: a low half under 6 is redrawn, which
        // leaves 429496729 inputs for each result.
        uint32_t threshold = static_cast<uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(NextUInt()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(a + static_cast<int64_t>(m >> 32));
}

} // namespace vh
