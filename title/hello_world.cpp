// The title scene: construction, its animations and timer, and its touch and key handlers.
#include "title/hello_world.h"

#include <algorithm>

#include "app/ad_call_jni.h"
#include "app/scene_router.h"
#include "app/sound_switch.h"
#include "platform/core/actions.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/log.h"

using namespace engine;

namespace {

// The play button's place once it has slid in, and the title's once it has dropped in.
constexpr double kPlayX = 392.984833, kPlayY = 159.578857;
constexpr double kTitleX = 512.788025, kTitleY = 765.583496;

}  // namespace

Ptr<Scene> HelloWorld::createScene() {
    Ptr<Scene> scene = Scene::create();
    if (Ptr<HelloWorld> layer = create()) scene->addChild(layer);
    return scene;
}

Ptr<HelloWorld> HelloWorld::create() {
    // Every member has a zero initialiser, so a fresh object starts as the table says.
    Ptr<HelloWorld> layer = make<HelloWorld>();
    if (!layer->init()) return nullptr;  // the last reference goes, and the half-built layer with it
    return layer;
}

HelloWorld::~HelloWorld() = default;

Vec2 HelloWorld::design(double x, double y) const {
    return Vec2(static_cast<float>(x * static_cast<double>(scale_x)),
                static_cast<float>(y * static_cast<double>(scale_y)));
}

Ptr<Sprite> HelloWorld::addSprite(const char* file, double x, double y, int z) {
    Ptr<Sprite> sprite = Sprite::create(file);
    sprite->setPosition(design(x, y));
    sprite->setScale(scale_x, scale_y);
    addChild(sprite, z);
    return sprite;
}

void HelloWorld::playClick() const {
    if (MUSIC == 1) AudioEngine::instance().playEffect("Button.mp3", false, 1.0f, 0.0f, 1.0f);
}

// The layer spot x 530 lies beyond the visible width of tall phone screens (461 points at 20:9), where
// the player could never reach the button. There, and only there, its box stands in from the right edge
// by the margin the more-games box keeps from the left edge. The tap test follows, being the same box.
void HelloWorld::keepRateButtonOnScreen() {
    const float left = Director::instance().visibleOrigin().x;
    const float right = left + visible_size.width;
    const Rect box = rate_btn->boundingBox();
    if (box.maxX() <= right) return;
    const float margin = std::max(more_btn->boundingBox().minX() - left, 0.0f);
    const Vec2 at = rate_btn->position();
    rate_btn->setPosition(at.x - (box.maxX() - (right - margin)), at.y);
}

