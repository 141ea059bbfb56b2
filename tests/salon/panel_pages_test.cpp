// The thumbnail panel as the player pages it: for every family, where each thumbnail is on each page,
// the arrows' opacity per page, the taps beyond either end that change nothing, the first page's sound
// replayed by the previous arrow, the close button only for the dress-up families, and the closing that
// clears the screen but leaves the family flag. The panel only moves the sprites it was built with.
#include <functional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dressup_salon_fixture.h"

namespace dressup_test {
namespace {

struct FamilyRow {
    const char* name;
    void (Level_Screen_1::*open)();
    ThumbArray Level_Screen_1::*thumbs;
    int count;
    const std::vector<double>* slots;
    int pages;
    Flag shows;
    bool dress_up;  // a dress-up family: close button, and the panel is an overlay
};

const FamilyRow kFamilies[] = {
    {"hair_bands", &L::show_hairbands, &L::hair_band_thumbs, 15, &kFiveSlots, 3, &L::panel_shows_hair_bands,
     true},
    {"belts", &L::show_belts, &L::belt_thumbs, 12, &kFourSlots, 3, &L::panel_shows_belts, true},
    {"lockets", &L::show_lockets, &L::locket_thumbs, 15, &kFiveSlots, 3, &L::panel_shows_lockets, true},
    {"eyes", &L::show_eyes, &L::eye_thumbs, 15, &kFiveSlots, 3, &L::panel_shows_eyes, true},
    {"foods", &L::show_foods, &L::food_thumbs, 15, &kFiveSlots, 3, &L::panel_shows_foods, true},
    {"hair_colours", &L::show_hair_color, &L::hair_color_thumbs, 8, &kFourSlots, 2,
     &L::panel_shows_hair_colors, false},
    {"ear_colours", &L::show_ear_color, &L::ear_color_thumbs, 8, &kFourSlots, 2, &L::panel_shows_ear_colors,
     false},
};

// What the player can see of the panel: where each of its sprites is and how opaque.
struct Look {
    float x, y;
    int opacity;
    bool operator==(const Look&) const = default;
};

class PanelTest : public DressUpTest {
  protected:
    std::vector<Look> panel_look() const {
        std::vector<Look> look;
        auto add = [&look](const Node* n) {
            look.push_back(n ? Look{n->position().x, n->position().y, n->opacity()} : Look{});
        };
        for (const SpriteRef& sprite : {s->thum_pnl, s->thum_next, s->thum_prev, s->thumb_close}) {
            add(sprite.get());
        }
        for (const FamilyRow& f : kFamilies) {
            for (int k = 1; k <= f.count; ++k) add((s->*f.thumbs)[k].get());
        }
        return look;
    }

    // The open operation the way the game reaches it: the dress-up drags raise the overlay first.
    void open(const FamilyRow& f) {
        if (f.dress_up) s->overlay_open = 1;
        std::invoke(f.open, s);
    }

    void expect_page(const FamilyRow& f, int page) {
        SCOPED_TRACE(std::string(f.name) + " page " + std::to_string(page));
        EXPECT_EQ(s->panel_page, page);
        const int per_page = static_cast<int>(f.slots->size());
        for (int k = 1; k <= f.count; ++k) {
            const Sprite* thumb = (s->*f.thumbs)[k].get();
            const int slot = k - 1 - page * per_page;
            if (slot >= 0 && slot < per_page) {
                EXPECT_TRUE(at(thumb, (*f.slots)[slot], kRowY))
                    << "thumbnail " << k << " not in slot " << slot;
            } else {
                EXPECT_TRUE(parked(thumb)) << "thumbnail " << k << " is on screen";
            }
        }
        const bool last = page == f.pages - 1;
        EXPECT_EQ(s->thum_prev->opacity(), page == 0 ? 0 : 255);
        EXPECT_EQ(s->thum_next->opacity(), last ? 0 : 255);
        EXPECT_TRUE(at(s->thum_pnl.get(), 384, 230));
        EXPECT_TRUE(at(s->thum_next.get(), 718, 230));
        EXPECT_TRUE(at(s->thum_prev.get(), 50, 230));
        if (f.dress_up) {
            EXPECT_TRUE(at(s->thumb_close.get(), 665, 310));
        } else {
            EXPECT_TRUE(parked(s->thumb_close.get())) << "a colour panel shows the close button";
        }
    }

