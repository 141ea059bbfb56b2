// Taking tools from the tray and putting them back: the enable flags, the hand sprite raised above the
// cat, the hint arrows and the pick-up sound; the release of each tool by a lifted or a cancelled finger;
// the drop-down that any touch closes; the overlay path's close button, page buttons, cutter and lice.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "interaction_salon_fixture.h"
#include "platform/core/session_record.h"

namespace touch_test {
namespace {

using L = Level_Screen_1;
using Member = SpriteRef Level_Screen_1::*;
using Flag = int Level_Screen_1::*;

struct Spot {
    double x, y;
};

void go_to_phase(Level_Screen_1& s, int phase, HeadlessDriver& driver) {
    if (s.phase == phase) return;
    switch (phase) {
        case 1:
            s.Phase_1_show(0);
            break;
        case 2:
            s.Phase_2_show(0);
            break;
        case 3:
            s.Phase_3_show(0);
            break;
        case 4:
            s.Phase_4_show(0);
            break;
        case 5:
            s.Phase_5_show(0);
            break;
        default:
            FAIL() << "no phase " << phase;
    }
    driver.frames(70);  // past the 1.0 s slide
}

// ---------------------------------------------------------------------------------------------------
// Pick-up

struct PickUpRow {
    int id;
    int phase;
    Flag enable;
    int enabled_value;
    Member touched;
    Member hand;
    bool parks_arrow_down;
    std::optional<Spot> arrow_left, arrow_right;
};

const PickUpRow kPickUps[] = {
    {1, 1, &L::shampoo_done, 0, &L::shampoo_desk, &L::shampoo_open, true, Spot{700, 500}, Spot{60, 500}},
    {2, 1, &L::dryer_enabled, 1, &L::dryer_desk, &L::dryer, true, Spot{700, 500}, Spot{60, 500}},
    {3, 1, &L::comb_enabled, 1, &L::comb_desk, &L::comb, true, Spot{700, 500}, Spot{60, 500}},
    {4, 1, &L::scissor_enabled, 1, &L::scissor_desk, &L::scissor, true, Spot{700, 500}, Spot{60, 500}},
    {5, 2, &L::grow_spray_enabled, 1, &L::grow_spray_desk, &L::grow_spray, false, Spot{700, 500},
     Spot{60, 500}},
    {6, 2, &L::ju_comb_enabled, 1, &L::ju_comb, &L::ju_comb, false, Spot{575, 775}, {}},
    {7, 2, &L::curly_enabled, 1, &L::curly_desk, &L::curly_comb, false, Spot{700, 500}, Spot{60, 500}},
    {8, 2, &L::straightener_enabled, 1, &L::straightener_desk, &L::straightener, false, Spot{700, 500},
     Spot{60, 500}},
    {9, 3, &L::hair_dye_enabled, 1, &L::hair_dye_box, &L::hair_dye_brush, false, Spot{600, 725},
     Spot{200, 725}},
    {9, 3, &L::hair_dye_enabled, 1, &L::hair_dye_brush, &L::hair_dye_brush, false, Spot{600, 725},
     Spot{200, 725}},
    {10, 3, &L::ear_color_enabled, 1, &L::ear_color_bottle, &L::ear_color_brush, false, Spot{600, 775},
     Spot{200, 775}},
    {10, 3, &L::ear_color_enabled, 1, &L::ear_color_brush, &L::ear_color_brush, false, Spot{600, 775},
     Spot{200, 775}},
    {11, 4, &L::nail_cutter_enabled, 1, &L::nail_cutter_desk, &L::nail_cutter_tool, false, {}, {}},
    {12, 4, &L::hair_band_enabled, 1, &L::hair_band_desk, &L::hair_band_tool, false, Spot{575, 775}, {}},
    {13, 4, &L::belt_enabled, 1, &L::belt_desk, &L::belt_tool, false, Spot{560, 410}, {}},
    {14, 5, &L::locket_enabled, 1, &L::locket_desk, &L::locket_tool, false, Spot{550, 380}, {}},
    {15, 5, &L::eye_enabled, 1, &L::eye_box, &L::eye_tool, false, Spot{625, 600}, {}},
    {16, 5, &L::food_enabled, 1, &L::food_tray_desk, &L::food_tool, false, Spot{530, 485}, {}},
};

class PickUpTest : public SalonTest, public ::testing::WithParamInterface<PickUpRow> {};

TEST_P(PickUpTest, TakesTheToolOnlyWhileItsFlagAllows) {
    const PickUpRow row = GetParam();
    go_to_phase(*s, row.phase, driver);
    Sprite* touched = (s->*row.touched).get();
    const Vec2 on_it = centre(touched);
    // The shampoo is the one tool open at construction; out of the way, it cannot answer instead.
    if (row.id != 1) s->shampoo_done = 1;

    // Disabled: the touch is ignored.
    s->*row.enable = 1 - row.enabled_value;
    std::size_t mark = audio_mark();
    tap(on_it);
    EXPECT_EQ(s->tool, 0);
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), 0);

