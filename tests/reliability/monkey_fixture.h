// The monkey: seeded random input for the whole game, played as scenario-runner lines through
// salon_script::Session, with the game's invariants checked after every input event.
//
// Input is biased toward what a child reaches for, and toward getting somewhere: most of the time the
// monkey takes a tool that can be used now (stepping the tray to it if need be), drags it to its target
// and works it there, opens and finishes the close-ups, picks from the thumbnail panels; around that it
// taps buttons and stray points, moves a finger off the cat and back, presses the back key, goes to the
// background, cancels touches and taps during fades, at random frame gaps. Every salon it has used for a
// while ends in a liveness probe (home, back key or restart) that must reach its screen in time; that is
// also how the monkey comes to many fresh salons. Every line is generated from the state the previous
// lines left, so the lines themselves are the exact replay: a failing run leaves them in a file for
// salon-script.
//
// A run is split into episodes, each from a fresh launch, so one replay stays short and the engine's
// records (audio calls, log lines) do not grow without end over millions of events.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace monkey {

struct Config {
    std::uint64_t seed = 1;
    long events = 25000;         // input events in all episodes together
    long episodeEvents = 25000;  // input events from one launch to the next
    std::string outDir = ".";    // where the script of the running episode is written
    bool keepScripts = false;    // keep the script files of passing episodes too
    // Called after each event, before the invariants are checked, with the event's number in the run
    // (tests use it to break the game on purpose and see the monkey notice).
    std::function<void(long event)> afterEvent;
};

struct Result {
    long events = 0;
    long plannedEvents = 0;  // the events asked for (the last step may run a few more); floors scale by it
    long episodes = 0;
    long salonsBuilt = 0;
    bool failed = false;
    std::string failure;     // the broken invariant, with the seed, episode and event
    std::string scriptPath;  // replay of the failing episode
    std::string scriptTail;  // its last lines
    std::string finalState;  // the runner's dump line at the end of the last episode
    // The figures that have floors (see reachFloors): tools taken and used on their target, close-ups
    // opened and finished, panel families picked from, hair changes completed.
    std::map<std::string, long> reach;
    // Further figures for the report: max phase, max nodes, probes made.
    std::map<std::string, long> reached;
    // Distinct engine warnings seen (text up to the first digit run), with counts.
    std::map<std::string, long> warnings;
};

// A reach figure and how often it must come up in 200,000 events.
struct ReachFloor {
    std::string name;
    long per200k;
};
const std::vector<ReachFloor>& reachFloors();

// Runs shorter than this are too short for the floors to mean anything; their table is only printed.
constexpr long kMinEventsForFloors = 20000;

// The figures of reachFloors that fall below their floor, scaled to the run's events; empty for runs
// shorter than kMinEventsForFloors.
std::vector<std::string> reachShortfalls(const Result& result);
// The reach table: each figure, its floor for this run and a mark where it falls short.
std::string reachTable(const Result& result);

// The reach of a finished run kept in a file, so the seeds of one suite run, each its own test, can be
// judged together: saveReach writes it, addReach adds a saved one to `total` (events and figures); false
// when the file is missing or unreadable.
void saveReach(const Result& result, const std::string& path);
bool addReach(const std::string& path, Result& total);

// Runs the monkey. Only one may run at a time (it owns the engine through a Session).
Result run(const Config& config);

// The config of seed number `seedIndex` (0-based) of `seeds` that share the events of one run:
//   SALON_MONKEY_EVENTS     events of the whole run (default `defaultEvents`), split evenly over the seeds
//   SALON_MONKEY_SEED_BASE  the first seed (default 1); seed = base + seedIndex
//   SALON_MONKEY_EPISODE    events from one launch to the next (default 25000)
//   SALON_MONKEY_OUT        directory for the scripts (default: the working directory)
//   SALON_MONKEY_KEEP       set: keep the scripts of passing episodes too
Config configFromEnvironment(int seedIndex, int seeds, long defaultEvents);

// The replay command for a script file the monkey left.
std::string replayCommand(const std::string& scriptPath);

}  // namespace monkey
