// The thumbnail panel: one strip, seven families of thumbnails. Every sprite of it is built with the
// scene and only ever moves between its slot and the off-screen spot, so opening, paging and closing
// the panel allocate nothing. The families differ only in their row of slots, their number of pages and
// whether the player may close the panel, which is what the table below says.
#include <array>
#include <span>

#include "salon/level_screen_1.h"

namespace {

using L = Level_Screen_1;
using Flag = int Level_Screen_1::*;

constexpr double kRowY = 230;
constexpr int kOpaque = 255;
constexpr int kClear = 0;

constexpr std::array<double, 5> kFiveSlots = {164, 274, 384, 494, 604};
constexpr std::array<double, 4> kFourSlots = {165, 310, 455, 600};

struct Family {
    ThumbArray Level_Screen_1::*thumbs;
    int count;  // thumbnails 1..count
    std::span<const double> slots;
    int pages;
    Flag shows;
    // The dress-up families can be closed by the player; the colour panels close when the dye is done.
    bool has_close_button;
};

// Also the order in which the current family is looked up.
const Family kFamilies[] = {
    {&L::hair_band_thumbs, 15, kFiveSlots, 3, &L::panel_shows_hair_bands, true},
    {&L::belt_thumbs, 12, kFourSlots, 3, &L::panel_shows_belts, true},
    {&L::locket_thumbs, 15, kFiveSlots, 3, &L::panel_shows_lockets, true},
    {&L::eye_thumbs, 15, kFiveSlots, 3, &L::panel_shows_eyes, true},
    {&L::food_thumbs, 15, kFiveSlots, 3, &L::panel_shows_foods, true},
    {&L::hair_color_thumbs, 8, kFourSlots, 2, &L::panel_shows_hair_colors, false},
    {&L::ear_color_thumbs, 8, kFourSlots, 2, &L::panel_shows_ear_colors, false},
};

enum FamilyIndex { kHairBands, kBelts, kLockets, kEyes, kFoods, kHairColours, kEarColours };

const Family* current_family(const Level_Screen_1& s) {
    for (const Family& f : kFamilies) {
        if (s.*f.shows == 1) return &f;
    }
    return nullptr;
}

void set_arrows(Level_Screen_1& s, int prev_opacity, int next_opacity) {
    if (s.thum_prev) s.thum_prev->setOpacity(prev_opacity);
    if (s.thum_next) s.thum_next->setOpacity(next_opacity);
}

// Page p holds thumbnails p * n + 1 .. p * n + n, one per slot; the rest of the family waits off screen.
void show_page(Level_Screen_1& s, const Family& f, int page) {
    const int per_page = static_cast<int>(f.slots.size());
    ThumbArray& thumbs = s.*f.thumbs;
    for (int k = 1; k <= f.count; ++k) {
        const int slot = k - 1 - page * per_page;
        if (slot >= 0 && slot < per_page) {
            s.place(thumbs[k].get(), f.slots[slot], kRowY);
        } else {
            s.park(thumbs[k].get());
        }
    }
}

void open_family(Level_Screen_1& s, const Family& f) {
    for (const Family& other : kFamilies) s.*other.shows = 0;
    s.*f.shows = 1;
    s.panel_page = 0;
    set_arrows(s, kClear, kOpaque);
    Level_Screen_1::play_effect("Pimple Burst.mp3");
    s.place(s.thum_pnl.get(), 384, 230);
    s.place(s.thum_next.get(), 718, 230);
    s.place(s.thum_prev.get(), 50, 230);
    if (f.has_close_button) s.place(s.thumb_close.get(), 665, 310);
    show_page(s, f, 0);
    // A brush that opens its colour panel has done its part of the drag.
    if (!f.has_close_button) s.tool = 0;
}

}  // namespace

void Level_Screen_1::show_hairbands() {
    open_family(*this, kFamilies[kHairBands]);
}
void Level_Screen_1::show_belts() {
    open_family(*this, kFamilies[kBelts]);
}
void Level_Screen_1::show_lockets() {
    open_family(*this, kFamilies[kLockets]);
}
void Level_Screen_1::show_eyes() {
    open_family(*this, kFamilies[kEyes]);
}
void Level_Screen_1::show_foods() {
    open_family(*this, kFamilies[kFoods]);
}
void Level_Screen_1::show_hair_color() {
    open_family(*this, kFamilies[kHairColours]);
}
void Level_Screen_1::show_ear_color() {
    open_family(*this, kFamilies[kEarColours]);
}

// The caller steps panel_page for the three-page families; a two-page family ends here, so this page
// sets its own counter and shows it as the last one.
void Level_Screen_1::thum_method_1() {
    set_arrows(*this, kOpaque, kOpaque);
    const Family* f = current_family(*this);
    if (!f) return;
    const bool last = f->pages == 2;
    if (last) panel_page = 1;
    show_page(*this, *f, 1);
    if (last) set_arrows(*this, kOpaque, kClear);
}

// A two-page family has no page 2: the counter falls back to its last page and that page stays.
void Level_Screen_1::thum_method_2() {
    set_arrows(*this, kOpaque, kClear);
    const Family* f = current_family(*this);
    if (!f) return;
    if (f->pages < 3) {
        panel_page = 1;
        return;
    }
    show_page(*this, *f, 2);
}

// Leaves the family flags alone: with every thumbnail and arrow off screen, a stale flag has nothing
// to act on.
void Level_Screen_1::close_thum_panel() {
    hair_band_panel_opened = 0;
    belt_panel_opened = 0;
    locket_panel_opened = 0;
    eye_panel_opened = 0;
    food_panel_opened = 0;
    if (eye_desk) eye_desk->setVisible(true);
    panel_page = 0;
    set_arrows(*this, kClear, kOpaque);
    park(thum_pnl.get());
    park(thum_next.get());
    park(thum_prev.get());
    park(thumb_close.get());
    for (const Family& f : kFamilies) {
        ThumbArray& thumbs = this->*f.thumbs;
        for (int k = 1; k <= f.count; ++k) park(thumbs[k].get());
    }
}
