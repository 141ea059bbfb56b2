// Construction of the salon, checked against the layout tables at a 3:4 and a 9:16 screen: every node's
// picture, place, scale, z-order, opacity and visibility, the draw order among equal z-orders, the
// starting state, the menu's closing slide and the actions and timer started at construction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "app/game_app.h"
#include "game_world_fixture.h"
#include "platform/core/audio.h"
#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/headless.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/session_record.h"
#include "salon/level_screen_1.h"

using namespace engine;
using salon_world::GameWorld;
using salon_world::Screen;
using salon_world::screen_name;

namespace {

// One expected sprite. Row order is data too: DrawOrderIsCreationOrderWithinEachZOrder reads the
// table as the creation sequence, so a new sprite goes in at the point where the salon creates it,
// not at the end. The trailing numbers skip the places taken by nodes from other tables: 50 is the
// shower water, and 109 to 115 are the seven thumbnail families.
struct SpriteRow {
    // Key into Members::nodes, so it must match the name visit_members reports. A misspelt name
    // looks up as null and stops the test at its ASSERT_NE.
    const char* member;
    const char* image;
    // Centre of the sprite in design points, for a layout 768 wide and 1024 high. Only x is scaled
    // to the screen: left_nail at 340, 107 is expected at 255, 107 when scale_x is 0.75. Parked
    // sprites stay far outside even then, as 2000 becomes 1500 against a visible width of 576.
    double x, y;
    int z;
    // Separate from visible: the dye and mask layers are visible nodes at opacity 0, while the
    // worn accessories have opacity 255 and are switched off. Both kinds draw nothing at the
    // start, but by different means, so the table fixes both values.
    int opacity;
    bool visible;
    // Multiplied by scale_x for the width and used as it is for the height. The 0.3 of
    // nail_cutter_dot and food_dot therefore gives 0.225 by 0.3 on the 9:16 screen.
    float factor;  // of the scene scale
};

// Every sprite built at construction, in creation order.
const SpriteRow kSpriteRows[] = {
    {"bg", "L1_bg.png", 384, 512, 0, 255, true, 1.0f},                                        // 1
    {"white_eye", "white_eye.png", 384, 530, 2, 255, true, 1.0f},                             // 2
    {"tail", "tail.png", 384, 530, 2, 255, true, 1.0f},                                       // 3
    {"body", "L1_body.png", 384, 530, 2, 255, true, 1.0f},                                    // 4
    {"left_ear_back", "left_ear_back.png", 384, 530, 1, 255, true, 1.0f},                     // 5
    {"left_ear_dye", "left_ear_back.png", 384, 530, 2, 0, true, 1.0f},                        // 6
    {"left_dust", "left_dust.png", 384, 530, 2, 255, true, 1.0f},                             // 7
    {"left_soap_mask", "left_soap_mask.png", 384, 530, 2, 0, true, 1.0f},                     // 8
    {"left_shower_mask", "left_shower_mask.png", 384, 530, 2, 0, true, 1.0f},                 // 9
    {"left_hair", "left_hair.png", 384, 530, 2, 0, true, 1.0f},                               // 10
    {"left_cut_hair", "left_cut_hair_01.png", 384, 530, 2, 0, true, 1.0f},                    // 11
    {"left_big_cut_hair", "left_big_cut_hair_01.png", 384, 530, 2, 0, true, 1.0f},            // 12
    {"left_big_hair", "left_big_hair_01.png", 384, 530, 2, 0, true, 1.0f},                    // 13
    {"left_short_curly_hair", "left_short_curly_hair_01.png", 384, 530, 2, 0, true, 1.0f},    // 14
    {"left_curly_hair", "left_curly_hair_01.png", 384, 530, 2, 0, true, 1.0f},                // 15
    {"left_big_curly_hair", "left_big_curly_hair_01.png", 384, 530, 2, 0, true, 1.0f},        // 16
    {"left_hair_dye", "left_big_cut_hair_01.png", 384, 530, 2, 0, true, 1.0f},                // 17
    {"left_ear_up", "left_ear_up.png", 384, 530, 1, 255, true, 1.0f},                         // 18
    {"right_ear_back", "right_ear_back.png", 384, 530, 1, 255, true, 1.0f},                   // 19
    {"right_ear_dye", "right_ear_back.png", 384, 530, 2, 0, true, 1.0f},                      // 20
    {"right_dust", "right_dust.png", 384, 530, 2, 255, true, 1.0f},                           // 21
    {"right_soap_mask", "right_soap_mask.png", 384, 530, 2, 0, true, 1.0f},                   // 22
    {"right_shower_mask", "right_shower_mask.png", 384, 530, 2, 0, true, 1.0f},               // 23
    {"right_hair", "right_hair.png", 384, 530, 2, 0, true, 1.0f},                             // 24
    {"right_cut_hair", "right_cut_hair_01.png", 384, 530, 2, 0, true, 1.0f},                  // 25
    {"right_big_cut_hair", "right_big_cut_hair_01.png", 384, 530, 2, 0, true, 1.0f},          // 26
    {"right_big_hair", "right_big_hair_01.png", 384, 530, 2, 0, true, 1.0f},                  // 27
    {"right_short_curly_hair", "right_short_curly_hair_01.png", 384, 530, 2, 0, true, 1.0f},  // 28
    {"right_curly_hair", "right_curly_hair_01.png", 384, 530, 2, 0, true, 1.0f},              // 29
    {"right_big_curly_hair", "right_big_curly_hair_01.png", 384, 530, 2, 0, true, 1.0f},      // 30
    {"right_hair_dye", "right_big_cut_hair_01.png", 384, 530, 2, 0, true, 1.0f},              // 31
    {"right_ear_up", "right_ear_up.png", 384, 530, 1, 255, true, 1.0f},                       // 32
    {"panel", "Panal.png", 384, 75, 2, 255, true, 1.0f},                                      // 33
    {"left_paw", "left_paw.png", 384, 530, 2, 255, true, 1.0f},                               // 34
    {"left_nail", "nail.png", 340, 107, 2, 255, true, 1.0f},                                  // 35
    {"right_paw", "right_paw.png", 384, 530, 2, 255, true, 1.0f},                             // 36
    {"right_nail", "nail.png", 468, 107, 2, 255, true, 1.0f},                                 // 37
    {"beard", "cat_beard.png", 384, 530, 2, 255, true, 1.0f},                                 // 38
    {"mustache", "mustache.png", 384, 530, 2, 255, true, 1.0f},                               // 39
    {"eye", "eye_13.png", 397, 593, 2, 255, true, 1.0f},                                      // 40
    {"face_exp", "face_exp_01.png", 384, 530, 4, 255, true, 1.0f},                            // 41
    {"worn_hair_band", "hair_band_1.png", 407, 757, 5, 255, false, 1.0f},                     // 42
    {"worn_locket", "Locket_1.png", 405, 342, 5, 255, false, 1.0f},                           // 43
    {"worn_belt", "belt_1.png", 400, 383, 5, 255, false, 1.0f},                               // 44
    {"eye_blink", "L1_eye_5.png", 384, 530, 5, 255, false, 1.0f},                             // 45
    {"shower", "shower.png", 400, 933, 4, 255, true, 1.0f},                                   // 46
    {"left_side_zone", "back_hair.png", 235, 560, -1, 255, true, 1.0f},                       // 47
    {"right_side_zone", "back_hair.png", 535, 560, -1, 255, true, 1.0f},                      // 48
    {"food", "food_1.png", 5000, 5000, 110, 255, true, 1.0f},                                 // 49
    {"small_ju_1", "small_ju_01.png", 375, 750, 2, 255, true, 1.0f},                          // 51
    {"small_ju_2", "small_ju_01.png", 435, 765, 2, 255, true, 1.0f},                          // 52
    {"small_ju_3", "small_ju_01.png", 390, 800, 2, 255, true, 1.0f},                          // 53
    {"shampoo_desk", "shampoo_btl_desk.png", 130, 100, 3, 255, true, 1.0f},                   // 54
    {"shampoo_open", "shampoo_btl_open.png", 2000, 2000, 0, 255, true, 1.0f},                 // 55
    {"shampoo_dot", "hide_dott.png", 5000, 5000, -1, 255, true, 1.0f},                        // 56
    {"dryer_desk", "dryer_desk.png", 270, 75, 3, 255, true, 1.0f},                            // 57
    {"dryer", "dryer.png", 2000, 2000, 0, 255, true, 1.0f},                                   // 58
    {"dryer_dot", "hide_dott.png", 5000, 5000, -1, 255, true, 1.0f},                          // 59
    {"comb_desk", "hair_comb_desk.png", 440, 55, 3, 255, true, 1.0f},                         // 60
    {"comb", "hair_comb.png", 2000, 2000, 0, 255, true, 1.0f},                                // 61
    {"comb_dot", "hide_dott.png", 5000, 5000, -1, 255, true, 1.0f},                           // 62
    {"scissor_desk", "scissor_desk.png", 610, 70, 3, 255, true, 1.0f},                        // 63
    {"scissor", "scissor_1.png", 2000, 2000, 0, 255, true, 1.0f},                             // 64
    {"scissor_dot", "hide_dott.png", 5000, 5000, -1, 255, true, 1.0f},                        // 65
    {"grow_spray_desk", "grow_spray_desk.png", 908, 100, 3, 255, true, 1.0f},                 // 66
    {"grow_spray", "grow_spray_01.png", 2000, 2000, 3, 255, true, 1.0f},                      // 67
    {"grow_spray_dot", "hide_dott.png", 5000, 5000, -1, 255, true, 1.0f},                     // 68
    {"ju_comb", "ju_comb.png", 1058, 60, 3, 255, true, 1.0f},                                 // 69
    {"ju_comb_dot", "hide_dott.png", 5000, 5000, -1, 255, true, 1.0f},                        // 70
    {"curly_desk", "curly-hair_desk.png", 1238, 50, 3, 255, true, 1.0f},                      // 71
    {"curly_comb", "curly-hair_comb.png", 2000, 2000, 3, 255, true, 1.0f},                    // 72
    {"curly_dot", "hide_dott.png", 5000, 5000, -1, 255, true, 1.0f},                          // 73
    {"straightener_desk", "strating_hair_desk.png", 1393, 70, 3, 255, true, 1.0f},            // 74
    {"straightener", "strating_hair_1.png", 2000, 2000, 3, 255, true, 1.0f},                  // 75
    {"straightener_dot", "hide_dott.png", 5000, 5000, -1, 255, true, 1.0f},                   // 76
    {"hair_dye_box", "hair_dye_box.png", 968, 100, 3, 255, true, 1.0f},                       // 77
    {"hair_dye_brush", "hair_dye_brush.png", 1038, 120, 3, 255, true, 1.0f},                  // 78
    {"hair_dye_dot", "hide_dott.png", 5000, 5000, -1, 255, true, 1.0f},                       // 79
    {"ear_color_bottle", "ear_color_btl.png", 1348, 95, 3, 255, true, 1.0f},                  // 80
    {"ear_color_brush", "ear_color_brush_desk.png", 1318, 50, 3, 255, true, 1.0f},            // 81
    {"ear_color_dot", "hide_dott.png", 5000, 5000, -1, 255, true, 1.0f},                      // 82
    {"nail_cutter_desk", "nail_cutter_desk.png", 948, 80, 3, 255, true, 1.0f},                // 83
    {"nail_cutter_tool", "nail_cutter_1.png", 2000, 2000, 3, 255, true, 1.0f},                // 84
    {"nail_cutter_dot", "hide_dott.png", 5000, 5000, -1, 255, true, 0.3f},                    // 85
    {"hair_band_desk", "hair_band.png", 1168, 60, 3, 255, true, 1.0f},                        // 86
    {"hair_band_tool", "hair_band_1.png", 2000, 2000, 3, 255, true, 1.0f},                    // 87
    {"belt_desk", "belt_desk.png", 1368, 70, 3, 255, true, 1.0f},                             // 88
    {"belt_tool", "belt_1.png", 2000, 2000, 3, 255, true, 1.0f},                              // 89
    {"locket_desk", "Locket.png", 948, 80, 3, 255, true, 1.0f},                               // 90
    {"locket_tool", "Locket_1.png", 2000, 2000, 3, 255, true, 1.0f},                          // 91
    {"eye_box", "eye_box.png", 1168, 60, 3, 255, true, 1.0f},                                 // 92
    {"eye_lid", "eye_lid.png", 1068, 35, 3, 255, true, 1.0f},                                 // 93
    {"eye_desk", "eye_desk.png", 1128, 60, 3, 255, true, 1.0f},                               // 94
    {"eye_tool", "eye_thumb_1.png", 2000, 2000, 3, 255, true, 1.0f},                          // 95
    {"food_tray_desk", "food_tray_desk.png", 1368, 70, 3, 255, true, 1.0f},                   // 96
    {"food_tool", "food_1.png", 5000, 5000, 3, 255, true, 1.0f},                              // 97
    {"food_dot", "hide_dott.png", 400, 495, -1, 255, true, 0.3f},                             // 98
    {"next_btn", "next_btn.png", 729.43219, 83.703491, 100, 255, true, 1.0f},                 // 99
    {"prev_btn", "prev_btn.png", 39.565323, 83.703491, 100, 0, true, 1.0f},                   // 100
    {"arrow_down", "arrow_down.png", 122, 241, 100, 255, true, 1.0f},                         // 101
    {"arrow_left", "arrow_left.png", 5000, 5000, 100, 255, true, 1.0f},                       // 102
    {"arrow_right", "arrow_right.png", 5000, 5000, 100, 255, true, 1.0f},                     // 103
    {"shower_arrow", "arrow_left.png", 5000, 5000, 100, 255, true, 1.0f},                     // 104
    {"thum_pnl", "thum_pnl.png", 5000, 5000, 100, 255, true, 1.0f},                           // 105
    {"thum_next", "thum_next.png", 5000, 5000, 100, 255, true, 1.0f},                         // 106
    {"thumb_close", "thumb_close.png", 5000, 5000, 100, 255, true, 1.0f},                     // 107
    {"thum_prev", "thum_prev.png", 5000, 5000, 100, 0, true, 1.0f},                           // 108
    {"left_hair_dye_zone", "eye_thumb_1.png", 250, 725, -1, 255, true, 1.0f},                 // 116
    {"right_hair_dye_zone", "eye_thumb_1.png", 550, 725, -1, 255, true, 1.0f},                // 117
    {"left_ear_dye_zone", "eye_thumb_1.png", 240, 775, -1, 255, true, 1.0f},                  // 118
    {"right_ear_dye_zone", "eye_thumb_1.png", 550, 775, -1, 255, true, 1.0f},                 // 119
    {"nail_screen_shade", "tranceperant.png", 384, 1536, 150, 255, true, 1.0f},               // 120
    {"paw_bg", "paw_left_bg.png", 384, 1536, 150, 255, true, 1.0f},                           // 121
    {"left_cut_nail_1", "left_cut_nail_01.png", 247, 1334, 150, 255, true, 1.0f},             // 122
    {"left_cut_nail_1_1", "left_cut_nail_01_01.png", 335, 1295, 150, 255, true, 1.0f},        // 123
    {"right_cut_nail_1", "right_cut_nail_01.png", 453, 1292, 150, 255, true, 1.0f},           // 124
    {"right_cut_nail_1_1", "right_cut_nail_01_01.png", 542, 1334, 150, 255, true, 1.0f},      // 125
    {"left_cut_nail_2", "left_cut_nail_02.png", 247, 1334, 150, 255, true, 1.0f},             // 126
    {"left_cut_nail_1_2", "left_cut_nail_01_02.png", 335, 1295, 150, 255, true, 1.0f},        // 127
    {"right_cut_nail_2", "right_cut_nail_02.png", 453, 1292, 150, 255, true, 1.0f},           // 128
    {"right_cut_nail_1_2", "right_cut_nail_01_02.png", 542, 1334, 150, 255, true, 1.0f},      // 129
    {"nail_cutter", "nail_cutter_1.png", 640, 1274, 150, 255, true, 1.0f},                    // 130
    {"ju_screen_shade", "tranceperant.png", 384, 1536, 150, 255, true, 1.0f},                 // 131
    {"ju_hair_bg", "ju_hair_bg.png", 384, 1536, 150, 255, true, 1.0f},                        // 132
    {"big_ju_1", "big_ju_01.png", 195, 1324, 150, 255, true, 1.0f},                           // 133
    {"big_ju_2", "big_ju_01.png", 260, 1664, 150, 255, true, 1.0f},                           // 134
    {"big_ju_3", "big_ju_01.png", 585, 1694, 150, 255, true, 1.0f},                           // 135
    {"ju_hair", "ju_hair.png", 384, 1536, 150, 255, true, 1.0f},                              // 136
};

// A run of thumbnails held in one ThumbArray. They share everything but the picture, so a member
// name, a count and a file name pattern replace a row for each.
struct ThumbFamilyRow {
    const char* member;
    // Highest used index, counting from 1. Slot 0 and the slots above this number are expected to
    // be null.
    int count;
    // A printf format that takes the index as its one int. The colour patterns write the leading
    // zero themselves, so index 8 gives hair_colour_thumb_08.png; that form holds up to 9, and
    // their count is 8.
    const char* pattern;
};

// Listed in creation order, which the draw order test depends on: these nodes share z-order 100,
// so swapping two families here would change the expected sequence. The two colour families use
// the same pictures but are separate nodes in separate arrays.
const ThumbFamilyRow kThumbFamilies[] = {
    {"hair_band_thumbs", 15, "hair_band_thumb_%d.png"},
    {"belt_thumbs", 12, "belt_thumb_%d.png"},
    {"locket_thumbs", 15, "Locket_thumb_%d.png"},
    {"eye_thumbs", 15, "eye_thumb_%d.png"},
    {"food_thumbs", 15, "food_thumb_%d.png"},
    {"hair_color_thumbs", 8, "hair_colour_thumb_0%d.png"},
    {"ear_color_thumbs", 8, "hair_colour_thumb_0%d.png"},
};

// One particle system and the definition file it is loaded from. Position, scale and z-order are
// the same for all of them and are checked in the test itself.
struct ParticleRow {
    const char* member;
    const char* definition;
};

// The shower water is made among the cat's layers (after the food), the others after the close-ups.
const ParticleRow kShowerWater = {"shower_particles", "BG_Shower.plist"};
// Also in creation order. They follow ju_hair and come before top_menu in the expected draw
// sequence.
const ParticleRow kLateParticles[] = {
    {"bubbles", "shampooBubbles.plist"},
    {"dryer_particles", "drayer_part.plist"},
    {"spray_particles", "sprey_part_2.plist"},
    {"smoke", "smoke1.plist"},
};

// The salon's node members by name.
struct Members {
    // Raw pointers copied when Members is built. A member the salon fills later stays null here,
    // and the pointers are good only as long as the salon keeps its nodes.
    std::map<std::string, Node*> nodes;
    // Points at the salon's own arrays instead of copying them, so a lookup sees their current
    // content.
    std::map<std::string, ThumbArray*> thumbs;
    // Values copied at the time of the visit. Later changes in the salon do not show here.
    std::map<std::string, int> ints;

