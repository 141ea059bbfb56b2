// Tokens, numbers and the argument rules of every command.
#include "script/script_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace salon_script {
namespace {

// Runs one script line through tokenize and keeps just the text of each token, so the tests below
// can compare plain string lists. The EXPECT is non-fatal: if a line is refused, its error is
// printed and the comparison still runs on whatever tokens were filled in. The quoted flag is lost
// here, so it has its own test.
std::vector<std::string> texts(const std::string& line) {
    std::vector<Token> tokens;
    std::string error;
    EXPECT_TRUE(tokenize(line, &tokens, &error)) << line << ": " << error;
    std::vector<std::string> out;
    for (const auto& t : tokens) out.push_back(t.text);
    return out;
}

TEST(Tokenize, BlanksCommentsAndQuotes) {
    using V = std::vector<std::string>;
    // An empty line, a blank line and a pure comment succeed with no tokens. They are not errors,
    // which lets scripts be spaced out and annotated freely.
    EXPECT_EQ(texts(""), V{});
    EXPECT_EQ(texts("   \t "), V{});
    EXPECT_EQ(texts("# just a comment"), V{});
    // The expected list sits in parentheses because the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ(texts("  tap 10 20   # press play"), (V{"tap", "10", "20"}));
    // A # ends an unquoted word even with no blank before it, so 5# gives 5. Inside quotes it is
    // ordinary text, as the "a # b" case below shows.
    EXPECT_EQ(texts("frames 5# no blank before the comment"), (V{"frames", "5"}));
    // The carriage return of a CRLF line ending must not stick to the last word, or 5 would stop
    // being a number.
    EXPECT_EQ(texts("frames 5\r"), (V{"frames", "5"}));
    EXPECT_EQ(texts("expect \"count.effect.Pimple Burst.mp3\" == 3"),
              (V{"expect", "count.effect.Pimple Burst.mp3", "==", "3"}));
    // Quotes may open in the middle of a word. The quoted part joins the text before it, so this
    // gives the same token as quoting the whole name.
    EXPECT_EQ(texts("expect count.effect.\"Pimple Burst.mp3\" == 3"),
              (V{"expect", "count.effect.Pimple Burst.mp3", "==", "3"}));
    EXPECT_EQ(texts("expect count.log.\"a # b\" >= 1"), (V{"expect", "count.log.a # b", ">=", "1"}));
    EXPECT_EQ(texts(R"(screenshot "say \"hi\" \\ there.png")"), (V{"screenshot", R"(say "hi" \ there.png)"}));
    // Operators are not split out of a word: x==> stays whole, and == is a token here because
    // blanks surround it.
    EXPECT_EQ(texts("expect count.log.x==> == 2"), (V{"expect", "count.log.x==>", "==", "2"}));
    // A pair of quotes with nothing inside still makes a token with empty text. Dropping it would
    // leave expect one argument short.
    EXPECT_EQ(texts("expect scene == \"\""), (V{"expect", "scene", "==", ""}));
}

TEST(Tokenize, QuotedFlagAndUnterminatedQuote) {
    std::vector<Token> tokens;
    std::string error;
    ASSERT_TRUE(tokenize("expect scene == \"1\"", &tokens, &error));
    ASSERT_EQ(tokens.size(), 4u);
    // The flag belongs to each token, not to the line: the bare == is unquoted while "1" beside it
    // is quoted. Both texts come without quote marks, so the flag is the one trace left of how the
    // value was written.
    EXPECT_FALSE(tokens[2].quoted);
    EXPECT_TRUE(tokens[3].quoted);

    EXPECT_FALSE(tokenize("expect \"count.log.abc == 1", &tokens, &error));
    // The message carries no line number. The callers that walk a whole script put "line N: " in
    // front of it.
    EXPECT_EQ(error, "unterminated quote");
}

TEST(Numbers, StrictParsing) {
    EXPECT_EQ(parseNumber("12.5"), 12.5);
    EXPECT_EQ(parseNumber("-3"), -3.0);
    EXPECT_EQ(parseNumber("+4"), 4.0);
    EXPECT_EQ(parseNumber("1e2"), 100.0);
    // The whole text must be one finite decimal number. Trailing letters, a leading blank, hex,
    // nan and inf are refused although C's strtod would accept them or part of them, and 1e999 is
    // refused because it overflows a double.
    for (const char* bad : {"", "abc", "12abc", "1.2.3", "nan", "inf", "-inf", "1e999", " 1", "0x10"}) {
        EXPECT_FALSE(parseNumber(bad)) << bad;
    }
    EXPECT_EQ(parseInteger("60"), 60);
    EXPECT_FALSE(parseInteger("1.5"));
    // This is far beyond the 64-bit range, and it is refused rather than clamped to the largest
    // value.
    EXPECT_FALSE(parseInteger("99999999999999999999999"));
    // A float printed shortest reads back as the very same float.
    EXPECT_EQ(parseFloat("542.7389"), 542.738892f);
    EXPECT_EQ(parseFloat("0.1"), 0.1f);
}

TEST(Quote, OnlyWhenNeeded) {
    EXPECT_EQ(quoteIfNeeded("phase"), "phase");
    // Text that tokenize would split, lose or misread gets quotes: a blank would make two tokens,
    // an empty string would make none, and an inner quote mark is escaped with a backslash. Plain
    // words such as phase stay bare.
    EXPECT_EQ(quoteIfNeeded("count.effect.Pimple Burst.mp3"), "\"count.effect.Pimple Burst.mp3\"");
    EXPECT_EQ(quoteIfNeeded(""), "\"\"");
    EXPECT_EQ(quoteIfNeeded("a\"b"), "\"a\\\"b\"");
}

// One accepted line and the fields it must produce. What count holds depends on the command:
// frames for frames, wait and move, steps for drag, the key code for key, and 0 where the command
// has no use for it.
struct Parsed {
    const char* line;
    Command::Kind kind;
    std::vector<double> numbers;
    long long count;
};

TEST(ParseCommand, GoodLines) {
    // Waits become frames at 60 a second, rounded up: 1.01 gives 60.6 and so 61, and 0.001 gives
    // 0.06 and so 1, while 0 stays 0. The seconds also remain in numbers. The largest frame count,
    // 216000, is one hour. A move without a count runs one frame, and the word back stands for key
    // code 6.
    const Parsed cases[] = {
        {"screen 1080 1920", Command::kScreen, {1080, 1920}, 0},
        {"launch", Command::kLaunch, {}, 0},
        {"frames 0", Command::kFrames, {}, 0},
        {"frames 216000", Command::kFrames, {}, 216000},
        {"frames 60.0", Command::kFrames, {}, 60},
        {"frames 1e3", Command::kFrames, {}, 1000},
        {"wait 1", Command::kWait, {1}, 60},
        {"wait 0.1", Command::kWait, {0.1}, 6},
        {"wait 0.5", Command::kWait, {0.5}, 30},
        {"wait 1.01", Command::kWait, {1.01}, 61},
        {"wait 0.001", Command::kWait, {0.001}, 1},
        {"wait 0", Command::kWait, {0}, 0},
        {"wait 2.999", Command::kWait, {2.999}, 180},
        {"down 1.5 -2", Command::kDown, {1.5, -2}, 0},
        {"up 3 4", Command::kUp, {3, 4}, 0},
        {"cancel 3 4", Command::kCancel, {3, 4}, 0},
        {"move 3 4", Command::kMove, {3, 4}, 1},
        {"move 3 4 7", Command::kMove, {3, 4}, 7},
        {"touchmove 3 4", Command::kTouchMove, {3, 4}, 0},
        {"tap 384 512", Command::kTap, {384, 512}, 0},
        {"drag 1 2 3 4 10", Command::kDrag, {1, 2, 3, 4}, 10},
        {"key back", Command::kKey, {}, 6},
        {"key 35", Command::kKey, {}, 35},
        {"background", Command::kBackground, {}, 0},
        {"foreground", Command::kForeground, {}, 0},
        {"dump", Command::kDump, {}, 0},
    };
    for (const Parsed& c : cases) {
        std::vector<Token> tokens;
        std::string error;
        // A failed ASSERT leaves the whole test, so the rows after it are not tried. That is
        // needed before cmd is dereferenced below.
        ASSERT_TRUE(tokenize(c.line, &tokens, &error));
        auto cmd = parseCommand(tokens, &error);
        ASSERT_TRUE(cmd) << c.line << ": " << error;
        EXPECT_EQ(cmd->kind, c.kind) << c.line;
        EXPECT_EQ(cmd->numbers, c.numbers) << c.line;
        EXPECT_EQ(cmd->count, c.count) << c.line;
    }
}

TEST(ParseCommand, ExpectAndFiles) {
    std::vector<Token> tokens;
    std::string error;
    ASSERT_TRUE(tokenize("expect \"count.effect.Pimple Burst.mp3\" >= \"3\"", &tokens, &error));
    auto cmd = parseCommand(tokens, &error);
    ASSERT_TRUE(cmd) << error;
    EXPECT_EQ(cmd->name, "count.effect.Pimple Burst.mp3");
    EXPECT_EQ(cmd->op, Op::kGe);
    EXPECT_EQ(cmd->value, "3");
    // The quotes are gone from value, but the flag travels on with the command so that expect can
    // compare "3" as text instead of as a number.
    EXPECT_TRUE(cmd->quotedValue);

    // The same token vector is used again. This relies on tokenize replacing its contents: with
    // the four expect tokens still in front, the line would parse as an expect with too many
    // arguments.
    ASSERT_TRUE(tokenize("screenshot \"out dir/shot 1.png\"", &tokens, &error));
    cmd = parseCommand(tokens, &error);
    ASSERT_TRUE(cmd) << error;
    EXPECT_EQ(cmd->file, "out dir/shot 1.png");
}

// Every message a bad line gives.
TEST(ParseCommand, ErrorMessages) {
    // The rows also fix the order of the checks: command name first, case-sensitive, then the
    // argument count, then each value. A number is tested for being a number, then for being
    // whole, then for its range. A whole number too big for an integer is still reported as out of
    // range, with its digits as written. Coordinates must fit a float, so 1e39 is refused although
    // a double could hold it.
    const std::pair<const char*, const char*> cases[] = {
        {"jump 1 2", "unknown command 'jump'"},
        {"Tap 1 2", "unknown command 'Tap'"},
        {"launch now", "launch takes 0 arguments, got 1"},
        {"dump 1", "dump takes 0 arguments, got 1"},
        {"tap 1", "tap takes 2 arguments (X Y), got 1"},
        {"tap 1 2 3", "tap takes 2 arguments (X Y), got 3"},
        {"frames", "frames takes 1 argument (N), got 0"},
        {"move 1", "move takes 2 or 3 arguments (X Y [COUNT]), got 1"},
        {"move 1 2 3 4", "move takes 2 or 3 arguments (X Y [COUNT]), got 4"},
        {"drag 1 2 3 4", "drag takes 5 arguments (X1 Y1 X2 Y2 STEPS), got 4"},
        {"expect scene ==", "expect takes 3 arguments (NAME OP VALUE), got 2"},
        {"expect count.effect.Pimple Burst.mp3 == 3", "expect takes 3 arguments (NAME OP VALUE), got 4"},
        {"screen 768", "screen takes 2 arguments (W H), got 1"},
        {"frames x", "'x' is not a number"},
        {"frames 1.5", "'1.5' is not a whole number"},
        {"frames -1", "frame count -1 is out of range (0 to 216000)"},
        {"frames 216001", "frame count 216001 is out of range (0 to 216000)"},
        {"frames 99999999999999999999", "frame count 99999999999999999999 is out of range (0 to 216000)"},
        {"wait soon", "'soon' is not a number"},
        {"wait -1", "wait -1 is out of range (0 to 3600 seconds)"},
        {"wait 4000", "wait 4000 is out of range (0 to 3600 seconds)"},
        {"tap 1 nan", "'nan' is not a number"},
        {"tap 1e39 2", "'1e39' is not a number"},
        {"down 1,5 2", "'1,5' is not a number"},
        {"move 1 2 x", "'x' is not a number"},
        {"move 1 2 -1", "move count -1 is out of range (0 to 216000)"},
        {"drag 1 2 3 4 2.5", "'2.5' is not a whole number"},
        {"screen 0 1024", "width 0 is out of range (1 to 16384)"},
        {"screen 768 20000", "height 20000 is out of range (1 to 16384)"},
        {"screen 768.5 1024", "'768.5' is not a whole number"},
        {"key escape", "'escape' is not a key (back or a key code)"},
        {"key -1", "'-1' is not a key (back or a key code)"},
        {"expect scene = title", "unknown operator '=' (==, !=, <, <=, >, >=)"},
        {"expect scene eq title", "unknown operator 'eq' (==, !=, <, <=, >, >=)"},
        {"screenshot \"\"", "screenshot needs a file name"},
    };
    for (const auto& [line, message] : cases) {
        std::vector<Token> tokens;
        std::string error;
        ASSERT_TRUE(tokenize(line, &tokens, &error)) << line;
        EXPECT_FALSE(parseCommand(tokens, &error)) << line;
        EXPECT_EQ(error, message) << line;
    }
}

}  // namespace
}  // namespace salon_script
