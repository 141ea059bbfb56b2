// The tool tray's five groups. Stepping to phase N slides group N onto the tray and its neighbours off
// the edges: the group before it to the left, the group after it to the right. Groups further away are
// already parked on their side, so only the three groups around the new phase ever move.
#include <optional>

#include "platform/core/actions.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace {

using L = Level_Screen_1;
using Member = SpriteRef Level_Screen_1::*;

struct Spot {
    double x, y;
};

struct TraySprite {
    int group;
    Member sprite;
    Spot on_tray;
    std::optional<Spot> parked_left;   // the first group never leaves to the left
    std::optional<Spot> parked_right;  // the last group never leaves to the right
};

constexpr std::nullopt_t kNone = std::nullopt;

// Within a group, the sprites start their moves in this order.
const TraySprite kTray[] = {
    {1, &L::shampoo_desk, {130, 100}, Spot{-638, 100}, kNone},
    {1, &L::dryer_desk, {270, 75}, Spot{-498, 75}, kNone},
    {1, &L::comb_desk, {440, 55}, Spot{-328, 55}, kNone},
    {1, &L::scissor_desk, {610, 70}, Spot{-158, 70}, kNone},
    {2, &L::grow_spray_desk, {140, 100}, Spot{-628, 100}, Spot{908, 100}},
    {2, &L::ju_comb, {290, 60}, Spot{-478, 60}, Spot{1058, 60}},
    {2, &L::curly_desk, {470, 50}, Spot{-298, 50}, Spot{1238, 50}},
    {2, &L::straightener_desk, {625, 70}, Spot{-143, 70}, Spot{1393, 70}},
    {3, &L::hair_dye_box, {200, 100}, Spot{-568, 100}, Spot{968, 100}},
    {3, &L::hair_dye_brush, {270, 120}, Spot{-498, 120}, Spot{1038, 120}},
    {3, &L::ear_color_bottle, {580, 95}, Spot{-188, 95}, Spot{1348, 95}},
    {3, &L::ear_color_brush, {550, 50}, Spot{-218, 50}, Spot{1318, 50}},
    {4, &L::nail_cutter_desk, {180, 80}, Spot{-588, 80}, Spot{948, 80}},
    {4, &L::hair_band_desk, {400, 60}, Spot{-368, 60}, Spot{1168, 60}},
    {4, &L::belt_desk, {600, 70}, Spot{-168, 70}, Spot{1368, 70}},
    {5, &L::locket_desk, {180, 80}, kNone, Spot{948, 80}},
    {5, &L::eye_box, {400, 60}, kNone, Spot{1168, 60}},
    {5, &L::eye_lid, {300, 35}, kNone, Spot{1068, 35}},
    {5, &L::eye_desk, {360, 60}, kNone, Spot{1128, 60}},
    {5, &L::food_tray_desk, {600, 70}, kNone, Spot{1368, 70}},
};

constexpr int kFirstGroup = 1;
constexpr int kLastGroup = 5;
constexpr float kSlideSeconds = 1.0f;

enum class Where { left, tray, right };

void slide_group(Level_Screen_1& s, int group, Where where) {
    for (const TraySprite& t : kTray) {
        if (t.group != group) continue;
        Sprite* sprite = (s.*t.sprite).get();
        if (!sprite) continue;
        const std::optional<Spot> target = where == Where::tray   ? std::optional<Spot>(t.on_tray)
                                           : where == Where::left ? t.parked_left
                                                                  : t.parked_right;
        if (!target) continue;
        Ptr<Action> move = MoveTo::create(kSlideSeconds, s.design(target->x, target->y));
        sprite->runAction(where == Where::tray ? Ptr<Action>(easeBackInOut(move))
                                               : Ptr<Action>(easeBackOut(move)));
    }
}

void show_phase(Level_Screen_1& s, int n) {
    Level_Screen_1::play_effect("Button.mp3");
    if (n == 2) s.park(s.arrow_down.get());
    if (n == 3) {
        // A colouring job leaves its brush disabled; coming back to the colours opens both again.
        if (s.all_tools_unlocked == 1) {
            s.hair_dye_enabled = 1;
            s.ear_color_enabled = 1;
        }
        if (s.ear_color_brush) s.ear_color_brush->setRotation(0);
    }
    s.phase = n;
    if (n > kFirstGroup) slide_group(s, n - 1, Where::left);
    slide_group(s, n, Where::tray);
    if (n < kLastGroup) slide_group(s, n + 1, Where::right);
}

}  // namespace

void Level_Screen_1::Phase_1_show(float) {
    show_phase(*this, 1);
}
void Level_Screen_1::Phase_2_show(float) {
    show_phase(*this, 2);
}
void Level_Screen_1::Phase_3_show(float) {
    show_phase(*this, 3);
}
void Level_Screen_1::Phase_4_show(float) {
    show_phase(*this, 4);
}
void Level_Screen_1::Phase_5_show(float) {
    show_phase(*this, 5);
}