    // Sorts the salon's members into the three maps by their type. The tests can then go from a
    // name in a table to the live object without naming each member in code.
    explicit Members(Level_Screen_1& salon) {
        // The generic lambda is compiled anew for each member type.
        salon.visit_members([this](const char* name, auto& value) {
            using T = std::decay_t<decltype(value)>;
            // These branches must be if constexpr, because value.get() would not compile for an
            // int and an int could not be stored as a ThumbArray pointer. A member of a type not
            // named in the chain is passed over.
            if constexpr (std::is_same_v<T, ThumbArray>) {
                thumbs[name] = &value;
            } else if constexpr (std::is_same_v<T, int>) {
                ints[name] = value;
            } else if constexpr (std::is_same_v<T, SpriteRef> || std::is_same_v<T, ParticlesRef> ||
                                 std::is_same_v<T, MenuItemRef> || std::is_same_v<T, MenuRef>) {
                // The entry is stored even when the reference is empty. That lets a test tell a
                // known member with no node yet from a name that does not exist.
                nodes[name] = value.get();
            }
        });
    }
    // Gives null both for an unknown name and for a member that holds no node. Where the
    // difference matters, ask nodes.count first, as the particle test does for the systems made
    // later.
    Node* node(const std::string& name) const {
        auto it = nodes.find(name);
        return it == nodes.end() ? nullptr : it->second;
    }
};

// Builds a game world of the parameter's screen size and one salon in it for each test. The salon
// is constructed but not running: tests about the state after construction use it as it is, and
// tests about time or drawing call run() first.
class SalonConstruction : public testing::TestWithParam<Screen> {
  protected:
    SalonConstruction() : world(GetParam().width, GetParam().height) {}
    // Checked as construction leaves it, before the first frame: a finished particle burst would
    // otherwise be free to leave the layer.
    void SetUp() override {
        // Creating the scene is enough to run the salon's construction. No frame has passed, so
        // actions and timers exist but have not advanced.
        scene = Level_Screen_1::createScene();
        // The layer is found by type among the scene's children, since createScene returns the
        // scene and not the layer.
        for (const Ptr<Node>& child : scene->children())
            if (auto* layer = dynamic_cast<Level_Screen_1*>(child.get())) salon = layer;
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // salon without checking it again.
        ASSERT_NE(salon, nullptr);
    }
    // Makes the salon the running scene.
    void run() {
        // Uses the scene built in SetUp, so the pointers a test took before this call still refer
        // to the running salon.
        Director::instance().replaceScene(scene);
        // This first frame counts towards elapsed time. Tests that sample at a given moment have
        // to subtract it from the frames they add.
        world.driver.frames(1);
        // Guards against a different salon having become the running one. The assertion leaves
        // only run(), not the test that called it.
        ASSERT_EQ(GameWorld::salon(), salon);
    }
    // A design position in layer points, the way the salon computes it.
    Vec2 design(double x, double y) const {
        // The product is formed in double and narrowed to float once. Multiplying in float could
        // round differently for values such as 729.43219. On the 9:16 screen a design x of 384
        // becomes 288, the middle of a width of 576.
        return Vec2(static_cast<float>(x * static_cast<double>(GetParam().scale_x)), static_cast<float>(y));
    }
    // Takes design coordinates, not layer points. Passing a position already scaled would apply
    // scale_x twice.
    void expect_at(const Node* node, double x, double y) const {
        Vec2 expected = design(x, y);
        EXPECT_FLOAT_EQ(node->position().x, expected.x);
        EXPECT_FLOAT_EQ(node->position().y, expected.y);
    }

