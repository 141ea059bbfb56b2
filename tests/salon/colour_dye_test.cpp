// Hair dye and ear colour, played with the fingers: the brush set down beside a side opens the colour
// panel, a tapped colour starts the 3 s job, the side keeps the colour afterwards and the brush is back on
// the tray. Also the brush lifted before it reaches a side, a colour tapped with no side chosen, the deaf
// 3 s with the menu still live, and a brush left waiting when the other one takes the panel.
#include <functional>
#include <gtest/gtest.h>

#include <string>

#include "interaction_salon_fixture.h"

namespace touch_test {
namespace {

using L = Level_Screen_1;
using Member = SpriteRef Level_Screen_1::*;

constexpr Vec2 kBrushDot{-100, 100};

// The top menu sits at the centre of the screen; the settings item lies (-300, 300) from it.
constexpr Vec2 kSettingsItem{84, 812};

std::string colour_file(const std::string& layer, int k) {
    return layer + "_0" + std::to_string(k) + ".png";
}

class ColourTest : public SalonTest {
  protected:
    void SetUp() override {
        SalonTest::SetUp();
        if (HasFatalFailure()) return;
        unlock_as_combing_does();
        s->Phase_3_show(0);
        seconds(1.2f);  // past the slide
    }

    // What finishing the comb on both sides leaves behind: every later tool enabled, all_tools_unlocked,
    // both sides at the long straight stage with left_big_hair / right_big_hair opaque.
    void unlock_as_combing_does() {
        touch_test::finish_cleaning(*s);
        s->left_long = s->right_long = 1;
        s->left_big_hair->setOpacity(255);
        s->right_big_hair->setOpacity(255);
    }

    // Takes the brush from the tray and drags its dot onto a zone; the finger is lifted there.
    void set_brush_down(Sprite* brush, Sprite* zone) {
        down(centre(brush));
        const Vec2 there = finger_for(zone, kBrushDot);
        move(Vec2(there.x + 60, there.y - 60));  // on the way, beside the cat
        move(there);
        up(there);
    }

    // Taps colour k of an open colour panel, turning to its second page first for 5 to 8.
    void tap_colour(const ThumbArray& thumbs, int k) {
        if (k > 4) tap(centre(s->thum_next.get()));
        ASSERT_FALSE(parked(thumbs[k].get())) << "colour " << k << " is not on the panel";
        tap(centre(thumbs[k].get()));
    }

