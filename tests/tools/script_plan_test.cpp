// A script laid out frame by frame for the window's --replay: the same frame counts the runner plays,
// the same points, and the lines the window cannot play refused with their line number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_plan.h"

namespace {

using engine::InputKind;
using salon_script::Plan;
using salon_script::PlannedInput;

// A flat copy of one planned input, so whole lists can be compared with ==. The defaulted operator
// compares floats exactly, which works here because every expected coordinate is a small whole
// number.
struct Fed {
    long long frame;
    InputKind kind;
    float x, y;
    int key;
    bool operator==(const Fed&) const = default;
};

// Keeps the plan's order. Several inputs can share a frame, and then their order in the list is
// all that tells which one comes first.
std::vector<Fed> fedOf(const Plan& plan) {
    std::vector<Fed> out;
    for (const PlannedInput& in : plan.inputs) out.push_back({in.frame, in.kind, in.points.x, in.points.y, in.keyCode});
    return out;
}

TEST(ScriptPlan, CommandsBecomeInputAtTheRunnersFrames) {
    const std::string script =
        "screen 576 1024\n"
        "launch   # the window launches once\n"
        "frames 3\n"
        "tap 10 20\n"            // down at 3, up at 4; 5 frames run
        "dump\n"                 // looked at, not played
        "expect scene == title\n"
        "wait 0.05\n"            // 3 frames
        "drag 0 0 30 60 3\n"     // down at 8, moves at 9 10 11, up at 12
        "key back\n"             // pressed and released at 13
        "background\n"
        "foreground\n"
        "move 5 5 2\n"           // at 13 and 14
        "down 1 2\n"
        "touchmove 3 4\n"
        "up 3 4\n"
        "screenshot x.png\n"
        "host_missing rateApp\n";
    Plan plan;
    std::string error;
    ASSERT_TRUE(salon_script::planScript(script, &plan, &error)) << error;
    EXPECT_TRUE(plan.screenGiven);
    EXPECT_EQ(plan.screenW, 576);
    EXPECT_EQ(plan.screenH, 1024);
    // The sum of what the lines run: 3 for frames, 2 for the tap, 3 for the wait, 5 for the drag
    // (its 3 steps plus the down and up frames) and 2 for the move. The other lines take no
    // frames.
    EXPECT_EQ(plan.frames, 15);
    // Inputs on one frame stay in script order, as the five at frame 13 show. The last three sit
    // at frame 15, equal to plan.frames, so they come after the final frame has run and a player
    // must still deliver them. Fields an input has no use for are 0.
    const std::vector<Fed> expected = {
        {3, InputKind::kTouchBegan, 10, 20, 0},   {4, InputKind::kTouchEnded, 10, 20, 0},
        {8, InputKind::kTouchBegan, 0, 0, 0},     {9, InputKind::kTouchMoved, 10, 20, 0},
        {10, InputKind::kTouchMoved, 20, 40, 0},  {11, InputKind::kTouchMoved, 30, 60, 0},
        {12, InputKind::kTouchEnded, 30, 60, 0},  {13, InputKind::kKeyPressed, 0, 0, 6},
        {13, InputKind::kKeyReleased, 0, 0, 6},   {13, InputKind::kBackground, 0, 0, 0},
        {13, InputKind::kForeground, 0, 0, 0},    {13, InputKind::kTouchMoved, 5, 5, 0},
        {14, InputKind::kTouchMoved, 5, 5, 0},    {15, InputKind::kTouchBegan, 1, 2, 0},
        {15, InputKind::kTouchMoved, 3, 4, 0},    {15, InputKind::kTouchEnded, 3, 4, 0},
    };
    EXPECT_EQ(fedOf(plan), expected);
}

TEST(ScriptPlan, LinesTheWindowCannotPlayAreRefusedWithTheirLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"tap 1 2\nlaunch\n", "line 1: tap before launch: nothing is running yet"},
        {"launch\n\nlaunch\n", "line 3: the window plays one launch; a second one cannot be replayed"},
        {"launch\nscreen 100 100\n", "line 2: screen must come before the first launch"},
        {"launch\ntap 1\n", "line 2: tap takes 2 arguments (X Y), got 1"},
        {"launch\nsay \"hello\n", "line 2: unterminated quote"},
        {"# only a comment\ndump\n", "the script never launches the game"},
        {"", "the script never launches the game"},
    };
    for (const Case& c : cases) {
        Plan plan;
        std::string error;
        // planScript reports through its return value and the error string. Unlike the runner's
        // error output, the message has no newline at its end.
        EXPECT_FALSE(salon_script::planScript(c.script, &plan, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
}

}  // namespace
