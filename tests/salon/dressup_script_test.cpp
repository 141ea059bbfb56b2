// Dress-up and feeding as a player plays them, through the scenario runner: the tray stepped to the
// accessories, a hair band dropped on the cat and two chosen, the panel closed, the food tray dropped on
// the mouth and food 12 eaten, with the game's state read back along the way.
#include <gtest/gtest.h>

#include <string>

#include "interaction_salon_fixture.h"
#include "platform/core/director.h"
#include "salon/level_screen_1.h"
#include "salon_script_fixture.h"
#include "tools/runner/script_runner.h"

namespace {

using salon_script::Session;
using salon_scripts::kEnterSalon;

Level_Screen_1* running_salon() {
    engine::Scene* scene = engine::Director::instance().runningScene();
    if (!scene) return nullptr;
    for (const engine::Ptr<engine::Node>& child : scene->children()) {
        if (auto* layer = dynamic_cast<Level_Screen_1*>(child.get())) return layer;
    }
    return nullptr;
}

std::string point(Session& session, const std::string& member) {
    return std::to_string(session.value(member + ".x").get<double>()) + " " +
           std::to_string(session.value(member + ".y").get<double>());
}

std::string drag(Session& session, const std::string& from, const std::string& to) {
    return "drag " + point(session, from) + " " + point(session, to) + " 8\n";
}

TEST(DressUpScript, HairBandsThenAMeal) {
    Session session;
    ASSERT_EQ(session.run(kEnterSalon), salon_script::kOk) << session.lastErrors();
    Level_Screen_1* salon = running_salon();
    ASSERT_NE(salon, nullptr);
    touch_test::finish_cleaning(*salon);  // what finishing the combing unlocks, instead of playing it

    // Three steps of the tray to the hair bands and belts.
    ASSERT_EQ(session.run("tap 729 84\nwait 1.1\ntap 729 84\nwait 1.1\ntap 729 84\nwait 1.1\n"
                          "expect phase == 4\n"),
              salon_script::kOk)
        << session.lastErrors();

    std::string script = drag(session, "hair_band_desk", "worn_hair_band");
    script += R"(
expect tool == 0
expect overlay_open == 1
expect panel_shows_hair_bands == 1
expect hair_band_tool.x == 5000
expect hair_band_thumbs.1.x == 164
expect hair_band_thumbs.5.x == 604
expect hair_band_thumbs.6.x == 5000
expect thumb_close.x == 665
expect thum_prev.opacity == 0
tap 384 230
expect worn_hair_band.visible == true
expect worn_hair_band.image == "hair_band_3.png"
expect count.effect.Complete.mp3 == 1
tap 718 230
expect hair_band_thumbs.7.x == 274
expect thum_prev.opacity == 255
tap 274 230
expect worn_hair_band.image == "hair_band_7.png"
expect count.effect.Complete.mp3 == 2
expect item_stars.x == 384
expect item_stars.y == 512
tap 50 230
expect panel_page == 0
expect hair_band_thumbs.1.x == 164
wait 0.5
tap 665 310
expect overlay_open == 0
expect hair_band_thumbs.1.x == 5000
expect thum_pnl.x == 5000
expect panel_shows_hair_bands == 1
tap 729 84
wait 1.1
expect phase == 5
)";
    ASSERT_EQ(session.run(script), salon_script::kOk) << session.lastErrors();

    script = drag(session, "food_tray_desk", "food_dot");
    script += R"(
expect overlay_open == 1
expect panel_shows_foods == 1
tap 718 230
tap 718 230
expect panel_page == 2
expect food_thumbs.12.x == 274
tap 274 230
expect chosen_food == 12
expect food.image == "food_12.png"
expect food.x >= 274
expect food.x < 280
expect food.y >= 230
expect food.y < 240
expect food.sx == 1
expect face_exp.image == "face_exp_03.png"
expect listeners_paused == true
wait 1.1
expect food.x == 390
expect food.y == 485
wait 0.45
expect face_exp.image == "face_exp_01.png"
expect food.sx == 0
expect listeners_paused == false
expect clean_stars.x == 384
)";
    ASSERT_EQ(session.run(script), salon_script::kOk) << session.lastErrors();
}

}  // namespace
