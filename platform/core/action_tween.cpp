/*
 * Carries node properties from a value saved at the start towards an end value. update() relies on
 * begin() having run, and works from the saved value rather than the node's current one, so
 * rounding does not build up over frames and outside changes to the property are overwritten.
 */
#include "platform/core/action_tween.h"

#include <cmath>

#include "platform/core/node.h"

namespace engine {
namespace {

// Linear blend that lands exactly on b at t == 1 (eases may pass t outside [0, 1] in between).
float lerp(float a, float b, float t) {
    return t == 1.0f ? b : a + (b - a) * t;
}

}  // namespace

void MoveTo::begin(Node& target) {
    from_ = target.position();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}

void MoveBy::begin(Node& target) {
    from_ = target.position();
}
void MoveBy::update(float t) {
    if (target_) target_->setPosition(from_ + delta_ * t);
}

void ScaleTo::begin(Node& target) {
    fromX_ = target.scaleX();
    fromY_ = target.scaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}

void ScaleBy::begin(Node& target) {
    fromX_ = target.scaleX();
    fromY_ = target.scaleY();
}
void ScaleBy::update(float t) {
    if (target_) target_->setScale(lerp(fromX_, fromX_ * fx_, t), lerp(fromY_, fromY_ * fy_, t));
}

void RotateTo::begin(Node& target) {
    from_ = target.rotation();
    // fmod leaves less than one turn, and the corrections fold that into -180..180. From 350 to
    // 10, -340 becomes 20, so the node turns on past 360 instead of going back.
    delta_ = std::fmod(to_ - from_, 360.0f);
    if (delta_ > 180.0f) delta_ -= 360.0f;
    if (delta_ < -180.0f) delta_ += 360.0f;
}
void RotateTo::update(float t) {
    if (!target_) return;
    // The end lands on the asked angle itself, not on an equivalent one a turn away.
    target_->setRotation(t == 1.0f ? to_ : from_ + delta_ * t);
}

void RotateBy::begin(Node& target) {
    from_ = target.rotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(lerp(from_, from_ + by_, t));
}

void FadeTo::begin(Node& target) {
    from_ = target.opacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setOpacity(to_);
    } else {
        // From 255 to 0 at t = 0.5 the blend is 127.5, which lround takes to 128.
        target_->setOpacity(int(std::lround(float(from_) + float(to_ - from_) * t)));
    }
}

}  // namespace engine