    // Enabled: taken, hand above the cat, arrows out, sound.
    s->*row.enable = row.enabled_value;
    s->park(s->arrow_left.get());
    s->park(s->arrow_right.get());
    s->panel_shows_eyes = 1;
    const bool arrow_down_was_parked = parked(s->arrow_down.get());
    mark = audio_mark();
    down(on_it);
    EXPECT_EQ(s->tool, row.id);
    EXPECT_EQ((s->*row.hand)->localZOrder(), 50);
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), 1);
    if (row.arrow_left) {
        EXPECT_TRUE(at(s->arrow_left.get(), row.arrow_left->x, row.arrow_left->y));
    } else {
        EXPECT_TRUE(parked(s->arrow_left.get()));
    }
    if (row.arrow_right) {
        EXPECT_TRUE(at(s->arrow_right.get(), row.arrow_right->x, row.arrow_right->y));
    } else {
        EXPECT_TRUE(parked(s->arrow_right.get()));
    }
    EXPECT_EQ(parked(s->arrow_down.get()), row.parks_arrow_down || arrow_down_was_parked);
    // The nail cutter also forgets which thumbnail family was up.
    EXPECT_EQ(s->panel_shows_eyes, row.id == 11 ? 0 : 1);
    // The accessories and the food pulse as they are taken.
    if (row.id >= 12) {
        EXPECT_GT(touched->numberOfRunningActions(), 0);
    }
}

std::string pick_up_name(const ::testing::TestParamInfo<PickUpRow>& info) {
    return "tool_" + std::to_string(info.param.id) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Tools, PickUpTest, ::testing::ValuesIn(kPickUps), pick_up_name);

using InteractionTest = SalonTest;

TEST_F(InteractionTest, AtConstructionOnlyTheShampooAnswers) {
    for (Member m : {&L::dryer_desk, &L::comb_desk, &L::scissor_desk}) {
        tap(centre((s->*m).get()));
        EXPECT_EQ(s->tool, 0);
    }
    down(centre(s->shampoo_desk.get()));
    EXPECT_EQ(s->tool, 1);
}

TEST_F(InteractionTest, LiceCombPointsAtTheLiceOnlyWhileTheyAreThere) {
    go_to_phase(*s, 2, driver);
    s->ju_comb_enabled = 1;
    s->lice_done = 1;
    s->park(s->arrow_left.get());
    down(centre(s->ju_comb.get()));
    EXPECT_EQ(s->tool, 6);
    EXPECT_TRUE(parked(s->arrow_left.get()));
}

class DropDownTest : public SalonTest, public ::testing::WithParamInterface<float> {};

