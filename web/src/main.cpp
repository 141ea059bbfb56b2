// The web build: the game in a page's canvas, with the mouse or the first finger as the finger, Escape
// and the browser's back button as the back key, and Web Audio for sound. Host requests are logged
// (the page has no activity to reach) and recorded, and the page can read the same state as a scripted
// run: Module.salonState() (see salon_post.js) returns the JSON of the runner's dump.
#include <emscripten.h>

#include <memory>
#include <string>

#include "app/game_app.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/view.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_host.h"
#include "tools/runner/script_runner.h"
#include "tools/runner/state_dump.h"

namespace {

// Where the build packs the pictures, particle definitions and sounds in the page's file system.
constexpr const char* kAssetDir = "/assets";

engine::WebHost* g_host = nullptr;

using nlohmann::json;

// The fields of the runner's state, read off the running page. "time" and "frame" count the page's
// frames since launch (time as frames / 60, as a scripted run counts it).
json pageState() {
    engine::Director& director = engine::Director::instance();
    const long frames = g_host ? g_host->framesRun() : 0;
    json j;
    j["time"] = salon_script::seconds(double(frames) / 60.0);
    j["frame"] = frames;
    j["game_time"] = salon_script::seconds(director.time());

    engine::Scene* running = director.runningScene();
    engine::Node* layerScene = running;
    bool transition = director.isInTransition();
    if (auto* fade = dynamic_cast<engine::TransitionFade*>(running)) {
        transition = true;
        if (fade->inScene()) layerScene = fade->inScene();
    }
    std::string name;
    engine::Node* layer = nullptr;
    json members = json::object();
    json scene = nullptr;
    if (layerScene) {
        static const salon_script::GameHooks hooks = salon_script::gameHooks();
        scene = hooks.inspect(layerScene, &name, &layer, &members) ? json(name) : json("other");
        if (transition) scene = "transition";
    }
    j["scene"] = scene;
    if (const engine::GLView* view = director.view()) {
        const engine::Size size = view->visibleSize();
        j["visible_size"] = {salon_script::number(size.width), salon_script::number(size.height)};
    } else {
        j["visible_size"] = nullptr;
    }
    j["MUSIC"] = MUSIC;
    j["listeners_paused"] = layer ? director.events().isPausedFor(layer) : false;
    j["node_count"] = running ? running->countNodes() : 0;
    j["members"] = std::move(members);
    j["audio"] = salon_script::audioJson();
    j["host"] = salon_script::hostJson();
    j["log"] = salon_script::logJson();
    return j;
}

// The page has one thread (a build with threads would need cross-origin isolation headers that a plain
// static server does not send): pictures are decoded where they are asked for.
template <class Cache>
void decodeOnThisThread(Cache& cache) {
    if constexpr (requires { cache.setLoaderThreads(0); }) cache.setLoaderThreads(0);
}

}  // namespace

// The state as JSON text; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* salon_state() {
    static std::string text;
    text = pageState().dump(-1, ' ', false, json::error_handler_t::replace);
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
    if (!host.run(*g_game_app)) return 1;
    EM_ASM({
        if (Module.salonStarted) Module.salonStarted();
    });
    return 0;
}
