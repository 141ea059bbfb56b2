/*
 * Turns one line of script text into a checked command. tokenize splits the line into words, and
 * parseCommand looks the first word up in a table, checks the argument count and converts the
 * arguments with the number parsers here. Failure comes back as false or an empty optional, with a
 * message for the reader in *error where the function takes one. No state is kept between calls,
 * so lines can be parsed in any order. quote and quoteIfNeeded go the other way, writing text that
 * tokenize reads back unchanged.
 */
#include "tools/runner/script_parser.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "platform/core/number_text.h"

namespace salon_script {

// Quotes may open and close inside a word: ab"c d"e is one token, abc de, marked quoted. Blank and
// comment lines succeed with no tokens. After a failure, tokens still holds the words completed
// before the bad one.
bool tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error) {
    tokens->clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
        // A # is caught here before a token is begun, so an empty token can only come from a pair
        // of quotes.
        if (i >= n || line[i] == '#') break;
        Token token;
        while (i < n && !blank(line[i])) {
            char c = line[i];
            if (c == '#') break;  // "frames 5# comment" still ends the token
            if (c != '"') {
                token.text += c;
                ++i;
                continue;
            }
            // Set even for "", which is how an empty argument survives as a token.
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) q = line[i++];
                token.text += q;
            }
            if (!closed) {
                *error = "unterminated quote";
                return false;
            }
        }
        tokens->push_back(std::move(token));
        if (i < n && line[i] == '#') break;
    }
    return true;
}

std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first;  // readDecimal refuses a leading plus; scripts may write one
    const std::optional<double> v = engine::readDecimal(std::string_view(first, std::size_t(last - first)));
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// Reads to float directly instead of narrowing parseNumber's result, because rounding first to
// double and then to float can land on a neighbouring value.
std::optional<float> parseFloat(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first;
    const std::optional<float> v = engine::readDecimalFloat(std::string_view(first, std::size_t(last - first)));
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<long long> parseInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    // The whole text must be used up, so "12a" and "1.5" fail. A value too big for long long fails
    // the same way, and the caller can't tell the two apart.
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return v;
}

std::string quoteIfNeeded(const std::string& text) {
    // Empty text has to be quoted, or it would vanish between the blanks. Quoting isn't neutral
    // everywhere: expect compares a quoted value as a string.
    bool plain = !text.empty();
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '"' || c == '#' || c == '\\') plain = false;
    }
    return plain ? text : quote(text);
}

// Escapes exactly the two characters that tokenize unescapes, so a"b is written "a\"b" and reads
// back as a"b.
std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::optional<Op> parseOp(const std::string& text) {
    if (text == "==") return Op::kEq;
    if (text == "!=") return Op::kNe;
    if (text == "<") return Op::kLt;
    if (text == "<=") return Op::kLe;
    if (text == ">") return Op::kGt;
    if (text == ">=") return Op::kGe;
    return std::nullopt;
}

