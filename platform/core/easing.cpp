/*
 * Maps linear progress to eased progress with closed-form curves that keep no state. The sine and
 * back curves return early at or beyond either end, so their formulas see only t strictly between
 * 0 and 1.
 */
#include "platform/core/easing.h"

#include <cmath>

namespace engine::ease {
namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
}  // namespace

// Every curve returns exactly 0 and 1 at its ends, so an eased action lands on its end value.
float linear(float t) {
    return t;
}

float sineIn(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return 1.0f - std::cos(t * kPi * 0.5f);
}

float sineOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return std::sin(t * kPi * 0.5f);
}

float sineInOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

float backIn(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Negative while t is below kBack / (kBack + 1), about 0.63; at t = 0.42 it gives about -0.1.
    return t * t * ((kBack + 1.0f) * t - kBack);
}

float backOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t -= 1.0f;
    return t * t * ((kBack + 1.0f) * t + kBack) + 1.0f;
}

float backInOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = kBack * 1.525f;
    t *= 2.0f;
    // Each half works on the doubled t, and the two halves meet at 0.5.
    if (t < 1.0f) return 0.5f * (t * t * ((s + 1.0f) * t - s));
    t -= 2.0f;
    return 0.5f * (t * t * ((s + 1.0f) * t + s) + 2.0f);
}

}  // namespace engine::ease
