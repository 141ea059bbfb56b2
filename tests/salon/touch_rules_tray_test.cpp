// Tray rules seen from the finger: a tool answers only in its own phase, tools lying on top of each other
// are all taken in turn (the last one wins the hand), and a tray step slides the groups with the back
// easings - the incoming group pulls back before it comes in, the outgoing one overshoots its parking
// spot - all starting in the same frame.
#include <gtest/gtest.h>

#include "interaction_salon_fixture.h"

namespace touch_test {
namespace {

using TrayRulesTest = SalonTest;

class PhaseGateTest : public SalonTest, public ::testing::WithParamInterface<int> {};

// The shampoo is open at construction; only the phase decides whether the bottle answers. Phase 0 is
// the one a close-up sets while it is up.
TEST_P(PhaseGateTest, ShampooAnswersOnlyInPhaseOne) {
    const int phase = GetParam();
    s->phase = phase;
    const std::size_t mark = audio_mark();
    down(centre(s->shampoo_desk.get()));
    EXPECT_EQ(s->tool, phase == 1 ? 1 : 0);
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), phase == 1 ? 1 : 0);
    up(centre(s->shampoo_desk.get()));
    EXPECT_EQ(s->tool, 0);
}

INSTANTIATE_TEST_SUITE_P(Phases, PhaseGateTest, ::testing::Values(0, 1, 2, 3, 4, 5));

TEST_F(TrayRulesTest, OverlappingToolsAreEachTakenAndTheLaterOneWins) {
    s->dryer_enabled = 1;
    s->dryer_desk->setPosition(s->shampoo_desk->position());
    const std::size_t mark = audio_mark();
    down(centre(s->shampoo_desk.get()));
    EXPECT_EQ(s->tool, 2);
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), 2) << "one pick-up sound per tool";
    EXPECT_EQ(s->shampoo_open->localZOrder(), 50);
    EXPECT_EQ(s->dryer->localZOrder(), 50);
    // The drag and the release belong to the dryer alone.
    move(centre(s->shampoo_desk.get()) + Vec2(1, 0));
    EXPECT_FALSE(s->dryer_desk->isVisible());
    EXPECT_TRUE(s->shampoo_desk->isVisible());
    up(centre(s->shampoo_desk.get()));
    EXPECT_EQ(s->tool, 0);
    EXPECT_TRUE(s->dryer_desk->isVisible());
}

TEST_F(TrayRulesTest, StepSlidesWithBackEasingsAllAtOnce) {
    const float grow_start = s->grow_spray_desk->position().x;  // parked right, 908
    const float shampoo_start = s->shampoo_desk->position().x;  // on the tray, 130
    const float dye_box_start = s->hair_dye_box->position().x;  // parked right, 968
    ASSERT_NEAR(grow_start, 908, 0.01);
    ASSERT_NEAR(shampoo_start, 130, 0.01);

    tap(centre(s->next_btn.get()));
    driver.frames(1);  // the phase method runs and starts every slide
    ASSERT_EQ(s->phase, 2);

    seconds(0.2f);
    // Ease-back-in-out: the incoming group first pulls back, further off the right edge.
    EXPECT_GT(s->grow_spray_desk->position().x, grow_start + 30);
    // Ease-back-out: the outgoing group is already well on its way left.
    EXPECT_LT(s->shampoo_desk->position().x, shampoo_start - 400);

    seconds(0.4f);  // 0.6 s into the slide
    // The outgoing group overshoots its parking spot before it settles.
    EXPECT_LT(s->shampoo_desk->position().x, -638 - 30);

    seconds(0.2f);  // 0.8 s
    // The incoming group overshoots the tray spot too.
    EXPECT_LT(s->grow_spray_desk->position().x, 140 - 30);
    // The group beyond is already parked right and stays there.
    EXPECT_NEAR(s->hair_dye_box->position().x, dye_box_start, 0.01);

    seconds(0.3f);
    EXPECT_NEAR(s->grow_spray_desk->position().x, 140, 0.01);
    EXPECT_NEAR(s->shampoo_desk->position().x, -638, 0.01);
}

}  // namespace
}  // namespace touch_test