// Whether the drop-down has finished opening (0.6 s) or is still sliding out (0.1 s), a touch anywhere
// closes it, and the same touch still takes the tool under it.
TEST_P(DropDownTest, AnyTouchClosesItAndStillTakesATool) {
    tap(Vec2(84, 812));  // the settings button
    seconds(GetParam());
    ASSERT_FALSE(s->settings_closed) << "the settings button did not open the drop-down";
    ASSERT_TRUE(s->home_item->isEnabled());

    down(centre(s->shampoo_desk.get()));
    EXPECT_TRUE(s->settings_closed);
    EXPECT_EQ(s->settings_item->tag(), 1001);
    for (MenuItemImage* item : {s->home_item.get(), s->sound_item.get(), s->restart_item.get()}) {
        EXPECT_FALSE(item->isEnabled());
    }
    EXPECT_EQ(s->tool, 1);
    up(centre(s->shampoo_desk.get()));
    seconds(0.6f);
    for (MenuItemImage* item : {s->home_item.get(), s->sound_item.get(), s->restart_item.get()}) {
        EXPECT_NEAR(item->position().x, -300, 0.01);
        EXPECT_NEAR(item->position().y, 300, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Opening, DropDownTest, ::testing::Values(0.6f, 0.1f));

TEST_F(InteractionTest, WhileAnOverlayIsUpTheTrayIgnoresTouches) {
    s->overlay_open = 1;
    tap(centre(s->shampoo_desk.get()));
    EXPECT_EQ(s->tool, 0);
    tap(centre(s->next_btn.get()));
    EXPECT_EQ(s->tray_page, 0);
    EXPECT_FALSE(Director::instance().events().isPausedFor(s));

    // The close button brings the main path back.
    s->place(s->thumb_close.get(), 384, 600);
    tap(centre(s->thumb_close.get()));
    EXPECT_EQ(s->overlay_open, 0);
    s->park(s->thumb_close.get());
    down(centre(s->shampoo_desk.get()));
    EXPECT_EQ(s->tool, 1);
}

TEST_F(InteractionTest, CloseUpCutterIsTakenAboveEverythingAndPutBack) {
    s->overlay_open = 1;
    s->place(s->nail_cutter.get(), 640, 250);
    const std::size_t mark = audio_mark();
    down(Vec2(640, 250));
    EXPECT_EQ(s->tool, 100);
    EXPECT_EQ(s->nail_cutter->localZOrder(), 500);
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), 1);
    s->place(s->nail_cutter.get(), 300, 300);
    s->place(s->nail_cutter_dot.get(), 200, 200);
    up(Vec2(300, 300));
    EXPECT_EQ(s->tool, 0);
    EXPECT_TRUE(at(s->nail_cutter.get(), 640, 250));
    EXPECT_TRUE(parked(s->nail_cutter_dot.get()));
}

TEST_F(InteractionTest, TappingTheThreeLiceAwayClosesTheCloseUpOnce) {
    s->overlay_open = 1;
    const Spot spots[] = {{200, 300}, {400, 300}, {600, 300}};
    Sprite* lice[] = {s->big_ju_1.get(), s->big_ju_2.get(), s->big_ju_3.get()};
    for (int k = 0; k < 3; ++k) s->place(lice[k], spots[k].x, spots[k].y);
    const std::size_t mark = audio_mark();

    // Out of order: the second, the third, then the first.
    for (int k : {1, 2}) tap(Vec2(spots[k].x, spots[k].y));
    EXPECT_EQ(s->ju_1_removed, 0);
    EXPECT_EQ(s->ju_2_removed, 1);
    EXPECT_EQ(s->ju_3_removed, 1);
    EXPECT_FALSE(s->isScheduled(&L::ju_screen_out));
    // A louse already tapped takes no second tap.
    tap(Vec2(spots[1].x, spots[1].y));
    EXPECT_EQ(count_calls("play_effect", "Slide.mp3", mark), 2);
    tap(Vec2(spots[0].x, spots[0].y));
    EXPECT_EQ(s->ju_1_removed, 1);
    EXPECT_TRUE(s->isScheduled(&L::ju_screen_out));
    EXPECT_EQ(count_calls("play_effect", "Slide.mp3", mark), 3);
    seconds(1.05f);
    for (Sprite* louse : lice) {
        EXPECT_EQ(louse->opacity(), 0);
        EXPECT_NEAR(louse->scaleX(), 0, 1e-4);
    }
}

struct PageTap {
    bool next;
    int before, after;
};

class PageButtonTest : public SalonTest, public ::testing::WithParamInterface<std::tuple<PageTap, int>> {};

