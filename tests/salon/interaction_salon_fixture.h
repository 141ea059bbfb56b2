// A salon on the headless host, with finger input in layer points, for the touch and cleaning tests.
// The screen is 768 x 1024 pixels, so design units, layer points and pixels (y flipped) coincide.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

#include "app/game_app.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/headless.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/session_record.h"
#include "salon/level_screen_1.h"

namespace touch_test {

using namespace engine;

constexpr int kWidth = 768;
constexpr int kHeight = 1024;
constexpr int kFramesPerSecond = 60;

class SalonTest : public ::testing::Test {
  protected:
    SalonTest() : driver(kWidth, kHeight) {}

    void SetUp() override {
        log::setEcho(false);
        resources::setSearchPaths({SALON_ASSET_DIR});
        Director::instance().reset();
        AudioEngine::instance().clearRecord();
        HostBridge::instance().setBackend(makeDesktopHostBackend());
        MUSIC = 1;
        game_native_init(nullptr);
        ASSERT_TRUE(driver.launch(*g_game_app));
        driver.frames(1);
        Director::instance().replaceScene(Level_Screen_1::createScene());
        driver.frames(1);
        s = salon();
        ASSERT_NE(s, nullptr) << "the salon did not start";
        // Past the drop-down's closing slide, so the menu lies where it rests.
        driver.frames(40);
    }

    void TearDown() override {
        Director::instance().reset();
        MUSIC = 1;
    }

    static Level_Screen_1* salon() {
        Scene* scene = Director::instance().runningScene();
        if (!scene) return nullptr;
        for (const Ptr<Node>& child : scene->children()) {
            if (auto* layer = dynamic_cast<Level_Screen_1*>(child.get())) return layer;
        }
        return nullptr;
    }

    // --- fingers, in layer points ---
    static Vec2 pixels(Vec2 p) { return Vec2(p.x, static_cast<float>(kHeight) - p.y); }
    void down(Vec2 p) { driver.touchDown(pixels(p)); }
    void move(Vec2 p) { driver.touchMove(pixels(p)); }
    void up(Vec2 p) { driver.touchUp(pixels(p)); }
    void cancel(Vec2 p) { driver.touchCancel(pixels(p)); }
    void tap(Vec2 p) {
        down(p);
        up(p);
    }
    void seconds(float t) { driver.frames(static_cast<int>(t * kFramesPerSecond + 0.5f)); }

    // The finger point that puts a contact dot held at `dot_offset` on the centre of `target`.
    static Vec2 finger_for(const Node* target, Vec2 dot_offset) {
        const Rect box = target->boundingBox();
        return Vec2(box.midX() - dot_offset.x, box.midY() - dot_offset.y);
    }
    static Vec2 centre(const Node* node) {
        const Rect box = node->boundingBox();
        return Vec2(box.midX(), box.midY());
    }

    // `count` moves around `at`, one pixel apart in turn so that every one is a real movement.
    void rub(Vec2 at, int count) {
        for (int i = 0; i < count; ++i) move(Vec2(at.x + static_cast<float>(i % 2), at.y));
    }

    // --- what the audio engine was asked for ---
    std::size_t audio_mark() const { return engine::sessionRecord().audioCalls().size(); }
    static int count_calls(const std::string& op, const std::string& file, std::size_t since = 0) {
        const auto& calls = engine::sessionRecord().audioCalls();
        int n = 0;
        for (std::size_t i = since; i < calls.size(); ++i) {
            if (calls[i].op == op && calls[i].file.find(file) != std::string::npos) ++n;
        }
        return n;
    }
    static bool is_looping(unsigned id) { return AudioEngine::instance().loopingEffects().count(id) != 0; }
    static bool any_loop_of(const std::string& file) {
        const auto& calls = engine::sessionRecord().audioCalls();
        for (const AudioCall& c : calls) {
            if (c.op == "play_effect" && c.loop && c.file.find(file) != std::string::npos &&
                is_looping(c.id)) {
                return true;
            }
        }
        return false;
    }

    static bool at(const Node* node, double x, double y) {
        return node && std::abs(node->position().x - x) < 0.01 && std::abs(node->position().y - y) < 0.01;
    }
    static bool parked(const Node* node) { return at(node, 5000, 5000); }

    HeadlessDriver driver;
    Level_Screen_1* s = nullptr;
};

// Offsets of the cleaning tools' contact dots from the finger.
constexpr Vec2 kShampooDot{-40, 110};
constexpr Vec2 kDryerDot{-130, 85};
constexpr Vec2 kCombDot{-130, 80};

using Flag = int Level_Screen_1::*;

// The thirteen tools that finishing the comb on both sides enables, all at once.
inline constexpr Flag kUnlockedByTheComb[] = {
    &Level_Screen_1::scissor_enabled,      &Level_Screen_1::grow_spray_enabled,
    &Level_Screen_1::ju_comb_enabled,      &Level_Screen_1::curly_enabled,
    &Level_Screen_1::straightener_enabled, &Level_Screen_1::hair_dye_enabled,
    &Level_Screen_1::ear_color_enabled,    &Level_Screen_1::nail_cutter_enabled,
    &Level_Screen_1::hair_band_enabled,    &Level_Screen_1::belt_enabled,
    &Level_Screen_1::locket_enabled,       &Level_Screen_1::eye_enabled,
    &Level_Screen_1::food_enabled,
};

// What the cleaning leaves for the later tools, set directly instead of played: the shampoo marked done
// (so the tray of phase 1 cannot hand it out again), the comb shut, all_tools_unlocked and the given
// tools enabled. The hair itself is left as it is.
inline void finish_cleaning(Level_Screen_1& s, std::span<const Flag> enabled = kUnlockedByTheComb) {
    s.shampoo_done = 1;
    s.comb_enabled = 0;
    for (Flag f : enabled) s.*f = 1;
    s.all_tools_unlocked = 1;
}

// The same with only `tool` enabled, for a test of that one tool.
inline void finish_cleaning_for(Level_Screen_1& s, Flag tool) {
    finish_cleaning(s, std::span(&tool, 1));
}

}  // namespace touch_test
