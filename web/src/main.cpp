// The web build: the game in a page's canvas, with the mouse or the first finger as the finger, Escape
// and the browser's back button as the back key, and Web Audio for sound. Host requests are logged
// (the page has no activity to reach) and recorded, and the page can read the same state as a scripted
// run: Module.salonState() (see salon_post.js) returns the JSON of the runner's dump (state/).
#include <emscripten.h>

#include <memory>
#include <string>

#include "app/game_app.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/session_record.h"
#include "platform/core/view.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_host.h"
#include "state/game_state.h"

namespace {

// Where the build packs the pictures, particle definitions and sounds in the page's file system.
constexpr const char* kAssetDir = "/assets";

engine::WebHost* g_host = nullptr;

// The page has one thread (a build with threads would need cross-origin isolation headers that a plain
// static server does not send): pictures are decoded where they are asked for.
template <class Cache>
void decodeOnThisThread(Cache& cache) {
    if constexpr (requires { cache.setLoaderThreads(0); }) cache.setLoaderThreads(0);
}

}  // namespace

// The state as JSON text; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* salon_state() {
    // "time" and "frame" count the page's frames since launch (time as frames / 60, as a scripted run
    // counts it).
    const long long frames = g_host ? g_host->framesRun() : 0;
    static std::string text;
    text = game_state::state({frames, true, &MUSIC, game_state::inspectGame})
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text.c_str();
}

// The page's view size in CSS pixels and the point under a design position, for tests that tap where
// a button ended up: writes view pixels (origin top left) of the point (x, y) of the running scene.
extern "C" EMSCRIPTEN_KEEPALIVE void salon_points_to_pixels(float x, float y, float* out) {
    engine::Vec2 p{x, y};
    if (const engine::GLView* view = engine::Director::instance().view()) p = view->pointsToPixels(p);
    out[0] = p.x;
    out[1] = p.y;
}

int main() {
    engine::sessionRecord();  // Module.salonState() reports the audio, host and log records
    engine::log::setEcho(true);
    engine::resources::setSearchPaths({kAssetDir});
    decodeOnThisThread(engine::Director::instance().textureCache());
    engine::AudioEngine::instance().setBackend(engine::makeWebAudioBackend(kAssetDir));
    engine::HostBridge::instance().setBackend(engine::makeDesktopHostBackend());
    game_native_init(nullptr);
    if (!g_game_app) {
        engine::log::warn("web: the game made no application object");
        return 1;
    }
    static engine::WebHost host("#canvas");
    g_host = &host;
    // The page's per-frame work (its Photo button reads the frame just drawn).
    host.setFrameObserver([](long) {
        EM_ASM({
            if (Module.salonAfterFrame) Module.salonAfterFrame();
        });
    });
    if (!host.run(*g_game_app)) return 1;
    EM_ASM({
        if (Module.salonStarted) Module.salonStarted();
    });
    return 0;
}
