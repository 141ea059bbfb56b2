// The tray buttons and the five tool groups: every step forwards and back, where every tray sprite ends
// up, the buttons' opacities, the taps beyond either end, the 1.0 s touch lock.
#include <gtest/gtest.h>

#include <optional>

#include "interaction_salon_fixture.h"

namespace touch_test {
namespace {

using TrayTest = SalonTest;
using L = Level_Screen_1;

struct Spot {
    double x, y;
};

// Group 1 has no right spot and group 5 no left one, because no phase comes before the first group
// or after the last.
struct TrayRow {
    int group;
    // A pointer to member lets the table exist before there is a layer; expect_tray_shows binds it
    // to the live one.
    SpriteRef Level_Screen_1::*sprite;
    const char* name;
    Spot on_tray;
    std::optional<Spot> left, right;
};

// Parked spots are the tray spot shifted by 768 in x with y unchanged: shampoo_desk goes from 130
// to 130 - 768 = -638, ju_comb from 290 to 290 + 768 = 1058. Keep the three columns in step when a
// tray position changes.
const TrayRow kTray[] = {
    {1, &L::shampoo_desk, "shampoo_desk", {130, 100}, Spot{-638, 100}, {}},
    {1, &L::dryer_desk, "dryer_desk", {270, 75}, Spot{-498, 75}, {}},
    {1, &L::comb_desk, "comb_desk", {440, 55}, Spot{-328, 55}, {}},
    {1, &L::scissor_desk, "scissor_desk", {610, 70}, Spot{-158, 70}, {}},
    {2, &L::grow_spray_desk, "grow_spray_desk", {140, 100}, Spot{-628, 100}, Spot{908, 100}},
    {2, &L::ju_comb, "ju_comb", {290, 60}, Spot{-478, 60}, Spot{1058, 60}},
    {2, &L::curly_desk, "curly_desk", {470, 50}, Spot{-298, 50}, Spot{1238, 50}},
    {2, &L::straightener_desk, "straightener_desk", {625, 70}, Spot{-143, 70}, Spot{1393, 70}},
    {3, &L::hair_dye_box, "hair_dye_box", {200, 100}, Spot{-568, 100}, Spot{968, 100}},
    {3, &L::hair_dye_brush, "hair_dye_brush", {270, 120}, Spot{-498, 120}, Spot{1038, 120}},
    {3, &L::ear_color_bottle, "ear_color_bottle", {580, 95}, Spot{-188, 95}, Spot{1348, 95}},
    {3, &L::ear_color_brush, "ear_color_brush", {550, 50}, Spot{-218, 50}, Spot{1318, 50}},
    {4, &L::nail_cutter_desk, "nail_cutter_desk", {180, 80}, Spot{-588, 80}, Spot{948, 80}},
    {4, &L::hair_band_desk, "hair_band_desk", {400, 60}, Spot{-368, 60}, Spot{1168, 60}},
    {4, &L::belt_desk, "belt_desk", {600, 70}, Spot{-168, 70}, Spot{1368, 70}},
    {5, &L::locket_desk, "locket_desk", {180, 80}, {}, Spot{948, 80}},
    {5, &L::eye_box, "eye_box", {400, 60}, {}, Spot{1168, 60}},
    {5, &L::eye_lid, "eye_lid", {300, 35}, {}, Spot{1068, 35}},
    {5, &L::eye_desk, "eye_desk", {360, 60}, {}, Spot{1128, 60}},
    {5, &L::food_tray_desk, "food_tray_desk", {600, 70}, {}, Spot{1368, 70}},
};

// With phase N shown: group N on the tray, the groups before it parked left, the groups after it right.
void expect_tray_shows(const Level_Screen_1& s, int phase) {
    for (const TrayRow& row : kTray) {
        // The optionals are dereferenced unchecked, which holds only for phases 1 to 5: there
        // group 5 is never left of the shown group and group 1 never right of it. Phase 6 would
        // read the empty left spot of group 5.
        const Spot want = row.group == phase ? row.on_tray : row.group < phase ? *row.left : *row.right;
        const Vec2 got = (s.*row.sprite)->position();
        EXPECT_NEAR(got.x, want.x, 0.01) << row.name << " at phase " << phase;
        EXPECT_NEAR(got.y, want.y, 0.01) << row.name << " at phase " << phase;
    }
}

// What one tap must leave behind. The page counts from 0 and the phase from 1, so phase_after is
// page_after + 1; slides is false for the two taps beyond an end, which keep the values of the row
// before.
struct TrayStep {
    bool next;  // next_btn, else prev_btn
    int page_after;
    int phase_after;
    bool slides;
    int prev_opacity, next_opacity;
};

// Forwards through all five groups, one tap too many, back again, one tap too many.
constexpr TrayStep kWalk[] = {
    {true, 1, 2, true, 255, 255},  {true, 2, 3, true, 255, 255},  {true, 3, 4, true, 255, 255},
    {true, 4, 5, true, 255, 0},    {true, 4, 5, false, 255, 0},   {false, 3, 4, true, 255, 255},
    {false, 2, 3, true, 255, 255}, {false, 1, 2, true, 255, 255}, {false, 0, 1, true, 0, 255},
    {false, 0, 1, false, 0, 255},
};

TEST_F(TrayTest, WalksThroughAllFivePhasesAndBack) {
    expect_tray_shows(*s, 1);
    EXPECT_EQ(s->prev_btn->opacity(), 0);
    EXPECT_EQ(s->next_btn->opacity(), 255);
    EXPECT_TRUE(at(s->arrow_down.get(), 122, 241));
    EventDispatcher& events = Director::instance().events();

    int step_no = 0;
    for (const TrayStep& step : kWalk) {
        SCOPED_TRACE("step " + std::to_string(step_no++));
        // Read before the tap, since the tap moves tray_page at once while phase follows a frame
        // later; both moments are checked below.
        const int phase_before = s->phase;
        Sprite* button = step.next ? s->next_btn.get() : s->prev_btn.get();
        // Limits the sound count to this step, so clicks from earlier steps do not add up.
        const std::size_t mark = audio_mark();
        // Only the steps without a slide use this. At the upper end the sprite lies on the tray at
        // x 600, at the lower end it is parked at 1368.
        const Vec2 probe = s->food_tray_desk->position();

        tap(centre(button));
        EXPECT_EQ(s->tray_page, step.page_after);
        EXPECT_EQ(s->prev_btn->opacity(), step.prev_opacity);
        EXPECT_EQ(s->next_btn->opacity(), step.next_opacity);
        EXPECT_EQ(events.isPausedFor(s), step.slides);
        EXPECT_EQ(s->phase, phase_before) << "the phase changes one frame later";
        driver.frames(1);
        EXPECT_EQ(s->phase, step.phase_after);
        EXPECT_EQ(count_calls("play_effect", "Button.mp3", mark), step.slides ? 1 : 0);

        if (step.slides) {
            // Locked for the slide: a second tap goes nowhere.
            seconds(0.5f);
            tap(centre(button));
            EXPECT_EQ(s->tray_page, step.page_after);
            // With the single frame above, the waits add up to about 0.97 s, just inside the lock;
            // the next 0.1 s takes them past 1.0 s.
            seconds(0.45f);
            EXPECT_TRUE(events.isPausedFor(s));
            seconds(0.1f);
            EXPECT_FALSE(events.isPausedFor(s));
        } else {
            // Waits as long as a real slide would take, so that a slide wrongly started by this
            // tap would have moved the sprite by now.
            seconds(1.05f);
            EXPECT_TRUE(s->food_tray_desk->position() == probe) << "nothing slides";
        }
        expect_tray_shows(*s, step.phase_after);
    }
    // The arrow that pointed at the shampoo went with the first slide and does not come back.
    EXPECT_TRUE(parked(s->arrow_down.get()));
}

TEST_F(TrayTest, SlidesAreSilentWithTheSoundOff) {
    MUSIC = 0;
    const std::size_t mark = audio_mark();
    tap(centre(s->next_btn.get()));
    // Longer than the 1.0 s slide, so the sprites are compared at rest.
    seconds(1.1f);
    EXPECT_EQ(s->phase, 2);
    expect_tray_shows(*s, 2);
    EXPECT_EQ(count_calls("play_effect", "", mark), 0);
}

// The colouring flags before and after Phase_3_show, for one value of the unlock flag.
struct ColourReopen {
    int unlocked;
    int hair_before, ear_before;
    int hair_after, ear_after;
};

class TrayColourTest : public SalonTest, public ::testing::WithParamInterface<ColourReopen> {};

// Coming to the colours re-opens both brushes once the cleaning is done, never before.
TEST_P(TrayColourTest, Phase3ReopensTheColouringToolsOnlyWhenUnlocked) {
    const ColourReopen c = GetParam();
    s->all_tools_unlocked = c.unlocked;
    s->hair_dye_enabled = c.hair_before;
    s->ear_color_enabled = c.ear_before;
    // A turned brush makes the zero checked below prove a reset, which is expected whether or not
    // the tools are unlocked.
    s->ear_color_brush->setRotation(45);
    // Called directly instead of through taps, so the flags set above are what it starts from.
    s->Phase_3_show(0);
    EXPECT_EQ(s->hair_dye_enabled, c.hair_after);
    EXPECT_EQ(s->ear_color_enabled, c.ear_after);
    EXPECT_FLOAT_EQ(s->ear_color_brush->rotation(), 0);
    EXPECT_EQ(s->phase, 3);
}

// While locked, both flags keep their values: the row with hair 1 and ear 0 tells leaving them
// alone from clearing them. Once unlocked both end at 1, also when one of them was already open.
INSTANTIATE_TEST_SUITE_P(Unlock, TrayColourTest,
                         ::testing::Values(ColourReopen{0, 0, 0, 0, 0}, ColourReopen{0, 1, 0, 1, 0},
                                           ColourReopen{1, 0, 0, 1, 1}, ColourReopen{1, 0, 1, 1, 1}));

}  // namespace
}  // namespace touch_test
