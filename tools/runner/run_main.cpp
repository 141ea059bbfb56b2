// The salon-script command line: options, and the script from a file or standard input.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <istream>
#include <ostream>
#include <string>

#include "script/script_parser.h"
#include "tools/runner/script_runner.h"

namespace salon_script {

namespace {

const char kUsage[] = "usage: salon-script [--assets DIR] [--seed N] [--log] [SCRIPT]\n";

// Where a script's lines come from: a file read through stdio (standard input too, when it is the
// process's own), so a read error is told from the end, or any other stream.
class ScriptSource {
  public:
    enum Result { kLine, kEnd, kFailed };

    explicit ScriptSource(std::FILE* file) : file_(file) {}
    explicit ScriptSource(std::istream& in) : file_(&in == &std::cin ? stdin : nullptr), in_(&in) {}

    // The next line without its newline. A line is cut one byte past the longest a script may have,
    // so the session reports it without the rest ever being held.
    Result next(std::string* line) {
        line->clear();
        bool newline = false;
        bool any = false;
        while (!newline && line->size() <= kMaxLineBytes) {
            if (!readChunk(line, &newline)) break;
            any = true;
        }
        if (!any && failed()) return kFailed;
        return any ? kLine : kEnd;
    }

  private:
    // Appends a run of bytes up to the next newline (dropped); false at the end or on an error. Byte by
    // byte from stdio's own buffer, so a NUL byte is a byte like any other and a piped script's line is
    // handled as soon as it arrives.
    bool readChunk(std::string* line, bool* newline) {
        for (std::size_t n = 0; n < 4096; ++n) {
            const int c = file_ ? getc_unlocked(file_) : bumpStream();
            if (c == EOF) return n > 0;
            if (c == '\n') {
                *newline = true;
                return true;
            }
            line->push_back(char(c));
        }
        return true;
    }
    int bumpStream() {
        const auto c = in_->rdbuf()->sbumpc();
        return c == std::istream::traits_type::eof() ? EOF : int(std::istream::traits_type::to_char_type(c));
    }
    bool failed() const { return file_ && std::ferror(file_) != 0; }

    std::FILE* file_ = nullptr;
    std::istream* in_ = nullptr;
};

// Feeds the script line by line, so a script piped in interactively gets its dumps as it goes. The
// whole script is capped too.
Status runSource(const std::function<Status(const std::string&)>& runLine, ScriptSource& source,
                 const std::string& name, std::ostream& err) {
    Status status = kOk;
    std::size_t total = 0;
    long lineNumber = 0;
    std::string line;
    for (ScriptSource::Result r; (r = source.next(&line)) != ScriptSource::kEnd;) {
        if (r == ScriptSource::kFailed) {
            err << "salon-script: cannot read " << cut(name) << ": " << std::strerror(errno) << "\n";
            return kBadScript;
        }
        ++lineNumber;
        total += line.size() + 1;
        if (total > kMaxScriptBytes) {
            err << "line " << lineNumber << ": the script is longer than " << (kMaxScriptBytes >> 20)
                << " MiB\n";
            return kBadScript;
        }
        const Status s = runLine(line);
        if (s == kBadScript) return kBadScript;
        if (s == kExpectFailed) status = kExpectFailed;
    }
    return status;
}

// The script file, opened for reading; null (after saying why) when it cannot be.
std::FILE* openScript(const std::string& path, std::ostream& err) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        err << "salon-script: " << cut(path) << " is a folder, not a script\n";
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) err << "salon-script: cannot read " << cut(path) << "\n";
    return file;
}

}  // namespace

int runMain(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err) {
    Options options;
    std::string script;
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--assets" || arg == "--seed") {
            if (i + 1 >= argc) {
                err << "salon-script: " << arg << " needs a value\n" << kUsage;
                return kBadScript;
            }
            std::string value = argv[++i];
            if (arg == "--assets") {
                options.assetsDir = value;
            } else {
                auto seed = parseInteger(value);
                if (!seed || *seed < 0) {
                    err << "salon-script: --seed " << cut(value) << " is not a whole number\n";
                    return kBadScript;
                }
                options.seed = std::uint64_t(*seed);
            }
        } else if (arg == "--log") {
            options.echoLog = true;
        } else if (arg == "--help" || arg == "-h") {
            err << kUsage;
            return kOk;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            err << "salon-script: unknown option " << cut(arg) << "\n" << kUsage;
            return kBadScript;
        } else if (haveScript) {
            err << "salon-script: only one script, got " << cut(script) << " and " << cut(arg) << "\n"
                << kUsage;
            return kBadScript;
        } else {
            script = arg;
            haveScript = true;
        }
    }

    std::FILE* file = nullptr;
    if (haveScript && script != "-" && !(file = openScript(script, err))) return kBadScript;
    Session session(options);
    session.keepStateAcrossRuns();
    auto runLine = [&](const std::string& line) { return session.runOneLine(line, out, err); };
    if (!file) {
        ScriptSource source(in);
        return runSource(runLine, source, "standard input", err);
    }
    ScriptSource source(file);
    const Status status = runSource(runLine, source, script, err);
    std::fclose(file);
    return status;
}

}  // namespace salon_script