namespace {

// The argument counts leave out the command word. An empty usage drops the bracketed hint from the
// error message.
struct Rule {
    const char* word;
    Command::Kind kind;
    int minArgs, maxArgs;
    const char* usage;
};

// A new command needs a row here and a case in parseCommand's switch. The count message says "MIN
// or MAX", which fits only while the two differ by at most one, as for move.
constexpr Rule kRules[] = {
    {"screen", Command::kScreen, 2, 2, "W H"},
    {"launch", Command::kLaunch, 0, 0, ""},
    {"frames", Command::kFrames, 1, 1, "N"},
    {"wait", Command::kWait, 1, 1, "S"},
    {"down", Command::kDown, 2, 2, "X Y"},
    {"up", Command::kUp, 2, 2, "X Y"},
    {"cancel", Command::kCancel, 2, 2, "X Y"},
    {"move", Command::kMove, 2, 3, "X Y [COUNT]"},
    {"touchmove", Command::kTouchMove, 2, 2, "X Y"},
    {"tap", Command::kTap, 2, 2, "X Y"},
    {"drag", Command::kDrag, 5, 5, "X1 Y1 X2 Y2 STEPS"},
    {"key", Command::kKey, 1, 1, "back|CODE"},
    {"background", Command::kBackground, 0, 0, ""},
    {"foreground", Command::kForeground, 0, 0, ""},
    {"dump", Command::kDump, 0, 0, ""},
    {"screenshot", Command::kScreenshot, 1, 1, "FILE"},
    {"expect", Command::kExpect, 3, 3, "NAME OP VALUE"},
    {"host_missing", Command::kHostMissing, 1, 1, "METHOD"},
};

std::string argumentsWord(int n) {
    return n == 1 ? "argument" : "arguments";
}

// A token as messages show it.
std::string shown(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

// Expects tokens from tokenize. A blank or comment line gives an empty list, which is an error
// here, so a caller that allows such lines must skip them first. *error is written only on
// failure.
std::optional<Command> parseCommand(const std::vector<Token>& tokens, std::string* error) {
    if (tokens.empty()) {
        *error = "empty command";
        return std::nullopt;
    }
    const std::string& word = tokens[0].text;
    const Rule* rule = nullptr;
    for (const Rule& r : kRules) {
        if (word == r.word) rule = &r;
    }
    if (!rule) {
        *error = "unknown command " + shown(word);
        return std::nullopt;
    }
    const int args = int(tokens.size()) - 1;
    if (args < rule->minArgs || args > rule->maxArgs) {
        std::string expected =
            rule->minArgs == rule->maxArgs
                ? std::to_string(rule->minArgs) + " " + argumentsWord(rule->minArgs)
                : std::to_string(rule->minArgs) + " or " + std::to_string(rule->maxArgs) + " arguments";
        *error = std::string(rule->word) + " takes " + expected;
        if (rule->usage[0]) *error += std::string(" (") + rule->usage + ")";
        *error += ", got " + std::to_string(args);
        return std::nullopt;
    }

    Command cmd;
    cmd.kind = rule->kind;
    // The index counts the command word, so 1 is the first argument. Values are appended, so the
    // order of calls fixes their order in cmd.numbers.
    auto number = [&](int index) -> bool {
        const std::string& t = tokens[index].text;
        auto v = parseFloat(t);
        if (!v) {
            *error = shown(t) + " is not a number";
            return false;
        }
        cmd.numbers.push_back(*v);
        return true;
    };
    // A whole number in [lo, hi]; what it counts goes into the message.
    auto whole = [&](int index, long long lo, long long hi, const char* what, long long* out) -> bool {
        const std::string& t = tokens[index].text;
        auto v = parseInteger(t);
        auto n = parseNumber(t);
        // Lets "1e3" through as 1000 although parseInteger refuses it. The range is tested before
        // the cast, since casting a double that long long can't hold is undefined. A huge integer
        // such as 99999999999999999999 leaves v empty but integral true, so it is reported as out
        // of range, not as a bad number.
        bool integral = n && *n == std::floor(*n);
        if (!v && integral && *n >= double(lo) && *n <= double(hi)) v = (long long)*n;  // "60.0", "1e3"
        if (!v && !integral) {
            *error = shown(t) + (n ? " is not a whole number" : " is not a number");
            return false;
        }
        if (!v || *v < lo || *v > hi) {
            *error = std::string(what) + " " + t + " is out of range (" + std::to_string(lo) + " to " +
                     std::to_string(hi) + ")";
            return false;
        }
        *out = *v;
        return true;
    };

    switch (cmd.kind) {
        case Command::kScreen: {
            long long w = 0, h = 0;
            if (!whole(1, 1, kMaxScreen, "width", &w) || !whole(2, 1, kMaxScreen, "height", &h))
                return std::nullopt;
            cmd.numbers = {double(w), double(h)};
            break;
        }
        case Command::kFrames:
            if (!whole(1, 0, kMaxFrames, "frame count", &cmd.count)) return std::nullopt;
            break;
        case Command::kWait: {
            // Read as a double: 0.1 as a float times 60 is just over 6 and would round up to 7 frames.
            auto v = parseNumber(tokens[1].text);
            if (!v) {
                *error = shown(tokens[1].text) + " is not a number";
                return std::nullopt;
            }
            double s = *v;
            // The seconds stay in numbers while count gets the frames: 0.05 gives 3, and 0.06
            // gives 3.6, rounded up to 4.
            cmd.numbers.push_back(s);
            // ceil(S x 60), forgiving the float error of values like 0.1 x 60.
            double frames = std::ceil(s * 60.0 - 1e-9);
            // The sign needs its own test: -0.01 gives -0.6, which rounds up to negative zero and
            // would pass as no frames.
            if (s < 0 || frames > double(kMaxFrames)) {
                *error = "wait " + tokens[1].text + " is out of range (0 to " +
                         std::to_string(kMaxFrames / 60) + " seconds)";
                return std::nullopt;
            }
            cmd.count = frames < 0 ? 0 : (long long)frames;
            break;
        }
        case Command::kDown:
        case Command::kUp:
        case Command::kCancel:
        case Command::kTouchMove:
        case Command::kTap:
            if (!number(1) || !number(2)) return std::nullopt;
            break;
        case Command::kMove:
            if (!number(1) || !number(2)) return std::nullopt;
            // Holds when COUNT is left out; a written COUNT may also be 0.
            cmd.count = 1;
            if (args == 3 && !whole(3, 0, kMaxFrames, "move count", &cmd.count)) return std::nullopt;
            break;
        case Command::kDrag:
            for (int i = 1; i <= 4; ++i) {
                if (!number(i)) return std::nullopt;
            }
            if (!whole(5, 0, kMaxFrames, "drag steps", &cmd.count)) return std::nullopt;
            break;
        case Command::kKey: {
            const std::string& t = tokens[1].text;
            if (t == "back") {
                // Both forms end in count, so "key back" and "key 6" give the same command.
                cmd.count = 6;
            } else if (auto v = parseInteger(t); v && *v >= 0 && *v <= 0x7fffffff) {
                cmd.count = *v;
            } else {
                *error = shown(t) + " is not a key (back or a key code)";
                return std::nullopt;
            }
            break;
        }
        case Command::kScreenshot:
            cmd.file = tokens[1].text;
            // Reached by writing "" as the file name.
            if (cmd.file.empty()) {
                *error = "screenshot needs a file name";
                return std::nullopt;
            }
            break;
        case Command::kExpect: {
            // The name isn't checked and the value stays text, so "expect scene == title" parses
            // whatever scene turns out to be. Operators need blanks around them: scene==title is a
            // single token and fails the argument count.
            cmd.name = tokens[1].text;
            auto op = parseOp(tokens[2].text);
            if (!op) {
                *error = "unknown operator " + shown(tokens[2].text) + " (==, !=, <, <=, >, >=)";
                return std::nullopt;
            }
            cmd.op = *op;
            cmd.value = tokens[3].text;
            // A quoted value is always compared as a string.
            cmd.quotedValue = tokens[3].quoted;
            break;
        }
        case Command::kHostMissing:
            cmd.name = tokens[1].text;
            break;
        case Command::kLaunch:
        case Command::kBackground:
        case Command::kForeground:
        case Command::kDump:
            break;
    }
    return cmd;
}

}  // namespace salon_script
