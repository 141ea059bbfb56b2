// The engine's printf-style debug log. Every line goes to standard error as "[tag] text" and is kept in
// memory, with the game time it was written at, so tests and the scenario runner can read it back.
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

namespace log {

void print(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The engine's own warnings and errors (missing files, misuse); tag "engine".
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

const std::vector<LogLine>& lines();
void clear();
// Standard error output can be switched off for quiet test runs; lines are still recorded.
void setEcho(bool on);

}  // namespace log
}  // namespace engine
