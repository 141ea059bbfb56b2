// Turning script lines into commands: tokens, numbers and the argument rules of every command.
//
// Tokens are separated by blanks. A double-quoted part of a token keeps its blanks and '#'
// ("count.effect.Pimple Burst.mp3", or count.effect."Pimple Burst.mp3"); inside quotes \" is a quote
// and \\ a backslash. Outside quotes '#' starts a comment.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace salon_script {

struct Token {
    std::string text;     // without the quotes
    bool quoted = false;  // some part of it was in quotes (then it is never a comment or a keyword)
};

// Splits one line; false with *error set on an unterminated quote.
bool tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error);

// Strict number parsing: the whole text must be the number; no nan, no infinity.
std::optional<double> parseNumber(const std::string& text);
std::optional<long long> parseInteger(const std::string& text);
// Read straight as a float, so a coordinate printed as the shortest float text reads back bit for bit.
std::optional<float> parseFloat(const std::string& text);

// How a token is written back in a message: as it stands, or in quotes when it holds blanks or quotes.
std::string quoteIfNeeded(const std::string& text);
std::string quote(const std::string& text);

// Messages show at most this many bytes of a token, then "... (N bytes)".
constexpr std::size_t kMaxShown = 64;
std::string cut(const std::string& text);

enum class Op { kEq, kNe, kLt, kLe, kGt, kGe };
std::optional<Op> parseOp(const std::string& text);

struct Command {
    enum Kind {
        kScreen,
        kLaunch,
        kFrames,
        kWait,
        kDown,
        kUp,
        kCancel,
        kMove,
        kTouchMove,
        kTap,
        kDrag,
        kKey,
        kBackground,
        kForeground,
        kDump,
        kScreenshot,
        kExpect,
        kHostMissing,
    };
    Kind kind = kDump;
    std::vector<double> numbers;  // coordinates (each exactly a float), wait seconds, screen size
    long long count = 0;          // frames, move COUNT, drag STEPS, key code
    std::string name, value, file;
    Op op = Op::kEq;
    bool quotedValue = false;  // expect: a quoted VALUE is always compared as a string
};

// The most frames one command may run (an hour of game time), so a typo cannot hang the runner.
constexpr long long kMaxFrames = 216000;
// The largest view side `screen` accepts, in pixels.
constexpr long long kMaxScreen = 16384;
// The longest script line, and the largest script salon-script reads (a recorded hour is a few MiB).
constexpr std::size_t kMaxLineBytes = 64 * 1024;
constexpr std::size_t kMaxScriptBytes = 64 * 1024 * 1024;

// Parses the tokens of one non-empty line. Returns nullopt with *error set ("unknown command 'x'",
// "tap takes 2 arguments (X Y), got 3", "'abc' is not a number", ...).
std::optional<Command> parseCommand(const std::vector<Token>& tokens, std::string* error);

}  // namespace salon_script
