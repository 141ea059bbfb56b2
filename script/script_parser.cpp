/*
 * Turns one line of script text into a Command or an error message. tokenize cuts the line into
 * tokens; parseCommand looks the first token up in a table of rules, checks the number of
 * arguments and then lets the rule's reader fill the Command through an Arguments object. That
 * order matters, because the readers index the tokens without a bounds check and rely on the count
 * having passed. No state is kept between calls: the result depends only on the text passed in.
 */
#include "script/script_parser.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "platform/core/number_text.h"

namespace salon_script {

// A blank or comment-only line succeeds with no tokens, which parseCommand would refuse as an
// empty command, so a caller has to skip it first. On failure the tokens finished before the open
// quote stay in the vector.
bool tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error) {
    tokens->clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (i < n) {
        while (i < n && blank(line[i])) ++i;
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
            // Set by the opening quote, not by its contents, so "" still yields a token with empty
            // text. Quoted and plain stretches join into one token: a."b c".d becomes a.b c.d.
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
    // Non-finite values are refused here, so callers can compare and round the result without
    // testing for nan.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<float> parseFloat(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first;
    const std::optional<float> v = engine::readDecimalFloat(std::string_view(first, std::size_t(last - first)));
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// Text that does not fit a long long fails through ec, and trailing text fails because ptr stops
// early: "60.0" stops at the dot and gives nullopt. Arguments::whole accepts that spelling by way
// of parseNumber.
std::optional<long long> parseInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return v;
}

std::string quoteIfNeeded(const std::string& text) {
    // Empty text counts as not plain, since written bare it would vanish from the message.
    bool plain = !text.empty();
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '"' || c == '#' || c == '\\') plain = false;
    }
    return plain ? text : quote(text);
}

// Escapes the same two characters that tokenize unescapes inside quotes: a"b is written as "a\"b".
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

std::string cut(const std::string& text) {
    // Text of exactly kMaxShown bytes is shown whole; 70 bytes become the first 64 followed by
    // "... (70 bytes)".
    if (text.size() <= kMaxShown) return text;
    return text.substr(0, kMaxShown) + "... (" + std::to_string(text.size()) + " bytes)";
}

namespace {

// A token as messages show it.
std::string shown(const std::string& text) {
    return std::string("'").append(cut(text)).append("'");
}

// Reads the arguments of one command into it; each reader fails with *error set.
class Arguments {
  public:
    // Keeps references only, so the tokens, the command and the error string must outlive this
    // object.
    Arguments(const std::vector<Token>& tokens, Command* cmd, std::string* error)
        : tokens_(tokens), cmd_(*cmd), error_(*error) {}

    // Index 0 is the command word, so arguments count from 1. The index is not checked; it must
    // lie within what the rule's minArgs or count() guarantees.
    const std::string& text(int index) const { return tokens_[std::size_t(index)].text; }
    int count() const { return int(tokens_.size()) - 1; }
    Command& command() { return cmd_; }
    // Returns false so that a reader can report and leave in one statement.
    bool fail(const std::string& message) {
        error_ = message;
        return false;
    }

    // A coordinate, read straight as a float.
    bool number(int index) {
        auto v = parseFloat(text(index));
        if (!v) return fail(shown(text(index)) + " is not a number");
        // Widening the float to double is exact, so the stored coordinate converts back to the
        // same float.
        cmd_.numbers.push_back(*v);
        return true;
    }
    bool point(int first) { return number(first) && number(first + 1); }

    // A whole number in [lo, hi]; what it counts goes into the message. The range is checked on the
    // double before it is converted, so no text can overflow the conversion.
    bool whole(int index, long long lo, long long hi, const char* what, long long* out) {
        // Reads the text both ways: the integer form keeps every digit, while the double form
        // recognises spellings such as "1e3" and tells a fraction from text that is no number.
        const std::string& t = text(index);
        auto v = parseInteger(t);
        auto n = parseNumber(t);
        bool integral = n && *n == std::floor(*n);
        if (!v && integral && *n >= double(lo) && *n <= double(hi)) v = (long long)*n;  // "60.0", "1e3"
        // "2.5" has a value in n and is reported as not whole; "abc" has none and is reported as
        // not a number.
        if (!v && !integral) return fail(shown(t) + (n ? " is not a whole number" : " is not a number"));
        // v is still empty here for a whole number outside the limits that did not parse as an
        // integer, such as "1e30", so it gets the range message too.
        if (!v || *v < lo || *v > hi) {
            return fail(std::string(what) + " " + cut(t) + " is out of range (" + std::to_string(lo) +
                        " to " + std::to_string(hi) + ")");
        }
        *out = *v;
        return true;
    }

