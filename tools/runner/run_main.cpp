// The salon-script command line: options, the script from a file or standard input, line by line, so
// a script piped in interactively gets its dumps as it goes.
#include <fstream>
#include <istream>
#include <ostream>
#include <string>

#include "tools/runner/script_parser.h"
#include "tools/runner/script_runner.h"

namespace salon_script {

namespace {

const char kUsage[] = "usage: salon-script [--assets DIR] [--seed N] [--log] [SCRIPT]\n";

Status runStream(Session& session, std::istream& in, std::ostream& out, std::ostream& err) {
    Status status = kOk;
    std::string line;
    while (std::getline(in, line)) {
        Status s = session.run(line, out, err);
        if (s == kBadScript) return kBadScript;
        if (s == kExpectFailed) status = kExpectFailed;
    }
    return status;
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
                    err << "salon-script: --seed " << value << " is not a whole number\n";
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
            err << "salon-script: unknown option " << arg << "\n" << kUsage;
            return kBadScript;
        } else if (haveScript) {
            err << "salon-script: only one script, got " << script << " and " << arg << "\n" << kUsage;
            return kBadScript;
        } else {
            script = arg;
            haveScript = true;
        }
    }

    Session session(options);
    session.keepStateAcrossRuns();
    if (!haveScript || script == "-") return runStream(session, in, out, err);
    std::ifstream file(script, std::ios::binary);
    if (!file) {
        err << "salon-script: cannot read " << script << "\n";
        return kBadScript;
    }
    return runStream(session, file, out, err);
}

}  // namespace salon_script
