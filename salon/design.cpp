// Design-coordinate helpers shared by every part of the salon.
#include "app/sound_switch.h"
#include "platform/core/actions.h"
#include "platform/core/audio.h"
#include "salon/level_screen_1.h"

using namespace engine;

// Multiplies in double and narrows to float at the end; with scale_x 0.5 and scale_y 0.75,
// design(384, 512) gives (192, 384).
Vec2 Level_Screen_1::design(double x, double y) const {
    return Vec2(static_cast<float>(x * static_cast<double>(scale_x)),
                static_cast<float>(y * static_cast<double>(scale_y)));
}

void Level_Screen_1::place(Node* node, double x, double y) const {
    if (node) node->setPosition(design(x, y));
}

// Parking only moves the node: it stays in the scene, and a move action still running on it would
// pull it back.
void Level_Screen_1::park(Node* node) const { place(node, 5000, 5000); }

void Level_Screen_1::place_at_offset(Node* node, double dx, double dy) const {
    // touch_location is added unscaled; only the offset is in design units.
    if (node) node->setPosition(touch_location + design(dx, dy));
}

void Level_Screen_1::scale_sprite(Node* node, float f) const {
    if (node) node->setScale(f * scale_x, f * scale_y);
}

SpriteRef Level_Screen_1::add_sprite(const char* image, double x, double y, int z) {
    SpriteRef s = Sprite::create(image);
    place(s.get(), x, y);
    scale_sprite(s.get());
    addChild(s, z);
    return s;
}

ParticlesRef Level_Screen_1::add_particles(const char* definition, double x, double y, int z) {
    ParticlesRef p = ParticleSystem::create(definition);
    place(p.get(), x, y);
    // One factor for both axes, where sprites get scale_x and scale_y separately.
    p->setScale(scale_y);
    addChild(p, z);
    return p;
}

void Level_Screen_1::bounce(Node* node) const {
    if (!node) return;
    // Both targets are absolute, so repeated bounces do not build up, but a node scaled by another
    // factor ends at the plain scale.
    node->runAction(Sequence::create({ScaleTo::create(0.2f, scale_x * 1.1f, scale_y * 1.1f),
                                      ScaleTo::create(0.2f, scale_x, scale_y)}));
}

void Level_Screen_1::play_effect(const char* file) {
    if (MUSIC == 1) AudioEngine::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}
