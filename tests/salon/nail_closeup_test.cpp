// The nail close-up, played with the fingers: the tray cutter dropped on a paw opens it, each nail is cut
// in two strokes two seconds apart, the last piece closes it and that paw's nail is gone; the second paw
// gets a fresh visit. Also the snip with the sound off and the menu that is off while the close-up is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interaction_salon_fixture.h"

namespace touch_test {
namespace {

using L = Level_Screen_1;
using Member = SpriteRef Level_Screen_1::*;

constexpr Vec2 kCutterDot{-140, -70};

struct NailRow {
    Member tip;
    Member rest;
    Flag ready;
    Flag cut;
    double x, y;  // where both pieces lie while the close-up is up
    double tip_falls_x, tip_falls_y;
};

const NailRow kNails[] = {
    {&L::left_cut_nail_2, &L::left_cut_nail_1, &L::nail_1_ready, &L::nail_1_cut, 247, 310, 247, -90},
    {&L::left_cut_nail_1_2, &L::left_cut_nail_1_1, &L::nail_2_ready, &L::nail_2_cut, 335, 271, 335, -129},
    {&L::right_cut_nail_2, &L::right_cut_nail_1, &L::nail_3_ready, &L::nail_3_cut, 453, 268, 453, -132},
    {&L::right_cut_nail_1_2, &L::right_cut_nail_1_1, &L::nail_4_ready, &L::nail_4_cut, 542, 310, 542, -90},
};

struct CloseUpRow {
    Member sprite;
    double x, y;
};

const CloseUpRow kCloseUp[] = {
    {&L::nail_screen_shade, 384, 512}, {&L::paw_bg, 384, 512},
    {&L::left_cut_nail_1, 247, 310},   {&L::left_cut_nail_1_1, 335, 271},
    {&L::right_cut_nail_1, 453, 268},  {&L::right_cut_nail_1_1, 542, 310},
    {&L::left_cut_nail_2, 247, 310},   {&L::left_cut_nail_1_2, 335, 271},
    {&L::right_cut_nail_2, 453, 268},  {&L::right_cut_nail_1_2, 542, 310},
    {&L::nail_cutter, 640, 250},
};

class NailTest : public SalonTest {
  protected:
    void SetUp() override {
        SalonTest::SetUp();
        if (HasFatalFailure()) return;
        // What finishing the comb leaves for this tool: the cutter enabled and all tools unlocked.
        touch_test::finish_cleaning_for(*s, &L::nail_cutter_enabled);
        s->Phase_4_show(0);
        seconds(1.2f);
    }

    std::vector<MenuItemImage*> menu() const {
        return {s->settings_item.get(), s->home_item.get(), s->restart_item.get(), s->sound_item.get()};
    }
    bool deaf() const { return Director::instance().events().isPausedFor(s); }

    void expect_close_up_at(double lift) {
        for (const CloseUpRow& r : kCloseUp) {
            EXPECT_TRUE(at((s->*r.sprite).get(), r.x, r.y + lift)) << "close-up sprite at x " << r.x;
        }
    }

    // Drags the tray cutter onto a paw's nail; the close-up opens on that move.
    void drop_cutter_on(Sprite* nail) {
        down(centre(s->nail_cutter_desk.get()));
        ASSERT_EQ(s->tool, 11);
        move(Vec2(600, 400));
        EXPECT_FALSE(s->nail_cutter_desk->isVisible()) << "the tray cutter is in the hand";
        const Vec2 there = finger_for(nail, kCutterDot);
        move(there);
        up(there);  // the touches are already paused: the cutter is not put back
    }

    void take_big_cutter() {
        down(centre(s->nail_cutter.get()));
        ASSERT_EQ(s->tool, 100);
    }
    // Moves the big cutter's contact point onto a sprite (two moves, so each is a real movement).
    void cutter_over(Sprite* target) {
        const Vec2 there = finger_for(target, kCutterDot);
        move(Vec2(there.x + 1, there.y));
        move(there);
    }

    // One whole visit, the close-up already open: the tips not yet cut, then the rests after their two
    // seconds.
    void trim_all_four() {
        take_big_cutter();
        for (const NailRow& n : kNails) {
            if (at((s->*n.tip).get(), n.x, n.y)) cutter_over((s->*n.tip).get());
        }
        seconds(2.1f);
        for (const NailRow& n : kNails) cutter_over((s->*n.rest).get());
        up(Vec2(600, 200));
    }

