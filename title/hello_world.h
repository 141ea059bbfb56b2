// HelloWorld: the title scene. Animated picture, a play button that slides in and opens the salon, and
// more-games and rate buttons that ask the host. The back key is handed to the host.
#pragma once

#include "platform/core/events.h"
#include "platform/core/scene.h"
#include "platform/core/sprite.h"
#include "platform/particles/particle_system.h"

// X(type, name) for every member, in declaration order.
#define HELLO_WORLD_MEMBERS(X)                         \
    X(engine::Vec2, touch_location)                    \
    X(engine::Size, visible_size)                      \
    X(float, scale_x)                                  \
    X(float, scale_y)                                  \
    X(engine::Ptr<engine::Sprite>, main_bg)            \
    X(engine::Ptr<engine::Sprite>, main_item_1)        \
    X(engine::Ptr<engine::Sprite>, main_item_2)        \
    X(engine::Ptr<engine::Sprite>, main_item_3)        \
    X(engine::Ptr<engine::Sprite>, main_title)         \
    X(engine::Ptr<engine::Sprite>, main_character)     \
    X(engine::Ptr<engine::Sprite>, main_cat)           \
    X(engine::Ptr<engine::Sprite>, main_eye)           \
    X(engine::Ptr<engine::Sprite>, play_btn)           \
    X(engine::Ptr<engine::Sprite>, more_btn)           \
    X(engine::Ptr<engine::Sprite>, rate_btn)           \
    X(engine::Ptr<engine::ParticleSystem>, back_stars) \
    X(engine::Ptr<engine::ParticleSystem>, main_dryer_particles)

class HelloWorld : public engine::Layer {
  public:
    static engine::Ptr<engine::Scene> createScene();
    static engine::Ptr<HelloWorld> create();

    ~HelloWorld() override;
    bool init() override;

#define X(type, name) type name{};
    HELLO_WORLD_MEMBERS(X)
#undef X

    template <class Visitor>
    void visit_members(Visitor&& visit) {
#define X(type, name) visit(#name, name);
        HELLO_WORLD_MEMBERS(X)
#undef X
    }

    bool onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    void onKeyReleased(int keyCode);
    void load_btn_3(float dt);

  private:
    // A design position (768 x 1024 space) in layer points, computed in double precision.
    engine::Vec2 design(double x, double y) const;
    // A sprite at a design position with the design scale, added to the layer.
    engine::Ptr<engine::Sprite> addSprite(const char* file, double x, double y, int z);
    // The buttons' click, heard only with the sound on.
    void playClick() const;
    // Moves the rate button in from the right edge where its layer spot would put it (partly) off screen.
    void keepRateButtonOnScreen();
};
