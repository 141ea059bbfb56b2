// One salon played through the scenario runner from the play button: the cleaning that unlocks the
// tools, then the lice close-up, a hair colour and an ear colour, and the nail close-up of the left paw,
// each step read back from the game's state the way a recorded session would be checked.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/director.h"
#include "platform/core/scene.h"
#include "salon/level_screen_1.h"
#include "salon_script_fixture.h"
#include "tools/runner/script_runner.h"

namespace {

using salon_script::Session;
using salon_scripts::kEnterSalon;

// Shampoo, shower, dryer and comb on both sides; the comb's last stroke unlocks every later tool.
const std::string kCleaning = std::string("\n").append(salon_scripts::cleaning_chain(130)) + R"(expect all_tools_unlocked == 1
expect hair_dye_enabled == 1
expect nail_cutter_enabled == 1
expect ju_comb_enabled == 1
)";

Level_Screen_1* salon() {
    engine::Scene* scene = engine::Director::instance().runningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->children()) {
        if (auto* layer = dynamic_cast<Level_Screen_1*>(child.get())) return layer;
    }
    return nullptr;
}

std::string tap_on(const engine::Node* node) {
    const engine::Rect box = node->boundingBox();
    return "tap " + std::to_string(box.midX()) + " " + std::to_string(box.midY()) + "\n";
}

TEST(ColourCloseUpScript, LiceColoursAndNailsAfterTheCleaning) {
    Session session;
    ASSERT_EQ(session.run(kEnterSalon), salon_script::kOk) << session.lastErrors();
    ASSERT_EQ(session.run(kCleaning), salon_script::kOk) << session.lastErrors();

    // Phase 2: the lice comb onto the middle louse opens the close-up.
    ASSERT_EQ(session.run(R"(
tap 729 84
wait 1.1
expect phase == 2
down 290 60
expect arrow_left.x == 575
move 435 765
up 435 765
expect overlay_open == 1
expect phase == 0
expect ju_comb.visible == false
expect settings_item.enabled == false
wait 1.2
expect listeners_paused == false
)"),
              salon_script::kOk)
        << session.lastErrors();
    Level_Screen_1* s = salon();
    ASSERT_NE(s, nullptr);
    // The lice crawl; each is tapped where it is at that moment. A tap takes 2 frames.
    for (const auto& louse : {s->big_ju_3, s->big_ju_1, s->big_ju_2}) {
        ASSERT_EQ(session.run(tap_on(louse.get())), salon_script::kOk) << session.lastErrors();
    }
    ASSERT_EQ(session.run(R"(
expect ju_1_removed == 1
expect ju_2_removed == 1
expect ju_3_removed == 1
expect count.effect.Slide.mp3 == 3
wait 1.05
expect overlay_open == 0
expect lice_done == 1
expect phase == 2
expect small_ju_1.x == 5000
expect small_ju_2.x == 5000
expect small_ju_3.x == 5000
expect ju_comb.x == 290
expect ju_comb.y == 60
expect settings_item.enabled == true
wait 1.1
down 290 60
expect tool == 6
expect arrow_left.x == 5000
move 435 765
move 375 750
up 375 750
wait 0.1
expect overlay_open == 0
)"),
              salon_script::kOk)
        << session.lastErrors();

    // Phase 3: colour 3 on the left hair, colour 7 (second page) on the right ear.
    ASSERT_EQ(session.run(R"(
tap 729 84
wait 1.1
expect phase == 3
down 270 120
move 350 625
expect tool == 0
expect hair_dye_side == 1
expect hair_dye_brush.x == 375
expect hair_dye_brush.y == 710
up 350 625
expect panel_shows_hair_colors == 1
tap 455 230
expect color_index == 3
expect listeners_paused == true
expect left_hair_dye.image == left_big_hair_03.png
wait 3.1
expect listeners_paused == false
expect left_big_hair.image == left_big_hair_03.png
expect left_cut_hair.image == left_cut_hair_03.png
expect right_big_hair.image == right_big_hair_01.png
expect hair_dye_brush.x == 270
expect hair_dye_brush.y == 120
expect hair_dye_enabled == 1
down 550 50
move 650 675
expect ear_dye_side == 2
expect ear_color_brush.rotation == 45
up 650 675
tap 718 230
tap 455 230
expect color_index == 7
wait 3.1
expect right_ear_back.image == right_ear_colour_07.png
expect left_ear_back.image == left_ear_back.png
expect ear_color_brush.x == 550
expect ear_color_brush.y == 50
expect ear_color_brush.rotation == 0
expect ear_color_enabled == 1
)"),
              salon_script::kOk)
        << session.lastErrors();

    // Phase 4: the left paw's nails, tips first, the rests two seconds later.
    ASSERT_EQ(session.run(R"(
tap 729 84
wait 1.1
expect phase == 4
down 180 80
move 480 177
up 480 177
expect overlay_open == 1
expect paw_bg.image == paw_left_bg.png
wait 1.1
down 640 250
expect tool == 100
move 387 380 2
move 475 341 2
move 593 338 2
move 682 380 2
move 387 380 2
expect nail_1_cut == 0
wait 2.1
move 387 380 2
move 475 341 2
move 593 338 2
expect nail_3_cut == 1
expect left_cut_nail_1.visible == true
move 682 380 2
expect nail_4_cut == 1
expect left_cut_nail_1.visible == false
expect right_cut_nail_1_2.visible == false
up 682 380
wait 1.05
expect overlay_open == 0
expect phase == 4
expect left_nail.x == 5000
expect right_nail.x == 468
expect nail_cutter_desk.visible == true
expect home_item.enabled == true
expect count.effect.Twizzer.mp3 >= 2
)"),
              salon_script::kOk)
        << session.lastErrors();
}

}  // namespace
