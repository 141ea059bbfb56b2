// The engine's printf-style debug log. Every line goes to standard error as "[tag] text" and, with the
// game time it was written at, to the log's observers (a host that reports the log installs the
// SessionRecord of session_record.h, so tests and the scenario runner can read it back).
// API misuse inside the engine writes one line under the tag "engine" and returns; it never throws.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct LogLine {
    double time;  // Director game time when written
    std::string tag;
    std::string text;
};

// Watches the log. Observers are not owned; one removes itself before it goes.
class LogObserver {
  public:
    virtual ~LogObserver() = default;
    virtual void logLine(const LogLine& line) = 0;
    // log::clear(): the lines seen so far no longer count.
    virtual void logCleared() {}
};

namespace log {

void print(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The engine's own warnings and errors (missing files, misuse); tag "engine".
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tells the observers to forget the lines they saw.
void clear();
// An observer added twice is told once; removing one that was never added is harmless.
void addObserver(LogObserver* observer);
void removeObserver(LogObserver* observer);
// What reaches standard error. Observers hear every line whatever is echoed.
enum class Echo {
    kNothing,   // quiet test runs
    kWarnings,  // only the engine's warnings and errors (tag "engine"): a shipped window's terminal
    kEverything,
};
void setEcho(Echo echo);
// true: kEverything, false: kNothing.
void setEcho(bool on);

}  // namespace log
}  // namespace engine
