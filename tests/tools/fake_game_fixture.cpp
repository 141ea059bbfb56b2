/*
 * Implements a small application whose layer turns touches and keys into fields, log lines and
 * host calls that a test can read back. The hooks create and destroy the application; its launch
 * sets up the view, then shows a scene holding a new FakeLayer. The layer's init registers the
 * listeners, whose callbacks update its members, and the inspect hook later finds the layer in a
 * scene and dumps those members. The music switch and both counters live at file level, so they
 * outlast any one application or layer.
 */
#include "fake_game_fixture.h"

#include <memory>

#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/events.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/view.h"
#include "state/state_json.h"

namespace fake_game {

// Launch, background and foreground all test this for 1, and the music hook hands out its address,
// so a change through that pointer affects the next of these calls.
int music = 1;
int launches = 0;

namespace {

std::unique_ptr<FakeApp> g_app;
// Numbers the layers, so a dump shows whether the scene was replaced. It keeps counting across
// nativeInit and restarts only in destroyApp.
int g_generation = 0;

void askHost(const char* name) {
    engine::HostMethod method;
    auto& bridge = engine::HostBridge::instance();
    // A host without the method is skipped silently.
    if (!bridge.findStaticMethod(method, "org/example/Host", name, "()V")) return;
    bridge.callStaticVoidMethod(method);
    bridge.release(method);
}

}  // namespace

engine::Ptr<engine::Scene> FakeLayer::createScene() {
    auto scene = engine::Scene::create();
    auto layer = engine::make<FakeLayer>();
    layer->init();
    scene->addChild(layer);
    return scene;
}

bool FakeLayer::init() {
    if (!Layer::init()) return false;
    generation = ++g_generation;
    visible_size = engine::Director::instance().visibleSize();
    // The design height is fixed, so the visible width follows the screen shape: 1080 x 1920 gives
    // 1080 * 1024 / 1920 = 576 points, and 576 / 768 = 0.75.
    scale_x = visible_size.width / 768.0f;
    button = engine::Sprite::create("no_such_picture.png");
    button->setPosition(100, 200);
    addChild(button, 3);
    // Only slot 2 is filled, so a dump of the array covers both set and unset entries.
    thumbs[2] = engine::Sprite::create("no_such_picture.png");
    addChild(thumbs[2]);
    thumbs[2]->setPosition(40, 50);

    auto touch = engine::TouchListener::create();
    touch->onBegan = [this](engine::Touch& t) {
        touch_location = convertTouchToNodeSpace(t);
        touch_pixels = t.locationInView();
        touching = true;
        return true;
    };
    // Moves leave touch_pixels alone; it keeps the position where the touch began until the touch
    // ends.
    touch->onMoved = [this](engine::Touch& t) {
        touch_location = convertTouchToNodeSpace(t);
        ++moves;
    };
    touch->onEnded = [this](engine::Touch& t) {
        touch_location = convertTouchToNodeSpace(t);
        touch_pixels = t.locationInView();
        touching = false;
        engine::log::print("game", "x==>%f,y==>%f", touch_location.x, touch_location.y);
    };
    // A cancelled touch keeps its last position and writes no log line, unlike one that ends.
    touch->onCancelled = [this](engine::Touch&) { touching = false; };
    engine::Director::instance().events().addListener(touch, this);

    auto key = engine::KeyListener::create();
    key->onKeyReleased = [](int code) {
        if (code == engine::kKeyBack) askHost("BackButtonClicked");
        if (code == engine::kKeyEnter)
            engine::Director::instance().replaceScene(engine::TransitionFade::create(0.5f, createScene()));
    };
    engine::Director::instance().events().addListener(key, this);
    return true;
}

bool FakeApp::launch() {
    ++launches;
    auto& director = engine::Director::instance();
    // An existing view is kept, so a screen size chosen before launch survives; the design
    // resolution is applied again each time.
    if (!director.view()) director.setView(engine::GLView::create("fake"));
    director.view()->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::kFixedHeight);
    director.setAnimationInterval(1.0f / 60.0f);
    if (music == 1) engine::AudioEngine::instance().playBackgroundMusic("BG.mp3", true);
    // On a second launch a scene is already running and must be replaced, not started.
    if (director.runningScene())
        director.replaceScene(FakeLayer::createScene());
    else
        director.runWithScene(FakeLayer::createScene());
    return true;
}

void FakeApp::enterBackground() {
    engine::Director::instance().stopAnimation();
    if (music == 1) engine::AudioEngine::instance().pauseBackgroundMusic();
}

void FakeApp::enterForeground() {
    engine::Director::instance().startAnimation();
    if (music == 1) engine::AudioEngine::instance().resumeBackgroundMusic();
}

salon_script::GameHooks hooks() {
    salon_script::GameHooks h;
    h.nativeInit = [] {
        engine::log::print("main", "fake native init");
        // Destroys the old application before the new one is constructed; assignment alone would
        // let the two overlap.
        g_app.reset();
        g_app = std::make_unique<FakeApp>();
    };
    h.app = []() -> engine::Application* { return g_app.get(); };
    h.destroyApp = [] {
        g_app.reset();
        g_generation = 0;
    };
    h.music = [] { return &music; };
    // Looks only at the scene's direct children. Without a FakeLayer among them it returns false
    // and leaves the outputs unwritten.
    h.inspect = [](engine::Node* scene, std::string* name, engine::Node** layer, nlohmann::json* members) {
        for (const auto& child : scene->children()) {
            if (auto* fake = dynamic_cast<FakeLayer*>(child.get())) {
                *name = "title";
                *layer = fake;
                game_state::MemberDump dump(members, scene);
                fake->visit_members(dump);
                return true;
            }
        }
        return false;
    };
    return h;
}

}  // namespace fake_game
