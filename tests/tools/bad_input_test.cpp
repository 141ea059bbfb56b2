// Bad input on the command lines and in script files: each is refused with a message and exit status 2,
// quickly and without holding more than a line, and no message echoes a huge token whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "exe_fixture.h"
#include "script/script_parser.h"

namespace {

namespace fs = std::filesystem;
using exe_fixture::ExeRun;
using exe_fixture::shellQuoted;

// A scratch folder of the test's own, gone at the end.
class Scratch {
  public:
    // The process id keeps test programs running side by side apart; a folder left by an earlier
    // process with the same id is cleared first. Within one process the name is fixed, so only one
    // Scratch may exist at a time, or the first destructor would empty the other's folder.
    Scratch() : dir_(fs::temp_directory_path() / ("salon_bad_input_" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Scratch() { fs::remove_all(dir_); }
    // Only forms the name and creates nothing, which the tests with missing folders depend on. An
    // empty name gives the folder itself.
    fs::path path(const std::string& name) const { return dir_ / name; }
    std::string write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed to another program. Binary mode keeps the bytes as given.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }

  private:
    fs::path dir_;
};

// Rebuilds the form in which the programs show a long token: its first kMaxShown bytes, then its
// full length, as in "... (60000 bytes)". Use it only for tokens above that limit, since it adds
// the ending to short ones as well.
std::string cutText(const std::string& text) {
    return text.substr(0, salon_script::kMaxShown) + "... (" + std::to_string(text.size()) + " bytes)";
}

TEST(ScriptFiles, BadFilesAndLinesEndTheRunWithStatusTwo) {
    Scratch scratch;
    // One byte over the cap, while the comment line below has exactly the cap: the # and
    // kMaxLineBytes - 1 letters. Together they pin the limit to the byte.
    const std::string longLine(salon_script::kMaxLineBytes + 1, 'x');
    const std::string fullComment = "#" + std::string(salon_script::kMaxLineBytes - 1, 'c');
    struct Case {
        // A non-empty stdinPath connects that path as standard input, and stdinText is then not
        // used.
        std::string what, args, stdinPath, stdinText;
        int status;
        std::string err;  // exact, or the start of it when startOnly
        bool startOnly = false;
    };
    const Case cases[] = {
        {"endless bytes", "/dev/zero", "", "", 2, "line 1: the line is longer than 65536 bytes\n"},
        {"endless standard input", "", "/dev/zero", "", 2, "line 1: the line is longer than 65536 bytes\n"},
        {"a folder", shellQuoted(scratch.path("").string()), "", "", 2,
         "salon-script: " + scratch.path("").string() + " is a folder, not a script\n"},
        {"a folder as standard input", "", scratch.path("").string(), "", 2,
         "salon-script: cannot read standard input: Is a directory\n"},
        {"a read error", "/proc/self/mem", "", "", 2, "salon-script: cannot read /proc/self/mem", true},
        {"a long line in the middle", "", "", "launch\n" + longLine + "\ndump\n", 2,
         "line 2: the line is longer than 65536 bytes\n"},
        {"a line of the longest length", "", "", "launch\n" + fullComment + "\n", 0, ""},
        {"blank lines count", "", "", "launch\n\n# c\n\nfly\n", 2, "line 5: unknown command 'fly'\n"},
        {"a script without a final newline", shellQuoted(scratch.write("end.txt", "launch\nfly")), "", "", 2,
         "line 2: unknown command 'fly'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExeRun r = c.stdinPath.empty() ? exe_fixture::run("salon-script", c.args, c.stdinText)
                                       : exe_fixture::runWithInputFrom("salon-script", c.args, c.stdinPath);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, "");
        // Used where the message goes on with text that is not pinned here; the other rows must
        // match to the last byte.
        if (c.startOnly) {
            EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        } else {
            EXPECT_EQ(r.err, c.err);
        }
    }
}

// A file the user may not read (root may read anything, so only checked for others).
TEST(ScriptFiles, AnUnreadableFileIsStatusTwo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    Scratch scratch;
    const std::string path = scratch.write("locked.txt", "launch\n");
    // The destructor can still delete the file, because removal depends on the rights of the
    // folder and not on those of the file.
    fs::permissions(path, fs::perms::none);
    ExeRun r = exe_fixture::run("salon-script", shellQuoted(path), "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "salon-script: cannot read " + path + "\n");
}

// A script of many lines, each well within the line cap, stops at the line that takes it over the
// script cap.
TEST(ScriptFiles, AScriptOverTheSizeCapStopsWithItsLineNumber) {
    const std::size_t lineBytes = 1002;  // "#", 1000 bytes, the newline
    const std::size_t lines = salon_script::kMaxScriptBytes / lineBytes + 10;
    // The padding of an empty string to 1000 characters gives blanks, and the # in front makes
    // each line a comment: only the size can end the run. A pipe supplies the text, so no file of
    // that size is needed.
    const std::string producer = "awk 'BEGIN { s = sprintf(\"%1000s\", \"\"); for (i = 0; i < " +
                                 std::to_string(lines) + "; i++) print \"#\" s }'";
    ExeRun r = exe_fixture::runPipedFrom(producer, "salon-script", "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "line " + std::to_string(salon_script::kMaxScriptBytes / lineBytes + 1) +
                         ": the script is longer than 64 MiB\n");
}

TEST(ScriptFiles, LongTokensAreCutInMessages) {
    const std::string name(60000, 'a');
    const std::string word = "fly" + std::string(60000, 'y');
    const std::string seed(100000, '9');
    const std::string digits(60000, '9');
    // This is 1 followed by 300 zeros, which still fits a double, while the 60000 nines above do
    // not. The two therefore meet different messages: out of range for this one, not a number for
    // the other.
    const std::string huge = "1" + std::string(300, '0');  // a whole number, far out of range
    struct Case {
        std::string what, args, script;
        int status;
        std::string err;
    };
    // The two failed expectations end with status 1, as the script itself was well formed; the
    // other rows are bad input and end with 2.
    const Case cases[] = {
        {"an expect name", "", "launch\nexpect " + name + " == 1\n", 1,
         "line 2: expected " + cutText(name) + " == 1, got (missing)\n"},
        {"an expect value", "", "launch\nexpect scene == " + name + "\n", 1,
         "line 2: expected scene == " + cutText(name) + ", got \"title\"\n"},
        {"a command word", "", word + "\n", 2, "line 1: unknown command '" + cutText(word) + "'\n"},
        {"a number", "", "launch\nframes " + digits + "\n", 2,
         "line 2: '" + cutText(digits) + "' is not a number\n"},
        {"a number out of range", "", "launch\nframes " + huge + "\n", 2,
         "line 2: frame count " + cutText(huge) + " is out of range (0 to 216000)\n"},
        {"a seed", "--seed " + seed, "", 2,
         "salon-script: --seed " + cutText(seed) + " is not a whole number\n"},
        {"an option", "--" + name, "", 2,
         "salon-script: unknown option " + cutText("--" + name) +
             "\nusage: salon-script [--assets DIR] [--seed N] [--log] [SCRIPT]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExeRun r = exe_fixture::run("salon-script", c.args, c.script);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        // An absolute bound besides the exact text, so that raising kMaxShown, which cutText would
        // follow, cannot let long messages through.
        EXPECT_LT(r.err.size(), 300u);
    }
}

// A picture into a folder that does not exist is reported, and the folder is not made.
TEST(ScriptFiles, ScreenshotIntoAMissingFolderIsReportedNotCreated) {
    Scratch scratch;
    // Two levels are missing, so creating either the parent or the whole chain would leave a trace
    // for the last check.
    const fs::path target = scratch.path("no such folder") / "deeper" / "shot.png";
    ExeRun r =
        exe_fixture::run("salon-script", "", "launch\nframes 2\nscreenshot \"" + target.string() + "\"\n");
    // A screenshot that cannot be written is reported with its line number but does not fail the
    // script, hence status 0 with text on standard error.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "line 3: could not write the screenshot \"" + target.string() + "\": no folder \"" +
                         target.parent_path().string() + "\"\n");
    // Checks the topmost missing folder: if that is absent, nothing below it can have been made.
    EXPECT_FALSE(fs::exists(scratch.path("no such folder")));
}

// The window's command line is checked, and --record's file opened, before any window is made: these
// all end at once with status 2, on a machine with no display too.
TEST(WindowCommandLine, BadValuesEndBeforeTheWindowOpens) {
    Scratch scratch;
    const std::string usage = "usage: cat-salon [--size WxH] [--assets DIR] [--record FILE] [--log]\n";
    // A file in a folder that does not exist, so it can be neither read nor written. The --record,
    // --replay and --frame-times rows share it, and the check after the loop shows that none of
    // them created the folder.
    const std::string missing = scratch.path("missing").string() + "/rec.txt";
    // At 104 characters it is longer than the 64 that the message shows before its dots.
    const std::string longSize = std::string(100, '1') + "x100";
    // The only script here that would replay. It lets the rows for --frame-times, --record and
    // --photos fail on their own option; the scripts below each break one rule of a replay.
    const std::string goodScript = scratch.write("good.txt", "launch\ntap 384 512\n");
    const std::string badScript = scratch.write("bad.txt", "launch\nframes 2\njump 3\n");
    const std::string twoLaunches = scratch.write("two.txt", "launch\nframes 2\nlaunch\n");
    const std::string early = scratch.write("early.txt", "tap 1 2\nlaunch\n");
    const std::string noLaunch = scratch.write("none.txt", "# nothing\ndump\n");
    struct Case {
        std::string args;
        std::string firstLine;  // the first line of standard error
        // Whether the usage text must come with the message: true asks for it, false forbids it.
        bool usage;
    };
    // The width 4294967360 is 2^32 + 64: cut down to 32 bits it would become 64, the smallest size
    // allowed, so this row shows that the full number is checked.
    const Case cases[] = {
        {"--record ''", "cat-salon: --record needs a file name", false},
        {"--record " + shellQuoted(missing), "cat-salon: cannot write the recording to '" + missing + "'",
         false},
        {"--record " + shellQuoted(scratch.path("").string()),
         "cat-salon: cannot write the recording to '" + scratch.path("").string() + "'", false},
        {"--record", "cat-salon: --record needs a value", true},
        {"--size 4294967360x100", "cat-salon: '4294967360x100' is not a size WxH between 64 and 8192 pixels",
         true},
        {"--size 100x-100", "cat-salon: '100x-100' is not a size WxH between 64 and 8192 pixels", true},
        {"--size " + longSize,
         "cat-salon: '" + longSize.substr(0, 64) + "...' is not a size WxH between 64 and 8192 pixels", true},
        {"--frames 10", "cat-salon: unknown option '--frames'", true},
        // The replay, its frame times, the renderer and the photo folder.
        {"--replay", "cat-salon: --replay needs a value", true},
        {"--replay ''", "cat-salon: --replay needs a script file name", true},
        {"--replay " + shellQuoted(missing), "cat-salon: cannot read the script '" + missing + "'", false},
        {"--replay " + shellQuoted(scratch.path("").string()),
         "cat-salon: cannot read the script '" + scratch.path("").string() + "'", false},
        {"--replay " + shellQuoted(badScript), "cat-salon: " + badScript + ": line 3: unknown command 'jump'",
         false},
        {"--replay " + shellQuoted(twoLaunches),
         "cat-salon: " + twoLaunches + ": line 3: the window plays one launch; a second one cannot be replayed",
         false},
        {"--replay " + shellQuoted(early), "cat-salon: " + early + ": line 1: tap before launch: nothing is running yet",
         false},
        {"--replay " + shellQuoted(noLaunch), "cat-salon: " + noLaunch + ": the script never launches the game",
         false},
        {"--replay " + shellQuoted(goodScript) + " --frame-times " + shellQuoted(missing),
         "cat-salon: cannot write the frame times to '" + missing + "'", false},
        {"--replay " + shellQuoted(goodScript) + " --frame-times ''", "cat-salon: --frame-times needs a file name",
         true},
        {"--replay " + shellQuoted(goodScript) + " --record r.txt",
         "cat-salon: --record and --replay cannot be used together", true},
        {"--frame-times times.txt", "cat-salon: --frame-times and --no-vsync need --replay", true},
        {"--no-vsync", "cat-salon: --frame-times and --no-vsync need --replay", true},
        {"--renderer metal", "cat-salon: --renderer is software or gpu, not 'metal'", true},
        {"--renderer", "cat-salon: --renderer needs a value", true},
        {"--photos " + shellQuoted(scratch.path("missing").string()),
         "cat-salon: the photo folder '" + scratch.path("missing").string() + "' does not exist", false},
        {"--photos " + shellQuoted(goodScript), "cat-salon: the photo folder '" + goodScript + "' is not a folder",
         false},
        {"--photos ''", "cat-salon: the photo folder '' does not exist", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ExeRun r = exe_fixture::run("cat-salon", c.args, "");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // When there is no newline, find gives npos and substr returns the whole text, so a
        // message without a line end is compared as well.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.firstLine);
        EXPECT_EQ(r.err.find(usage) != std::string::npos, c.usage) << r.err;
        // Nothing of the game started: no log line ("[tag] text"), so no window either.
        EXPECT_EQ(r.err.find("\n["), std::string::npos) << r.err;
        // The search above needs a newline before the bracket and so cannot see a log line at the
        // very start of the output; this covers that place.
        EXPECT_NE(r.err[0], '[') << r.err;
    }
    EXPECT_FALSE(fs::exists(scratch.path("missing")));
}

}  // namespace