    // Declared before scene so that it is built first and destroyed last: the scene is released
    // while the world still exists.
    GameWorld world;
    // Keeps the scene alive while it is not running. Without this reference, salon would be left
    // pointing into a scene that nothing in the fixture owns.
    Ptr<Scene> scene;
    // A plain pointer into scene, set by SetUp. It does not keep the layer alive.
    Level_Screen_1* salon = nullptr;
};

// The visible height stays 1024 on both screens and the width follows the shape: 1080 by 1920
// gives 1024 * 1080 / 1920 = 576, and 576 / 768 = 0.75. The expectations of the other tests are
// built on this factor.
TEST_P(SalonConstruction, ScaleFactorsFollowTheVisibleWidth) {
    EXPECT_FLOAT_EQ(salon->visible_size.width, 768.0f * GetParam().scale_x);
    EXPECT_FLOAT_EQ(salon->visible_size.height, 1024.0f);
    EXPECT_FLOAT_EQ(salon->scale_x, GetParam().scale_x);
    EXPECT_FLOAT_EQ(salon->scale_y, 1.0f);
}

// Walks the whole sprite table and compares each row with the live node. The trace carries the
// member name, since many rows share a picture and the file name would not identify the failing
// one.
TEST_P(SalonConstruction, SpritesMatchTheLayoutTables) {
    Members members(*salon);
    const float sx = GetParam().scale_x;
    for (const SpriteRow& row : kSpriteRows) {
        SCOPED_TRACE(row.member);
        // The cast also yields null for a node that is not a sprite, so the next assertion covers
        // both a wrong name and a wrong kind of node.
        auto* sprite = dynamic_cast<Sprite*>(members.node(row.member));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->parent(), salon);
        EXPECT_EQ(sprite->textureName(), row.image);
        expect_at(sprite, row.x, row.y);
        EXPECT_FLOAT_EQ(sprite->scaleX(), row.factor * sx);
        EXPECT_FLOAT_EQ(sprite->scaleY(), row.factor);
        EXPECT_EQ(sprite->localZOrder(), row.z);
        EXPECT_EQ(sprite->opacity(), row.opacity);
        EXPECT_EQ(sprite->isVisible(), row.visible);
        // Positions in the table are centres only because of this anchor. With another anchor the
        // same x and y would put the picture elsewhere.
        EXPECT_EQ(sprite->anchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_FLOAT_EQ(sprite->rotation(), 0.0f);
    }
}

// Checks that the array index equals the number in the file name, and that the slots outside 1 to
// count are empty.
TEST_P(SalonConstruction, ThumbnailsAreParkedUnderTheirNumbers) {
    Members members(*salon);
    for (const ThumbFamilyRow& family : kThumbFamilies) {
        SCOPED_TRACE(family.member);
        // Has to come before the lookup below: operator[] on a missing name would insert a null
        // pointer, which is then dereferenced.
        ASSERT_TRUE(members.thumbs.count(family.member));
        const ThumbArray& thumbs = *members.thumbs[family.member];
        EXPECT_EQ(thumbs[0], nullptr);
        // Runs to the end of the array and not just to count, so a thumbnail too many is caught as
        // well. For belt_thumbs, indices 1 to 12 must hold pictures and any slot from 13 on must
        // be null.
        for (int k = 1; k < static_cast<int>(thumbs.size()); ++k) {
            SCOPED_TRACE(k);
            if (k > family.count) {
                EXPECT_EQ(thumbs[k], nullptr);
                continue;
            }
            ASSERT_NE(thumbs[k], nullptr);
            char image[64];
            std::snprintf(image, sizeof image, family.pattern, k);
            EXPECT_EQ(thumbs[k]->textureName(), image);
            EXPECT_EQ(thumbs[k]->parent(), salon);
            // x is 5000 on the 3:4 screen and 3750 on the 9:16 one, both well outside the visible
            // area.
            expect_at(thumbs[k].get(), 5000, 5000);
            EXPECT_FLOAT_EQ(thumbs[k]->scaleX(), GetParam().scale_x);
            EXPECT_FLOAT_EQ(thumbs[k]->scaleY(), 1.0f);
            EXPECT_EQ(thumbs[k]->localZOrder(), 100);
            EXPECT_EQ(thumbs[k]->opacity(), 255);
            EXPECT_TRUE(thumbs[k]->isVisible());
        }
    }
}

// Particle systems differ from sprites in one point: their width does not follow scale_x. On the
// 9:16 screen a sprite's horizontal scale is 0.75, while these stay at 1.
TEST_P(SalonConstruction, ParticleSystemsAreParkedWithTheUniformScale) {
    Members members(*salon);
    std::vector<ParticleRow> rows = {kShowerWater};
    rows.insert(rows.end(), std::begin(kLateParticles), std::end(kLateParticles));
    for (const ParticleRow& row : rows) {
        SCOPED_TRACE(row.member);
        auto* particles = dynamic_cast<ParticleSystem*>(members.node(row.member));
        ASSERT_NE(particles, nullptr);
        EXPECT_EQ(particles->definitionFile(), row.definition);
        EXPECT_EQ(particles->parent(), salon);
        expect_at(particles, 5000, 5000);
        EXPECT_FLOAT_EQ(particles->scaleX(), 1.0f);  // scale_y, whatever the width
        EXPECT_FLOAT_EQ(particles->scaleY(), 1.0f);
        EXPECT_EQ(particles->localZOrder(), 100);
    }
    // Made when first needed, not at construction.
    for (const char* later : {"clean_stars", "item_stars", "haircut_particles"}) {
        SCOPED_TRACE(later);
        // The name must be known before its null means anything, because node() also returns null
        // for a misspelt name.
        EXPECT_TRUE(members.nodes.count(later));
        EXPECT_EQ(members.node(later), nullptr);
    }
}

// Among equal z-orders the node made later draws above, so the layer's children in draw order must be
// the creation order sorted by z-order alone, and nothing else.
TEST_P(SalonConstruction, DrawOrderIsCreationOrderWithinEachZOrder) {
    Members members(*salon);
    std::vector<Node*> created;
    // A failed assertion here leaves only the lambda. The missing node is then absent from the
    // list, and the comparison of the two sizes further down reports it.
    auto add = [&](const std::string& name) {
        Node* node = members.node(name);
        ASSERT_NE(node, nullptr) << name;
        created.push_back(node);
    };
    for (const SpriteRow& row : kSpriteRows) {
        add(row.member);
        // The next two conditions and this one put back the nodes that have no sprite row, each
        // straight after the sprite it follows at creation.
        if (std::string(row.member) == "food") add(kShowerWater.member);
        if (std::string(row.member) == "thum_prev") {
            for (const ThumbFamilyRow& family : kThumbFamilies)
                for (int k = 1; k <= family.count; ++k)
                    created.push_back((*members.thumbs[family.member])[k].get());
        }
        // The menu comes last of all. As it appears in neither the sprite nor the particle tables,
        // this is where its place among the layer's children is checked.
        if (std::string(row.member) == "ju_hair") {
            for (const ParticleRow& particles : kLateParticles) add(particles.member);
            add("top_menu");
        }
    }
    // The sort must be stable, as std::sort could reorder nodes of equal z-order. With it, bg (row
    // 1) stays ahead of shampoo_open (row 55), both at z-order 0, and the nodes at -1 come before
    // both.
    std::stable_sort(created.begin(), created.end(),
                     [](const Node* a, const Node* b) { return a->localZOrder() < b->localZOrder(); });

    std::vector<Node*> drawn;
    for (const Ptr<Node>& child : salon->children()) drawn.push_back(child.get());
    // The sizes have to agree before the loop indexes both lists. This also catches a child of the
    // layer that none of the tables mention.
    ASSERT_EQ(drawn.size(), created.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i], created[i])
            << "draw position " << i << ": got "
            << (dynamic_cast<Sprite*>(drawn[i]) ? dynamic_cast<Sprite*>(drawn[i])->textureName()
                                                : drawn[i]->typeName());
    }
}

