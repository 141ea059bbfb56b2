// The hair tools as a player uses them, through the scenario runner: the whole cleaning chain with
// fingers, then a cut, a curl, a half-done straightening that is taken back, and the grow spray, with a
// frame after every move as on a device.
#include <gtest/gtest.h>

#include <string>

#include "salon_script_fixture.h"
#include "tools/runner/script_runner.h"

namespace {

using salon_script::Session;

// From the title's play button to a combed cat.
const std::string kCombedCat = salon_scripts::kEnterSalon + salon_scripts::cleaning_chain(128) +
                               R"(expect all_tools_unlocked == 1
expect left_long == 1
expect right_long == 1
expect left_big_hair.opacity == 255
expect count.effect.Complete.mp3 == 7
)";

TEST(HairScript, CleanedCatIsCutCurledAndGrownWithFingers) {
    Session session;
    ASSERT_EQ(session.run(kCombedCat), salon_script::kOk) << session.lastErrors();

    // Scissors on the left, long to medium: the loop and the frames run while cutting.
    ASSERT_EQ(session.run(R"(
down 610 70
expect tool == 4
move 305 410 253
expect left_big_cut_hair.opacity == 253
expect left_big_hair.opacity == 2
expect left_change_medium == 1
expect tweezer_sound_playing == 1
expect scissor.actions == 1
expect count.effect.Twizzer.mp3 == 1
move 305 410 1
expect left_big_cut_hair.opacity == 255
expect left_big_hair.opacity == 0
expect left_medium == 1
expect left_long == 0
expect left_change_medium == 0
expect count.effect.Complete.mp3 == 8
expect tool == 0
expect scissor_desk.visible == true
expect scissor.x == 5000
expect scissor.image == "scissor_1.png"
expect scissor.actions == 0
expect tweezer_sound_playing == 0
move 305 410 30
expect left_big_cut_hair.opacity == 255
expect left_cut_hair.opacity == 0
up 305 410
expect right_long == 1
expect right_big_hair.opacity == 255
)"),
              salon_script::kOk)
        << session.lastErrors();

    // Phase 2: the curly comb curls the medium left side; the straightener lifted halfway on the right
    // (long straight: only tops up) and on the curled left (taken back).
    ASSERT_EQ(session.run(R"(
tap 729 84
wait 1.2
expect phase == 2
down 470 50
expect tool == 7
move 315 480 254
expect left_curly == 1
expect left_curly_hair.opacity == 255
expect left_big_cut_hair.opacity == 0
expect tool == 0
expect count.effect.Complete.mp3 == 9
up 315 480
down 625 70
expect tool == 8
move 645 470 20
expect right_big_hair.opacity == 255
expect right_curly == 0
move 345 470 100
expect left_big_cut_hair.opacity == 100
expect left_curly_hair.opacity == 155
expect straightener.actions == 1
expect smoke.x == 235
up 345 470
expect left_curly == 1
expect left_curly_hair.opacity == 255
expect left_big_cut_hair.opacity == 0
expect left_change_medium == 0
expect straightener.image == "strating_hair_1.png"
expect straightener.actions == 0
expect smoke.x == 5000
expect count.effect.Complete.mp3 == 9
)"),
              salon_script::kOk)
        << session.lastErrors();

    // The grow spray on the curled left side: medium curly to long curly, puffing along the way.
    ASSERT_EQ(session.run(R"(
down 140 100
expect tool == 5
move 285 400 254
expect left_long == 1
expect left_curly == 1
expect left_big_curly_hair.opacity == 255
expect left_curly_hair.opacity == 0
expect tool == 0
expect grow_spray_desk.visible == true
expect count.effect.Complete.mp3 == 10
up 285 400
expect count.effect.Mask.mp3 == 10
wait 2
expect count.effect.Mask.mp3 == 10
)"),
              salon_script::kOk)
        << session.lastErrors();
}

}  // namespace
