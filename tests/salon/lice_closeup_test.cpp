// The lice close-up, played with the fingers: the lice comb touching any small louse opens it, the big
// lice crawl, each tap shrinks one away, and a second after the last tap the close-up closes for good:
// the small lice are gone, the comb is back on the tray and opens nothing any more.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "interaction_salon_fixture.h"

namespace touch_test {
namespace {

using L = Level_Screen_1;
using Member = SpriteRef Level_Screen_1::*;

constexpr Member kBig[] = {&L::big_ju_1, &L::big_ju_2, &L::big_ju_3};
constexpr Flag kRemoved[] = {&L::ju_1_removed, &L::ju_2_removed, &L::ju_3_removed};
constexpr Member kSmall[] = {&L::small_ju_1, &L::small_ju_2, &L::small_ju_3};

struct CloseUpRow {
    Member sprite;
    double x, y;
};

const CloseUpRow kCloseUp[] = {
    {&L::ju_screen_shade, 384, 512}, {&L::ju_hair_bg, 384, 512}, {&L::big_ju_1, 195, 300},
    {&L::big_ju_2, 260, 640},        {&L::big_ju_3, 585, 670},   {&L::ju_hair, 384, 512},
};

class LiceTest : public SalonTest {
  protected:
    void SetUp() override {
        SalonTest::SetUp();
        if (HasFatalFailure()) return;
        // What finishing the comb leaves for this tool: the lice comb enabled and all tools unlocked.
        touch_test::finish_cleaning_for(*s, &L::ju_comb_enabled);
        s->Phase_2_show(0);
        seconds(1.2f);
    }

    std::array<MenuItemImage*, 4> menu() const {
        return {s->settings_item.get(), s->home_item.get(), s->restart_item.get(), s->sound_item.get()};
    }
    bool deaf() const { return Director::instance().events().isPausedFor(s); }

    // Drags the comb from the tray onto small louse k (0-based) and lifts it there.
    void comb_onto(int k) {
        down(centre(s->ju_comb.get()));
        ASSERT_EQ(s->tool, 6);
        move(Vec2(600, 500));
        const Vec2 there = centre((s->*kSmall[k]).get());
        move(there);
        EXPECT_TRUE(at(s->ju_comb.get(), there.x, there.y)) << "the comb is its own hand sprite";
        up(there);
    }

