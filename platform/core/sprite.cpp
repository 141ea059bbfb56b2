/*
 * Shows a texture as one quad spanning the node's content box, tinted by the sprite's colour and
 * faded by the node's opacity. Both create functions and the file name overload end in
 * setTexture(Ptr), which swaps the texture and the content size together; draw relies on that size
 * for its corners.
 */
#include "platform/core/sprite.h"

#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/log.h"

namespace engine {

Ptr<Sprite> Sprite::create(const std::string& file) {
    Ptr<Sprite> s = make<Sprite>();
    s->setTexture(file);
    return s;
}

Ptr<Sprite> Sprite::createWithTexture(Ptr<Texture> texture) {
    Ptr<Sprite> s = make<Sprite>();
    if (!texture) log::warn("Sprite::createWithTexture: null texture; the sprite shows nothing");
    s->setTexture(std::move(texture));
    return s;
}

void Sprite::setTexture(const std::string& file) {
    setTexture(Director::instance().textureCache().get(file));
}

void Sprite::setTexture(Ptr<Texture> texture) {
    texture_ = std::move(texture);
    setContentSize(texture_ ? texture_->size() : Size());
}

const std::string& Sprite::textureName() const {
    static const std::string kNone;
    // A static empty string, so that a reference can be returned even without a texture.
    return texture_ ? texture_->name() : kNone;
}

void Sprite::draw(Canvas& canvas, const Affine& toWorld) const {
    if (!texture_ || opacity() == 0) return;
    const Size s = contentSize();
    const Vec2 corners[4] = {toWorld.apply({0, 0}), toWorld.apply({s.width, 0}),
                             toWorld.apply({s.width, s.height}), toWorld.apply({0, s.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    // The transform may rotate the quad, so the visibility test uses the upright box around all
    // four corners: a 10 x 10 sprite turned by 45 degrees needs a box about 14.1 wide and high.
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // Parked sprites (far off screen) cost nothing.
    if (!Rect(x0, y0, x1 - x0, y1 - y0).intersectsRect(canvas.visibleRect())) return;
    canvas.drawQuad(*texture_, corners, Color4{color_.r, color_.g, color_.b, std::uint8_t(opacity())});
}

}  // namespace engine
