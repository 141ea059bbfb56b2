// A salon on the headless host for the hair tool tests, with finger input in layer points and short cuts
// to a combed cat. The screen is 768 x 1024 pixels, so design units, layer points and pixels (y flipped)
// coincide.
//
// comb_both_sides() sets directly what finishing the comb on both sides leaves behind, instead of
// rubbing through the whole cleaning chain:
//   comb_left_done, comb_right_done = 1; left_long, right_long = 1 (short and medium 0);
//   comb_enabled = 0; scissor_enabled, grow_spray_enabled, ju_comb_enabled, curly_enabled,
//   straightener_enabled, hair_dye_enabled, ear_color_enabled, nail_cutter_enabled, hair_band_enabled,
//   belt_enabled, locket_enabled, eye_enabled, food_enabled, all_tools_unlocked = 1;
//   left_big_hair, right_big_hair at opacity 255 and left_hair, right_hair at 0 (the long straight look).
// One test plays the real cleaning chain with fingers to show the short cut matches it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/game_app.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/headless.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "salon/effects/hair_model.h"
#include "salon/level_screen_1.h"
#include "interaction_salon_fixture.h"

namespace hair_test {

using namespace engine;
using salon_hair::Curl;
using salon_hair::SideHair;
using salon_hair::Stage;
using L = Level_Screen_1;

// Where each hair tool's contact dot sits from the finger, and its sprites.
struct ToolSprites {
    int id;
    SpriteRef L::*desk;
    SpriteRef L::*hand;
    SpriteRef L::*dot;
    Vec2 dot_offset;
    int phase;
};

inline const ToolSprites& tool_sprites(int id) {
    static const ToolSprites kTools[] = {
        {4, &L::scissor_desk, &L::scissor, &L::scissor_dot, {-70, 150}, 1},
        {5, &L::grow_spray_desk, &L::grow_spray, &L::grow_spray_dot, {-50, 160}, 2},
        {7, &L::curly_desk, &L::curly_comb, &L::curly_dot, {-80, 80}, 2},
        {8, &L::straightener_desk, &L::straightener, &L::straightener_dot, {-110, 90}, 2},
    };
    for (const ToolSprites& t : kTools) {
        if (t.id == id) return t;
    }
    ADD_FAILURE() << "no hair tool " << id;
    return kTools[0];
}

// The look of one side: opacity of each of its six layers, [stage][curl].
struct Look {
    int opacity[3][2];
    bool operator==(const Look&) const = default;
};

inline std::string to_string(const Look& l) {
    std::string out;
    for (int st = 0; st < 3; ++st) {
        out.append("[").append(std::to_string(l.opacity[st][0])).append(",");
        out.append(std::to_string(l.opacity[st][1])).append("]");
    }
    return out;
}

// Stage and curl flags plus change flags of one side.
struct Flags {
    int stage[3];
    int curly;
    int change[3];
    bool operator==(const Flags&) const = default;
};

inline std::string to_string(const Flags& f) {
    return "stage " + std::to_string(f.stage[0]) + std::to_string(f.stage[1]) + std::to_string(f.stage[2]) +
           " curly " + std::to_string(f.curly) + " change " + std::to_string(f.change[0]) +
           std::to_string(f.change[1]) + std::to_string(f.change[2]);
}

class HairSalonTest : public touch_test::SalonTest {
  protected:
    void comb_both_sides() {
        s->comb_left_done = 1;
        s->comb_right_done = 1;
        s->comb_enabled = 0;
        for (touch_test::Flag flag : touch_test::kUnlockedByTheComb) s->*flag = 1;
        s->all_tools_unlocked = 1;
        for (const SideHair* side : {&salon_hair::kLeftHair, &salon_hair::kRightHair}) {
            set_state(*side, salon_hair::kLong, salon_hair::kStraight);
        }
        s->left_hair->setOpacity(0);
        s->right_hair->setOpacity(0);
    }

    // A side at rest in (stage, curl): its flags, and that layer alone opaque.
    void set_state(const SideHair& side, Stage stage, Curl curl) {
        for (int st = 0; st < 3; ++st) {
            s->*side.stage[st] = st == stage ? 1 : 0;
            for (int c = 0; c < 2; ++c)
                (s->*side.layer[st][c])->setOpacity(st == stage && c == curl ? 255 : 0);
        }
        s->*side.curly = curl;
    }

    Look look(const SideHair& side) const {
        Look l{};
        for (int st = 0; st < 3; ++st) {
            for (int c = 0; c < 2; ++c) l.opacity[st][c] = (s->*side.layer[st][c])->opacity();
        }
        return l;
    }
    Flags flags(const SideHair& side) const {
        Flags f{};
        for (int i = 0; i < 3; ++i) {
            f.stage[i] = s->*side.stage[i];
            f.change[i] = s->*side.change[i];
        }
        f.curly = s->*side.curly;
        return f;
    }
    Node* layer(const SideHair& side, Stage st, Curl c) const { return (s->*side.layer[st][c]).get(); }

    // --- tray and fingers ---
    // Steps the tray forward until `phase` is shown (only forwards: tests begin at phase 1).
    void show_phase(int phase) {
        while (s->phase < phase) {
            tap(centre(s->next_btn.get()));
            seconds(1.2f);
        }
        ASSERT_EQ(s->phase, phase);
    }
    // Puts the finger down on the tool's tray sprite; the tool must be taken.
    void take(int id) {
        const ToolSprites& t = tool_sprites(id);
        show_phase(t.phase);
        down(centre((s->*t.desk).get()));
        ASSERT_EQ(s->tool, id) << "tool " << id << " not taken";
    }
    // The finger point that puts tool `id`'s contact dot on the centre of the side's zone.
    Vec2 over(int id, bool left) const {
        const Node* zone = left ? s->left_side_zone.get() : s->right_side_zone.get();
        const Rect box = zone->boundingBox();
        const Vec2 off = tool_sprites(id).dot_offset;
        return Vec2(box.midX() - off.x, box.midY() - off.y);
    }
    // A finger point whose dot is on neither side (under the cat, above the tray).
    static Vec2 off_cat() { return Vec2(384, 230); }

    static int sparkles(std::size_t since) { return count_calls("play_effect", "Complete.mp3", since); }
    static bool is_looping(unsigned id) { return AudioEngine::instance().loopingEffects().count(id) != 0; }
    bool twizzer_looping() const {
        return s->tweezer_sound_playing == 1 && is_looping(static_cast<unsigned>(s->tweezer_sound_id));
    }

    static std::string texture(const Node* node) {
        auto* sprite = dynamic_cast<const Sprite*>(node);
        return sprite ? sprite->textureName() : std::string("(not a sprite)");
    }
    // The tool is back: tool 0, desk picture shown, hand and dot parked.
    void expect_on_tray(int id) const {
        const ToolSprites& t = tool_sprites(id);
        EXPECT_EQ(s->tool, 0);
        EXPECT_TRUE((s->*t.desk)->isVisible());
        EXPECT_TRUE(parked((s->*t.hand).get()));
        EXPECT_TRUE(parked((s->*t.dot).get()));
        EXPECT_EQ(s->left_active, 0);
        EXPECT_EQ(s->right_active, 0);
    }

};

}  // namespace hair_test
