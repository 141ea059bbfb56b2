#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/log.h"

namespace engine {

Ptr<Scene> Scene::create() {
    return make<Scene>();
}

Scene::Scene() {
    setAnchorPoint({0, 0});
    setPosition(0, 0);
    setContentSize(Director::instance().visibleSize());
}

Layer::Layer() {
    setAnchorPoint({0, 0});
    setPosition(0, 0);
}

bool Layer::init() {
    setContentSize(Director::instance().visibleSize());
    return true;
}

Ptr<TransitionFade> TransitionFade::create(float duration, Ptr<Scene> next) {
    return make<TransitionFade>(duration, std::move(next));
}

TransitionFade::TransitionFade(float duration, Ptr<Scene> next)
    : duration_(duration > 0 ? duration : 0.0f), in_(std::move(next)) {
    if (!in_) log::warn("TransitionFade: no scene to show; the fade shows black");
}

float TransitionFade::progress() const {
    if (duration_ <= 0) return finished_ || elapsed_ > 0 ? 1.0f : 0.0f;
    return std::clamp(elapsed_ / duration_, 0.0f, 1.0f);
}

bool TransitionFade::isFinished() const {
    return finished_;
}

void TransitionFade::begin(Ptr<Scene> outgoing) {
    out_ = std::move(outgoing);
    elapsed_ = 0;
    finished_ = false;
    // The incoming scene enters now, so its timers and actions run while it fades in.
    if (in_ && !in_->isRunning()) in_->onEnter();
}

void TransitionFade::advance(float dt) {
    if (finished_) return;
    elapsed_ += std::max(0.0f, dt);
}

void TransitionFade::finish() {
    if (finished_) return;
    finished_ = true;
    elapsed_ = duration_;
    if (out_ && out_->isRunning()) out_->onExit();
    out_ = nullptr;
}

int TransitionFade::coverOpacity() const {
    const float p = progress();
    const float a = p < 0.5f ? p * 2.0f : (1.0f - p) * 2.0f;
    return std::clamp(int(a * 255.0f + 0.5f), 0, 255);
}

void TransitionFade::draw(Canvas& canvas, const Affine& toWorld) const {
    const bool outgoing = progress() < 0.5f;
    const Scene* shown = outgoing ? out_.get() : in_.get();
    if (shown) shown->visit(canvas, Affine::identity());
    canvas.fill(Color4{0, 0, 0, std::uint8_t(coverOpacity())});
    // While the old screen still shows, the canvas hears of the new one's pictures, so that they are
    // uploaded by the time it shows instead of all in its first frame. Not in the frame that begins the
    // fade: that one has just built the new screen.
    if (outgoing && elapsed_ > 0 && in_ && canvas.preparesUploads()) {
        LookAheadCanvas ahead(canvas);
        in_->visit(ahead, Affine::identity());
    }
}

}  // namespace engine