TEST_P(SalonConstruction, StartsAtPhaseOneWithEveryFlagClear) {
    Members members(*salon);
    // Covers the int members by visiting them, so a new one that starts at a value other than 0
    // fails here without being listed.
    for (const auto& [name, value] : members.ints) {
        SCOPED_TRACE(name);
        EXPECT_EQ(value, name == "phase" ? 1 : 0);
    }
    EXPECT_TRUE(salon->settings_closed);
    // A Vec2 is not among the types Members collects, so it is read from the salon directly.
    EXPECT_EQ(salon->touch_location, Vec2(0, 0));
}

TEST_P(SalonConstruction, BlinkWaitsForItsFirstTimer) {
    EXPECT_FALSE(salon->eye_blink->isVisible());
    EXPECT_TRUE(salon->isScheduled(&Level_Screen_1::close_eye_animation));
    // Construction starts nothing else on the scene itself.
    EXPECT_EQ(Director::instance().scheduler().countFor(salon), 1u);
    run();
    // With the frame spent in run() this makes 51 frames, and 51 / 60 is 0.85 s.
    world.driver.frames(50);  // 0.85 s in: still not fired
    EXPECT_FALSE(salon->eye_blink->isVisible());
}

TEST_P(SalonConstruction, ListenersAreBoundToTheLayer) {
    ASSERT_NE(salon->touch_listener, nullptr);
    ASSERT_NE(salon->key_listener, nullptr);
    EXPECT_EQ(salon->touch_listener->target(), salon);
    EXPECT_EQ(salon->key_listener->target(), salon);
    EXPECT_FALSE(salon->touch_listener->swallowTouches);
    // Checks that the handlers are set, without calling them.
    EXPECT_TRUE(salon->touch_listener->onBegan && salon->touch_listener->onMoved &&
                salon->touch_listener->onEnded && salon->touch_listener->onCancelled);
    EXPECT_TRUE(salon->key_listener->onKeyReleased);
}