    bool deaf() const { return Director::instance().events().isPausedFor(s); }
};

struct HairSide {
    const char* name;
    Member zone;
    int side;
    double rest_x, rest_y;
    Member overlay;
    Member other_overlay;
    // The six style layers of the side, and those of the other side, with their picture names.
    const char* layers[6];
    Member layer_sprites[6];
    Member other_layers[6];
    const char* other_names[6];
};

const HairSide kHairSides[] = {
    {"left",
     &L::left_hair_dye_zone,
     1,
     375,
     710,
     &L::left_hair_dye,
     &L::right_hair_dye,
     {"left_cut_hair", "left_big_cut_hair", "left_big_hair", "left_short_curly_hair", "left_curly_hair",
      "left_big_curly_hair"},
     {&L::left_cut_hair, &L::left_big_cut_hair, &L::left_big_hair, &L::left_short_curly_hair,
      &L::left_curly_hair, &L::left_big_curly_hair},
     {&L::right_cut_hair, &L::right_big_cut_hair, &L::right_big_hair, &L::right_short_curly_hair,
      &L::right_curly_hair, &L::right_big_curly_hair},
     {"right_cut_hair", "right_big_cut_hair", "right_big_hair", "right_short_curly_hair", "right_curly_hair",
      "right_big_curly_hair"}},
    {"right",
     &L::right_hair_dye_zone,
     2,
     525,
     720,
     &L::right_hair_dye,
     &L::left_hair_dye,
     {"right_cut_hair", "right_big_cut_hair", "right_big_hair", "right_short_curly_hair", "right_curly_hair",
      "right_big_curly_hair"},
     {&L::right_cut_hair, &L::right_big_cut_hair, &L::right_big_hair, &L::right_short_curly_hair,
      &L::right_curly_hair, &L::right_big_curly_hair},
     {&L::left_cut_hair, &L::left_big_cut_hair, &L::left_big_hair, &L::left_short_curly_hair,
      &L::left_curly_hair, &L::left_big_curly_hair},
     {"left_cut_hair", "left_big_cut_hair", "left_big_hair", "left_short_curly_hair", "left_curly_hair",
      "left_big_curly_hair"}},
};

class HairDyeTest : public ColourTest, public ::testing::WithParamInterface<HairSide> {};

// One side coloured with 6, then 3 (the last wins), then 1 (the construction pictures); the other side
// never changes.
TEST_P(HairDyeTest, ColoursTheSideForGoodAndTheLastColourWins) {
    const HairSide& h = GetParam();
    Sprite* brush = s->hair_dye_brush.get();
    Sprite* overlay = (s->*h.overlay).get();

    for (int colour : {6, 3, 1}) {
        SCOPED_TRACE("colour " + std::to_string(colour));
        set_brush_down(brush, (s->*h.zone).get());
        // Resting beside the side, the drag over, the panel up, the brush out of reach.
        EXPECT_TRUE(at(brush, h.rest_x, h.rest_y));
        EXPECT_EQ(s->tool, 0);
        EXPECT_EQ(s->hair_dye_side, h.side);
        EXPECT_EQ(s->hair_dye_enabled, 0);
        EXPECT_EQ(s->panel_shows_hair_colors, 1);
        EXPECT_TRUE(parked(s->arrow_left.get()));
        EXPECT_TRUE(parked(s->arrow_right.get()));
        down(centre(s->hair_dye_box.get()));
        EXPECT_EQ(s->tool, 0) << "a brush waiting for its colour cannot be taken again";
        up(centre(s->hair_dye_box.get()));

        const std::size_t mark = audio_mark();
        tap_colour(s->hair_color_thumbs, colour);
        EXPECT_EQ(s->color_index, colour);
        EXPECT_TRUE(deaf());
        // The overlay shows the new colour of the layer in use, long and straight here.
        EXPECT_EQ(overlay->textureName(), colour_file(h.layers[2], colour));
        seconds(1.5f);
        EXPECT_GT(overlay->opacity(), 60);
        EXPECT_LT(overlay->opacity(), 200);
        EXPECT_FALSE(at(brush, h.rest_x, h.rest_y)) << "the brush strokes over the side";
        seconds(1.6f);

        EXPECT_FALSE(deaf());
        EXPECT_TRUE(at(brush, 270, 120)) << "the brush is back on the tray";
        EXPECT_EQ(brush->numberOfRunningActions(), 0);
        EXPECT_TRUE(parked(s->hair_dye_dot.get()));
        EXPECT_EQ(overlay->opacity(), 0);
        EXPECT_EQ((s->*h.other_overlay)->opacity(), 0);
        EXPECT_EQ(s->hair_dye_side, 0);
        EXPECT_EQ(s->hair_dye_enabled, 1);
        EXPECT_EQ(s->panel_shows_hair_colors, 0);
        EXPECT_EQ(s->left_active + s->right_active, 0);
        EXPECT_TRUE(parked(s->thum_pnl.get())) << "the panel is closed";
        EXPECT_TRUE(parked(s->hair_color_thumbs[1].get()));
        EXPECT_EQ(count_calls("play_effect", "", mark), 0) << "colouring is silent";
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ((s->*h.layer_sprites[i])->textureName(), colour_file(h.layers[i], colour))
                << h.layers[i];
            EXPECT_EQ((s->*h.other_layers[i])->textureName(), colour_file(h.other_names[i], 1))
                << h.other_names[i];
        }
        EXPECT_EQ(s->left_big_hair->opacity(), 255) << "stage and curl stay as they were";
        EXPECT_EQ(s->right_big_hair->opacity(), 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, HairDyeTest, ::testing::ValuesIn(kHairSides),
                         [](const ::testing::TestParamInfo<HairSide>& info) { return info.param.name; });

struct EarSide {
    const char* name;
    Member zone;
    int side;
    double rest_x, rest_y;
    Member overlay;
    Member back;
    Member other_back;
    const char* picture;
    const char* other_picture;
};

const EarSide kEarSides[] = {
    {"left", &L::left_ear_dye_zone, 1, 250, 660, &L::left_ear_dye, &L::left_ear_back, &L::right_ear_back,
     "left_ear_colour", "right_ear_back.png"},
    {"right", &L::right_ear_dye_zone, 2, 535, 715, &L::right_ear_dye, &L::right_ear_back, &L::left_ear_back,
     "right_ear_colour", "left_ear_back.png"},
};

class EarColourTest : public ColourTest, public ::testing::WithParamInterface<EarSide> {};

TEST_P(EarColourTest, ColoursOnlyThatEarAndTheLastColourWins) {
    const EarSide& e = GetParam();
    Sprite* brush = s->ear_color_brush.get();
    for (int colour : {7, 2}) {
        SCOPED_TRACE("colour " + std::to_string(colour));
        down(centre(brush));
        move(Vec2(400, 400));
        EXPECT_FLOAT_EQ(brush->rotation(), 45.0f) << "held tilted";
        const Vec2 there = finger_for((s->*e.zone).get(), kBrushDot);
        move(there);
        up(there);
        EXPECT_TRUE(at(brush, e.rest_x, e.rest_y));
        EXPECT_EQ(s->ear_dye_side, e.side);
        EXPECT_EQ(s->ear_color_enabled, 0);
        EXPECT_EQ(s->panel_shows_ear_colors, 1);
        EXPECT_EQ(s->tool, 0);

        tap_colour(s->ear_color_thumbs, colour);
        EXPECT_EQ(s->color_index, colour);
        EXPECT_TRUE(deaf());
        EXPECT_EQ((s->*e.overlay)->textureName(), colour_file(e.picture, colour));
        seconds(3.1f);

        EXPECT_FALSE(deaf());
        EXPECT_EQ((s->*e.back)->textureName(), colour_file(e.picture, colour));
        EXPECT_EQ((s->*e.other_back)->textureName(), e.other_picture);
        EXPECT_EQ((s->*e.overlay)->opacity(), 0);
        EXPECT_TRUE(at(brush, 550, 50));
        EXPECT_FLOAT_EQ(brush->rotation(), 0.0f);
        EXPECT_EQ(brush->numberOfRunningActions(), 0);
        EXPECT_TRUE(parked(s->ear_color_dot.get()));
        EXPECT_EQ(s->ear_dye_side, 0);
        EXPECT_EQ(s->ear_color_enabled, 1);
        EXPECT_EQ(s->panel_shows_ear_colors, 0);
        // The hair is not the ear's business.
        EXPECT_EQ(s->left_big_hair->textureName(), "left_big_hair_01.png");
        EXPECT_EQ(s->right_big_hair->textureName(), "right_big_hair_01.png");
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, EarColourTest, ::testing::ValuesIn(kEarSides),
                         [](const ::testing::TestParamInfo<EarSide>& info) { return info.param.name; });

TEST_F(ColourTest, AColourTappedWithNoSideChosenOnlyPulsesAndRemembersIt) {
    for (auto [thumbs, open] : {std::pair{&L::hair_color_thumbs, &L::show_hair_color},
                                std::pair{&L::ear_color_thumbs, &L::show_ear_color}}) {
        s->hair_dye_side = 0;
        s->ear_dye_side = 0;
        std::invoke(open, s);
        Sprite* thumb = (s->*thumbs)[3].get();
        ASSERT_FALSE(parked(thumb)) << "the colour panel did not open";
        tap(centre(thumb));
        EXPECT_EQ(s->color_index, 3);
        EXPECT_GT(thumb->numberOfRunningActions(), 0) << "the thumbnail pulses";
        EXPECT_FALSE(deaf());
        EXPECT_FALSE(s->isScheduled(&L::done_hair_color));
        EXPECT_FALSE(s->isScheduled(&L::done_ear_color));
        EXPECT_EQ(s->left_hair_dye->opacity() + s->right_hair_dye->opacity(), 0);
        EXPECT_EQ(s->left_ear_dye->opacity() + s->right_ear_dye->opacity(), 0);
        EXPECT_TRUE(at(s->hair_dye_brush.get(), 270, 120));
        seconds(3.5f);
        EXPECT_EQ(s->left_big_hair->textureName(), "left_big_hair_01.png");
        EXPECT_EQ(s->left_ear_back->textureName(), "left_ear_back.png");
        s->close_thum_panel();
    }
}

TEST_F(ColourTest, ABrushLiftedBeforeItReachesASideGoesBackToTheTray) {
    struct Case {
        Member brush;
        Flag enabled;
        Flag side;
        double x, y;
    };
    for (const Case& c : {Case{&L::hair_dye_brush, &L::hair_dye_enabled, &L::hair_dye_side, 270, 120},
                          Case{&L::ear_color_brush, &L::ear_color_enabled, &L::ear_dye_side, 550, 50}}) {
        Sprite* brush = (s->*c.brush).get();
        down(centre(brush));
        ASSERT_NE(s->tool, 0);
        move(Vec2(384, 400));  // over the body, away from every zone
        EXPECT_EQ(s->left_active + s->right_active, 0);
        up(Vec2(384, 400));
        EXPECT_EQ(s->tool, 0);
        EXPECT_TRUE(at(brush, c.x, c.y));
        EXPECT_FLOAT_EQ(brush->rotation(), 0.0f);
        EXPECT_EQ(s->*c.enabled, 1) << "still takeable";
        EXPECT_EQ(s->*c.side, 0);
        EXPECT_EQ(s->panel_shows_hair_colors + s->panel_shows_ear_colors, 0);
        EXPECT_TRUE(parked(s->arrow_left.get()));
        EXPECT_TRUE(parked(s->arrow_right.get()));
        // And it can be taken again at once.
        down(centre(brush));
        EXPECT_NE(s->tool, 0);
        up(centre(brush));
    }
}

TEST_F(ColourTest, DuringTheJobTouchesAndTheBackKeyAreIgnoredButTheMenuAnswers) {
    set_brush_down(s->hair_dye_brush.get(), s->left_hair_dye_zone.get());
    tap_colour(s->hair_color_thumbs, 2);
    ASSERT_TRUE(deaf());
    seconds(0.5f);

    tap(centre(s->next_btn.get()));
    EXPECT_EQ(s->tray_page, 0);
    EXPECT_EQ(s->phase, 3);
    down(centre(s->ear_color_bottle.get()));
    EXPECT_EQ(s->tool, 0);
    up(centre(s->ear_color_bottle.get()));
    driver.key(kKeyBack);
    seconds(0.7f);
    EXPECT_EQ(salon(), s);
    EXPECT_FALSE(Director::instance().isInTransition());

    // The drop-down opens under the finger.
    ASSERT_TRUE(s->settings_closed);
    tap(kSettingsItem);
    EXPECT_FALSE(s->settings_closed);

    seconds(2.0f);
    EXPECT_FALSE(deaf());
    down(centre(s->ear_color_bottle.get()));
    EXPECT_EQ(s->tool, 10) << "touches are heard again";
    up(centre(s->ear_color_bottle.get()));
}

// A brush set down beside the cat waits for its colour; when the other brush opens its own panel
// instead, the waiting one goes back to the tray and can be taken again.
TEST_F(ColourTest, AWaitingBrushGoesBackWhenTheOtherBrushTakesThePanel) {
    set_brush_down(s->hair_dye_brush.get(), s->right_hair_dye_zone.get());
    ASSERT_EQ(s->hair_dye_side, 2);
    set_brush_down(s->ear_color_brush.get(), s->left_ear_dye_zone.get());
    EXPECT_EQ(s->panel_shows_ear_colors, 1);
    EXPECT_EQ(s->panel_shows_hair_colors, 0);
    EXPECT_TRUE(at(s->hair_dye_brush.get(), 270, 120));
    EXPECT_EQ(s->hair_dye_enabled, 1);
    EXPECT_EQ(s->hair_dye_side, 0);

    tap_colour(s->ear_color_thumbs, 4);
    seconds(3.1f);
    EXPECT_EQ(s->left_ear_back->textureName(), "left_ear_colour_04.png");
    EXPECT_EQ(s->right_big_hair->textureName(), "right_big_hair_01.png");
    // The hair brush answers again.
    down(centre(s->hair_dye_brush.get()));
    EXPECT_EQ(s->tool, 9);
    up(centre(s->hair_dye_brush.get()));

    // The other way round: the ear brush waiting, the hair brush takes over.
    set_brush_down(s->ear_color_brush.get(), s->right_ear_dye_zone.get());
    set_brush_down(s->hair_dye_brush.get(), s->left_hair_dye_zone.get());
    EXPECT_TRUE(at(s->ear_color_brush.get(), 550, 50));
    EXPECT_FLOAT_EQ(s->ear_color_brush->rotation(), 0.0f);
    EXPECT_EQ(s->ear_color_enabled, 1);
    EXPECT_EQ(s->ear_dye_side, 0);
    EXPECT_EQ(s->hair_dye_side, 1);
}

// The colour lives in the side's style layers, so curling and then cutting that side keeps it, and the
// other side keeps its own.
TEST_F(ColourTest, TheColourSurvivesCurlingAndCutting) {
    s->hair_dye_side = 1;
    s->color_index = 3;
    s->do_hair_color_1();
    seconds(3.1f);
    s->hair_dye_side = 2;
    s->color_index = 5;
    s->do_hair_color_2();
    seconds(3.1f);

    struct Stroke {
        int phase;
        Member desk;
        Vec2 dot;
        Flag done_when;
        Member now_opaque;
        const char* picture;
    };
    const Stroke strokes[] = {
        {2, &L::curly_desk, Vec2(-80, 80), &L::left_curly, &L::left_big_curly_hair,
         "left_big_curly_hair_03.png"},
        {1, &L::scissor_desk, Vec2(-70, 150), &L::left_medium, &L::left_curly_hair, "left_curly_hair_03.png"},
    };
    for (const Stroke& st : strokes) {
        SCOPED_TRACE(st.picture);
        if (st.phase == 2) s->Phase_2_show(0);
        if (st.phase == 1) s->Phase_1_show(0);
        seconds(1.2f);
        down(centre((s->*st.desk).get()));
        ASSERT_NE(s->tool, 0);
        const Vec2 on_left = finger_for(s->left_side_zone.get(), st.dot);
        for (int i = 0; i < 300 && s->*st.done_when != 1; ++i) {
            move(Vec2(on_left.x + static_cast<float>(i % 2), on_left.y));
        }
        up(on_left);
        seconds(0.5f);
        ASSERT_EQ(s->*st.done_when, 1) << "the stroke did not finish";
        EXPECT_EQ((s->*st.now_opaque)->opacity(), 255);
        EXPECT_EQ((s->*st.now_opaque)->textureName(), st.picture);
    }
    EXPECT_EQ(s->right_big_hair->opacity(), 255);
    EXPECT_EQ(s->right_big_hair->textureName(), "right_big_hair_05.png");
    EXPECT_EQ(s->right_cut_hair->textureName(), "right_cut_hair_05.png");
}

// A colour outside 1 to 8 changes no picture, but the job still runs its course and ends.
TEST_F(ColourTest, AnUnknownColourStillEndsTheJob) {
    s->hair_dye_side = 1;
    s->hair_dye_enabled = 0;
    s->color_index = 9;
    s->do_hair_color_1();
    EXPECT_TRUE(deaf());
    EXPECT_EQ(s->left_hair_dye->textureName(), "left_big_cut_hair_01.png");
    seconds(3.1f);
    EXPECT_FALSE(deaf());
    EXPECT_EQ(s->hair_dye_enabled, 1);
    EXPECT_EQ(s->left_big_hair->textureName(), "left_big_hair_01.png");
    EXPECT_TRUE(at(s->hair_dye_brush.get(), 270, 120));
}

}  // namespace
}  // namespace touch_test
