// Touch ended: the held tool goes back (or ends its job through its completion method), the side flags
// and `tool` are cleared, and the thumbnail taps - taken on release, not on touch down - are served.
#include "platform/core/log.h"
#include "salon/interaction/drag.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace {

using L = Level_Screen_1;
using Member = SpriteRef Level_Screen_1::*;
using ParticlesMember = ParticlesRef Level_Screen_1::*;

enum class End {
    sides_and_tool,  // (left_active, right_active) = (0, 0) and tool 0
    tool_only,       // the tool never set the side flags
    by_method,       // the completion method does the whole release itself
};

struct ToolRelease {
    int id;
    void (Level_Screen_1::*completion)();  // only for End::by_method
    ParticlesMember particles;             // parked, or null
    Member parked[4];                      // parked, null entries skipped
    Member shown;                          // made visible again (the desk sprite), or null
    Member placed;                         // put back at (x, y) on the tray, or null
    double x, y;
    bool reset_rotation;  // of the placed sprite
    bool stop_shampoo_loop;
    End end;
};

// clang-format off
constexpr ToolRelease kReleases[] = {
    // id, completion method, particles parked, sprites parked, desk shown, sprite placed at (x, y),
    // rotation reset, shampoo loop stopped, how it ends
    {1, nullptr, &L::bubbles, {&L::arrow_left, &L::arrow_right, &L::shampoo_open, &L::shampoo_dot},
        &L::shampoo_desk, nullptr, 0, 0, false, true, End::sides_and_tool},
    {2, nullptr, &L::dryer_particles, {&L::arrow_left, &L::arrow_right, &L::dryer, &L::dryer_dot},
        &L::dryer_desk, nullptr, 0, 0, false, false, End::sides_and_tool},
    {3, nullptr, nullptr, {&L::arrow_left, &L::arrow_right, &L::comb, &L::comb_dot},
        &L::comb_desk, nullptr, 0, 0, false, false, End::sides_and_tool},
    {4, &L::tool_end_4, nullptr, {}, nullptr, nullptr, 0, 0, false, false, End::by_method},
    {5, &L::tool_end_5, nullptr, {}, nullptr, nullptr, 0, 0, false, false, End::by_method},
    {6, nullptr, nullptr, {&L::arrow_left, &L::ju_comb_dot},
        &L::ju_comb, &L::ju_comb, 290, 60, false, false, End::sides_and_tool},
    {7, &L::tool_end_7, nullptr, {}, nullptr, nullptr, 0, 0, false, false, End::by_method},
    {8, &L::tool_end_8, nullptr, {}, nullptr, nullptr, 0, 0, false, false, End::by_method},
    {9, nullptr, nullptr, {&L::hair_dye_dot, &L::arrow_left, &L::arrow_right},
        nullptr, &L::hair_dye_brush, 270, 120, false, false, End::sides_and_tool},
    {10, nullptr, nullptr, {&L::ear_color_dot, &L::arrow_left, &L::arrow_right},
        nullptr, &L::ear_color_brush, 550, 50, true, false, End::sides_and_tool},
    {11, nullptr, nullptr, {&L::nail_cutter_tool, &L::nail_cutter_dot},
        &L::nail_cutter_desk, nullptr, 0, 0, false, false, End::sides_and_tool},
    {12, nullptr, nullptr, {&L::arrow_left, &L::hair_band_tool},
        nullptr, nullptr, 0, 0, false, false, End::tool_only},
    {13, nullptr, nullptr, {&L::arrow_left, &L::belt_tool},
        nullptr, nullptr, 0, 0, false, false, End::tool_only},
    {14, nullptr, nullptr, {&L::arrow_left, &L::locket_tool},
        nullptr, nullptr, 0, 0, false, false, End::tool_only},
    {15, nullptr, nullptr, {&L::arrow_left, &L::eye_tool},
        &L::eye_desk, nullptr, 0, 0, false, false, End::tool_only},
    {16, nullptr, nullptr, {&L::arrow_left, &L::food_tool},
        nullptr, nullptr, 0, 0, false, false, End::tool_only},
    {100, nullptr, nullptr, {&L::nail_cutter_dot},
        nullptr, &L::nail_cutter, 640, 250, false, false, End::tool_only},
};
// clang-format on

void release(Level_Screen_1& s, const ToolRelease& r) {
    if (r.end == End::by_method) {
        (s.*r.completion)();
        return;
    }
    if (r.particles) s.park((s.*r.particles).get());
    for (Member m : r.parked) {
        if (m) s.park((s.*m).get());
    }
    if (r.shown && s.*r.shown) (s.*r.shown)->setVisible(true);
    if (r.placed && s.*r.placed) {
        if (r.reset_rotation) (s.*r.placed)->setRotation(0);
        s.place((s.*r.placed).get(), r.x, r.y);
    }
    if (r.stop_shampoo_loop) salon_drag::stop_loop(s.burst_sound_playing, s.burst_sound_id);
    if (r.end == End::sides_and_tool) {
        s.left_active = 0;
        s.right_active = 0;
    }
    s.tool = 0;
}

// Releases the held tool if its id lies in [first, last] (100 counts as the last of all).
void release_tools(Level_Screen_1& s, int first, int last) {
    for (const ToolRelease& r : kReleases) {
        if (r.id < first || r.id > last || s.tool != r.id) continue;
        release(s, r);
        return;
    }
}

}  // namespace

void Level_Screen_1::onTouchEnded(Touch& touch) {
    salon_drag::take_touch_location(*this, touch);
    log::print("game", "x==>%f,y==>%f", static_cast<double>(touch_location.x),
               static_cast<double>(touch_location.y));
    release_tools(*this, 1, 9);
    // The hair colour and the ear colour choices share one section; only one colour panel is up at a
    // time, and neither choice depends on where the ear colour brush is, so both run here, before the
    // release of that brush.
    release_colour_choice();
    release_tools(*this, 10, 10);
    release_tools(*this, 11, 100);
    if (overlay_open == 1) release_thumb_choice();
}

// A touch the system takes away (a call, the app going to the background) puts the tool back exactly
// as a lifted finger would, so no tool is left in the hand and no loop keeps playing. It chooses no
// thumbnail or colour: the player did not lift the finger there.
void Level_Screen_1::onTouchCancelled(Touch& touch) {
    salon_drag::take_touch_location(*this, touch);
    release_tools(*this, 1, 100);
}
