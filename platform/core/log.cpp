/*
 * Formats printf-style messages and sends them to standard error and to the registered observers.
 * print and warn both go through vprint, which builds the text, echoes it if the current setting
 * lets its tag through, then hands observers a line stamped with the game time. The observers and
 * the echo setting share one process-wide State.
 */
#include "platform/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/core/director.h"
#include "platform/core/observer_list.h"

namespace engine::log {
namespace {

struct State {
    ObserverList<LogObserver> observers;
    Echo echo = Echo::kEverything;
};

// Built on first use, so logging also works from static initialisers in other files.
State& state() {
    static State s;
    return s;
}

bool echoes(Echo echo, const char* tag) {
    switch (echo) {
        case Echo::kNothing: return false;
        case Echo::kWarnings: return tag && std::strcmp(tag, "engine") == 0;
        case Echo::kEverything: return true;
    }
    return true;
}

void vprint(const char* tag, const char* format, va_list args) {
    char buffer[1024];
    va_list copy;
    // Formatting uses up a va_list, so the first try works on a copy and args stays fresh for a
    // second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    std::string text;
    if (n < 0) {
        text = format;
    } else if (std::size_t(n) < sizeof buffer) {
        text.assign(buffer, std::size_t(n));
    } else {
        // The extra byte is for the terminator: a 1024-character text needs 1025 here and is then
        // cut back to 1024.
        text.resize(std::size_t(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(std::size_t(n));
    }
    State& s = state();
    if (echoes(s.echo, tag)) std::fprintf(stderr, "[%s] %s\n", tag, text.c_str());
    if (s.observers.empty()) return;
    const LogLine line{Director::isAlive() ? Director::instance().time() : 0.0, tag ? tag : "",
                       std::move(text)};
    s.observers.notify(&LogObserver::logLine, line);
}

}  // namespace

void print(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprint(tag, format, args);
    va_end(args);
}

void warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprint("engine", format, args);
    va_end(args);
}

void clear() {
    state().observers.notify(&LogObserver::logCleared);
}
void addObserver(LogObserver* observer) {
    state().observers.add(observer);
}
void removeObserver(LogObserver* observer) {
    state().observers.remove(observer);
}
void setEcho(Echo echo) {
    state().echo = echo;
}
void setEcho(bool on) {
    setEcho(on ? Echo::kEverything : Echo::kNothing);
}

}  // namespace engine::log