// With no family on the panel the page operations move nothing, so only the counter's steps and clamps
// show.
TEST_P(PageButtonTest, StepsAndClampsThePanelPage) {
    const auto [tap_, overlay] = GetParam();
    s->overlay_open = overlay;
    s->place(s->thum_next.get(), 600, 300);
    s->place(s->thum_prev.get(), 150, 300);
    s->panel_page = tap_.before;
    tap(tap_.next ? Vec2(600, 300) : Vec2(150, 300));
    EXPECT_EQ(s->panel_page, tap_.after);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageButtonTest,
                         ::testing::Combine(::testing::Values(PageTap{true, 0, 1}, PageTap{true, 1, 2},
                                                              PageTap{true, 2, 2}, PageTap{true, 7, 2},
                                                              PageTap{false, 2, 1}, PageTap{false, 1, 0},
                                                              PageTap{false, 0, 0}, PageTap{false, -3, 0}),
                                            ::testing::Values(0, 1)));

// ---------------------------------------------------------------------------------------------------
// Release

struct ReleaseRow {
    int id;
    int phase;
    Flag enable;
    Member touched;
    bool rubs_left_side;  // the cleaning tools work on the left side before letting go
    Vec2 dot_offset;
    Member shown;   // visible again after the release, or null
    Member placed;  // back at `spot`, or null
    Spot spot;
    Member parked[5];  // parked after the release (null entries skipped)
};

// clang-format off
const ReleaseRow kReleases[] = {
    // id, phase, enable flag, touched, rubs the left side, dot offset, shown, placed at spot, parked
    {1, 1, nullptr, &L::shampoo_desk, true, kShampooDot, &L::shampoo_desk, nullptr, {},
        {&L::shampoo_open, &L::shampoo_dot, &L::arrow_left, &L::arrow_right}},
    {2, 1, &L::dryer_enabled, &L::dryer_desk, true, kDryerDot, &L::dryer_desk, nullptr, {},
        {&L::dryer, &L::dryer_dot, &L::arrow_left, &L::arrow_right}},
    {3, 1, &L::comb_enabled, &L::comb_desk, true, kCombDot, &L::comb_desk, nullptr, {},
        {&L::comb, &L::comb_dot, &L::arrow_left, &L::arrow_right}},
    {6, 2, &L::ju_comb_enabled, &L::ju_comb, false, {}, &L::ju_comb, &L::ju_comb, {290, 60},
        {&L::ju_comb_dot, &L::arrow_left}},
    {9, 3, &L::hair_dye_enabled, &L::hair_dye_brush, false, {}, nullptr, &L::hair_dye_brush, {270, 120},
        {&L::hair_dye_dot, &L::arrow_left, &L::arrow_right}},
    {10, 3, &L::ear_color_enabled, &L::ear_color_brush, false, {}, nullptr, &L::ear_color_brush, {550, 50},
        {&L::ear_color_dot, &L::arrow_left, &L::arrow_right}},
    {11, 4, &L::nail_cutter_enabled, &L::nail_cutter_desk, false, {}, &L::nail_cutter_desk, nullptr, {},
        {&L::nail_cutter_tool, &L::nail_cutter_dot}},
};
// clang-format on

enum class Ending { lifted, cancelled };

class ReleaseTest : public SalonTest, public ::testing::WithParamInterface<std::tuple<ReleaseRow, Ending>> {};

