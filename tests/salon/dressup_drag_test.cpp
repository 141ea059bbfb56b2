// Dragging a dress-up tool or the food tray from the tray onto the cat: the panel of its family opens the
// moment the item meets its place, the hand sprite is put away and the drag is over; while the panel is
// up the tray takes no touches; the close button gives the tool back for another go.
#include <gtest/gtest.h>

#include <string>

#include "dressup_salon_fixture.h"

namespace dressup_test {
namespace {

struct DragRow {
    int id;
    int phase;
    Member desk;
    Member hand;
    Member target;
    Flag opened;
    Flag shows;
    ThumbArray Level_Screen_1::*thumbs;
    const std::vector<double>* slots;
};

const DragRow kDrags[] = {
    {12, 4, &L::hair_band_desk, &L::hair_band_tool, &L::worn_hair_band, &L::hair_band_panel_opened,
     &L::panel_shows_hair_bands, &L::hair_band_thumbs, &kFiveSlots},
    {13, 4, &L::belt_desk, &L::belt_tool, &L::worn_belt, &L::belt_panel_opened, &L::panel_shows_belts,
     &L::belt_thumbs, &kFourSlots},
    {14, 5, &L::locket_desk, &L::locket_tool, &L::worn_locket, &L::locket_panel_opened,
     &L::panel_shows_lockets, &L::locket_thumbs, &kFiveSlots},
    {15, 5, &L::eye_box, &L::eye_tool, &L::eye, &L::eye_panel_opened, &L::panel_shows_eyes, &L::eye_thumbs,
     &kFiveSlots},
    {16, 5, &L::food_tray_desk, &L::food_tool, &L::food_dot, &L::food_panel_opened, &L::panel_shows_foods,
     &L::food_thumbs, &kFiveSlots},
};

class DragTest : public DressUpTest, public ::testing::WithParamInterface<DragRow> {
  protected:
    void expect_panel_open(const DragRow& row) {
        EXPECT_EQ(s->overlay_open, 1);
        EXPECT_EQ(s->*row.opened, 1);
        EXPECT_EQ(s->*row.shows, 1);
        EXPECT_EQ(s->panel_page, 0);
        EXPECT_TRUE(at(s->thum_pnl.get(), 384, 230));
        EXPECT_TRUE(at(s->thumb_close.get(), 665, 310));
        for (std::size_t i = 0; i < row.slots->size(); ++i) {
            EXPECT_TRUE(at((s->*row.thumbs)[i + 1].get(), (*row.slots)[i], kRowY)) << "thumbnail " << i + 1;
        }
    }
};

TEST_P(DragTest, DroppingOnTheCatOpensThePanelAndEndsTheDrag) {
    const DragRow row = GetParam();
    step_tray_to(row.phase);
    Sprite* hand = (s->*row.hand).get();

    // Short of the cat: the item follows the finger exactly and nothing opens.
    down(centre((s->*row.desk).get()));
    ASSERT_EQ(s->tool, row.id);
    const Vec2 on_the_way = centre((s->*row.desk).get()) + Vec2(3, 3);
    move(on_the_way);
    EXPECT_TRUE(at(hand, on_the_way.x, on_the_way.y));
    EXPECT_EQ(s->overlay_open, 0);
    if (row.id == 15) {
        EXPECT_FALSE(s->eye_desk->isVisible()) << "the eyes are out of their box while dragged";
    }
    EXPECT_FALSE(at(s->arrow_left.get(), 5000, 5000)) << "the pick-up shows the hint arrow";

    const std::size_t mark = audio_mark();
    const Vec2 on_target = centre((s->*row.target).get());
    move(on_target);
    EXPECT_EQ(s->tool, 0) << "the drag did not end";
    EXPECT_TRUE(parked(hand));
    EXPECT_TRUE(parked(s->arrow_left.get()));
    expect_panel_open(row);
    // The panel's opening plays the bubbly sound, and the drop plays it once more.
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), 2);
    EXPECT_EQ(s->left_active, 0);
    EXPECT_EQ(s->right_active, 0);

    // The rest of this touch moves nothing; lifting the finger finds no tool.
    move(on_target + Vec2(20, 20));
    EXPECT_TRUE(parked(hand));
    up(on_target + Vec2(20, 20));
    EXPECT_EQ(s->tool, 0);
    EXPECT_TRUE(parked(hand));
    expect_panel_open(row);
}

TEST_P(DragTest, WhileThePanelIsUpTheTrayIsDeafAndTheCloseButtonGivesTheToolBack) {
    const DragRow row = GetParam();
    step_tray_to(row.phase);
    drag_onto(row.desk, row.target);
    up(centre((s->*row.target).get()));
    ASSERT_EQ(s->overlay_open, 1);

    // The tray: its buttons and its tools do not answer.
    const int page = s->tray_page;
    tap(centre(s->next_btn.get()));
    tap(centre(s->prev_btn.get()));
    seconds(1.1f);
    EXPECT_EQ(s->phase, row.phase);
    EXPECT_EQ(s->tray_page, page);
    down(centre((s->*row.desk).get()));
    EXPECT_EQ(s->tool, 0);
    up(centre((s->*row.desk).get()));
    expect_panel_open(row);

    // The close button.
    tap(centre(s->thumb_close.get()));
    EXPECT_EQ(s->overlay_open, 0);
    EXPECT_EQ(s->*row.opened, 0);
    EXPECT_TRUE(parked(s->thum_pnl.get()));
    EXPECT_TRUE(s->eye_desk->isVisible());
    seconds(0.5f);

    // The same item again: the panel opens again.
    drag_onto(row.desk, row.target);
    EXPECT_EQ(s->tool, 0);
    up(centre((s->*row.target).get()));
    expect_panel_open(row);
}

TEST_P(DragTest, LiftedShortOfTheCatTheItemGoesBack) {
    const DragRow row = GetParam();
    step_tray_to(row.phase);
    const Vec2 desk = centre((s->*row.desk).get());
    down(desk);
    move(desk + Vec2(0, 30));
    up(desk + Vec2(0, 30));
    EXPECT_EQ(s->tool, 0);
    EXPECT_TRUE(parked((s->*row.hand).get()));
    EXPECT_TRUE(s->eye_desk->isVisible());
    EXPECT_EQ(s->overlay_open, 0);
    EXPECT_EQ(s->*row.opened, 0);
    EXPECT_TRUE(parked(s->thum_pnl.get()));
}

// The game never hands the finger a tool whose panel is up, but should it hold one, the drag must not
// open the panel a second time.
TEST_P(DragTest, WhileItsPanelIsOpenTheItemsDragDoesNothing) {
    const DragRow row = GetParam();
    s->*row.opened = 1;
    s->tool = row.id;
    const std::size_t mark = audio_mark();
    s->touch_location = centre((s->*row.target).get());
    s->move_dressup_tool();
    EXPECT_FALSE(at((s->*row.hand).get(), s->touch_location.x, s->touch_location.y));
    EXPECT_EQ(s->tool, row.id);
    EXPECT_EQ(s->overlay_open, 0);
    EXPECT_EQ(s->*row.shows, 0);
    EXPECT_TRUE(s->eye_desk->isVisible());
    EXPECT_EQ(count_calls("play_effect", "", mark), 0);
}

std::string drag_name(const ::testing::TestParamInfo<DragRow>& info) {
    return "tool_" + std::to_string(info.param.id);
}

INSTANTIATE_TEST_SUITE_P(Tools, DragTest, ::testing::ValuesIn(kDrags), drag_name);

}  // namespace
}  // namespace dressup_test
