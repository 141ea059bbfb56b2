// Writing a played session as a script that the scenario runner replays to the same state.
//
// A host that records hands every input to the recorder as it feeds it to the engine (its input
// observer), with the number of frames it has run so far:
//
//   engine::InputRecorder recorder(widthPixels, heightPixels);
//   host.setInputObserver([&](const engine::InputRecord& r) { recorder.record(r); });
//   ... at exit:  file << recorder.script(framesRun);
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

#include "platform/core/input_record.h"
#include "platform/core/types.h"

namespace engine {

class InputRecorder {
  public:
    InputRecorder(int widthPixels, int heightPixels);

    void record(const InputRecord& input);
    // The script so far, ending with the frames up to finalFrame and, when asked, a `dump`.
    std::string script(long finalFrame, bool endWithDump = true) const;

    // The layer point the script writes for a view pixel (exposed for tests).
    Vec2 pointFor(Vec2 pixels) const;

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
std::string shortestFloatText(float v);

}  // namespace engine
