// The 3 s shower, the completion sparkle, the blink and the touch lock.
#include <gtest/gtest.h>

#include <vector>

#include "interaction_salon_fixture.h"
#include "platform/particles/particle_system.h"

namespace touch_test {
namespace {

using ShowerTest = SalonTest;

struct SoapedSides {
    int left, right;
};

class ShowerRinseTest : public SalonTest, public ::testing::WithParamInterface<SoapedSides> {};

// Only a soaped side is rinsed; the other keeps whatever it shows.
TEST_P(ShowerRinseTest, FadesOnlyTheSoapedSides) {
    const SoapedSides sides = GetParam();
    s->left_soaped = sides.left;
    s->right_soaped = sides.right;
    s->left_soap_mask->setOpacity(sides.left ? 254 : 120);
    s->right_soap_mask->setOpacity(sides.right ? 254 : 120);
    s->shower_enabled = 1;

    tap(centre(s->shower.get()));
    seconds(1.5f);
    // Half way the soaped side is half rinsed.
    if (sides.left) {
        EXPECT_GT(s->left_soap_mask->opacity(), 60);
        EXPECT_LT(s->left_soap_mask->opacity(), 200);
    }
    seconds(1.6f);
    EXPECT_EQ(s->left_soap_mask->opacity(), sides.left ? 0 : 120);
    EXPECT_EQ(s->left_shower_mask->opacity(), sides.left ? 255 : 0);
    EXPECT_EQ(s->right_soap_mask->opacity(), sides.right ? 0 : 120);
    EXPECT_EQ(s->right_shower_mask->opacity(), sides.right ? 255 : 0);
    EXPECT_EQ(s->shower_enabled, 0);
    EXPECT_EQ(s->dryer_enabled, 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, ShowerRinseTest,
                         ::testing::Values(SoapedSides{1, 1}, SoapedSides{1, 0}, SoapedSides{0, 1}));

TEST_F(ShowerTest, DisabledShowerIgnoresTheTap) {
    const std::size_t mark = audio_mark();
    tap(centre(s->shower.get()));
    EXPECT_FALSE(Director::instance().events().isPausedFor(s));
    EXPECT_EQ(count_calls("play_effect", "Shower.mp3", mark), 0);
    EXPECT_TRUE(parked(s->shower_particles.get()));
}

TEST_F(ShowerTest, RunsThreeSecondsDeafToTouchesAndTheBackKey) {
    s->left_soaped = s->right_soaped = 1;
    s->shampoo_done = 1;
    s->shower_enabled = 1;
    s->place(s->shower_arrow.get(), 565, 870);
    const std::size_t mark = audio_mark();
    down(centre(s->shower.get()));
    EXPECT_TRUE(parked(s->shower_arrow.get()));
    EXPECT_EQ(s->tool, 0) << "the shower is tapped, not held";
    ASSERT_EQ(s->shower_sound_playing, 1);
    const unsigned loop = static_cast<unsigned>(s->shower_sound_id);
    EXPECT_TRUE(is_looping(loop));
    EXPECT_TRUE(at(s->shower_particles.get(), 400, 840));
    up(centre(s->shower.get()));

    seconds(1.0f);
    // Touches and the back key go nowhere while the water runs.
    tap(centre(s->next_btn.get()));
    EXPECT_EQ(s->tray_page, 0);
    driver.key(kKeyBack);
    seconds(1.0f);
    EXPECT_EQ(salon(), s);
    EXPECT_FALSE(Director::instance().isInTransition());
    EXPECT_TRUE(is_looping(loop));
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", mark), 0);

    seconds(1.05f);
    EXPECT_FALSE(Director::instance().events().isPausedFor(s));
    EXPECT_EQ(s->shower_sound_playing, 0);
    EXPECT_FALSE(is_looping(loop));
    EXPECT_TRUE(parked(s->shower_particles.get()));
    EXPECT_TRUE(at(s->arrow_down.get(), 278, 180));
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", mark), 1);
    EXPECT_EQ(count_calls("play_effect", "Shower.mp3", mark), 1);
    // Used once: tapping it again does nothing.
    tap(centre(s->shower.get()));
    EXPECT_EQ(s->shower_sound_playing, 0);
    EXPECT_EQ(count_calls("play_effect", "Shower.mp3", mark), 1);
    // And the salon hears touches again.
    tap(centre(s->next_btn.get()));
    EXPECT_EQ(s->tray_page, 1);
}

TEST_F(ShowerTest, WithSoundOffTheWaterStillSoundsButTheChimeDoesNot) {
    MUSIC = 0;
    s->left_soaped = 1;
    s->shower_enabled = 1;
    const std::size_t mark = audio_mark();
    tap(centre(s->shower.get()));
    seconds(3.1f);
    EXPECT_EQ(count_calls("play_effect", "Shower.mp3", mark), 1);
    EXPECT_EQ(count_calls("stop_effect", "", mark), 1);
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", mark), 0);
}

// The menu stays live during the shower; restarting from it must not leave the water running.
TEST_F(ShowerTest, LeavingTheSalonMidShowerStopsTheWater) {
    s->left_soaped = 1;
    s->shower_enabled = 1;
    tap(centre(s->shower.get()));
    ASSERT_EQ(s->shower_sound_playing, 1);
    const unsigned loop = static_cast<unsigned>(s->shower_sound_id);
    tap(Vec2(84, 812));  // settings
    seconds(0.6f);
    ASSERT_FALSE(s->settings_closed) << "the menu did not open during the shower";
    tap(Vec2(84, 512));  // restart
    seconds(1.5f);
    Level_Screen_1* fresh = salon();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, s);
    EXPECT_FALSE(is_looping(loop));
    EXPECT_EQ(fresh->shower_sound_playing, 0);
}

TEST_F(ShowerTest, EachCompletionLeavesItsOwnBurstAndKeepsTheNewest) {
    const std::size_t mark = audio_mark();
    s->ParticalCleanStars();
    ParticleSystem* first = s->clean_stars.get();
    s->ParticalCleanStars();
    ParticleSystem* second = s->clean_stars.get();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    for (ParticleSystem* p : {first, second}) {
        EXPECT_EQ(p->parent(), s);
        EXPECT_EQ(p->localZOrder(), 100);
        EXPECT_TRUE(at(p, 384, 512));
        EXPECT_FLOAT_EQ(p->scaleX(), s->scale_y);
        EXPECT_EQ(p->definitionFile(), "Clean_Stars_part.plist");
    }
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", mark), 2);
}

// Eyes closed for 0.2 s every 2.2 s, first 1.0 s after the salon was built. The fixture has already run
// 41 frames since then.
TEST_F(ShowerTest, BlinkClosesTheEyesForAFifthOfASecondEvery2Point2Seconds) {
    constexpr int kBuiltFramesAgo = 41;
    std::vector<int> changes;  // frame numbers (since construction) at which eye_blink changed
    bool shown = s->eye_blink->isVisible();
    EXPECT_FALSE(shown);
    for (int frame = kBuiltFramesAgo + 1; frame <= 6 * kFramesPerSecond; ++frame) {
        driver.frames(1);
        if (s->eye_blink->isVisible() != shown) {
            shown = !shown;
            changes.push_back(frame);
        }
    }
    // Closes at 1.0 s, opens 0.2 s later, closes again 2.0 s after that, and so on.
    ASSERT_EQ(changes.size(), 6u);
    EXPECT_NEAR(changes[0], 60, 3);
    const int gaps[] = {12, 120, 12, 120, 12};
    for (std::size_t i = 0; i + 1 < changes.size(); ++i) {
        EXPECT_NEAR(changes[i + 1] - changes[i], gaps[i], 1) << "between changes " << i << " and " << i + 1;
    }
}

TEST_F(ShowerTest, TouchLockPausesOneSecondAndClearsThePanelKinds) {
    s->panel_shows_belts = 1;
    s->panel_shows_hair_colors = 1;
    s->hair_dye_side = 2;
    s->Touch_pause();
    EXPECT_TRUE(Director::instance().events().isPausedFor(s));
    EXPECT_EQ(s->panel_shows_belts, 0);
    EXPECT_EQ(s->panel_shows_hair_colors, 0);
    EXPECT_EQ(s->hair_dye_side, 2) << "the dye side is not the lock's business";
    // The menu, a child with its own listener, is not paused.
    EXPECT_FALSE(Director::instance().events().isPausedFor(s->top_menu.get()));
    seconds(0.95f);
    EXPECT_TRUE(Director::instance().events().isPausedFor(s));
    seconds(0.1f);
    EXPECT_FALSE(Director::instance().events().isPausedFor(s));
}

}  // namespace
}  // namespace touch_test
