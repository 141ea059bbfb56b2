// The openings that the scripted salon tests share: into a fresh salon through the title's play button,
// and the cleaning chain (shampoo, shower, dryer, comb) that unlocks every later tool. Written once here,
// so that a change to the title or the tray is fixed in one script and not in every test that starts so.
#pragma once

#include <string>

namespace salon_scripts {

// Into a fresh salon through the title's play button (it has slid in after 2 s).
inline constexpr const char* kEnterSalon = R"(
screen 768 1024
launch
wait 2.5
tap 393 160
wait 1
expect scene == salon
)";

// Finger points that put each tool's contact dot on the centre of a side's hit zone (left (235, 560),
// right (535, 560)), and the desk sprites' places on the tray.
struct ToolSpots {
    const char* name;
    const char* desk;
    const char* left;
    const char* right;
};
inline constexpr ToolSpots kShampoo{"shampoo", "130 100", "275 450", "575 450"};
inline constexpr ToolSpots kDryer{"dryer", "270 75", "365 475", "665 475"};
inline constexpr ToolSpots kComb{"comb", "440 55", "365 480", "665 480"};

// The shower's tap, once the shampoo is done on both sides.
inline constexpr const char* kShowerTap = "tap 400 933\n";

// One cleaning tool taken from its desk, moved `moves` times over the left side, then over the right,
// and lifted there. 127 moves finish a side; more only top it up.
inline std::string rub_both_sides(const ToolSpots& tool, int moves) {
    const std::string n = std::to_string(moves);
    return std::string("down ") + tool.desk + "\nmove " + tool.left + " " + n + "\nmove " + tool.right + " " +
           n + "\nup " + tool.right + "\n";
}

// The whole cleaning chain in a salon just entered, with the shower waited out (3 s and a little).
inline std::string cleaning_chain(int moves) {
    return rub_both_sides(kShampoo, moves) + kShowerTap + "wait 3.2\n" + rub_both_sides(kDryer, moves) +
           rub_both_sides(kComb, moves);
}

}  // namespace salon_scripts
