// The scenario runner: plays a script of input commands against the game on the headless driver and
// reports the game's state as JSON. The salon-script executable wraps it; the game's end-to-end tests use
// Session directly, in-process.
//
// Script: one command a line, '#' starts a comment, blank lines are ignored.
//   screen W H | launch | frames N | wait S | down X Y | up X Y | cancel X Y | move X Y [COUNT]
//   tap X Y | drag X1 Y1 X2 Y2 STEPS | key back | key CODE | background | foreground
//   dump | screenshot FILE | expect NAME OP VALUE
// Coordinates are points in the running scene's layer space (origin bottom left); the runner turns them
// into view pixels and feeds them through the same input path a device uses.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include <nlohmann/json.hpp>

namespace salon_script {

struct Options {
    std::string assetsDir;  // resource search path; empty = the build's generated assets
    std::uint64_t seed = 1;
};

// Exit statuses of a run.
enum Status : int { kOk = 0, kExpectFailed = 1, kBadScript = 2 };

class Session {
public:
    explicit Session(Options options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs script text (any number of lines). Dumps go to `out`, errors ("line N: message") to `err`.
    // Line numbers continue across calls. Stops at the first bad line (kBadScript); a failed expect
    // is reported and the run goes on, ending with kExpectFailed.
    Status run(const std::string& script, std::ostream& out, std::ostream& err);
    // Convenience for tests: runs the lines, discarding dumps; errors are kept in lastErrors().
    Status run(const std::string& script);
    const std::string& lastErrors() const { return errors_; }

    // The state as one JSON object (what `dump` prints).
    nlohmann::json state() const;
    // One value of the state by the names `expect` takes ("phase", "left_soap_mask.opacity",
    // "hair_band_thumbs.3.x", "scene", "MUSIC", "count.effect.Complete.mp3", ...); null when unknown.
    nlohmann::json value(const std::string& name) const;

private:
    struct Impl;
    Impl* impl_;
    std::string errors_;
};

// Whole run of a script from a stream: the salon-script executable.
int runMain(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace salon_script
