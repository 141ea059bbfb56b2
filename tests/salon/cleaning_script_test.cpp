// The cleaning chain as a player plays it, through the scenario runner: from the title's play button to
// every tool unlocked, with the game's state read back after each stretch of moves.
#include <gtest/gtest.h>

#include <string>

#include "salon_script_fixture.h"
#include "tools/runner/script_runner.h"

namespace {

using salon_script::Session;
using salon_scripts::kComb;
using salon_scripts::kDryer;
using salon_scripts::kEnterSalon;
using salon_scripts::kShampoo;

struct Checkpoint {
    int moves;   // moves over the side so far
    int grow;    // the growing layer's opacity
    int fade;    // the fading layer's opacity
    int done;    // the side's done flag
    int chimes;  // "Complete.mp3" played by this side so far
};

// One side from scratch: 2 per move, finished exactly at 254 (one chime), then only topped up.
constexpr Checkpoint kSide[] = {
    {1, 2, 253, 0, 0}, {126, 252, 3, 0, 0}, {127, 254, 1, 1, 1}, {128, 255, 0, 1, 1}};

// Rubs one side through the checkpoints; `chimes_before` is the count of "Complete.mp3" before it.
std::string rub_side(const char* at, const char* grow, const char* fade, const char* done,
                     int chimes_before) {
    std::string script;
    int moved = 0;
    for (const Checkpoint& c : kSide) {
        script += "move " + std::string(at) + " " + std::to_string(c.moves - moved) + "\n";
        moved = c.moves;
        script += "expect " + std::string(grow) + ".opacity == " + std::to_string(c.grow) + "\n";
        script += "expect " + std::string(fade) + ".opacity == " + std::to_string(c.fade) + "\n";
        script += "expect " + std::string(done) + " == " + std::to_string(c.done) + "\n";
        script += "expect count.effect.Complete.mp3 == " + std::to_string(chimes_before + c.chimes) + "\n";
    }
    return script;
}

TEST(CleaningScript, FromThePlayButtonToEveryToolUnlocked) {
    Session session;
    ASSERT_EQ(session.run(kEnterSalon), salon_script::kOk) << session.lastErrors();

    std::string script;
    // Shampoo: each side finishes on its own; the shower opens with the second.
    script += std::string("down ") + kShampoo.desk + "\nexpect tool == 1\nexpect shampoo_open.z == 50\n";
    script += "expect \"count.effect.Pimple Burst.mp3\" == 1\n";
    script += rub_side(kShampoo.left, "left_soap_mask", "left_dust", "shampoo_left_done", 0);
    script += "expect left_soaped == 1\nexpect shower_enabled == 0\nexpect shower_arrow.x == 5000\n";
    script += std::string("move ") + kShampoo.right + " 126\nexpect shower_enabled == 0\n";
    script += std::string("move ") + kShampoo.right + " 1\n";
    script += "expect right_soap_mask.opacity == 254\nexpect right_dust.opacity == 1\n";
    script += "expect shower_enabled == 1\nexpect shampoo_done == 1\n";
    script += "expect shower_arrow.x == 565\nexpect shower_arrow.y == 870\n";
    script += "expect count.effect.Complete.mp3 == 2\n";
    script +=
        std::string("up ") + kShampoo.right + "\nexpect tool == 0\nexpect shampoo_desk.visible == true\n";
    // The loop was started once when the finger first reached a side and stopped on release.
    script += "expect \"count.effect.Pimple Burst.mp3\" == 2\n";
    ASSERT_EQ(session.run(script), salon_script::kOk) << session.lastErrors();

    // Shower: 3 s deaf to touches and to the back key, then the dryer's turn.
    script = R"(
tap 400 933
expect listeners_paused == true
wait 1
tap 729 84
expect tray_page == 0
key back
wait 1
expect scene == salon
expect count.effect.Shower.mp3 == 1
wait 1.1
expect listeners_paused == false
expect scene == salon
expect left_soap_mask.opacity == 0
expect right_soap_mask.opacity == 0
expect left_shower_mask.opacity == 255
expect right_shower_mask.opacity == 255
expect shower_enabled == 0
expect dryer_enabled == 1
expect arrow_down.x == 278
expect arrow_down.y == 180
expect count.effect.Complete.mp3 == 3
)";
    ASSERT_EQ(session.run(script), salon_script::kOk) << session.lastErrors();

    // Dryer, then comb: same rubbing, each handing over to the next.
    script = std::string("down ") + kDryer.desk + "\nexpect tool == 2\n";
    script += rub_side(kDryer.left, "left_hair", "left_shower_mask", "dryer_left_done", 3);
    script += rub_side(kDryer.right, "right_hair", "right_shower_mask", "dryer_right_done", 4);
    script += "expect dryer_enabled == 0\nexpect comb_enabled == 1\nexpect arrow_down.x == 455\n";
    script += std::string("up ") + kDryer.right + "\nexpect tool == 0\nexpect dryer_particles.x == 5000\n";
    script += std::string("down ") + kComb.desk + "\nexpect tool == 3\n";
    script += rub_side(kComb.left, "left_big_hair", "left_hair", "comb_left_done", 5);
    script += "expect left_long == 1\nexpect left_ear_up.z == 3\nexpect scissor_enabled == 0\n";
    script += rub_side(kComb.right, "right_big_hair", "right_hair", "comb_right_done", 6);
    script += std::string("up ") + kComb.right + "\nexpect tool == 0\n";
    for (const char* flag :
         {"scissor_enabled", "grow_spray_enabled", "ju_comb_enabled", "curly_enabled", "straightener_enabled",
          "hair_dye_enabled", "ear_color_enabled", "nail_cutter_enabled", "hair_band_enabled", "belt_enabled",
          "locket_enabled", "eye_enabled", "food_enabled", "all_tools_unlocked", "right_long"}) {
        script += std::string("expect ") + flag + " == 1\n";
    }
    for (const char* flag : {"dryer_enabled", "comb_enabled", "shower_enabled"}) {
        script += std::string("expect ") + flag + " == 0\n";
    }
    // The cleaning tools stay shut; the scissors beside them answer.
    script += std::string("tap ") + kShampoo.desk + "\ntap " + kComb.desk + "\nexpect tool == 0\n";
    script += "down 610 70\nexpect tool == 4\n";
    ASSERT_EQ(session.run(script), salon_script::kOk) << session.lastErrors();
}

TEST(CleaningScript, ShampooLoopStopsOffTheCatAndComesBackWithANewId) {
    Session session;
    ASSERT_EQ(session.run(kEnterSalon), salon_script::kOk) << session.lastErrors();
    ASSERT_EQ(session.run("down 130 100\nmove 275 450 3\nexpect burst_sound_playing == 1\n"),
              salon_script::kOk)
        << session.lastErrors();
    const int first = session.value("burst_sound_id").get<int>();
    ASSERT_EQ(session.run(R"(
move 384 200
expect burst_sound_playing == 0
expect bubbles.x == 5000
expect bubbles.y == 5000
expect left_active == 0
move 275 450
expect burst_sound_playing == 1
expect left_soap_mask.opacity == 8
)"),
              salon_script::kOk)
        << session.lastErrors();
    EXPECT_NE(session.value("burst_sound_id").get<int>(), first);
}

}  // namespace