    // Opens the close-up for one paw and checks the fresh visit.
    void open_for(Sprite* nail, const char* paw_picture) {
        drop_cutter_on(nail);
        EXPECT_EQ(s->overlay_open, 1);
        EXPECT_EQ(s->phase, 0);
        EXPECT_EQ(s->tool, 0);
        EXPECT_TRUE(deaf());
        EXPECT_TRUE(parked(s->nail_cutter_tool.get()));
        EXPECT_TRUE(parked(s->nail_cutter_dot.get()));
        EXPECT_FALSE(s->nail_cutter_desk->isVisible()) << "shown again only on closing";
        EXPECT_EQ(s->paw_bg->textureName(), paw_picture);
        for (MenuItemImage* item : menu()) EXPECT_FALSE(item->isEnabled());
        for (const NailRow& n : kNails) {
            EXPECT_EQ(s->*n.ready, 0);
            EXPECT_EQ(s->*n.cut, 0);
            EXPECT_TRUE((s->*n.tip)->isVisible());
            EXPECT_TRUE((s->*n.rest)->isVisible());
        }
        seconds(1.05f);
        EXPECT_FALSE(deaf());
        expect_close_up_at(0);
    }

    void expect_closed(bool left_gone, bool right_gone) {
        EXPECT_EQ(s->overlay_open, 0);
        EXPECT_EQ(s->phase, 4);
        EXPECT_EQ(s->tool, 0);
        for (MenuItemImage* item : menu()) EXPECT_TRUE(item->isEnabled());
        EXPECT_TRUE(s->nail_cutter_desk->isVisible());
        EXPECT_EQ(parked(s->left_nail.get()), left_gone);
        EXPECT_EQ(parked(s->right_nail.get()), right_gone);
    }
};

struct PawOrder {
    const char* name;
    Member first, second;
    const char* first_picture;
    const char* second_picture;
};

const PawOrder kOrders[] = {
    {"left_then_right", &L::left_nail, &L::right_nail, "paw_left_bg.png", "paw_right_bg.png"},
    {"right_then_left", &L::right_nail, &L::left_nail, "paw_right_bg.png", "paw_left_bg.png"},
};

class NailVisitTest : public NailTest, public ::testing::WithParamInterface<PawOrder> {};

TEST_P(NailVisitTest, EachPawGetsItsOwnVisitAndLosesOnlyItsNail) {
    const PawOrder& o = GetParam();
    const bool first_is_left = o.first == &L::left_nail;

    open_for((s->*o.first).get(), o.first_picture);
    trim_all_four();
    EXPECT_FALSE(s->left_cut_nail_2->isVisible()) << "the last piece hides all eight";
    EXPECT_EQ(s->overlay_open, 1) << "closes only a second later";
    seconds(0.9f);
    EXPECT_EQ(s->overlay_open, 1);
    seconds(0.2f);
    expect_closed(first_is_left, !first_is_left);
    EXPECT_TRUE(deaf()) << "the slide out keeps the touches off";
    seconds(1.05f);
    EXPECT_FALSE(deaf());
    expect_close_up_at(1024);

    // The cutter goes back on its paw's nail no more: only the other paw opens the close-up.
    open_for((s->*o.second).get(), o.second_picture);
    trim_all_four();
    seconds(1.1f);
    expect_closed(true, true);
    seconds(1.05f);

    // With both nails gone the tray cutter has nothing left to open.
    down(centre(s->nail_cutter_desk.get()));
    move(Vec2(480, 177));
    move(Vec2(608, 177));
    EXPECT_EQ(s->overlay_open, 0);
    up(Vec2(608, 177));
    EXPECT_EQ(s->tool, 0);
    EXPECT_TRUE(s->nail_cutter_desk->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Paws, NailVisitTest, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<PawOrder>& info) { return info.param.name; });

TEST_F(NailTest, TheRestOfANailCanBeCutOnlyTwoSecondsAfterItsTip) {
    open_for(s->left_nail.get(), "paw_left_bg.png");
    take_big_cutter();
    for (const NailRow& n : kNails) {
        Sprite* tip = (s->*n.tip).get();
        Sprite* rest = (s->*n.rest).get();
        cutter_over(tip);
        EXPECT_GT(tip->numberOfRunningActions(), 0) << "the tip falls";

        seconds(1.0f);
        cutter_over(rest);
        EXPECT_EQ(s->*n.ready, 0);
        EXPECT_EQ(s->*n.cut, 0) << "too early";
        EXPECT_EQ(rest->numberOfRunningActions(), 0);
        EXPECT_TRUE(at(rest, n.x, n.y));

        seconds(1.05f);
        EXPECT_EQ(s->*n.ready, 1);
        EXPECT_TRUE(at(tip, n.tip_falls_x, n.tip_falls_y));
        cutter_over(rest);
        EXPECT_EQ(s->*n.cut, 1);
        seconds(1.6f);
        if (&n != &kNails[3]) {
            EXPECT_TRUE(at(rest, 247, -90)) << "every rest falls to the same point";
        }
    }
}

TEST_F(NailTest, EachSnipShutsTheCutterForAFifthOfASecondAndIsHeardOnlyWithTheSoundOn) {
    for (int music : {1, 0}) {
        SCOPED_TRACE("MUSIC " + std::to_string(music));
        MUSIC = music;
        open_for(music == 1 ? s->left_nail.get() : s->right_nail.get(),
                 music == 1 ? "paw_left_bg.png" : "paw_right_bg.png");
        take_big_cutter();
        const std::size_t mark = audio_mark();
        cutter_over(s->left_cut_nail_2.get());
        EXPECT_EQ(s->nail_cutter->textureName(), "nail_cutter_1.png");
        seconds(0.15f);
        EXPECT_EQ(s->nail_cutter->textureName(), "nail_cutter_2.png") << "shut 0.1 s after the hit";
        EXPECT_EQ(count_calls("play_effect", "Twizzer.mp3", mark), music);
        seconds(0.25f);
        EXPECT_EQ(s->nail_cutter->textureName(), "nail_cutter_1.png") << "open again";
        EXPECT_EQ(count_calls("play_effect", "Twizzer.mp3", mark), music) << "one snip per hit";
        up(Vec2(600, 200));
        EXPECT_TRUE(at(s->nail_cutter.get(), 640, 250)) << "the big cutter is put back";
        EXPECT_EQ(s->tool, 0);
        // Finish the visit.
        seconds(2.0f);
        trim_all_four();
        seconds(2.2f);
    }
}

TEST_F(NailTest, TheMenuIsOffWhileTheCloseUpIsUp) {
    open_for(s->left_nail.get(), "paw_left_bg.png");
    const std::size_t mark = audio_mark();
    tap(Vec2(84, 812));  // the settings button
    EXPECT_TRUE(s->settings_closed);
    EXPECT_EQ(count_calls("play_effect", "Button.mp3", mark), 0);
    // After the visit the drop-down answers again.
    trim_all_four();
    seconds(2.2f);
    tap(Vec2(84, 812));
    EXPECT_FALSE(s->settings_closed);
}

// A ready timer left running from an earlier visit (a tip hit again just before closing) must not make a
// nail of the next visit ready before its own tip is cut.
TEST_F(NailTest, ReopeningForgetsTheTimersOfTheLastVisit) {
    s->scheduleOnce(&L::few_secound_1, 0.5f);
    s->scheduleOnce(&L::few_secound_3, 0.5f);
    open_for(s->right_nail.get(), "paw_right_bg.png");
    seconds(1.0f);
    EXPECT_EQ(s->nail_1_ready, 0);
    EXPECT_EQ(s->nail_3_ready, 0);
    take_big_cutter();
    cutter_over(s->left_cut_nail_1.get());
    EXPECT_EQ(s->nail_1_cut, 0);
    up(Vec2(600, 200));
}

// A cutter put down off the paws goes back to the tray and opens nothing.
TEST_F(NailTest, ACutterLiftedOffThePawsGoesBackToTheTray) {
    down(centre(s->nail_cutter_desk.get()));
    move(Vec2(600, 500));
    EXPECT_EQ(s->left_active + s->right_active, 0);
    up(Vec2(600, 500));
    seconds(0.1f);
    EXPECT_EQ(s->overlay_open, 0);
    EXPECT_EQ(s->phase, 4);
    EXPECT_TRUE(s->nail_cutter_desk->isVisible());
    EXPECT_TRUE(parked(s->nail_cutter_tool.get()));
}

}  // namespace
}  // namespace touch_test