TEST_P(SalonConstruction, EachSalonAsksForOneAdvertisement) {
    auto interstitials = [] {
        return std::count_if(engine::sessionRecord().hostRequests().begin(),
                             engine::sessionRecord().hostRequests().end(),
                             [](const HostRequest& r) { return r.method == "showInterstitial" && r.served; });
    };
    // SetUp has already built one salon, which made the first request. The exact count also
    // requires that the record holds no requests from an earlier test.
    EXPECT_EQ(interstitials(), 1);
    ASSERT_NE(world.enter_salon(), nullptr);
    EXPECT_EQ(interstitials(), 2);
}

TEST_P(SalonConstruction, EmptiesTheTextureCacheFirst) {
    TextureCache& cache = Director::instance().textureCache();
    // Added after SetUp built its salon, so only the construction of a second one can remove this
    // entry.
    cache.add("left_over_from_the_title", Texture::placeholder("left_over_from_the_title"));
    Level_Screen_1* second = world.enter_salon();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cache.find("left_over_from_the_title"), nullptr);
    // The salon's own pictures are loaded after the purge and stay cached.
    EXPECT_NE(cache.find("L1_body.png"), nullptr);
}

TEST_P(SalonConstruction, LiceWriggleAtTheirOwnPace) {
    // Frame delays 0.1 s, 0.3 s and 0.2 s: sample in the middle of the frames so a frame's jitter of
    // the start does not matter.
    struct Sample {
        // Counted from the start of the actions at 60 frames a second, so 9 means 0.15 s. The list
        // must be in rising order, because the loop steps forward by the difference.
        int frames_from_start;
        const char *louse_1, *louse_2, *louse_3;
    };
    // A louse shows the second picture when the time divided by its delay, rounded down, is odd.
    // At 0.45 s the counts are 4, 1 and 2, so only the second louse shows small_ju_02.png. Each
    // sample lies at least 0.05 s, or three frames, from the nearest change.
    const Sample samples[] = {
        {9, "small_ju_02.png", "small_ju_01.png", "small_ju_01.png"},   // 0.15 s
        {15, "small_ju_01.png", "small_ju_01.png", "small_ju_02.png"},  // 0.25 s
        {21, "small_ju_02.png", "small_ju_02.png", "small_ju_02.png"},  // 0.35 s
        {27, "small_ju_01.png", "small_ju_02.png", "small_ju_01.png"},  // 0.45 s
        {39, "small_ju_01.png", "small_ju_01.png", "small_ju_02.png"},  // 0.65 s
    };
    run();
    // The frame already drawn by run(). The first step is therefore 9 - 1 = 8 frames.
    int now = 1;
    for (const Sample& sample : samples) {
        world.driver.frames(sample.frames_from_start - now);
        now = sample.frames_from_start;
        SCOPED_TRACE(now);
        EXPECT_EQ(salon->small_ju_1->textureName(), sample.louse_1);
        EXPECT_EQ(salon->small_ju_2->textureName(), sample.louse_2);
        EXPECT_EQ(salon->small_ju_3->textureName(), sample.louse_3);
    }
    for (Sprite* louse : {salon->small_ju_1.get(), salon->small_ju_2.get(), salon->small_ju_3.get()})
        EXPECT_EQ(louse->numberOfRunningActions(), 1);
}

