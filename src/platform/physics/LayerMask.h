// Which of the 32 object layers a query looks at: bit n stands for layer n.
#pragma once

#include <cstdint>

namespace vh {

struct LayerMask {
    uint32_t bits = 0;

    constexpr LayerMask() = default;
    // Implicit, so game code can pass `1 << layer` or `~(1 << layer)` wherever a mask is asked for.
    constexpr LayerMask(int mask) : bits(static_cast<uint32_t>(mask)) {}

    static constexpr LayerMask Everything() { return FromBits(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return FromBits(0u); }
    static constexpr LayerMask FromBits(uint32_t b) {
        LayerMask m;
        m.bits = b;
        return m;
    }
    // The mask of one layer; an out-of-range layer gives the empty mask.
    static constexpr LayerMask Layer(int layer) { return layer >= 0 && layer < 32 ? FromBits(1u << layer) : Nothing(); }

    constexpr int value() const { return static_cast<int>(bits); }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer & 1u) != 0; }

    constexpr LayerMask operator|(LayerMask o) const { return FromBits(bits | o.bits); }
    constexpr LayerMask operator&(LayerMask o) const { return FromBits(bits & o.bits); }
    constexpr LayerMask operator~() const { return FromBits(~bits); }
    constexpr bool operator==(const LayerMask&) const = default;
};

} // namespace vh
