/*
 * Turns script text into a list of frame-stamped inputs in one pass, without running the game.
 * planScript cuts the text into lines and hands each to a single Planner, which parses it and then
 * either records setup or plays it. Playing comes down to two steps: feed stamps an input with the
 * current frame total, and run moves that total on, so the order of those calls is the timing.
 */
#include "script/script_plan.h"

#include <optional>

#include "script/script_parser.h"

namespace salon_script {
namespace {

using engine::InputKind;
using engine::Vec2;

// Holds what outlives a line: the caller's plan, which it fills but does not own, and whether
// launch has been seen.
struct Planner {
    Plan* plan;
    bool launched = false;

    // Spends no time itself, so inputs fed with no run between them share a frame. With 5 frames
    // planned, a tap begins at 5, ends at 6 and leaves the total at 7.
    void feed(InputKind kind, Vec2 points = Vec2(), int key = 0) {
        plan->inputs.push_back(PlannedInput{plan->frames, kind, points, key});
    }
    // Each count is within kMaxFrames and a script within kMaxScriptBytes, so the sum cannot overflow.
    bool run(long long frames, std::string*) {
        plan->frames += frames;
        return true;
    }
    static Vec2 at(const Command& c, std::size_t i) { return Vec2(float(c.numbers[i]), float(c.numbers[i + 1])); }

    // Takes count + 2 frames: one after the press, one after each move, one after the release.
    // From x 0 to 100 with count 4, the moves go to 25, 50, 75 and 100.
    bool drag(const Command& c, std::string* error) {
        const double x1 = c.numbers[0], y1 = c.numbers[1], x2 = c.numbers[2], y2 = c.numbers[3];
        feed(InputKind::kTouchBegan, Vec2(float(x1), float(y1)));
        if (!run(1, error)) return false;
        for (long long i = 1; i <= c.count; ++i) {
            const double f = double(i) / double(c.count);
            // The last step takes the end point itself, so rounding cannot leave the final move
            // short of where the touch ends.
            const double x = i == c.count ? x2 : x1 + (x2 - x1) * f;
            const double y = i == c.count ? y2 : y1 + (y2 - y1) * f;
            feed(InputKind::kTouchMoved, Vec2(float(x), float(y)));
            if (!run(1, error)) return false;
        }
        feed(InputKind::kTouchEnded, at(c, 2));
        return run(1, error);
    }

    // Neither command handled here feeds an input or spends a frame. A repeated screen before the
    // launch overwrites the earlier size.
    bool setUp(const Command& c, std::string* error) {
        if (c.kind == Command::kScreen) {
            if (launched) {
                *error = "screen must come before the first launch";
                return false;
            }
            plan->screenW = int(c.numbers[0]);
            plan->screenH = int(c.numbers[1]);
            plan->screenGiven = true;
            return true;
        }
        if (launched) {
            *error = "the window plays one launch; a second one cannot be replayed";
            return false;
        }
        launched = true;
        return true;
    }

    bool play(const Command& c, std::string* error) {
        switch (c.kind) {
            case Command::kFrames:
            case Command::kWait:
                return run(c.count, error);
            case Command::kDown:
                return feed(InputKind::kTouchBegan, at(c, 0)), true;
            case Command::kUp:
                return feed(InputKind::kTouchEnded, at(c, 0)), true;
            case Command::kCancel:
                return feed(InputKind::kTouchCancelled, at(c, 0)), true;
            case Command::kTouchMove:
                return feed(InputKind::kTouchMoved, at(c, 0)), true;
            case Command::kMove:
                // Repeats one position once a frame: count 3 from frame 10 gives moves at 10, 11
                // and 12 and ends at 13.
                for (long long i = 0; i < c.count; ++i) {
                    feed(InputKind::kTouchMoved, at(c, 0));
                    if (!run(1, error)) return false;
                }
                return true;
            case Command::kTap:
                feed(InputKind::kTouchBegan, at(c, 0));
                if (!run(1, error)) return false;
                feed(InputKind::kTouchEnded, at(c, 0));
                return run(1, error);
            case Command::kDrag:
                return drag(c, error);
            // For a key, count carries the key code, not a number of frames.
            case Command::kKey:
                feed(InputKind::kKeyPressed, Vec2(), int(c.count));
                return feed(InputKind::kKeyReleased, Vec2(), int(c.count)), true;
            case Command::kBackground:
                return feed(InputKind::kBackground), true;
            case Command::kForeground:
                return feed(InputKind::kForeground), true;
            default:
                return true;  // dump, expect, screenshot, host_missing: nothing to play
        }
    }

    bool line(const std::string& text, std::string* error) {
        if (text.size() > kMaxLineBytes) {
            *error = "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes";
            return false;
        }
        std::vector<Token> tokens;
        if (!tokenize(text, &tokens, error)) return false;
        if (tokens.empty()) return true;
        const std::optional<Command> c = parseCommand(tokens, error);
        if (!c) return false;
        if (c->kind == Command::kScreen || c->kind == Command::kLaunch) return setUp(*c, error);
        // These have already been parsed, so a malformed one fails even though it plays nothing;
        // they are also accepted before the launch.
        const bool looks = c->kind == Command::kDump || c->kind == Command::kExpect ||
                           c->kind == Command::kScreenshot || c->kind == Command::kHostMissing;
        if (!looks && !launched) {
            *error = tokens[0].text + " before launch: nothing is running yet";
            return false;
        }
        return play(*c, error);
    }
};

}  // namespace

bool planScript(const std::string& text, Plan* plan, std::string* error) {
    *plan = Plan{};
    if (text.size() > kMaxScriptBytes) {
        *error = "the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    Planner planner{plan};
    long line = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // The last line needs no newline: it then runs to the end of the text, and end + 1 passes
        // the size and stops the loop.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++line;
        std::string problem;
        if (!planner.line(text.substr(start, end - start), &problem)) {
            *error = "line " + std::to_string(line) + ": " + problem;
            return false;
        }
        start = end + 1;
    }
    // An empty script also ends up here; the message has no line number because no single line is
    // at fault.
    if (!planner.launched) {
        *error = "the script never launches the game";
        return false;
    }
    return true;
}

}  // namespace salon_script
