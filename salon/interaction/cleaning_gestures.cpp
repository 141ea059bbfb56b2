// The three rubbed cleaning tools: shampoo, dryer and comb. Each rub on a side grows one overlay and fades
// another by 2; a side is finished the moment its growing overlay reaches 254, and finishing both sides
// hands over to the next step of the cleaning chain.
#include "platform/core/audio.h"
#include "salon/interaction/drag.h"
#include "salon/level_screen_1.h"

using namespace engine;
using salon_drag::Rub;

namespace {

using Member = SpriteRef Level_Screen_1::*;
using ParticlesMember = ParticlesRef Level_Screen_1::*;

constexpr int kCleaningStep = 2;
constexpr const char* kShampooLoop = "Pimple Burst.mp3";

struct SideLayers {
    Member grow;
    Member fade;
};

struct CleaningTool {
    int id;
    Member desk;
    Member hand;
    Vec2 hand_offset;
    Member dot;
    Vec2 dot_offset;
    ParticlesMember particles;
    SideLayers left;
    SideLayers right;
};

using L = Level_Screen_1;
// clang-format off
constexpr CleaningTool kCleaningTools[] = {
    // id, desk, hand and its offset, dot and its offset, particles, left grow/fade, right grow/fade
    {1, &L::shampoo_desk, &L::shampoo_open, {0, 50}, &L::shampoo_dot, {-40, 110}, &L::bubbles,
        {&L::left_soap_mask, &L::left_dust}, {&L::right_soap_mask, &L::right_dust}},
    {2, &L::dryer_desk, &L::dryer, {-50, 50}, &L::dryer_dot, {-130, 85}, &L::dryer_particles,
        {&L::left_hair, &L::left_shower_mask}, {&L::right_hair, &L::right_shower_mask}},
    {3, &L::comb_desk, &L::comb, {-70, 70}, &L::comb_dot, {-130, 80}, &L::haircut_particles,
        {&L::left_big_hair, &L::left_hair}, {&L::right_big_hair, &L::right_hair}},
};
// clang-format on

// Both sides soaped: the bottle is done for good and the shower answers to a tap.
void shampoo_both_sides_check(Level_Screen_1& s) {
    if (s.shampoo_left_done == 1 && s.shampoo_right_done == 1) {
        s.shampoo_done = 1;
        s.shower_enabled = 1;
        s.place(s.shower_arrow.get(), 565, 870);
    }
}

void dryer_both_sides_check(Level_Screen_1& s) {
    if (s.dryer_left_done == 1 && s.dryer_right_done == 1) {
        s.dryer_enabled = 0;
        s.comb_enabled = 1;
        s.place(s.arrow_down.get(), 455, 160);
    }
}

// Combing both sides ends the cleaning chain and opens every later tool at once.
void comb_both_sides_check(Level_Screen_1& s) {
    if (s.comb_left_done != 1 || s.comb_right_done != 1) return;
    s.comb_enabled = 0;
    for (int Level_Screen_1::*flag :
         {&Level_Screen_1::scissor_enabled, &Level_Screen_1::grow_spray_enabled,
          &Level_Screen_1::ju_comb_enabled, &Level_Screen_1::curly_enabled,
          &Level_Screen_1::straightener_enabled, &Level_Screen_1::hair_dye_enabled,
          &Level_Screen_1::ear_color_enabled, &Level_Screen_1::nail_cutter_enabled,
          &Level_Screen_1::hair_band_enabled, &Level_Screen_1::belt_enabled, &Level_Screen_1::locket_enabled,
          &Level_Screen_1::eye_enabled, &Level_Screen_1::food_enabled}) {
        s.*flag = 1;
    }
    s.left_long = 1;
    s.right_long = 1;
    s.all_tools_unlocked = 1;
}

// The long hair would cover the ears; bringing them up to z-order 3 keeps them on top of it.
void raise_ears(Level_Screen_1& s, Node* back, Node* dye, Node* up) {
    for (Node* ear : {back, dye, up}) {
        if (ear && ear->parent() == &s) s.reorderChild(ear, 3);
    }
}

void side_finished(Level_Screen_1& s, int tool, bool left) {
    switch (tool) {
        case 1:
            (left ? s.left_soaped : s.right_soaped) = 1;
            (left ? s.shampoo_left_done : s.shampoo_right_done) = 1;
            s.ParticalCleanStars();
            shampoo_both_sides_check(s);
            break;
        case 2:
            (left ? s.dryer_left_done : s.dryer_right_done) = 1;
            s.ParticalCleanStars();
            dryer_both_sides_check(s);
            break;
        case 3:
            if (left) {
                s.left_medium = 0;
                s.left_short = 0;
                s.left_long = 1;
                s.comb_left_done = 1;
                raise_ears(s, s.left_ear_back.get(), s.left_ear_dye.get(), s.left_ear_up.get());
            } else {
                s.right_medium = 0;
                s.right_short = 0;
                s.right_long = 1;
                s.comb_right_done = 1;
                raise_ears(s, s.right_ear_back.get(), s.right_ear_dye.get(), s.right_ear_up.get());
            }
            comb_both_sides_check(s);
            s.ParticalCleanStars();
            break;
        default:
            break;
    }
}

// The work of one rub over a side: what the tool shows there, then the rub itself.
void work_on_side(Level_Screen_1& s, const CleaningTool& t, bool left) {
    if (t.id == 1) s.park(s.arrow_down.get());
    // The comb's cut hair is made afresh by plist_haircut, so the member is read after the call.
    if (t.id == 3) s.plist_haircut();
    if (ParticleSystem* particles = (s.*t.particles).get()) particles->setPosition((s.*t.dot)->position());
    if (t.id == 1) salon_drag::start_loop(s.burst_sound_playing, s.burst_sound_id, kShampooLoop);

    const SideLayers& layers = left ? t.left : t.right;
    if (salon_drag::rub_step((s.*layers.grow).get(), (s.*layers.fade).get(), kCleaningStep) == Rub::finished) {
        side_finished(s, t.id, left);
    }
}

void leave_cat(Level_Screen_1& s, int tool) {
    if (tool == 1) {
        salon_drag::stop_loop(s.burst_sound_playing, s.burst_sound_id);
        s.park(s.bubbles.get());
    } else if (tool == 2) {
        s.park(s.dryer_particles.get());
    }
}

}  // namespace

void Level_Screen_1::move_cleaning_tool() {
    for (const CleaningTool& t : kCleaningTools) {
        if (tool != t.id) continue;
        Node* dot = (this->*t.dot).get();
        if (!dot) return;
        salon_drag::follow_finger(*this, (this->*t.desk).get(), (this->*t.hand).get(), t.hand_offset, dot,
                                  t.dot_offset);
        salon_drag::side_test(
            *this, dot, [&] { work_on_side(*this, t, true); }, [&] { leave_cat(*this, t.id); },
            [&] { work_on_side(*this, t, false); });
        return;
    }
}
