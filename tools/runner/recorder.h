// Recording a played session as a script that salon-script replays to the same state.
//
// The window host hands every input event to the recorder just before it feeds the event to the
// engine, with the number of frames it has run so far:
//
//   salon_script::Recorder recorder(widthPixels, heightPixels);
//   ... each event:  recorder.record({salon_script::InputKind::kTouchBegan, pixels, 0, framesRun});
//   ... at exit:     recorder.save(path, framesRun);
//
// The script starts with `screen W H` and `launch`, puts `frames N` between events and writes touches
// as layer points (converted by the Director's view at the time of the event, chosen so the replay's
// conversion gives back the same pixels). Keys are written when released, as `key CODE` (`key back`
// for code 6): the game acts on releases, and the replay presses and releases at that moment. The
// replay matches the session when the host stepped the engine by 1/60 s per frame, as the headless
// driver does.
#pragma once

#include <string>
#include <vector>

#include "platform/core/types.h"

namespace salon_script {

// The same kinds, in the same order, as the window host's engine::InputKind.
enum class InputKind {
    kTouchBegan,
    kTouchMoved,
    kTouchEnded,
    kTouchCancelled,
    kKeyPressed,
    kKeyReleased,
    kBackground,
    kForeground
};

struct InputEvent {
    InputKind kind = InputKind::kTouchBegan;
    engine::Vec2 pixels;  // view pixels, origin top left (touches only)
    int keyCode = 0;      // keys only
    long frame = 0;       // frames the host had run before this event
};

class Recorder {
  public:
    Recorder(int widthPixels, int heightPixels);

    void record(const InputEvent& event);
    // The window host's engine::InputRecord (kind, pixels, keyCode, frame), as its input observer gets it:
    //   host.setInputObserver([&](const engine::InputRecord& r) { recorder.recordFrom(r); });
    template <class Record>
    void recordFrom(const Record& r) {
        record({InputKind(int(r.kind)), r.pixels, r.keyCode, long(r.frame)});
    }
    // The script so far, ending with the frames up to finalFrame and, when asked, a `dump`.
    std::string script(long finalFrame, bool endWithDump = true) const;
    // Writes script(finalFrame); false with *error set when the file cannot be written.
    bool save(const std::string& path, long finalFrame, std::string* error = nullptr) const;

    // The layer point the script writes for a view pixel (exposed for tests).
    engine::Vec2 pointFor(engine::Vec2 pixels) const;

  private:
    void framesUpTo(long frame, std::vector<std::string>* lines, long* written) const;
    int width_, height_;
    struct Entry {
        long frame;
        std::string line;
    };
    std::vector<Entry> entries_;
};

// The shortest text that reads back as the same float ("384", "512.5", "0.1").
std::string floatText(float v);

}  // namespace salon_script
