#include "platform/core/log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/core/director.h"

namespace engine::log {
namespace {

struct State {
    std::vector<LogLine> lines;
    bool echo = true;
};

State& state() {
    static State s;
    return s;
}

// A long session logs a line per touch; keep the record bounded so memory does not creep.
constexpr std::size_t kMaxLines = 200000;

void vprint(const char* tag, const char* format, va_list args) {
    char buffer[1024];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    std::string text;
    if (n < 0) {
        text = format;
    } else if (std::size_t(n) < sizeof buffer) {
        text.assign(buffer, std::size_t(n));
    } else {
        text.resize(std::size_t(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(std::size_t(n));
    }
    State& s = state();
    if (s.echo) std::fprintf(stderr, "[%s] %s\n", tag, text.c_str());
    if (s.lines.size() >= kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
    double t = Director::isAlive() ? Director::instance().time() : 0.0;
    s.lines.push_back({t, tag ? tag : "", std::move(text)});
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

const std::vector<LogLine>& lines() {
    return state().lines;
}
void clear() {
    state().lines.clear();
}
void setEcho(bool on) {
    state().echo = on;
}

}  // namespace engine::log