    // Waits until big louse k lies clear of the other lice still there, so a tap on it hits it alone.
    void wait_until_alone(int k) {
        for (int frame = 0; frame < 240; ++frame) {
            bool alone = true;
            for (int j = 0; j < 3; ++j) {
                if (j == k || s->*kRemoved[j] == 1) continue;
                if ((s->*kBig[k])->boundingBox().intersectsRect((s->*kBig[j])->boundingBox())) alone = false;
            }
            if (alone) return;
            driver.frames(1);
        }
        FAIL() << "louse " << k + 1 << " never came clear of the others";
    }
};

struct LiceCase {
    const char* name;
    int opener;  // the small louse the comb touches
    std::array<int, 3> order;
};

const LiceCase kCases[] = {
    {"first_louse_in_order", 0, {0, 1, 2}},
    {"second_louse_last_first", 1, {2, 0, 1}},
    {"third_louse_middle_first", 2, {1, 2, 0}},
};

class LiceVisitTest : public LiceTest, public ::testing::WithParamInterface<LiceCase> {};

TEST_P(LiceVisitTest, OpensFromAnyLouseAndClosesASecondAfterTheLastTap) {
    const LiceCase& c = GetParam();
    s->place(s->arrow_left.get(), 575, 775);
    comb_onto(c.opener);
    seconds(0.02f);
    EXPECT_EQ(s->overlay_open, 1);
    EXPECT_EQ(s->phase, 0);
    EXPECT_EQ(s->tool, 0);
    EXPECT_TRUE(deaf());
    EXPECT_FALSE(s->ju_comb->isVisible());
    EXPECT_TRUE(parked(s->arrow_left.get()));
    for (MenuItemImage* item : menu()) EXPECT_FALSE(item->isEnabled());

    seconds(0.95f);
    for (Member big : kBig) EXPECT_EQ((s->*big)->numberOfRunningActions(), 1) << "only the slide so far";
    seconds(0.1f);
    EXPECT_FALSE(deaf());
    // The fur is in place; the lice have begun to crawl from theirs.
    for (const CloseUpRow& r : {kCloseUp[0], kCloseUp[1], kCloseUp[5]}) {
        EXPECT_TRUE(at((s->*r.sprite).get(), r.x, r.y));
    }
    seconds(0.3f);
    for (int k = 0; k < 3; ++k) {
        const CloseUpRow& shown = kCloseUp[2 + k];
        EXPECT_FALSE(at((s->*kBig[k]).get(), shown.x, shown.y)) << "louse " << k + 1 << " crawls";
    }

    for (int step = 0; step < 3; ++step) {
        const int k = c.order[step];
        SCOPED_TRACE("louse " + std::to_string(k + 1));
        wait_until_alone(k);
        Sprite* louse = (s->*kBig[k]).get();
        std::size_t mark = audio_mark();
        tap(centre(louse));
        EXPECT_EQ(s->*kRemoved[k], 1);
        EXPECT_EQ(count_calls("play_effect", "Slide.mp3", mark), 1);
        const bool last = step == 2;
        EXPECT_EQ(s->isScheduled(&L::ju_screen_out), last);

        // Tapped again while it shrinks: nothing changes.
        seconds(0.3f);
        mark = audio_mark();
        tap(centre(louse));
        EXPECT_EQ(count_calls("play_effect", "Slide.mp3", mark), 0);
        for (int j = 0; j < 3; ++j) {
            const bool tapped = j == k || (step >= 1 && j == c.order[0]) || (step == 2 && j == c.order[1]);
            EXPECT_EQ(s->*kRemoved[j], tapped ? 1 : 0) << "louse " << j + 1;
        }
        if (!last) {
            seconds(0.8f);
            EXPECT_EQ(louse->opacity(), 0) << "shrunk away";
            EXPECT_EQ(s->overlay_open, 1);
        }
    }

    // The third tap was 0.3 s ago; the close-up goes 1.0 s after it.
    seconds(0.6f);
    EXPECT_EQ(s->overlay_open, 1);
    seconds(0.15f);
    EXPECT_EQ(s->overlay_open, 0);
    EXPECT_EQ(s->lice_done, 1);
    EXPECT_EQ(s->phase, 2);
    EXPECT_EQ(s->tool, 0);
    EXPECT_TRUE(deaf()) << "the slide out keeps the touches off";
    for (MenuItemImage* item : menu()) EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(s->ju_comb->isVisible());
    EXPECT_TRUE(at(s->ju_comb.get(), 290, 60));
    EXPECT_TRUE(parked(s->ju_comb_dot.get()));
    for (Member small : kSmall) EXPECT_TRUE(parked((s->*small).get()));
    for (Member big : kBig) {
        EXPECT_EQ((s->*big)->opacity(), 0);
        EXPECT_FLOAT_EQ((s->*big)->scaleX(), 0.0f);
    }

    seconds(1.1f);
    EXPECT_FALSE(deaf());
    for (const CloseUpRow& r : kCloseUp) EXPECT_TRUE(at((s->*r.sprite).get(), r.x, r.y + 1024));
    for (Member big : kBig) EXPECT_EQ((s->*big)->numberOfRunningActions(), 0) << "the crawling has ended";

    // Picked up again: no hint arrow, and where the lice were the comb opens nothing.
    s->park(s->arrow_left.get());
    down(centre(s->ju_comb.get()));
    EXPECT_EQ(s->tool, 6);
    EXPECT_TRUE(parked(s->arrow_left.get()));
    for (Vec2 p : {Vec2(375, 750), Vec2(435, 765), Vec2(390, 800)}) move(p);
    up(Vec2(390, 800));
    seconds(0.1f);
    EXPECT_EQ(s->overlay_open, 0);
    EXPECT_EQ(s->phase, 2);
    EXPECT_TRUE(at(s->ju_comb.get(), 290, 60));
}

INSTANTIATE_TEST_SUITE_P(Orders, LiceVisitTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LiceCase>& info) { return info.param.name; });

// The comb lifted in the same frame as it touches a louse: the release puts it back on the tray, and the
// close-up that opens the frame after still hides it until the lice are gone.
TEST_F(LiceTest, ACombLiftedAsItTouchesALouseStillOpensTheCloseUp) {
    down(centre(s->ju_comb.get()));
    const Vec2 there = centre(s->small_ju_2.get());
    move(there);
    up(there);
    EXPECT_EQ(s->tool, 0);
    driver.frames(1);
    EXPECT_EQ(s->overlay_open, 1);
    EXPECT_FALSE(s->ju_comb->isVisible());
}

}  // namespace
}  // namespace touch_test