    void tap_next() {
        tap(Vec2(718, 230));
        seconds(0.5f);  // past the arrow's pulse
    }
    void tap_prev() {
        tap(Vec2(50, 230));
        seconds(0.5f);
    }
};

class PanelFamilyTest : public PanelTest, public ::testing::WithParamInterface<FamilyRow> {};

TEST_P(PanelFamilyTest, PagesForwardAndBackWithClampsAtBothEnds) {
    const FamilyRow f = GetParam();
    const int nodes = s->countNodes();
    std::size_t mark = audio_mark();
    open(f);
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), 1);
    expect_page(f, 0);

    for (int page = 1; page < f.pages; ++page) {
        tap_next();
        expect_page(f, page);
    }
    // Beyond the last page: nothing moves, the counter stays on the last page.
    std::vector<Look> before = panel_look();
    tap_next();
    EXPECT_EQ(panel_look(), before) << "next past the last page changed the panel";
    expect_page(f, f.pages - 1);

    for (int page = f.pages - 2; page >= 0; --page) {
        mark = audio_mark();
        tap_prev();
        expect_page(f, page);
        // Back to the first page is the family's opening again, sound and all.
        EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), page == 0 ? 1 : 0);
    }
    // Before the first page: nothing moves, no sound.
    before = panel_look();
    mark = audio_mark();
    tap_prev();
    EXPECT_EQ(panel_look(), before) << "previous on page 0 changed the panel";
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), 0);
    expect_page(f, 0);

    // Every tap above only moved sprites that were built with the salon.
    EXPECT_EQ(s->countNodes(), nodes);
}

TEST_P(PanelFamilyTest, ClosingClearsTheScreenAndKeepsTheFamilyFlag) {
    const FamilyRow f = GetParam();
    const int nodes = s->countNodes();
    open(f);
    for (int page = 1; page < f.pages; ++page) tap_next();
    s->hair_band_panel_opened = s->belt_panel_opened = s->locket_panel_opened = 1;
    s->eye_panel_opened = s->food_panel_opened = 1;
    s->eye_desk->setVisible(false);

    std::size_t mark = audio_mark();
    s->close_thum_panel();

    for (const FamilyRow& g : kFamilies) {
        for (int k = 1; k <= g.count; ++k) {
            EXPECT_TRUE(parked((s->*g.thumbs)[k].get())) << g.name << " thumbnail " << k << " on screen";
        }
    }
    for (const SpriteRef& sprite : {s->thum_pnl, s->thum_next, s->thum_prev, s->thumb_close}) {
        EXPECT_TRUE(parked(sprite.get()));
    }
    EXPECT_EQ(s->panel_page, 0);
    EXPECT_EQ(s->thum_prev->opacity(), 0);
    EXPECT_EQ(s->thum_next->opacity(), 255);
    EXPECT_EQ(s->*f.shows, 1) << "closing forgot the family";
    for (Flag opened : {&L::hair_band_panel_opened, &L::belt_panel_opened, &L::locket_panel_opened,
                        &L::eye_panel_opened, &L::food_panel_opened}) {
        EXPECT_EQ(s->*opened, 0);
    }
    EXPECT_TRUE(s->eye_desk->isVisible());
    EXPECT_EQ(count_calls("play_effect", "", mark), 0) << "closing made a sound";
    EXPECT_EQ(s->overlay_open, f.dress_up ? 1 : 0) << "closing is not the place to drop the overlay";
    EXPECT_EQ(s->countNodes(), nodes);

    // The stale flag has nothing to work on: the arrows are off screen, so a tap where they were is
    // nothing but a tap on the salon.
    const std::vector<Look> before = panel_look();
    tap_next();
    tap_prev();
    EXPECT_EQ(panel_look(), before);
}

