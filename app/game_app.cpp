#include "app/game_app.h"

#include "app/scene_router.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/view.h"

using namespace engine;

std::unique_ptr<GameApp> g_game_app;

namespace {

constexpr float kDesignWidth = 768.0f;
constexpr float kDesignHeight = 1024.0f;
constexpr float kFrameInterval = 0.016666668f;

}  // namespace

GameApp::GameApp() = default;

GameApp::~GameApp() = default;

void GameApp::initContextAttributes() {
    ContextAttributes attributes;
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.multisamplingCount = 0;
    GLView::setContextAttributes(attributes);
}

bool GameApp::launch() {
    Director& director = Director::instance();
    // A second launch in the same process keeps the view the host already made.
    if (!director.view()) director.setView(GLView::create("Cat Salon"));

    director.setDisplayStats(false);
    director.setAnimationInterval(kFrameInterval);
    director.view()->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::kFixedHeight);

    if (MUSIC == 1) AudioEngine::instance().playBackgroundMusic("BG.mp3", true);

    Ptr<Scene> title = scene_router::title_scene();
    if (director.runningScene())
        director.replaceScene(title);
    else
        director.runWithScene(title);
    // The salon is built in the frame of the tap on play from some two hundred pictures: their sizes are
    // read while the title shows, so that frame opens none of them.
    director.textureCache().learnPictureSizesAhead();
    return true;
}

void GameApp::enterBackground() {
    Director::instance().stopAnimation();
    if (MUSIC == 1) {
        AudioEngine::instance().pauseBackgroundMusic();
        AudioEngine::instance().pauseAllEffects();
    }
}

void GameApp::enterForeground() {
    Director::instance().startAnimation();
    if (MUSIC == 1) {
        AudioEngine::instance().resumeBackgroundMusic();
        AudioEngine::instance().resumeAllEffects();
    }
}

void game_native_init(void* /*java_env*/) {
    log::print("main", "game_native_init: creating the application");
    // The old application goes first, so that it cannot unregister its successor as the current one.
    g_game_app.reset();
    g_game_app = std::make_unique<GameApp>();
}