TEST_P(SalonConstruction, HintArrowsPulseAlsoWhileParked) {
    const float sx = GetParam().scale_x;
    Sprite* arrows[] = {salon->arrow_down.get(), salon->arrow_left.get(), salon->arrow_right.get(),
                        salon->shower_arrow.get()};
    run();
    // 1 + 29 frames make 30, which is 0.5 s. The expected width is 1.2 * 0.75 = 0.9 on the 9:16
    // screen, and the tolerance shrinks by the same factor.
    world.driver.frames(29);  // the top of the pulse, 0.5 s after the start
    for (Sprite* arrow : arrows) {
        SCOPED_TRACE(arrow->textureName());
        EXPECT_NEAR(arrow->scaleX(), 1.2f * sx, 0.02f * sx);
        EXPECT_NEAR(arrow->scaleY(), 1.2f, 0.02f);
    }
    world.driver.frames(30);  // back to the scene scale
    for (Sprite* arrow : arrows) {
        EXPECT_NEAR(arrow->scaleX(), sx, 0.02f * sx);
        EXPECT_NEAR(arrow->scaleY(), 1.0f, 0.02f);
        // Still one action after a full second, so the pulse repeats and has not ended or been
        // started twice.
        EXPECT_EQ(arrow->numberOfRunningActions(), 1);
    }
    // Nothing else on the tray or the cat moves at construction.
    for (Sprite* still : {salon->shampoo_desk.get(), salon->next_btn.get(), salon->body.get()})
        EXPECT_EQ(still->numberOfRunningActions(), 0);
}

