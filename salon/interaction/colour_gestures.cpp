// The tools that are set down rather than rubbed: the two colour brushes, which come to rest beside a side
// of the cat and open their colour panel; the tray's nail cutter and the lice comb, which open a close-up;
// and the big cutter inside the nail close-up. Also the colour taps, which touch ended hands over here.
#include "platform/core/actions.h"
#include "salon/interaction/drag.h"
#include "salon/level_screen_1.h"

using namespace engine;
using salon_drag::contains;
using salon_drag::touches;

namespace {

using L = Level_Screen_1;
using Member = SpriteRef Level_Screen_1::*;
using Flag = int Level_Screen_1::*;

struct Spot {
    double x, y;
};

struct BrushZone {
    Member zone;
    Spot rest;  // where the brush waits beside that side for a colour
};

struct Brush {
    Member brush;
    Member dot;
    Flag enabled;
    Flag side;  // 1 left, 2 right
    BrushZone left, right;
    Spot tray;
    bool tilted;  // the ear brush is held at 45 degrees and lies flat on the tray
    void (Level_Screen_1::*open_panel)();
};

constexpr Vec2 kBrushHand{-60, 60};
constexpr Vec2 kBrushDot{-100, 100};
constexpr float kEarBrushTilt = 45.0f;

constexpr Brush kHairBrush{&L::hair_dye_brush,
                           &L::hair_dye_dot,
                           &L::hair_dye_enabled,
                           &L::hair_dye_side,
                           {&L::left_hair_dye_zone, {375, 710}},
                           {&L::right_hair_dye_zone, {525, 720}},
                           {270, 120},
                           false,
                           &L::show_hair_color};
constexpr Brush kEarBrush{&L::ear_color_brush,
                          &L::ear_color_dot,
                          &L::ear_color_enabled,
                          &L::ear_dye_side,
                          {&L::left_ear_dye_zone, {250, 660}},
                          {&L::right_ear_dye_zone, {535, 715}},
                          {550, 50},
                          true,
                          &L::show_ear_color};

// A brush left waiting on the cat for a colour goes back to the tray when the other brush takes the panel:
// its colours are no longer on offer, and it would otherwise stay there, disabled, until the tray is
// stepped away from the colours and back.
void give_way(Level_Screen_1& s, const Brush& b) {
    if (s.*b.side == 0) return;
    Sprite* brush = (s.*b.brush).get();
    if (brush) {
        if (b.tilted) brush->setRotation(0);
        s.place(brush, b.tray.x, b.tray.y);
    }
    s.park((s.*b.dot).get());
    s.*b.side = 0;
    s.*b.enabled = 1;
}

// The brush reached a side: it rests there, cannot be taken again until the colouring is over, and the
// colour panel opens, which ends the drag.
void set_down(Level_Screen_1& s, const Brush& b, const Brush& other, const BrushZone& zone, int side) {
    s.left_active = side == 1 ? 1 : 0;
    s.right_active = side == 2 ? 1 : 0;
    s.place((s.*b.brush).get(), zone.rest.x, zone.rest.y);
    s.*b.side = side;
    s.*b.enabled = 0;
    s.park(s.arrow_left.get());
    s.park(s.arrow_right.get());
    give_way(s, other);
    (s.*b.open_panel)();
}

void move_brush(Level_Screen_1& s, const Brush& b, const Brush& other) {
    Sprite* brush = (s.*b.brush).get();
    if (b.tilted && brush) brush->setRotation(kEarBrushTilt);
    Sprite* dot = (s.*b.dot).get();
    salon_drag::follow_finger(s, nullptr, brush, kBrushHand, dot, kBrushDot);
    if (touches(dot, (s.*b.left.zone).get())) {
        set_down(s, b, other, b.left, 1);
    } else if (touches(dot, (s.*b.right.zone).get())) {
        set_down(s, b, other, b.right, 2);
    } else {
        s.left_active = 0;
        s.right_active = 0;
    }
}

constexpr Vec2 kCutterHand{-60, -20};
constexpr Vec2 kCutterDot{-140, -70};
constexpr float kNailFallSeconds = 1.5f;
constexpr float kNailReadySeconds = 2.0f;
constexpr float kSnipDelay = 0.1f;
constexpr float kCloseUpEndDelay = 1.0f;

void move_tray_cutter(Level_Screen_1& s) {
    salon_drag::follow_finger(s, s.nail_cutter_desk.get(), s.nail_cutter_tool.get(), kCutterHand,
                              s.nail_cutter_dot.get(), kCutterDot);
    const bool left = touches(s.nail_cutter_dot.get(), s.left_nail.get());
    const bool right = !left && touches(s.nail_cutter_dot.get(), s.right_nail.get());
    s.left_active = left ? 1 : 0;
    s.right_active = right ? 1 : 0;
    // Opened on this very move rather than on the next frame: it pauses the touches at once, so a finger
    // lifted in the same frame cannot put the cutter back and clear which paw it was meant for.
    if (left || right) s.nail_screen_show(0);
}

struct Nail {
    Member tip;
    Spot tip_falls_to;
    Member rest;
    Flag ready;
    Flag cut;
    void (Level_Screen_1::*ready_timer)(float);
};

// Every rest piece falls to the same point under the first nail.
constexpr Spot kRestFallsTo{247, -90};

constexpr Nail kNails[] = {
    {&L::left_cut_nail_2,
     {247, -90},
     &L::left_cut_nail_1,
     &L::nail_1_ready,
     &L::nail_1_cut,
     &L::few_secound_1},
    {&L::left_cut_nail_1_2,
     {335, -129},
     &L::left_cut_nail_1_1,
     &L::nail_2_ready,
     &L::nail_2_cut,
     &L::few_secound_2},
    {&L::right_cut_nail_2,
     {453, -132},
     &L::right_cut_nail_1,
     &L::nail_3_ready,
     &L::nail_3_cut,
     &L::few_secound_3},
    {&L::right_cut_nail_1_2,
     {542, -90},
     &L::right_cut_nail_1_1,
     &L::nail_4_ready,
     &L::nail_4_cut,
     &L::few_secound_4},
};

void fall(Level_Screen_1& s, Sprite* piece, Spot to) {
    piece->runAction(MoveTo::create(kNailFallSeconds, s.design(to.x, to.y)));
}

void move_close_up_cutter(Level_Screen_1& s) {
    Sprite* dot = s.nail_cutter_dot.get();
    salon_drag::follow_finger(s, nullptr, s.nail_cutter.get(), kCutterHand, dot, kCutterDot);
    for (const Nail& n : kNails) {
        Sprite* tip = (s.*n.tip).get();
        if (!touches(dot, tip)) continue;
        s.scheduleOnce(&L::nail_anim_1, kSnipDelay);
        s.scheduleOnce(n.ready_timer, kNailReadySeconds);
        fall(s, tip, n.tip_falls_to);
    }
    for (const Nail& n : kNails) {
        Sprite* rest = (s.*n.rest).get();
        if (s.*n.ready != 1 || !touches(dot, rest)) continue;
        s.*n.cut = 1;
        s.scheduleOnce(&L::nail_anim_1, kSnipDelay);
        fall(s, rest, kRestFallsTo);
        if (s.nail_1_cut == 1 && s.nail_2_cut == 1 && s.nail_3_cut == 1 && s.nail_4_cut == 1) {
            s.scheduleOnce(&L::nail_screen_out, kCloseUpEndDelay);
            for (const Nail& m : kNails) {
                if (s.*m.tip) (s.*m.tip)->setVisible(false);
            }
            for (const Nail& m : kNails) {
                if (s.*m.rest) (s.*m.rest)->setVisible(false);
            }
        }
    }
}

void move_lice_comb(Level_Screen_1& s) {
    s.place_at_offset(s.ju_comb.get(), 0, 0);
    s.place_at_offset(s.ju_comb_dot.get(), 0, 0);
    Sprite* dot = s.ju_comb_dot.get();
    if (touches(dot, s.small_ju_1.get()) || touches(dot, s.small_ju_2.get()) ||
        touches(dot, s.small_ju_3.get())) {
        s.scheduleOnce(&L::ju_screen_show, 0.0f);
    }
}

// Taps on the thumbnails of one colour panel: the colour is remembered even when no side waits for it.
void choose_colour(Level_Screen_1& s, const ThumbArray& thumbs, int side, void (Level_Screen_1::*left)(),
                   void (Level_Screen_1::*right)()) {
    for (int k = 1; k <= 8; ++k) {
        Sprite* thumb = thumbs[static_cast<std::size_t>(k)].get();
        if (!contains(thumb, s.touch_location)) continue;
        s.bounce(thumb);
        s.color_index = k;
        if (side == 2) {
            (s.*right)();
        } else if (side == 1) {
            (s.*left)();
        }
    }
}

}  // namespace

void Level_Screen_1::move_colour_or_closeup_tool() {
    switch (tool) {
        case 9:
            move_brush(*this, kHairBrush, kEarBrush);
            break;
        case 10:
            move_brush(*this, kEarBrush, kHairBrush);
            break;
        case 11:
            move_tray_cutter(*this);
            break;
        case 100:
            move_close_up_cutter(*this);
            break;
        case 6:
            move_lice_comb(*this);
            break;
        default:
            break;
    }
}

void Level_Screen_1::release_colour_choice() {
    if (panel_shows_hair_colors == 1) {
        choose_colour(*this, hair_color_thumbs, hair_dye_side, &L::do_hair_color_1, &L::do_hair_color_2);
    }
    if (panel_shows_ear_colors == 1) {
        choose_colour(*this, ear_color_thumbs, ear_dye_side, &L::do_ear_color_1, &L::do_ear_color_2);
    }
}
