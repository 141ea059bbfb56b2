/*
 * Turns a frame size in pixels, a design size in points and a policy into the scales and offset
 * that convert between the two spaces. Accepted changes to the frame or design go through
 * recompute, which rebuilds the derived scale, viewport and shown size together; the visible area
 * and the conversions then read those stored results. The default frame size and context
 * attributes are shared by the whole process, and create reads the former, so a new default
 * reaches only views made afterwards.
 */
#include "platform/core/view.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace engine {
namespace {
int gDefaultWidth = 768, gDefaultHeight = 1024;
ContextAttributes gAttributes;

// The upper bound keeps the product of two such values below 1e14, well inside long long.
bool isWhole(float v) {
    return v >= 1.0f && v < 1e7f && std::floor(v) == v;
}

// ceil(a * b / c) without float error when all three are whole numbers (1440 * 1024 / 2960 -> 499).
float ceilRatio(float a, float b, float c) {
    if (isWhole(a) && isWhole(b) && isWhole(c)) {
        long long n = (long long)a * (long long)b, d = (long long)c;
        // Adding d - 1 before the truncating division rounds up, and leaves exact quotients alone.
        return float((n + d - 1) / d);
    }
    return std::ceil(a * b / c);
}
}  // namespace

ViewFrame viewFrameIn(int surfaceW, int surfaceH) {
    ViewFrame f;
    if (surfaceW <= 0 || surfaceH <= 0) return f;
    f.width = surfaceW;
    f.height = surfaceH;
    // Wider than 3:4 is w / h > 3 / 4, compared in whole numbers so exactly 3:4 never frames.
    if (static_cast<long long>(surfaceW) * 4 > static_cast<long long>(surfaceH) * 3) {
        // A 1920 x 1080 surface gives a width of 810 and x = 555. The floor of 1 matters at height
        // 1, where 3 / 4 truncates to 0.
        f.width = std::max(1, int(static_cast<long long>(surfaceH) * 3 / 4));
        f.x = (surfaceW - f.width) / 2;
        f.framed = f.width < surfaceW;
    }
    return f;
}

Ptr<GLView> GLView::create(const std::string& title) {
    Ptr<GLView> v = make<GLView>();
    v->title_ = title;
    v->setFrameSize(gDefaultWidth, gDefaultHeight);
    return v;
}

void GLView::setDefaultFrameSize(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) {
        log::warn("view: frame size %d x %d refused", widthPixels, heightPixels);
        return;
    }
    gDefaultWidth = widthPixels;
    gDefaultHeight = heightPixels;
}

void GLView::setContextAttributes(const ContextAttributes& attributes) {
    gAttributes = attributes;
}
ContextAttributes GLView::contextAttributes() {
    return gAttributes;
}

void GLView::setFrameSize(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) {
        log::warn("view: frame size %d x %d refused", widthPixels, heightPixels);
        return;
    }
    frame_ = Size(float(widthPixels), float(heightPixels));
    recompute();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Written as a negated test so NaN is refused too; recompute divides by both sizes.
    if (!(width > 0) || !(height > 0)) {
        log::warn("view: design resolution %g x %g refused", width, height);
        return;
    }
    int p = int(policy);
    if (p < 0 || p > 4) {
        log::warn("view: unknown resolution policy %d; using exact fit", p);
        policy = ResolutionPolicy::kExactFit;
    }
    design_ = Size(width, height);
    policy_ = policy;
    recompute();
}

void GLView::recompute() {
    const float fw = frame_.width, fh = frame_.height;
    float sx = fw / design_.width, sy = fh / design_.height;
    // Starts again from the requested design, so an earlier policy's adjustment never carries
    // over.
    designShown_ = design_;
    switch (policy_) {
        case ResolutionPolicy::kExactFit:
            break;
        case ResolutionPolicy::kNoBorder:
            sx = sy = std::max(sx, sy);
            break;
        case ResolutionPolicy::kShowAll:
            sx = sy = std::min(sx, sy);
            break;
        case ResolutionPolicy::kFixedHeight:
            sx = sy;
            designShown_.width = ceilRatio(fw, design_.height, fh);
            break;
        case ResolutionPolicy::kFixedWidth:
            sy = sx;
            designShown_.height = ceilRatio(fh, design_.width, fw);
            break;
    }
    scaleX_ = sx;
    scaleY_ = sy;
    // Half the leftover on each side: positive for a border, negative for a crop. 768 x 1024 in
    // 1080 x 1920 gives y = 240 with kShowAll and x = -180 with kNoBorder.
    viewport_ = Vec2((fw - designShown_.width * sx) * 0.5f, (fh - designShown_.height * sy) * 0.5f);
    // The fixed policies fill the frame from its corner: the rounded-up width is at most a pixel wider.
    if (policy_ == ResolutionPolicy::kFixedHeight || policy_ == ResolutionPolicy::kFixedWidth)
        viewport_ = Vec2();
}

Size GLView::visibleSize() const {
    if (policy_ == ResolutionPolicy::kNoBorder) return Size(frame_.width / scaleX_, frame_.height / scaleY_);
    return designShown_;
}

Vec2 GLView::visibleOrigin() const {
    if (policy_ == ResolutionPolicy::kNoBorder) {
        const Size v = visibleSize();
        // In that kNoBorder case the scale is 1.875, so 576 of 768 points show and the origin is x
        // = 96.
        return Vec2((designShown_.width - v.width) * 0.5f, (designShown_.height - v.height) * 0.5f);
    }
    return Vec2();
}

Vec2 GLView::pixelsToPoints(Vec2 pixels) const {
    // The viewport offset is measured from the bottom, so y is flipped before it is subtracted.
    const float fromBottom = frame_.height - pixels.y;
    return Vec2((pixels.x - viewport_.x) / scaleX_, (fromBottom - viewport_.y) / scaleY_);
}

Vec2 GLView::pointsToPixels(Vec2 points) const {
    const float fromBottom = points.y * scaleY_ + viewport_.y;
    return Vec2(points.x * scaleX_ + viewport_.x, frame_.height - fromBottom);
}

Affine GLView::pointsToOutput(const GLView* view, int outputW, int outputH) {
    if (!view) return Affine{1, 0, 0, -1, 0, float(outputH)};
    // The mapping is affine, so the images of the origin and two unit points define it fully; ey.y
    // comes out negative because of the flip.
    const Vec2 origin = view->pointsToPixels(Vec2(0, 0));
    const Vec2 ex = view->pointsToPixels(Vec2(1, 0)) - origin;
    const Vec2 ey = view->pointsToPixels(Vec2(0, 1)) - origin;
    Affine m{ex.x, ex.y, ey.x, ey.y, origin.x, origin.y};
    const Size frame = view->frameSize();
    if (frame.width > 0 && frame.height > 0 && outputW > 0 && outputH > 0) {
        const float sx = float(outputW) / frame.width, sy = float(outputH) / frame.height;
        // The stretch multiplies from the left because it acts on frame pixels, after the points
        // are converted.
        if (sx != 1.0f || sy != 1.0f) m = Affine{sx, 0, 0, sy, 0, 0} * m;
    }
    return m;
}

}  // namespace engine