// Records what a frame draws on screen, in order; quads that are fully transparent or entirely outside
// the visible area would leave no trace in a picture and are left out.
class RecordingCanvas : public Canvas {
  public:
    explicit RecordingCanvas(Rect visible) : visible_(visible) {}
    void beginFrame() override {
        // Both records are cleared here, so the canvas holds the latest frame and not a sum of
        // frames.
        quads.clear();
        batches_on_screen = 0;
    }
    void drawQuad(const Texture& texture, const Vec2 corners[4], Color4 tint) override {
        if (tint.a == 0) return;
        // Reduces the four corners to an upright bounding box, which also serves for rotated or
        // mirrored quads, whose corners come in no fixed order.
        float min_x = corners[0].x, max_x = corners[0].x, min_y = corners[0].y, max_y = corners[0].y;
        for (int i = 1; i < 4; ++i) {
            min_x = std::min(min_x, corners[i].x), max_x = std::max(max_x, corners[i].x);
            min_y = std::min(min_y, corners[i].y), max_y = std::max(max_y, corners[i].y);
        }
        // Touching the edge counts as outside: on a 768 wide screen a quad that begins at x = 768
        // is left out. For a rotated quad the box can reach into view when the quad does not, so
        // the test leans towards recording.
        if (max_x <= visible_.minX() || min_x >= visible_.maxX() || max_y <= visible_.minY() ||
            min_y >= visible_.maxY())
            return;
        quads.push_back(texture.name());
    }
    void drawTriangles(const Texture*, const Vertex* vertices, int count, const int*, int,
                       BlendMode) override {
        for (int i = 0; i < count; ++i) {
            // One vertex that is not transparent and lies inside the view is enough. The return
            // then stops the scan, so a batch adds 1 however many of its vertices qualify.
            if (vertices[i].color.a > 0 && visible_.containsPoint(vertices[i].position)) {
                ++batches_on_screen;
                return;
            }
        }
    }
    void fill(Color4) override {}
    void endFrame() override {}
    Rect visibleRect() const override { return visible_; }

