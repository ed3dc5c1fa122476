// Whole-number amounts of a level (life, resources): sums and conversions saturate at the int limits, so an
// authored or scripted extreme never wraps round into a negative or huge balance.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

namespace vh {

inline int AddSaturated(int a, int b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}

inline int NegateSaturated(int a) {
    return a == INT_MIN ? INT_MAX : -a;
}

// Towards zero, clamped to the int range; not a number gives 0.
inline int TruncSaturated(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(std::trunc(v));
}

} // namespace vh
