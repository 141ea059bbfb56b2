// The tray buttons as a player taps them, through the scenario runner: next through all five groups, one
// tap too many, back again, one tap too many; slides, positions, button opacities and the 1.0 s lock.
#include <gtest/gtest.h>

#include <string>

#include "salon_script_fixture.h"
#include "tools/runner/script_runner.h"

namespace {

using salon_script::Session;
using salon_scripts::kEnterSalon;

constexpr const char* kNext = "729 84";
constexpr const char* kPrev = "40 84";

struct Step {
    const char* button;
    int page, phase;
    bool slides;
    int prev_opacity, next_opacity;
    // One sprite of the group that must now lie on the tray, and where.
    const char* on_tray;
    int x, y;
    // One sprite of a neighbouring group and where it is parked.
    const char* parked;
    int parked_x, parked_y;
};

constexpr Step kWalk[] = {
    {kNext, 1, 2, true, 255, 255, "ju_comb", 290, 60, "shampoo_desk", -638, 100},
    {kNext, 2, 3, true, 255, 255, "hair_dye_brush", 270, 120, "straightener_desk", -143, 70},
    {kNext, 3, 4, true, 255, 255, "nail_cutter_desk", 180, 80, "ear_color_brush", -218, 50},
    {kNext, 4, 5, true, 255, 0, "eye_lid", 300, 35, "belt_desk", -168, 70},
    {kNext, 4, 5, false, 255, 0, "food_tray_desk", 600, 70, "hair_band_desk", -368, 60},
    {kPrev, 3, 4, true, 255, 255, "belt_desk", 600, 70, "locket_desk", 948, 80},
    {kPrev, 2, 3, true, 255, 255, "ear_color_bottle", 580, 95, "hair_band_desk", 1168, 60},
    {kPrev, 1, 2, true, 255, 255, "curly_desk", 470, 50, "hair_dye_box", 968, 100},
    {kPrev, 0, 1, true, 0, 255, "scissor_desk", 610, 70, "grow_spray_desk", 908, 100},
    {kPrev, 0, 1, false, 0, 255, "shampoo_desk", 130, 100, "ju_comb", 1058, 60},
};

TEST(TrayScript, NextAndPreviousThroughAllFivePhases) {
    Session session;
    ASSERT_EQ(session.run(kEnterSalon), salon_script::kOk) << session.lastErrors();
    ASSERT_EQ(
        session.run(
            "expect prev_btn.opacity == 0\nexpect next_btn.opacity == 255\nexpect arrow_down.x == 122\n"),
        salon_script::kOk)
        << session.lastErrors();

    int buttons = 1;  // "Button.mp3" so far: the title's play button had one
    int n = 0;
    for (const Step& s : kWalk) {
        SCOPED_TRACE("step " + std::to_string(n++));
        if (s.slides) ++buttons;
        const std::string lock = s.slides ? "true" : "false";
        std::string script = std::string("tap ") + s.button + "\n";
        script += "expect tray_page == " + std::to_string(s.page) + "\n";
        script += "expect listeners_paused == " + lock + "\n";
        script += "expect prev_btn.opacity == " + std::to_string(s.prev_opacity) + "\n";
        script += "expect next_btn.opacity == " + std::to_string(s.next_opacity) + "\n";
        script += "frames 1\nexpect phase == " + std::to_string(s.phase) + "\n";
        script += "expect count.effect.Button.mp3 == " + std::to_string(buttons) + "\n";
        // Within the second the tray does not answer; after it, it does.
        script += "wait 0.5\ntap " + std::string(s.button) + "\n";
        script += "expect tray_page == " + std::to_string(s.page) + "\n";
        script += "wait 0.55\nexpect listeners_paused == false\n";
        script += "expect " + std::string(s.on_tray) + ".x == " + std::to_string(s.x) + "\n";
        script += "expect " + std::string(s.on_tray) + ".y == " + std::to_string(s.y) + "\n";
        script += "expect " + std::string(s.parked) + ".x == " + std::to_string(s.parked_x) + "\n";
        script += "expect " + std::string(s.parked) + ".y == " + std::to_string(s.parked_y) + "\n";
        ASSERT_EQ(session.run(script), salon_script::kOk) << session.lastErrors();
    }
    // Parked by the first slide, the arrow over the shampoo does not come back with phase 1.
    EXPECT_EQ(session.value("arrow_down.x").get<double>(), 5000);
}

}  // namespace