    std::vector<std::string> quads;
    int batches_on_screen = 0;

  private:
    Rect visible_;
};

// What the player sees once the menu's slide is over: the background, the dirty cat with its ears, paws
// and nails, beard, whiskers, pupils and face, the shower head, three lice, the tray with the first
// group of tools, the next button, the down arrow and the settings button (the three items stacked
// under it are drawn there too, hidden by it) - and nothing else.
TEST_P(SalonConstruction, FirstPictureShowsOnlyTheUnkemptCatAndTheFirstTray) {
    run();
    // 41 frames with the one from run(), about 0.68 s. The count must also stay short of the first
    // blink, which BlinkWaitsForItsFirstTimer shows as still hidden after 51 frames.
    world.driver.frames(40);
    RecordingCanvas canvas(Rect(0, 0, salon->visible_size.width, salon->visible_size.height));
    Director::instance().setCanvas(&canvas);
    Director::instance().drawScene();
    // The canvas is a local object, so the director must let go of it before the test returns.
    // This stands ahead of the assertions, as a failing ASSERT would otherwise leave the pointer
    // behind.
    Director::instance().setCanvas(nullptr);

    // Everything drawn before the background lies under it.
    auto bg = std::find(canvas.quads.begin(), canvas.quads.end(), "L1_bg.png");
    ASSERT_NE(bg, canvas.quads.end());
    // Starting at the background drops the nodes at z-order -1, such as food_dot at 400, 495 and
    // the two side zones, which are inside the view but drawn first.
    std::vector<std::string> seen(bg, canvas.quads.end());
    for (std::string& name : seen)
        if (name == "small_ju_02.png") name = "small_ju_01.png";  // either frame of the wriggle
    std::vector<std::string> expected = {
        "L1_bg.png",         "white_eye.png",      "tail.png",         "L1_body.png",
        "left_ear_back.png", "left_dust.png",      "left_ear_up.png",  "right_ear_back.png",
        "right_dust.png",    "right_ear_up.png",   "Panal.png",        "left_paw.png",
        "nail.png",          "right_paw.png",      "nail.png",         "cat_beard.png",
        "mustache.png",      "eye_13.png",         "face_exp_01.png",  "shower.png",
        "small_ju_01.png",   "small_ju_01.png",    "small_ju_01.png",  "shampoo_btl_desk.png",
        "dryer_desk.png",    "hair_comb_desk.png", "scissor_desk.png", "next_btn.png",
        "arrow_down.png",    "Refresh.png",        "music_on.png",     "home.png",
        "setting.png"};
    // Sorting compares what is drawn and how often, not in which order; the draw order has its own
    // test. Duplicates still count: nail.png must appear twice, while left_ear_back.png appears
    // once because left_ear_dye uses the same picture at opacity 0.
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(canvas.batches_on_screen, 0);  // every particle system is parked
}

// The third value must be the scale_x that results from the first two, since the expectations are
// computed from it: 1 for 768 by 1024 and 0.75 for 1080 by 1920. A new screen needs its factor
// worked out the same way.
INSTANTIATE_TEST_SUITE_P(Screens, SalonConstruction,
                         testing::Values(Screen{768, 1024, 1.0f}, Screen{1080, 1920, 0.75f}), screen_name);

}  // namespace
