// Scalar helpers. Angles are degrees; rounding to whole numbers sends halves to the even neighbour.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vh::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.17549435e-38f;
inline constexpr float Infinity = INFINITY;

// A float's bits. The browser build's C++ library has no bit_cast of its own (scripts/format-check refuses it).
inline uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

inline float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}
inline int Clamp(int value, int min, int max) {
    return value < min ? min : (value > max ? max : value);
}
inline float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}
inline float Sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}
inline float Abs(float f) {
    return std::fabs(f);
}
inline float Min(float a, float b) {
    return a < b ? a : b;
}
inline float Max(float a, float b) {
    return a > b ? a : b;
}
inline float Sqrt(float f) {
    return std::sqrt(f);
}
inline float Pow(float f, float p) {
    return std::pow(f, p);
}
inline float Floor(float f) {
    return std::floor(f);
}
inline float Ceil(float f) {
    return std::ceil(f);
}
inline int FloorToInt(float f) {
    return static_cast<int>(std::floor(f));
}
inline int CeilToInt(float f) {
    return static_cast<int>(std::ceil(f));
}

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline float Round(float f) {
    return std::nearbyint(f);
}
inline int RoundToInt(float f) {
    return static_cast<int>(std::nearbyint(f));
}

// f wrapped into [0, length).
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// The shortest signed difference from current to target, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f)
        delta -= 360.0f;
    return delta;
}

// Interpolates along the shorter arc, so 350 -> 10 passes through 0 rather than 180.
inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + Sign(target - current) * maxDelta;
}

inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

} // namespace vh::Mathf