bool HelloWorld::init() {
    if (!Layer::init()) return false;

    EventDispatcher& events = Director::instance().events();
    Ptr<KeyListener> keys = KeyListener::create();
    keys->onKeyReleased = [this](int keyCode) { onKeyReleased(keyCode); };
    events.addListener(keys, this);

    visible_size = Director::instance().visibleSize();
    scale_x = visible_size.width / 768.0f;
    scale_y = visible_size.height * (1.0f / 1024.0f);

    main_bg = addSprite("mainscreen_bg.png", 384, 512, 0);

    back_stars = ParticleSystem::create("Back_Stars.plist");
    back_stars->setPosition(design(384, 512));
    back_stars->setScale(scale_x, scale_y);
    addChild(back_stars, 0);

    // The three items share one spot and are drawn around the cat: one behind it, two in front.
    main_item_1 = addSprite("mainscreen_item_1.png", 542.738892, 455.093475, 0);
    main_cat = addSprite("mainscreen_cat.png", 474.850372, 323.309937, 0);
    main_item_2 = addSprite("mainscreen_item_2.png", 542.738892, 455.093475, 0);
    main_item_3 = addSprite("mainscreen_item_3.png", 542.738892, 455.093475, 0);

    main_dryer_particles = ParticleSystem::create("main_drayer_part.plist");
    main_dryer_particles->setPosition(design(460, 575));
    main_dryer_particles->setScale(scale_x, scale_y);
    addChild(main_dryer_particles, 0);

    main_character = addSprite("mainscreen_charector.png", 261.201294, 410.167267, 0);

    main_eye = addSprite("mainscreen_eye_1.png", 164.360352, 706.680298, 0);
    main_eye->runAction(
        RepeatForever::create(Animate::create(Animation::fromPattern("mainscreen_eye_%d.png", 1, 5, 0.3f))));

    // Starts above the screen and drops in, breathing and rocking from the first frame on.
    main_title = addSprite("mainscreen_title.png", kTitleX, 1765.583496, 3);
    main_title->runAction(easeBackInOut(MoveTo::create(1.5f, design(kTitleX, kTitleY))));
    main_title->runAction(RepeatForever::create(Sequence::create({
        ScaleTo::create(2.0f, 0.9f * scale_x, 0.9f * scale_y),
        ScaleTo::create(2.0f, scale_x, scale_y),
    })));
    main_title->runAction(RepeatForever::create(Sequence::create({
        RotateTo::create(0.5f, 2.0f),
        RotateTo::create(0.5f, -2.0f),
    })));

    // Waits right of the screen until load_btn_3 slides it in.
    play_btn = Sprite::create("mainscreen_play_btn.png");
    play_btn->setPosition(design(1592.984833, kPlayY));
    play_btn->setScale(0.8f * scale_y);
    addChild(play_btn, 0);
    play_btn->runAction(RepeatForever::create(Sequence::create({
        ScaleTo::create(1.0f, 1.1f * scale_x, 1.1f * scale_y),
        ScaleTo::create(1.0f, scale_x, 0.8f * scale_y),
    })));

    // The two small buttons keep their layer spots on screen shapes where they fit; only their size
    // follows the shape.
    more_btn = Sprite::create("more.png");
    more_btn->setPosition(50, 70);
    more_btn->setScale(scale_x, 0.8f * scale_y);
    addChild(more_btn, 10);

    rate_btn = Sprite::create("star.png");
    rate_btn->setPosition(530, 70);
    rate_btn->setScale(scale_x, 0.8f * scale_y);
    keepRateButtonOnScreen();
    addChild(rate_btn, 10);

    Ptr<TouchListener> touches = TouchListener::create();
    touches->swallowTouches = false;
    touches->onBegan = [this](Touch& touch) { return onTouchBegan(touch); };
    touches->onMoved = [this](Touch& touch) { onTouchMoved(touch); };
    touches->onEnded = [this](Touch& touch) { onTouchEnded(touch); };
    events.addListener(touches, this);

    scheduleOnce(&HelloWorld::load_btn_3, 1.0f);
    return true;
}

void HelloWorld::load_btn_3(float /*dt*/) {
    play_btn->runAction(easeBackInOut(MoveTo::create(1.0f, design(kPlayX, kPlayY))));
}

bool HelloWorld::onTouchBegan(Touch& touch) {
    touch_location = convertTouchToNodeSpace(touch);

    // Three separate tests: a point inside two boxes sets off both buttons.
    if (play_btn->boundingBox().containsPoint(touch_location)) {
        float scale = (scale_x + scale_y) / 2.0f;
        play_btn->runAction(Sequence::create({
            ScaleTo::create(0.2f, 1.1f * scale),
            ScaleTo::create(0.2f, scale),
        }));
        playClick();
        Director::instance().replaceScene(TransitionFade::create(0.5f, scene_router::salon_scene()));
    }
    if (more_btn->boundingBox().containsPoint(touch_location)) {
        playClick();
        AdCall_Jni::MoreGame();
    }
    if (rate_btn->boundingBox().containsPoint(touch_location)) {
        playClick();
        AdCall_Jni::RateGame();
    }
    return true;
}

void HelloWorld::onTouchMoved(Touch& touch) {
    touch_location = convertTouchToNodeSpace(touch);
}

void HelloWorld::onTouchEnded(Touch& touch) {
    touch_location = convertTouchToNodeSpace(touch);
    log::print("game", "x==>%f,y==>%f", touch_location.x, touch_location.y);
}

void HelloWorld::onKeyReleased(int keyCode) {
    if (keyCode == kKeyBack) AdCall_Jni::BackButtonClicked();
}
