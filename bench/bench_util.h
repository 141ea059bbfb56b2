// Shared pieces of the salon benchmarks: a headless game with the salon on screen, a clock, medians.
// Every figure we hold ourselves to is a ratio of two things measured side by side in one run, with
// their repetitions interleaved, because the machines we run on are shared and noisy.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/headless.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/session_record.h"
#include "platform/core/view.h"
#include "salon/level_screen_1.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

inline double sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

// One line of the verdict: the ratio, the target and whether it is met.
inline bool verdict(const char* what, double ratio, double target, const char* extra = "") {
    const bool ok = ratio <= target;
    std::printf("%-58s ratio %.3f  target <= %.2f  %s%s\n", what, ratio, target, ok ? "MET" : "NOT MET",
                extra);
    return ok;
}

// A game whose pictures are missing loads and draws almost nothing: its figures would mean nothing, so
// a bench stops (status 2) before it measures one.
inline void requireAssets() {
    if (std::filesystem::exists(std::string(SALON_ASSET_DIR) + "/mainscreen_bg.png")) return;
    std::fprintf(stderr, "the game's pictures are not in %s: build the game_assets target first\n",
                 SALON_ASSET_DIR);
    std::exit(2);
}

// The game launched on the headless host, at 768 x 1024 (as the salon tests run it) unless told otherwise.
class Game {
  public:
    explicit Game(int widthPixels = 768, int heightPixels = 1024) : driver_(widthPixels, heightPixels) {
        engine::log::setEcho(false);
        engine::resources::setSearchPaths({SALON_ASSET_DIR});
        requireAssets();
        engine::Director::instance().reset();
        engine::sessionRecord();  // kept as the tests keep it, so the figures compare with theirs
        engine::AudioEngine::instance().clearRecord();
        engine::HostBridge::instance().setBackend(engine::makeDesktopHostBackend());
        MUSIC = 1;
        game_native_init(nullptr);
        driver_.launch(*g_game_app);
        driver_.frames(1);
    }
    ~Game() { engine::Director::instance().reset(); }

    engine::HeadlessDriver& driver() { return driver_; }

    static Level_Screen_1* salon() {
        engine::Scene* scene = engine::Director::instance().runningScene();
        if (!scene) return nullptr;
        for (const engine::Ptr<engine::Node>& child : scene->children()) {
            if (auto* layer = dynamic_cast<Level_Screen_1*>(child.get())) return layer;
        }
        return nullptr;
    }

    // The salon straight on screen (no fade), and `frames` frames run.
    Level_Screen_1* enterSalon(int frames = 1) {
        engine::Director::instance().replaceScene(Level_Screen_1::createScene());
        driver_.frames(frames);
        return salon();
    }

    // The layer-space centre of a member's node of the running salon, as the runner's coordinates take it.
    static std::string at(engine::Node* node) {
        Level_Screen_1* s = salon();
        if (!node || !s) return "5000 5000";
        const engine::Rect box = node->boundingBox();
        engine::Vec2 c(box.midX(), box.midY());
        if (node->parent()) c = s->convertToNodeSpace(node->parent()->convertToWorldSpace(c));
        return std::to_string(c.x) + " " + std::to_string(c.y);
    }
    // Whether a member's node of the running salon stands inside the screen (a tray page shows it).
    static bool onScreen(engine::Node* node) {
        Level_Screen_1* s = salon();
        if (!node || !s || !node->isVisible()) return false;
        engine::Vec2 c = node->position();
        if (node->parent()) c = s->convertToNodeSpace(node->parent()->convertToWorldSpace(c));
        return c.x > 0 && c.x < 768 && c.y > 0 && c.y < 1024;
    }

    // Finger input in layer points, through the view to its pixels (y down).
    static engine::Vec2 pixels(engine::Vec2 p) {
        const engine::GLView* view = engine::Director::instance().view();
        return view ? view->pointsToPixels(p) : engine::Vec2(p.x, 1024.0f - p.y);
    }
    void down(engine::Vec2 p) { driver_.touchDown(pixels(p)); }
    void move(engine::Vec2 p) { driver_.touchMove(pixels(p)); }
    void up(engine::Vec2 p) { driver_.touchUp(pixels(p)); }

  private:
    engine::HeadlessDriver driver_;
};

}  // namespace bench
