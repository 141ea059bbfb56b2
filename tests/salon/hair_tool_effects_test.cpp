// What the hair tools show and play around a change: the scissors' loop and cutting frames as the dot
// leaves and comes back, the straightener's smoke and frames, the grow spray's puffs on their own
// timer, and the colour textures the style layers carry through a change.
#include <gtest/gtest.h>

#include "hair_fixture_test_util.h"

namespace hair_test {
namespace {

using salon_hair::kCurly;
using salon_hair::kLeftHair;
using salon_hair::kLong;
using salon_hair::kMedium;
using salon_hair::kRightHair;
using salon_hair::kShort;
using salon_hair::kStraight;

using HairEffectsTest = HairSalonTest;

TEST_F(HairEffectsTest, LeavingWithTheScissorsStopsTheLoopAndFramesAndComingBackRestartsThem) {
    comb_both_sides();
    take(4);
    const Vec2 on = over(4, true);
    rub(on, 5);
    ASSERT_TRUE(twizzer_looping());
    const unsigned first = static_cast<unsigned>(s->tweezer_sound_id);
    EXPECT_EQ(s->tool_anim_started, 1);
    EXPECT_EQ(count_calls("play_effect", "Twizzer.mp3"), 1) << "one loop for the whole stroke";
    // The frames begin on the next tick and alternate every 0.2 s.
    driver.frames(1);
    EXPECT_EQ(s->scissor->numberOfRunningActions(), 1);
    seconds(0.25f);
    EXPECT_EQ(texture(s->scissor.get()), "scissor_2.png");

    move(off_cat());
    EXPECT_EQ(s->tweezer_sound_playing, 0);
    EXPECT_FALSE(is_looping(first));
    EXPECT_EQ(texture(s->scissor.get()), "scissor_1.png");
    EXPECT_EQ(s->scissor->numberOfRunningActions(), 0);
    EXPECT_EQ(s->tool_anim_started, 0);
    EXPECT_EQ(s->left_active, 0);
    seconds(0.5f);
    EXPECT_EQ(texture(s->scissor.get()), "scissor_1.png");
    const int cut = s->left_big_cut_hair->opacity();
    EXPECT_EQ(cut, 5) << "the partial cut is kept off the cat";

    move(on);
    EXPECT_TRUE(twizzer_looping());
    EXPECT_NE(static_cast<unsigned>(s->tweezer_sound_id), first);
    EXPECT_EQ(s->tool_anim_started, 1);
    EXPECT_EQ(s->left_big_cut_hair->opacity(), cut + 1) << "the cut resumes";
    driver.frames(1);
    EXPECT_EQ(s->scissor->numberOfRunningActions(), 1);
    seconds(0.25f);
    EXPECT_EQ(texture(s->scissor.get()), "scissor_2.png");

    up(on);
    EXPECT_FALSE(is_looping(static_cast<unsigned>(s->tweezer_sound_id)));
    EXPECT_EQ(texture(s->scissor.get()), "scissor_1.png");
    EXPECT_EQ(s->scissor->numberOfRunningActions(), 0);
}

// Touching the hair and leaving it again before the next frame: the frames asked for must not begin
// off the cat, nor on the tray after a release.
TEST_F(HairEffectsTest, FramesAskedForOnTheCatDoNotStartAfterTheDotLeftOrTheToolWasPutDown) {
    comb_both_sides();
    take(4);
    move(over(4, true));
    move(off_cat());
    seconds(0.5f);
    EXPECT_EQ(s->scissor->numberOfRunningActions(), 0);
    EXPECT_EQ(texture(s->scissor.get()), "scissor_1.png");
    move(over(4, true));
    up(over(4, true));
    seconds(0.5f);
    EXPECT_EQ(s->scissor->numberOfRunningActions(), 0);
    EXPECT_EQ(texture(s->scissor.get()), "scissor_1.png");

    show_phase(2);
    take(8);
    move(over(8, false));
    up(over(8, false));
    seconds(0.5f);
    EXPECT_EQ(s->straightener->numberOfRunningActions(), 0);
    EXPECT_EQ(texture(s->straightener.get()), "strating_hair_1.png");
}

// Scissors on a side: the cut hair is a new burst on every move, put at the dot.
TEST_F(HairEffectsTest, ScissorsMakeANewCutHairBurstOnEveryMoveAtTheDot) {
    comb_both_sides();
    take(4);
    rub(over(4, false), 1);
    const ParticleSystem* first = s->haircut_particles.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->definitionFile(), "hairCuttingPlist.plist");
    EXPECT_EQ(first->localZOrder(), 100);
    rub(over(4, false), 1);
    EXPECT_NE(s->haircut_particles.get(), first);
    EXPECT_TRUE(at(s->haircut_particles.get(), s->scissor_dot->position().x, s->scissor_dot->position().y));
    // Off the cat no burst is made.
    const ParticleSystem* last = s->haircut_particles.get();
    move(off_cat());
    EXPECT_EQ(s->haircut_particles.get(), last);
}

TEST_F(HairEffectsTest, StraightenerSmokeFollowsTheDotAndItsFramesStopOffTheCat) {
    comb_both_sides();
    set_state(kLeftHair, kLong, kCurly);
    take(8);
    const Vec2 on = over(8, true);
    rub(on, 3);
    EXPECT_TRUE(at(s->smoke.get(), s->straightener_dot->position().x, s->straightener_dot->position().y));
    EXPECT_EQ(s->tool_anim_started, 1);
    driver.frames(1);
    seconds(0.25f);
    EXPECT_EQ(texture(s->straightener.get()), "strating_hair_2.png");

    move(off_cat());
    EXPECT_TRUE(at(s->smoke.get(), s->straightener_dot->position().x, s->straightener_dot->position().y))
        << "the smoke follows off the cat too";
    EXPECT_EQ(texture(s->straightener.get()), "strating_hair_1.png");
    EXPECT_EQ(s->straightener->numberOfRunningActions(), 0);
    EXPECT_EQ(s->tool_anim_started, 0);

    rub(on, 250);
    EXPECT_EQ(s->tool, 8);
    rub(on, 1);
    expect_on_tray(8);
    EXPECT_TRUE(parked(s->smoke.get()));
    EXPECT_EQ(texture(s->straightener.get()), "strating_hair_1.png");
    EXPECT_EQ(s->straightener->numberOfRunningActions(), 0);
    EXPECT_EQ(s->left_curly, 0);
}

// Held still over the cat, the spray puffs every 0.4 s on its own timer, however many moves asked for
// it; lifting the finger stops it.
TEST_F(HairEffectsTest, GrowSprayHeldStillKeepsPuffingUntilReleased) {
    comb_both_sides();
    set_state(kLeftHair, kShort, kStraight);
    take(5);
    const std::size_t mark = audio_mark();
    const Vec2 on = over(5, true);
    rub(on, 30);  // many requests in one frame: still one timer
    seconds(0.35f);
    EXPECT_EQ(count_calls("play_effect", "Mask.mp3", mark), 0) << "the first puff comes 0.4 s after";
    seconds(0.1f);
    EXPECT_EQ(count_calls("play_effect", "Mask.mp3", mark), 1);
    ASSERT_NE(s->spray_particles, nullptr);
    EXPECT_EQ(s->spray_particles->definitionFile(), "cleaningSpray.plist");
    EXPECT_EQ(s->spray_particles->localZOrder(), 100);
    EXPECT_TRUE(
        at(s->spray_particles.get(), s->grow_spray_dot->position().x, s->grow_spray_dot->position().y))
        << "at the nozzle";
    EXPECT_EQ(texture(s->grow_spray.get()), "grow_spray_02.png");
    // 0.3 s after each puff the nozzle comes up and the puff is put away.
    const ParticleSystem* puff = s->spray_particles.get();
    seconds(0.3f);
    EXPECT_EQ(texture(s->grow_spray.get()), "grow_spray_01.png");
    EXPECT_TRUE(parked(puff));

    // Still, for 2 s more: five more puffs, each a new system; a move in between keeps the rhythm.
    seconds(1.0f);
    rub(on, 1);
    seconds(1.0f);
    EXPECT_EQ(count_calls("play_effect", "Mask.mp3", mark), 6);
    EXPECT_NE(s->spray_particles.get(), puff);

    up(on);
    const int puffs = count_calls("play_effect", "Mask.mp3", mark);
    seconds(2.0f);
    EXPECT_EQ(count_calls("play_effect", "Mask.mp3", mark), puffs) << "no puff after release";
    EXPECT_EQ(texture(s->grow_spray.get()), "grow_spray_01.png");
    expect_on_tray(5);
    EXPECT_TRUE(parked(s->spray_particles.get()));
}

TEST_F(HairEffectsTest, GrowSprayStopsPuffingWhenItsChangeCompletes) {
    comb_both_sides();
    set_state(kRightHair, kMedium, kCurly);
    take(5);
    const std::size_t mark = audio_mark();
    const Vec2 on = over(5, false);
    rub(on, 1);
    seconds(0.45f);
    EXPECT_EQ(count_calls("play_effect", "Mask.mp3", mark), 1);
    rub(on, 253);
    expect_on_tray(5);
    EXPECT_EQ(s->right_long, 1);
    up(on);
    seconds(2.0f);
    EXPECT_EQ(count_calls("play_effect", "Mask.mp3", mark), 1);
    // Off the cat the puff in the air is put away at once.
    take(5);
    rub(on, 1);
    seconds(0.45f);
    move(off_cat());
    EXPECT_TRUE(parked(s->spray_particles.get()));
    up(off_cat());
}

// With the sound off the spray still puffs (new systems), silently.
TEST_F(HairEffectsTest, GrowSprayWithSoundOffPuffsSilently) {
    comb_both_sides();
    MUSIC = 0;
    take(5);
    const std::size_t mark = audio_mark();
    rub(over(5, true), 1);
    const ParticleSystem* before = s->spray_particles.get();
    seconds(0.45f);
    EXPECT_NE(s->spray_particles.get(), before);
    EXPECT_EQ(count_calls("play_effect", "Mask.mp3", mark), 0);
    up(over(5, true));
}

struct Recolour {
    int hair_dye_side;
    int color_index;
    int left;   // colour the left layers carry afterwards
    int right;  // and the right ones
};

// Only the side being dyed, only a colour 1..8.
const Recolour kRecolours[] = {
    {1, 5, 5, 1}, {2, 3, 1, 3}, {1, 8, 8, 1}, {1, 0, 1, 1}, {1, 9, 1, 1}, {2, -1, 1, 1}, {0, 4, 1, 1},
};

TEST_F(HairEffectsTest, HairEffectRecoloursTheSideBeingDyedOnly) {
    for (const Recolour& c : kRecolours) {
        SCOPED_TRACE("side " + std::to_string(c.hair_dye_side) + " colour " + std::to_string(c.color_index));
        s->hair_dye_side = 1;
        s->color_index = 1;
        s->LEFT_HAIR_EFFECT();
        s->hair_dye_side = 2;
        s->RIGHT_HAIR_EFFECT();
        s->left_cut_hair->setOpacity(77);

        s->hair_dye_side = c.hair_dye_side;
        s->color_index = c.color_index;
        s->LEFT_HAIR_EFFECT();
        s->RIGHT_HAIR_EFFECT();
        for (const SideHair* side : {&kLeftHair, &kRightHair}) {
            const int n = side == &kLeftHair ? c.left : c.right;
            for (Stage st : {kShort, kMedium, kLong}) {
                for (Curl cu : {kStraight, kCurly}) {
                    EXPECT_EQ(texture(layer(*side, st, cu)), salon_hair::layer_texture(*side, st, cu, n));
                }
            }
        }
        EXPECT_EQ(s->left_cut_hair->opacity(), 77) << "opacities are left alone";
    }
    EXPECT_EQ(salon_hair::layer_texture(kRightHair, kLong, kCurly, 8), "right_big_curly_hair_08.png");
    EXPECT_EQ(salon_hair::layer_texture(kLeftHair, kShort, kStraight, 3), "left_cut_hair_03.png");
}

// A left side dyed 5 keeps colour 5 through a cut; the right side keeps its own textures.
TEST_F(HairEffectsTest, CuttingADyedSideCrossFadesItsColouredLayers) {
    comb_both_sides();
    set_state(kLeftHair, kMedium, kStraight);
    s->hair_dye_side = 1;
    s->color_index = 5;
    s->LEFT_HAIR_EFFECT();
    s->hair_dye_side = 0;  // the dye job is over
    s->color_index = 3;    // a later pick in a panel does not recolour the side

    take(4);
    rub(over(4, true), 100);
    EXPECT_EQ(texture(s->left_big_cut_hair.get()), "left_big_cut_hair_05.png");
    EXPECT_EQ(texture(s->left_cut_hair.get()), "left_cut_hair_05.png");
    EXPECT_EQ(s->left_big_cut_hair->opacity(), 155);
    EXPECT_EQ(s->left_cut_hair->opacity(), 100);
    rub(over(4, true), 154);
    expect_on_tray(4);
    EXPECT_EQ(s->left_short, 1);
    EXPECT_EQ(texture(s->left_cut_hair.get()), "left_cut_hair_05.png");
    EXPECT_EQ(s->left_cut_hair->opacity(), 255);
    for (Stage st : {kShort, kMedium, kLong}) {
        for (Curl cu : {kStraight, kCurly}) {
            EXPECT_EQ(texture(layer(kLeftHair, st, cu)), salon_hair::layer_texture(kLeftHair, st, cu, 5));
            EXPECT_EQ(texture(layer(kRightHair, st, cu)), salon_hair::layer_texture(kRightHair, st, cu, 1));
        }
    }
}

// The dye flow itself hands the colour over to the style layers at its end.
TEST_F(HairEffectsTest, DyeJobOnTheLeftThenACutKeepsTheColour) {
    comb_both_sides();
    set_state(kLeftHair, kMedium, kStraight);
    s->hair_dye_side = 1;
    s->color_index = 5;
    s->do_hair_color_1();
    seconds(3.2f);
    ASSERT_EQ(s->hair_dye_side, 0) << "the dye job has ended";
    ASSERT_EQ(texture(s->left_big_cut_hair.get()), "left_big_cut_hair_05.png");
    take(4);
    rub(over(4, true), 254);
    expect_on_tray(4);
    EXPECT_EQ(texture(s->left_cut_hair.get()), "left_cut_hair_05.png");
    EXPECT_EQ(s->left_cut_hair->opacity(), 255);
    EXPECT_EQ(s->left_big_cut_hair->opacity(), 0);
    EXPECT_EQ(texture(s->right_big_hair.get()), "right_big_hair_01.png");
}

}  // namespace
}  // namespace hair_test
