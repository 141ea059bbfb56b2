// The cleaning chain driven by fingers from a fresh salon: shampoo both sides, shower, dryer, comb, and
// every later tool unlocked. Also the shampoo's rules one at a time: the exact-254 completion, the loop
// that stops off the cat and restarts with a new id, the left side winning.
#include <gtest/gtest.h>

#include "interaction_salon_fixture.h"

namespace touch_test {
namespace {

using CleaningTest = SalonTest;

struct RubCheckpoint {
    int moves;   // moves over the side so far
    int grow;    // growing layer's opacity
    int fade;    // fading layer's opacity
    int chimes;  // "Complete.mp3" played so far
    int done;    // the side's done flag
};

// Rubbing one side from scratch: 2 per move, finished exactly at 254, topped up once more, never again.
constexpr RubCheckpoint kRubCheckpoints[] = {
    {1, 2, 253, 0, 0}, {126, 252, 3, 0, 0}, {127, 254, 1, 1, 1}, {128, 255, 0, 1, 1}, {160, 255, 0, 1, 1},
};

TEST_F(CleaningTest, WholeSequenceFromConstructionToAllToolsUnlocked) {
    // --- shampoo ---
    const std::size_t start = audio_mark();
    down(centre(s->shampoo_desk.get()));
    ASSERT_EQ(s->tool, 1);
    EXPECT_EQ(s->shampoo_open->localZOrder(), 50);
    EXPECT_TRUE(parked(s->arrow_down.get()));
    EXPECT_TRUE(at(s->arrow_left.get(), 700, 500));
    EXPECT_TRUE(at(s->arrow_right.get(), 60, 500));
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", start), 1);

    const Vec2 left = finger_for(s->left_side_zone.get(), kShampooDot);
    const Vec2 right = finger_for(s->right_side_zone.get(), kShampooDot);
    {
        int moved = 0;
        for (const RubCheckpoint& c : kRubCheckpoints) {
            rub(left, c.moves - moved);
            moved = c.moves;
            SCOPED_TRACE("left side after " + std::to_string(c.moves) + " moves");
            EXPECT_EQ(s->left_soap_mask->opacity(), c.grow);
            EXPECT_EQ(s->left_dust->opacity(), c.fade);
            EXPECT_EQ(count_calls("play_effect", "Complete.mp3", start), c.chimes);
            EXPECT_EQ(s->shampoo_left_done, c.done);
            EXPECT_EQ(s->left_soaped, c.done);
        }
    }
    EXPECT_EQ(s->left_soaped, 1);
    EXPECT_EQ(s->right_soap_mask->opacity(), 0);
    EXPECT_TRUE(parked(s->arrow_right.get()));
    // One finished side is not enough for the shower.
    EXPECT_EQ(s->shower_enabled, 0);
    EXPECT_EQ(s->shampoo_done, 0);
    EXPECT_TRUE(parked(s->shower_arrow.get()));

    // The second side: the shower opens on the very move that finishes it.
    rub(right, 126);
    EXPECT_EQ(s->shower_enabled, 0);
    EXPECT_TRUE(parked(s->shower_arrow.get()));
    rub(right, 1);
    EXPECT_EQ(s->right_soap_mask->opacity(), 254);
    EXPECT_EQ(s->right_dust->opacity(), 1);
    EXPECT_EQ(s->shampoo_right_done, 1);
    EXPECT_EQ(s->right_soaped, 1);
    EXPECT_EQ(s->shampoo_done, 1);
    EXPECT_EQ(s->shower_enabled, 1);
    EXPECT_TRUE(at(s->shower_arrow.get(), 565, 870));
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", start), 2);

    up(right);
    EXPECT_EQ(s->tool, 0);
    EXPECT_TRUE(s->shampoo_desk->isVisible());
    EXPECT_FALSE(any_loop_of("Pimple Burst.mp3"));
    // Done with the bottle: it no longer answers.
    tap(centre(s->shampoo_desk.get()));
    EXPECT_EQ(s->tool, 0);

    // --- shower ---
    down(centre(s->shower.get()));
    EXPECT_TRUE(parked(s->shower_arrow.get()));
    EXPECT_TRUE(Director::instance().events().isPausedFor(s));
    up(centre(s->shower.get()));
    seconds(3.1f);
    EXPECT_EQ(s->left_soap_mask->opacity(), 0);
    EXPECT_EQ(s->right_soap_mask->opacity(), 0);
    EXPECT_EQ(s->left_shower_mask->opacity(), 255);
    EXPECT_EQ(s->right_shower_mask->opacity(), 255);
    EXPECT_EQ(s->shower_enabled, 0);
    EXPECT_EQ(s->dryer_enabled, 1);
    EXPECT_TRUE(at(s->arrow_down.get(), 278, 180));

    // --- dryer ---
    const std::size_t dryer_start = audio_mark();
    down(centre(s->dryer_desk.get()));
    ASSERT_EQ(s->tool, 2);
    EXPECT_EQ(s->dryer->localZOrder(), 50);
    rub(finger_for(s->left_side_zone.get(), kDryerDot), 1);
    EXPECT_FALSE(s->dryer_desk->isVisible());
    EXPECT_EQ(s->left_hair->opacity(), 2);
    EXPECT_EQ(s->left_shower_mask->opacity(), 253);
    EXPECT_TRUE(at(s->dryer_particles.get(), s->dryer_dot->position().x, s->dryer_dot->position().y));
    rub(finger_for(s->left_side_zone.get(), kDryerDot), 126);
    EXPECT_EQ(s->dryer_left_done, 1);
    EXPECT_EQ(s->comb_enabled, 0);
    rub(finger_for(s->right_side_zone.get(), kDryerDot), 127);
    EXPECT_EQ(s->dryer_right_done, 1);
    EXPECT_EQ(s->right_hair->opacity(), 254);
    EXPECT_EQ(s->right_shower_mask->opacity(), 1);
    EXPECT_EQ(s->dryer_enabled, 0);
    EXPECT_EQ(s->comb_enabled, 1);
    EXPECT_TRUE(at(s->arrow_down.get(), 455, 160));
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", dryer_start), 2);
    // The dryer is silent: no loop.
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", dryer_start), 1);  // the pick-up only
    up(Vec2(384, 300));
    EXPECT_EQ(s->tool, 0);
    EXPECT_TRUE(s->dryer_desk->isVisible());
    EXPECT_TRUE(parked(s->dryer_particles.get()));

    // --- comb ---
    down(centre(s->comb_desk.get()));
    ASSERT_EQ(s->tool, 3);
    rub(finger_for(s->left_side_zone.get(), kCombDot), 127);
    EXPECT_EQ(s->left_big_hair->opacity(), 254);
    EXPECT_EQ(s->left_hair->opacity(), 0);
    EXPECT_EQ(s->comb_left_done, 1);
    EXPECT_EQ(s->left_long, 1);
    EXPECT_EQ(s->left_short, 0);
    EXPECT_EQ(s->left_medium, 0);
    // The ears come up above the long hair, in their order.
    EXPECT_EQ(s->left_ear_back->localZOrder(), 3);
    EXPECT_EQ(s->left_ear_dye->localZOrder(), 3);
    EXPECT_EQ(s->left_ear_up->localZOrder(), 3);
    EXPECT_LT(s->left_ear_back->orderOfArrival(), s->left_ear_dye->orderOfArrival());
    EXPECT_LT(s->left_ear_dye->orderOfArrival(), s->left_ear_up->orderOfArrival());
    EXPECT_EQ(s->right_ear_back->localZOrder(), 1);
    EXPECT_EQ(s->scissor_enabled, 0);

    rub(finger_for(s->right_side_zone.get(), kCombDot), 127);
    EXPECT_EQ(s->comb_right_done, 1);
    EXPECT_EQ(s->right_ear_up->localZOrder(), 3);
    up(Vec2(384, 300));
    EXPECT_EQ(s->tool, 0);

    // Every later tool at once; the cleaning tools and the shower stay closed.
    for (int Level_Screen_1::*flag :
         {&Level_Screen_1::scissor_enabled, &Level_Screen_1::grow_spray_enabled,
          &Level_Screen_1::ju_comb_enabled, &Level_Screen_1::curly_enabled,
          &Level_Screen_1::straightener_enabled, &Level_Screen_1::hair_dye_enabled,
          &Level_Screen_1::ear_color_enabled, &Level_Screen_1::nail_cutter_enabled,
          &Level_Screen_1::hair_band_enabled, &Level_Screen_1::belt_enabled, &Level_Screen_1::locket_enabled,
          &Level_Screen_1::eye_enabled, &Level_Screen_1::food_enabled, &Level_Screen_1::all_tools_unlocked,
          &Level_Screen_1::left_long, &Level_Screen_1::right_long}) {
        EXPECT_EQ(s->*flag, 1);
    }
    EXPECT_EQ(s->shampoo_done, 1);  // the shampoo cannot be taken again
    EXPECT_EQ(s->dryer_enabled, 0);
    EXPECT_EQ(s->comb_enabled, 0);
    EXPECT_EQ(s->shower_enabled, 0);
    tap(centre(s->comb_desk.get()));
    EXPECT_EQ(s->tool, 0);
    // The scissors lie next to them and answer now.
    down(centre(s->scissor_desk.get()));
    EXPECT_EQ(s->tool, 4);
}

TEST_F(CleaningTest, ShampooLoopStopsOffTheCatAndRestartsWithANewId) {
    down(centre(s->shampoo_desk.get()));
    const Vec2 left = finger_for(s->left_side_zone.get(), kShampooDot);
    rub(left, 3);
    ASSERT_EQ(s->burst_sound_playing, 1);
    const unsigned first = static_cast<unsigned>(s->burst_sound_id);
    EXPECT_TRUE(is_looping(first));
    rub(left, 5);
    EXPECT_EQ(static_cast<unsigned>(s->burst_sound_id), first) << "one loop per stroke";
    EXPECT_TRUE(at(s->bubbles.get(), s->shampoo_dot->position().x, s->shampoo_dot->position().y));

    // Off the cat: below both zones.
    move(Vec2(384, 200));
    EXPECT_EQ(s->burst_sound_playing, 0);
    EXPECT_FALSE(is_looping(first));
    EXPECT_TRUE(parked(s->bubbles.get()));
    EXPECT_EQ(s->left_active, 0);
    EXPECT_EQ(s->right_active, 0);
    const int soap = s->left_soap_mask->opacity();
    move(Vec2(385, 200));
    EXPECT_EQ(s->left_soap_mask->opacity(), soap) << "no rubbing off the cat";

    move(left);
    ASSERT_EQ(s->burst_sound_playing, 1);
    EXPECT_NE(static_cast<unsigned>(s->burst_sound_id), first);
    EXPECT_TRUE(is_looping(static_cast<unsigned>(s->burst_sound_id)));
    EXPECT_EQ(s->left_soap_mask->opacity(), soap + 2);

    // The loop runs whatever the sound switch says; only the one-shots are gated.
    up(left);
    MUSIC = 0;
    const std::size_t mark = audio_mark();
    down(centre(s->shampoo_desk.get()));
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), 0) << "no pick-up sound with sound off";
    rub(left, 1);
    EXPECT_EQ(s->burst_sound_playing, 1);
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), 1);
}

