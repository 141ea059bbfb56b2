// The salon's factories and the order in which a salon is put together.
#include "salon/level_screen_1.h"

#include "salon/interaction/drag.h"

#include "app/ad_call_jni.h"
#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/events.h"

using namespace engine;

Ptr<Scene> Level_Screen_1::createScene() {
    Ptr<Scene> scene = Scene::create();
    Ptr<Level_Screen_1> layer = create();
    if (layer) scene->addChild(layer);
    return scene;
}

Ptr<Level_Screen_1> Level_Screen_1::create() {
    // Every member has a zero initialiser, so a fresh object is the unkempt cat's state before init.
    Ptr<Level_Screen_1> layer = make<Level_Screen_1>();
    if (!layer->init()) return nullptr;  // the last reference goes, and the half-built layer with it
    return layer;
}

// Every node belongs to the scene graph and every listener and timer is dropped by the node base.
Level_Screen_1::~Level_Screen_1() = default;

void Level_Screen_1::onExit() {
    salon_drag::stop_loop(burst_sound_playing, burst_sound_id);
    salon_drag::stop_loop(tweezer_sound_playing, tweezer_sound_id);
    salon_drag::stop_loop(shower_sound_playing, shower_sound_id);
    Layer::onExit();
}

void Level_Screen_1::draw(Canvas& canvas, const Affine& /*toWorld*/) const {
    // A look ahead (the fade still showing the title) must not wait for the pictures.
    if (!pictures_loading_ || canvas.isLookAhead()) return;
    pictures_loading_ = false;
    Director::instance().textureCache().finishBackgroundLoading();
}

bool Level_Screen_1::init() {
    if (!Layer::init()) return false;

    // Every salon that starts is a chance for the host to show its advertisement.
    AdCall_Jni::showFullScreenAd();

    EventDispatcher& events = Director::instance().events();
    // Bound to the layer, so the touch lock pauses the back key together with the touches.
    key_listener = KeyListener::create();
    key_listener->onKeyReleased = [this](int keyCode) { onKeyReleased(keyCode); };
    events.addListener(key_listener, this);

    phase = 1;
    settings_closed = true;

    visible_size = Director::instance().visibleSize();
    scale_x = visible_size.width / 768.0f;
    scale_y = visible_size.height * (1.0f / 1024.0f);

    // Load every salon picture anew and let the previous screen's pictures go. Without a canvas the
    // pictures decode on worker threads while the figure and the desk are put together, and the batch
    // ends once they stand. A host that draws starts the workers once the tap's frame is drawn (building
    // and drawing that frame keep the CPUs), leaves them to it while the fade still shows the screen
    // before, and ends the batch when it first draws the salon (draw below); a picture drawn before that
    // waits for its own pixels.
    const bool drawing = Director::instance().canvas() != nullptr;
    Director::instance().textureCache().removeAllTextures();
    Director::instance().textureCache().beginBackgroundLoading(drawing ? TextureCache::Workers::afterFrame
                                                                       : TextureCache::Workers::now);

    build_cat_figure();
    build_desk();

    settings_closed = true;
    align_menu_and_audio();
    pictures_loading_ = drawing;
    if (!pictures_loading_) Director::instance().textureCache().finishBackgroundLoading();

    // Not swallowing: the listener is the last to be offered a touch anyway, and the menu above
    // takes the taps on its enabled items before the salon sees them.
    touch_listener = TouchListener::create();
    touch_listener->swallowTouches = false;
    touch_listener->onBegan = [this](Touch& touch) { return onTouchBegan(touch); };
    touch_listener->onMoved = [this](Touch& touch) { onTouchMoved(touch); };
    touch_listener->onEnded = [this](Touch& touch) { onTouchEnded(touch); };
    touch_listener->onCancelled = [this](Touch& touch) { onTouchCancelled(touch); };
    events.addListener(touch_listener, this);

    // The first blink; from then on the blink keeps itself going.
    scheduleOnce(&Level_Screen_1::close_eye_animation, 1.0f);
    return true;
}