  private:
    const std::vector<Token>& tokens_;
    Command& cmd_;
    std::string& error_;
};

bool readNothing(Arguments&) {
    return true;
}

bool readScreen(Arguments& a) {
    long long w = 0, h = 0;
    if (!a.whole(1, 1, kMaxScreen, "width", &w) || !a.whole(2, 1, kMaxScreen, "height", &h)) return false;
    a.command().numbers = {double(w), double(h)};
    return true;
}

bool readFrames(Arguments& a) {
    return a.whole(1, 0, kMaxFrames, "frame count", &a.command().count);
}

bool readWait(Arguments& a) {
    // Read as a double: 0.1 as a float times 60 is just over 6 and would round up to 7 frames.
    auto v = parseNumber(a.text(1));
    if (!v) return a.fail(shown(a.text(1)) + " is not a number");
    const double s = *v;
    a.command().numbers.push_back(s);
    // ceil(S x 60), forgiving the float error of values like 0.1 x 60.
    const double frames = std::ceil(s * 60.0 - 1e-9);
    // The sign is tested on s because rounding up hides it: -0.01 gives ceil(-0.6), which is
    // negative zero and not below 0. Checking the upper limit before the conversion below keeps a
    // huge value from overflowing it.
    if (s < 0 || frames > double(kMaxFrames)) {
        return a.fail("wait " + cut(a.text(1)) + " is out of range (0 to " + std::to_string(kMaxFrames / 60) +
                      " seconds)");
    }
    a.command().count = frames < 0 ? 0 : (long long)frames;
    return true;
}

bool readPoint(Arguments& a) {
    return a.point(1);
}

bool readMove(Arguments& a) {
    if (!a.point(1)) return false;
    // The default when COUNT is left out; the third argument is touched only if count() shows it
    // is there. An explicit 0 is accepted.
    a.command().count = 1;
    return a.count() < 3 || a.whole(3, 0, kMaxFrames, "move count", &a.command().count);
}

bool readDrag(Arguments& a) {
    // The && chain fixes the order in numbers as X1, Y1, X2, Y2 and stops at the first bad
    // argument, so the error names that one.
    return a.point(1) && a.point(3) && a.whole(5, 0, kMaxFrames, "drag steps", &a.command().count);
}

bool readKey(Arguments& a) {
    // The word back and the code 6 give the same command. Codes go through parseInteger alone, so
    // "6.0" is refused, and the upper limit is the largest 32-bit signed value.
    const std::string& t = a.text(1);
    if (t == "back") {
        a.command().count = 6;
    } else if (auto v = parseInteger(t); v && *v >= 0 && *v <= 0x7fffffff) {
        a.command().count = *v;
    } else {
        return a.fail(shown(t) + " is not a key (back or a key code)");
    }
    return true;
}

bool readScreenshot(Arguments& a) {
    a.command().file = a.text(1);
    // An empty name can get past the argument count when it is written as "".
    return !a.command().file.empty() || a.fail("screenshot needs a file name");
}

bool readExpect(Arguments& a) {
    Command& cmd = a.command();
    cmd.name = a.text(1);
    auto op = parseOp(a.text(2));
    if (!op) return a.fail("unknown operator " + shown(a.text(2)) + " (==, !=, <, <=, >, >=)");
    cmd.op = *op;
    // Kept as text; whether it was quoted is recorded by parseCommand, since readers see only a
    // token's text.
    cmd.value = a.text(3);
    return true;
}

bool readName(Arguments& a) {
    a.command().name = a.text(1);
    return true;
}

// minArgs must cover each index that read uses without asking count() first.
struct Rule {
    const char* word;
    Command::Kind kind;
    int minArgs, maxArgs;
    const char* usage;
    bool (*read)(Arguments&);
};

// A new command needs a row here, a Kind and a reader; words must stay distinct, because the
// lookup keeps the last match.
constexpr Rule kRules[] = {
    {"screen", Command::kScreen, 2, 2, "W H", readScreen},
    {"launch", Command::kLaunch, 0, 0, "", readNothing},
    {"frames", Command::kFrames, 1, 1, "N", readFrames},
    {"wait", Command::kWait, 1, 1, "S", readWait},
    {"down", Command::kDown, 2, 2, "X Y", readPoint},
    {"up", Command::kUp, 2, 2, "X Y", readPoint},
    {"cancel", Command::kCancel, 2, 2, "X Y", readPoint},
    {"move", Command::kMove, 2, 3, "X Y [COUNT]", readMove},
    {"touchmove", Command::kTouchMove, 2, 2, "X Y", readPoint},
    {"tap", Command::kTap, 2, 2, "X Y", readPoint},
    {"drag", Command::kDrag, 5, 5, "X1 Y1 X2 Y2 STEPS", readDrag},
    {"key", Command::kKey, 1, 1, "back|CODE", readKey},
    {"background", Command::kBackground, 0, 0, "", readNothing},
    {"foreground", Command::kForeground, 0, 0, "", readNothing},
    {"dump", Command::kDump, 0, 0, "", readNothing},
    {"screenshot", Command::kScreenshot, 1, 1, "FILE", readScreenshot},
    {"expect", Command::kExpect, 3, 3, "NAME OP VALUE", readExpect},
    {"host_missing", Command::kHostMissing, 1, 1, "METHOD", readName},
};

// "tap takes 2 arguments (X Y), got 3".
std::string argumentCountError(const Rule& rule, int got) {
    // The "or" wording suits a maximum one above the minimum, as with move: "2 or 3 arguments".
    const std::string expected =
        rule.minArgs == rule.maxArgs
            ? std::to_string(rule.minArgs) + (rule.minArgs == 1 ? " argument" : " arguments")
            : std::to_string(rule.minArgs) + " or " + std::to_string(rule.maxArgs) + " arguments";
    std::string error = std::string(rule.word) + " takes " + expected;
    // Commands without arguments have an empty usage and skip the brackets: "launch takes 0
    // arguments, got 1".
    if (rule.usage[0]) error += std::string(" (") + rule.usage + ")";
    return error + ", got " + std::to_string(got);
}

}  // namespace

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
        *error = argumentCountError(*rule, args);
        return std::nullopt;
    }
    Command cmd;
    // Index 3 exists because the rule for expect demands exactly three arguments, checked above.
    cmd.kind = rule->kind;
    // A quoted value is always compared as a string.
    if (cmd.kind == Command::kExpect) cmd.quotedValue = tokens[3].quoted;
    Arguments arguments(tokens, &cmd, error);
    // The reader has already set the error; a partly filled cmd is dropped.
    if (!rule->read(arguments)) return std::nullopt;
    return cmd;
}

}  // namespace salon_script