TEST_P(PanelFamilyTest, OpeningNamesItsFamilyAloneAndStartsAtPageZero) {
    const FamilyRow f = GetParam();
    open(kFamilies[0]);
    tap_next();  // somewhere else first: page 1 of the hair bands
    for (const FamilyRow& g : kFamilies) s->*g.shows = 1;
    s->tool = 9;

    std::invoke(f.open, s);
    for (const FamilyRow& g : kFamilies) EXPECT_EQ(s->*g.shows, g.shows == f.shows ? 1 : 0) << g.name;
    EXPECT_EQ(s->panel_page, 0);
    EXPECT_EQ(s->thum_prev->opacity(), 0);
    EXPECT_EQ(s->thum_next->opacity(), 255);
    // Opening a colour panel ends the brush's drag; the dress-up drags end themselves.
    EXPECT_EQ(s->tool, f.dress_up ? 9 : 0);
}

std::string family_name(const ::testing::TestParamInfo<FamilyRow>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Families, PanelFamilyTest, ::testing::ValuesIn(kFamilies), family_name);

TEST_F(PanelTest, WithTheSoundOffTheFirstPageComesBackSilently) {
    MUSIC = 0;
    open(kFamilies[0]);
    tap_next();
    const std::size_t mark = audio_mark();
    tap_prev();
    expect_page(kFamilies[0], 0);
    EXPECT_EQ(count_calls("play_effect", "Pimple Burst.mp3", mark), 0);
}

// The edge cases as a player meets them on the belts and the hair colours.
TEST_F(PanelTest, BeltsAndHairColoursStopAtTheirLastPage) {
    open(kFamilies[1]);
    tap_next();
    EXPECT_TRUE(at(s->belt_thumbs[5].get(), 165, 230));
    EXPECT_TRUE(at(s->belt_thumbs[8].get(), 600, 230));
    tap_next();
    EXPECT_TRUE(at(s->belt_thumbs[12].get(), 600, 230));
    EXPECT_EQ(s->thum_next->opacity(), 0);
    tap_next();
    EXPECT_TRUE(at(s->belt_thumbs[12].get(), 600, 230));
    EXPECT_EQ(s->panel_page, 2);

    s->overlay_open = 0;
    s->close_thum_panel();
    open(kFamilies[5]);
    tap_next();
    EXPECT_TRUE(at(s->hair_color_thumbs[5].get(), 165, 230));
    EXPECT_EQ(s->thum_next->opacity(), 0);
    tap_next();
    EXPECT_TRUE(at(s->hair_color_thumbs[5].get(), 165, 230));
    EXPECT_EQ(s->panel_page, 1);
}

TEST_F(PanelTest, TheEarColoursAreTheirOwnSpritesWithTheHairColourPictures) {
    for (int k = 1; k <= 8; ++k) {
        EXPECT_NE(s->ear_color_thumbs[k], s->hair_color_thumbs[k]);
        EXPECT_EQ(image(s->ear_color_thumbs[k].get()), image(s->hair_color_thumbs[k].get()));
    }
    open(kFamilies[6]);
    expect_page(kFamilies[6], 0);
    for (int k = 1; k <= 8; ++k) EXPECT_TRUE(parked(s->hair_color_thumbs[k].get()));
}

TEST_F(PanelTest, PageOperationsWithNoFamilyOnlySetTheArrows) {
    for (const FamilyRow& f : kFamilies) s->*f.shows = 0;
    const std::vector<Look> before = panel_look();
    s->thum_method_1();
    EXPECT_EQ(s->thum_prev->opacity(), 255);
    EXPECT_EQ(s->thum_next->opacity(), 255);
    s->thum_method_2();
    EXPECT_EQ(s->thum_prev->opacity(), 255);
    EXPECT_EQ(s->thum_next->opacity(), 0);
    std::vector<Look> after = panel_look();
    // Only the two arrows' opacity differs.
    after[1].opacity = before[1].opacity;
    after[2].opacity = before[2].opacity;
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace dressup_test
