// The hair style model of one side of the cat: three length stages, each drawn straight or curly, one
// opaque layer at rest, and the changes the four hair tools make by cross-fading one layer into another.
//
// The legal changes live in one table over (tool, stage, curl); the touch-moved blocks step a change
// with hair_step() and the tool-end methods take back an unfinished one with undo_unfinished(). Both
// sides go through the same code with their own set of members.
#pragma once

#include <string>

#include "salon/level_screen_1.h"

namespace salon_hair {

enum Stage : int { kShort = 0, kMedium = 1, kLong = 2 };
enum Curl : int { kStraight = 0, kCurly = 1 };

// The members that make up one side's hair.
struct SideHair {
    const char* prefix;                      // "left" or "right": the layers' texture names
    SpriteRef Level_Screen_1::*layer[3][2];  // [stage][curl]
    int Level_Screen_1::*stage[3];           // one-hot once combed, all 0 before
    int Level_Screen_1::*curly;              // 0 straight, 1 curly; any other value matches no change
    int Level_Screen_1::*change[3];          // change under way, named by the shorter stage involved
    int hair_dye_side;                       // the value of hair_dye_side that recolours this side
};

extern const SideHair kLeftHair;
extern const SideHair kRightHair;

// One legal change: from (stage, curl) to (to_stage, to_curl). A tool whose change depends on the curl
// (scissors, grow spray) only applies when the side's curl flag is exactly `curl`; the curly comb and
// the straightener apply whatever the flag says, so curling a curly side only meets a finished target.
struct Change {
    int tool;
    Stage stage;
    Curl curl;
    bool needs_curl;
    Stage to_stage;
    Curl to_curl;
    Stage change_flag;
};

// The change `tool` makes on `side` as it stands, or null: the first stage of the tool's rows whose
// flag is 1 decides, then the curl.
const Change* change_for(const Level_Screen_1& s, const SideHair& side, int tool);

enum class Step {
    none,       // no change for this tool here (scissors on short hair, grow spray on long, not combed)
    topped_up,  // the target was already opaque: set to 255, the source cleared
    stepped,    // one step of the cross-fade; the change flag is up
    completed,  // this step finished the change: target 255, source 0, change flag down, new stage or curl
};

// One move of `tool` over `side`: the target grows by 1 and the source fades by 1; at exactly 254 the
// change is complete and the side is left with the target alone (255, the source 0). The caller plays
// the sparkles and ends the tool on completion.
Step hair_step(Level_Screen_1& s, const SideHair& side, int tool);

// Takes back a change of `tool` left half done on either side (left first): the source back to 255, the
// target to 0, the stage as it was. A change that completed has dropped its flag and is kept.
void undo_unfinished(Level_Screen_1& s, int tool);

// Texture name of a style layer in colour n (1..8): "left_big_cut_hair_05.png".
std::string layer_texture(const SideHair& side, Stage stage, Curl curl, int n);

}  // namespace salon_hair