TEST_P(ReleaseTest, PutsTheToolBackAndClearsTheHand) {
    const auto [row, ending] = GetParam();
    go_to_phase(*s, row.phase, driver);
    if (row.enable) s->*row.enable = 1;
    down(centre((s->*row.touched).get()));
    ASSERT_EQ(s->tool, row.id);

    Vec2 finger(384, 300);  // away from every target of the set-down tools
    if (row.rubs_left_side) {
        finger = finger_for(s->left_side_zone.get(), row.dot_offset);
        rub(finger, 4);
        ASSERT_EQ(s->left_active, 1);
        if (row.id == 1) {
            ASSERT_EQ(s->burst_sound_playing, 1);
        }
    } else {
        rub(finger, 4);
        // What the set-down tools' own moves would have left behind.
        s->left_active = 1;
        if (row.id == 10) s->ear_color_brush->setRotation(45);
        if (row.shown) (s->*row.shown)->setVisible(false);
        for (Member m : row.parked) {
            if (m) s->place((s->*m).get(), 320, 320);
        }
    }
    const unsigned loop = static_cast<unsigned>(s->burst_sound_id);

    if (ending == Ending::lifted) {
        up(finger);
    } else {
        cancel(finger);
    }
    EXPECT_EQ(s->tool, 0);
    EXPECT_EQ(s->left_active, 0);
    EXPECT_EQ(s->right_active, 0);
    if (row.shown) {
        EXPECT_TRUE((s->*row.shown)->isVisible());
    }
    if (row.placed) {
        EXPECT_TRUE(at((s->*row.placed).get(), row.spot.x, row.spot.y));
    }
    if (row.id == 10) {
        EXPECT_FLOAT_EQ(s->ear_color_brush->rotation(), 0);
    }
    for (Member m : row.parked) {
        if (m) {
            EXPECT_TRUE(parked((s->*m).get()));
        }
    }
    if (row.id == 1) {
        EXPECT_EQ(s->burst_sound_playing, 0);
        EXPECT_FALSE(is_looping(loop));
        EXPECT_TRUE(parked(s->bubbles.get()));
    }
    if (row.id == 2) {
        EXPECT_TRUE(parked(s->dryer_particles.get()));
    }
    // The finger is gone: later moves of nothing change nothing.
    const int soap = s->left_soap_mask->opacity();
    move(finger);
    EXPECT_EQ(s->left_soap_mask->opacity(), soap);
}

std::string release_name(const ::testing::TestParamInfo<std::tuple<ReleaseRow, Ending>>& info) {
    return "tool_" + std::to_string(std::get<0>(info.param).id) +
           (std::get<1>(info.param) == Ending::lifted ? "_lifted" : "_cancelled");
}

INSTANTIATE_TEST_SUITE_P(Tools, ReleaseTest,
                         ::testing::Combine(::testing::ValuesIn(kReleases),
                                            ::testing::Values(Ending::lifted, Ending::cancelled)),
                         release_name);

TEST_F(InteractionTest, ShampooOffTheCatReleasesWithoutStoppingAnything) {
    down(centre(s->shampoo_desk.get()));
    move(Vec2(384, 200));
    const std::size_t mark = audio_mark();
    up(Vec2(384, 200));
    EXPECT_EQ(s->tool, 0);
    EXPECT_EQ(count_calls("stop_effect", "", mark), 0);
}

TEST_F(InteractionTest, GoingToTheBackgroundMidStrokeReleasesTheShampoo) {
    down(centre(s->shampoo_desk.get()));
    rub(finger_for(s->left_side_zone.get(), kShampooDot), 3);
    ASSERT_EQ(s->burst_sound_playing, 1);
    const unsigned loop = static_cast<unsigned>(s->burst_sound_id);
    driver.background();
    driver.foreground();
    driver.frames(1);
    EXPECT_EQ(s->tool, 0);
    EXPECT_FALSE(is_looping(loop));
    EXPECT_TRUE(s->shampoo_desk->isVisible());
}

// The back key still answers while a tool is held; the bottle's loop must not outlive the salon.
TEST_F(InteractionTest, LeavingByTheBackKeyMidStrokeStopsTheShampooLoop) {
    down(centre(s->shampoo_desk.get()));
    rub(finger_for(s->left_side_zone.get(), kShampooDot), 3);
    ASSERT_EQ(s->burst_sound_playing, 1);
    const unsigned loop = static_cast<unsigned>(s->burst_sound_id);
    driver.key(kKeyBack);
    seconds(1.5f);
    EXPECT_EQ(salon(), nullptr) << "the back key did not lead to the title";
    EXPECT_FALSE(is_looping(loop));
}

// A system cancel is not a tap: it puts the tool back but chooses nothing and writes no release line.
TEST_F(InteractionTest, ACancelledTouchWritesNoReleaseLine) {
    log::clear();
    down(Vec2(384, 300));
    cancel(Vec2(384, 300));
    for (const LogLine& line : engine::sessionRecord().logLines())
        EXPECT_EQ(line.text.find("x==>"), std::string::npos);
    down(Vec2(384, 300));
    up(Vec2(384, 300));
    int release_lines = 0;
    for (const LogLine& line : engine::sessionRecord().logLines())
        release_lines += line.text.find("x==>384.0") == 0 ? 1 : 0;
    EXPECT_EQ(release_lines, 1);
}

}  // namespace
}  // namespace touch_test
