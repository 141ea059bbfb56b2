// The scenario runner: plays a script of input commands against the game on the headless driver and
// reports the game's state as JSON. The salon-script executable wraps it; the game's end-to-end tests use
// Session directly, in-process.
//
// Script: one command a line, '#' starts a comment, blank lines are ignored.
//   screen W H | launch | frames N | wait S | down X Y | up X Y | cancel X Y | move X Y [COUNT]
//   tap X Y | drag X1 Y1 X2 Y2 STEPS | key back | key CODE | background | foreground
//   dump | screenshot FILE | expect NAME OP VALUE | touchmove X Y | host_missing METHOD
// Coordinates are points in the running scene's layer space (origin bottom left); the runner turns them
// into view pixels and feeds them through the same input path a device uses.
//
// Tokens are split at blanks; a double-quoted part keeps blanks and '#' (\" and \\ inside quotes):
//   expect "count.effect.Pimple Burst.mp3" == 3      or      expect count.effect."Pimple Burst.mp3" == 3
// A quoted VALUE is always compared as a string; an unquoted one as a number when it reads as one,
// as true/false/null when it is one of those words, else as a string. Arrays and objects compare with
// == and != against their one-line JSON text (expect visible_size == [576,1024]).
//
// expect NAME: a member of the running layer ("phase", "left_soap_mask.opacity", "hair_band_thumbs.3.x"),
// else a field of the state ("scene", "MUSIC", "frame", "visible_size.0", "audio.2.file",
// "members.visible_size"), or a count: count.effect.FILE (play_effect calls of that file),
// count.host.METHOD (host requests of that method), count.log.TEXT (log lines whose text starts with
// TEXT). A name that names nothing gives "got (missing)" and the expect fails.
//
// touchmove X Y: one touch-moved event without a frame after it (the recorder writes it when another
// event follows in the same frame).
//
// host_missing METHOD: from now on the host has no method of that name; requests of it are not served
// (the way a host without that method behaves).
//
// launch: the first one starts from a clean engine (scenes, timers, audio, host and log records, the
// sound switch back to 1, the random source seeded); a second one runs the library's initialisation
// entry and the application's launch again in the same process, so the application object is replaced
// while the engine, its view, the records and the clock carry on. A launch the game refuses (no
// application object, launch() false) is reported and the run ends with status 1.
//
// Commands that need a running game (frames, input, keys, background, screenshot) before the first
// launch, and `screen` after it, are bad lines (status 2), as is a line over kMaxLineBytes. Messages
// show long tokens cut (cut() in script_parser.h). `screenshot` writes only into a folder that exists.
//
// State: time (frames run since the first launch / 60, whether or not the app was in the background),
// frame, game_time (the engine's clock, which the audio, host and log times use; it stops in the
// background), scene ("title", "salon", "transition", null before launch), visible_size, MUSIC,
// listeners_paused, node_count, members, audio, host, log.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>

#include "state/game_state.h"
#include "tools/runner/recorder.h"

namespace engine {
class Application;
class Node;
}  // namespace engine

namespace salon_script {

struct Options {
    std::string assetsDir;  // resource search path; empty = the build's generated assets
    std::uint64_t seed = 1;
    bool echoLog = false;  // the engine's log lines also go to standard error
};

// Exit statuses of a run.
enum Status : int { kOk = 0, kExpectFailed = 1, kBadScript = 2 };

// What the runner needs from the game. gameHooks() binds the real game; tests of the runner itself may
// pass a small fake.
struct GameHooks {
    std::function<void()> nativeInit;           // the library's initialisation entry
    std::function<engine::Application*()> app;  // the application object it made
    std::function<void()> destroyApp;           // drops the application object (teardown)
    std::function<int*()> music;                // the sound switch
    // Finds the game's layer among a scene's children: its scene name ("title", "salon"), the layer
    // and its members as JSON (MemberDump in state/state_json.h). False when the scene holds none.
    game_state::Inspect inspect;
};
GameHooks gameHooks();

class Session {
  public:
    explicit Session(Options options = {});
    Session(Options options, GameHooks hooks);
    // Tears the engine down (scenes, timers, listeners, the application object, the records), so the
    // next Session starts clean. Only one Session may exist at a time: the engine is a singleton.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs script text (any number of lines). Dumps go to `out`, errors ("line N: message") to `err`.
    // Line numbers continue across calls. Stops at the first bad line (kBadScript); a failed expect
    // is reported and the run goes on, ending with kExpectFailed.
    Status run(const std::string& script, std::ostream& out, std::ostream& err);
    // Convenience for tests: runs the lines, discarding dumps; errors are kept in lastErrors().
    Status run(const std::string& script);
    // The error lines of the last run() call.
    const std::string& lastErrors() const { return errors_; }

    // The state as one JSON object (what `dump` prints).
    nlohmann::json state() const;
    // One value of the state by the names `expect` takes ("phase", "left_soap_mask.opacity",
    // "hair_band_thumbs.3.x", "scene", "MUSIC", "count.effect.Complete.mp3", ...); null when unknown.
    nlohmann::json value(const std::string& name) const;
    // The dump line exactly as `dump` prints it (without the newline).
    std::string dumpLine() const;

    // One raw device event in view pixels, fed the way a window host feeds it (a key press and its
    // release are separate events here). Ignored before the first launch. For comparing a recording's
    // replay with the session it was recorded from.
    void input(const InputEvent& event);

  private:
    friend int runMain(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
    // The executable's line-by-line feeding: nothing outside the script changes the game between runs.
    void keepStateAcrossRuns();
    // One line of a script file (without its newline); a blank line counts too, so line numbers are
    // the file's.
    Status runOneLine(const std::string& line, std::ostream& out, std::ostream& err);
    struct Impl;
    Impl* impl_;
    std::string errors_;
};

// Whole run of a script from a stream: the salon-script executable.
//   salon-script [--assets DIR] [--seed N] [--log] [SCRIPT]
int runMain(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace salon_script
