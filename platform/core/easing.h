// Easing curves: stateless functions from linear time t in [0, 1] to eased time. The back curves
// overshoot by the standard amount 1.70158 (scaled by 1.525 for the in-out form).
#pragma once

namespace engine::ease {

float linear(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float backIn(float t);
float backOut(float t);
float backInOut(float t);

}  // namespace engine::ease
