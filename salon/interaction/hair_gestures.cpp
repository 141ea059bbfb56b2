// The four hair tools dragged over the cat: scissors, grow spray, curly comb and straightener. Every move
// over a side recolours that side if a dye job asks for it and steps the side's change by one; the move
// that completes a change plays the sparkles and puts the tool back at once, so one stroke makes at most
// one change.
#include "salon/effects/hair_model.h"
#include "salon/interaction/drag.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace {

using L = Level_Screen_1;
using Member = SpriteRef Level_Screen_1::*;

constexpr const char* kScissorsLoop = "Twizzer.mp3";
constexpr float kSprayInterval = 0.4f;

struct HairTool {
    int id;
    Member desk;
    Member hand;
    Vec2 hand_offset;
    Member dot;
    Vec2 dot_offset;
    void (L::*end)();
    // The frames the hand shows while it works on the cat (scissors, straightener), started once per
    // stroke, and the picture it rests on when they stop.
    void (L::*animation)(float);
    const char* rest_texture;
};

// clang-format off
constexpr HairTool kHairTools[] = {
    // id, desk, hand and its offset, dot and its offset, completion, frames, resting picture
    {4, &L::scissor_desk, &L::scissor, {-30, 90}, &L::scissor_dot, {-70, 150}, &L::tool_end_4,
        &L::cut_animation_show, "scissor_1.png"},
    {5, &L::grow_spray_desk, &L::grow_spray, {0, 50}, &L::grow_spray_dot, {-50, 160}, &L::tool_end_5,
        nullptr, nullptr},
    {7, &L::curly_desk, &L::curly_comb, {-50, 50}, &L::curly_dot, {-80, 80}, &L::tool_end_7,
        nullptr, nullptr},
    {8, &L::straightener_desk, &L::straightener, {-60, 50}, &L::straightener_dot, {-110, 90}, &L::tool_end_8,
        &L::strat_animation_show, "strating_hair_1.png"},
};
// clang-format on

void work_on_side(L& s, const HairTool& t, const salon_hair::SideHair& side, bool left) {
    if (t.id == 4) salon_drag::start_loop(s.tweezer_sound_playing, s.tweezer_sound_id, kScissorsLoop);
    if (left) {
        s.LEFT_HAIR_EFFECT();
    } else {
        s.RIGHT_HAIR_EFFECT();
    }
    if (t.id == 4) {
        // A new burst on every move; the member names the newest one.
        s.plist_haircut();
        if (s.haircut_particles) s.haircut_particles->setPosition((s.*t.dot)->position());
    }
    if (t.animation && s.tool_anim_started == 0) {
        s.scheduleOnce(t.animation, 0.0f);
        s.tool_anim_started = 1;
    }
    if (salon_hair::hair_step(s, side, t.id) == salon_hair::Step::completed) {
        s.ParticalCleanStars();
        (s.*t.end)();
    }
}

void leave_cat(L& s, const HairTool& t) {
    if (t.id == 4) salon_drag::stop_loop(s.tweezer_sound_playing, s.tweezer_sound_id);
    if (t.id == 5) s.park(s.spray_particles.get());
    if (t.animation) {
        // Frames asked for on the cat but not begun yet must not start off it.
        s.unschedule(t.animation);
        if (auto* hand = (s.*t.hand).get()) {
            hand->setTexture(t.rest_texture);
            hand->stopAllActions();
        }
        s.tool_anim_started = 0;
    }
    s.left_active = 0;
    s.right_active = 0;
}

}  // namespace

void Level_Screen_1::move_hair_tool() {
    for (const HairTool& t : kHairTools) {
        if (tool != t.id) continue;
        Node* dot = (this->*t.dot).get();
        if (!dot) return;
        // Asked on every move; a request while the puffs run keeps the one timer and its rhythm.
        if (t.id == 5) schedule(&Level_Screen_1::sprey_anim_1, kSprayInterval);
        salon_drag::follow_finger(*this, (this->*t.desk).get(), (this->*t.hand).get(), t.hand_offset, dot,
                                  t.dot_offset);
        if (t.id == 8 && smoke) smoke->setPosition(dot->position());
        salon_drag::side_test(
            *this, dot, [&] { work_on_side(*this, t, salon_hair::kLeftHair, true); },
            [&] { leave_cat(*this, t); }, [&] { work_on_side(*this, t, salon_hair::kRightHair, false); });
        return;
    }
}