TEST_F(CleaningTest, ADotOverBothSidesWorksOnTheLeftOnly) {
    // Bring the right zone over the left one so that one dot can touch both.
    s->place(s->right_side_zone.get(), 300, 560);
    ASSERT_TRUE(s->left_side_zone->boundingBox().intersectsRect(s->right_side_zone->boundingBox()));
    down(centre(s->shampoo_desk.get()));
    const Vec2 finger = finger_for(s->right_side_zone.get(), kShampooDot);
    ASSERT_TRUE(s->left_side_zone->boundingBox().containsPoint(finger + kShampooDot));
    rub(finger, 4);
    EXPECT_EQ(s->left_soap_mask->opacity(), 8);
    EXPECT_EQ(s->left_dust->opacity(), 247);
    EXPECT_EQ(s->right_soap_mask->opacity(), 0);
    EXPECT_EQ(s->right_dust->opacity(), 255);
    EXPECT_EQ(s->left_active, 1);
    EXPECT_EQ(s->right_active, 0);
    EXPECT_TRUE(parked(s->arrow_right.get()));
    EXPECT_TRUE(at(s->arrow_left.get(), 700, 500)) << "the left arrow is parked only on the right side";
}

TEST_F(CleaningTest, RightSideParksTheLeftArrowAndRubsTheRight) {
    down(centre(s->shampoo_desk.get()));
    rub(finger_for(s->right_side_zone.get(), kShampooDot), 2);
    EXPECT_EQ(s->left_active, 0);
    EXPECT_EQ(s->right_active, 1);
    EXPECT_TRUE(parked(s->arrow_left.get()));
    EXPECT_TRUE(at(s->arrow_right.get(), 60, 500));
    EXPECT_TRUE(parked(s->arrow_down.get()));
    EXPECT_EQ(s->right_soap_mask->opacity(), 4);
    EXPECT_EQ(s->left_soap_mask->opacity(), 0);
    // Hand and dot follow the finger at their offsets; the bottle is off the tray.
    const Vec2 finger = finger_for(s->right_side_zone.get(), kShampooDot) + Vec2(1, 0);
    EXPECT_TRUE(at(s->shampoo_open.get(), finger.x, finger.y + 50));
    EXPECT_TRUE(at(s->shampoo_dot.get(), finger.x - 40, finger.y + 110));
    EXPECT_FALSE(s->shampoo_desk->isVisible());
}

// The dryer takes each shower mask down from wherever it stands.
TEST_F(CleaningTest, DryerFadesTheShowerMaskFromItsOwnOpacity) {
    s->dryer_enabled = 1;
    s->left_shower_mask->setOpacity(100);
    down(centre(s->dryer_desk.get()));
    ASSERT_EQ(s->tool, 2);
    rub(finger_for(s->left_side_zone.get(), kDryerDot), 10);
    EXPECT_EQ(s->left_shower_mask->opacity(), 80);
    EXPECT_EQ(s->left_hair->opacity(), 20);
    // Below zero the mask simply stays clear.
    rub(finger_for(s->left_side_zone.get(), kDryerDot), 60);
    EXPECT_EQ(s->left_shower_mask->opacity(), 0);
    EXPECT_EQ(s->left_hair->opacity(), 140);
    move(Vec2(384, 200));
    EXPECT_TRUE(parked(s->dryer_particles.get()));
}

}  // namespace
}  // namespace touch_test
