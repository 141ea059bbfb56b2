/*
 * Turns a list of texture names into a timed action. The constructor fixes the duration from the
 * frame count, the delay and the loops; start() resolves the sprite and the textures, and update()
 * maps the progress t to a frame, touching the sprite only when the frame changes.
 */
#include "platform/core/action_animate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/sprite.h"

namespace engine {
namespace {

float animationDuration(const Animation& a) {
    // Written as !(x > 0) so that a NaN delay also gives 0.
    if (a.frames.empty() || a.loops <= 0 || !(a.delayPerFrame > 0)) return 0.0f;
    return float(a.frames.size()) * a.delayPerFrame * float(a.loops);
}

}  // namespace

Animation Animation::fromPattern(const char* pattern, int first, int last, float delayPerFrame, int loops) {
    Animation a;
    a.delayPerFrame = delayPerFrame;
    a.loops = loops;
    if (!pattern) return a;
    for (int i = first; i <= last; ++i) {
        char name[512];
        std::snprintf(name, sizeof name, pattern, i);
        a.frames.emplace_back(name);
    }
    return a;
}

Animate::Animate(Animation animation)
    : Cloneable(animationDuration(animation)), animation_(std::move(animation)) {
    if (animation_.frames.empty()) log::warn("Animate: an animation without frames shows nothing");
}

void Animate::start(Node* target) {
    TimedAction::start(target);
    // No frame has index -1, so the first update always sets a texture, even for frame 0.
    shown_ = -1;
    sprite_ = dynamic_cast<Sprite*>(target);
    if (!sprite_) {
        log::warn("Animate: the target is a %s, not a sprite; nothing is shown",
                  target ? target->typeName() : "null");
        return;
    }
    // Fetched once per run, not per loop: repeating the animation reads no file.
    if (textures_.empty()) {
        TextureCache& cache = Director::instance().textureCache();
        textures_.reserve(animation_.frames.size());
        for (const std::string& f : animation_.frames) textures_.push_back(cache.get(f));
    }
}

void Animate::update(float t) {
    if (!target_ || !sprite_ || textures_.empty()) return;
    const int frames = int(textures_.size());
    const int total = frames * std::max(1, animation_.loops);
    // A hair of tolerance, so a frame boundary reached by summed steps does not show one frame late.
    int k = std::min(int(std::floor(t * float(total) + 1e-4f)), total - 1);
    // With 3 frames and 2 loops, t = 0.7 gives k = 4 and index 1. At t = 1 the cap holds k at 5,
    // so the last frame stays up instead of wrapping to the first.
    int index = std::max(0, k) % frames;
    if (index != shown_) {
        sprite_->setTexture(textures_[std::size_t(index)]);
        shown_ = index;
    }
}

}  // namespace engine
