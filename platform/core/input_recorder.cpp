#include "platform/core/input_recorder.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/core/director.h"
#include "platform/core/view.h"

namespace engine {

std::string shortestFloatText(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

InputRecorder::InputRecorder(int widthPixels, int heightPixels)
    : width_(widthPixels), height_(heightPixels) {}

Vec2 InputRecorder::pointFor(Vec2 pixels) const {
    const GLView* view = Director::instance().view();
    if (!view) return {pixels.x, float(height_) - pixels.y};
    const Vec2 seen = view->pixelsToPoints(pixels);
    // The replay turns the written point back into pixels, and the game turns those into points again.
    // Float rounding can make either way land a step off, so try the neighbouring floats too: first for
    // one that gives back the very pixels, else for one the game sees as the same point.
    std::vector<Vec2> candidates;
    for (int dx : {0, -1, 1, -2, 2}) {
        for (int dy : {0, -1, 1, -2, 2}) {
            Vec2 p = seen;
            for (int i = 0; i < std::abs(dx); ++i) p.x = std::nextafter(p.x, dx < 0 ? -INFINITY : INFINITY);
            for (int i = 0; i < std::abs(dy); ++i) p.y = std::nextafter(p.y, dy < 0 ? -INFINITY : INFINITY);
            candidates.push_back(p);
        }
    }
    for (const Vec2& p : candidates) {
        if (view->pointsToPixels(p) == pixels) return p;
    }
    for (const Vec2& p : candidates) {
        if (view->pixelsToPoints(view->pointsToPixels(p)) == seen) return p;
    }
    return seen;
}

void InputRecorder::record(const InputRecord& event) {
    auto at = [&](const char* word) {
        Vec2 p = pointFor(event.pixels);
        return std::string(word) + " " + shortestFloatText(p.x) + " " + shortestFloatText(p.y);
    };
    std::string line;
    switch (event.kind) {
        case InputKind::kTouchBegan:
            line = at("down");
            break;
        case InputKind::kTouchMoved:
            line = at("move");
            break;
        case InputKind::kTouchEnded:
            line = at("up");
            break;
        case InputKind::kTouchCancelled:
            line = at("cancel");
            break;
        case InputKind::kKeyPressed:
            return;
        case InputKind::kKeyReleased:
            line = event.keyCode == 6 ? std::string("key back") : "key " + std::to_string(event.keyCode);
            break;
        case InputKind::kBackground:
            line = "background";
            break;
        case InputKind::kForeground:
            line = "foreground";
            break;
    }
    entries_.push_back({event.frame, line});
}

void InputRecorder::framesUpTo(long frame, std::vector<std::string>* lines, long* written) const {
    if (frame > *written) {
        lines->push_back("frames " + std::to_string(frame - *written));
        *written = frame;
    }
}

std::string InputRecorder::script(long finalFrame, bool endWithDump) const {
    std::vector<std::string> lines = {"# recorded input; salon-script replays it",
                                      "screen " + std::to_string(width_) + " " + std::to_string(height_),
                                      "launch"};
    long written = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        // `move X Y` runs one frame after the event; fold that frame into the gap before the next event.
        framesUpTo(e.frame, &lines, &written);
        bool isMove = e.line.compare(0, 5, "move ") == 0;
        if (isMove) {
            long next = i + 1 < entries_.size() ? entries_[i + 1].frame : finalFrame;
            if (next > written) {
                lines.push_back(e.line);
                written += 1;
                continue;
            }
            // Another event follows in the same frame: the move must not run a frame of its own.
            lines.push_back("touchmove" + e.line.substr(4));
            continue;
        }
        lines.push_back(e.line);
    }
    framesUpTo(finalFrame, &lines, &written);
    if (endWithDump) lines.push_back("dump");
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace engine
