// Runs one of the build's executables (salon-script, cat-salon) as a user would, from a shell, and
// collects its exit status and output.
#pragma once

#include <string>

namespace exe_fixture {

struct ExeRun {
    int status;  // the exit status, or -1 when it did not exit normally
    std::string out, err;
};

// SALON_BIN_DIR/program with args (shell words, already quoted), standard input from stdinText.
ExeRun run(const std::string& program, const std::string& args, const std::string& stdinText);
// The same with standard input read from a path (a device, a folder).
ExeRun runWithInputFrom(const std::string& program, const std::string& args, const std::string& stdinPath);
// A shell command's output piped into the program's standard input.
ExeRun runPipedFrom(const std::string& producer, const std::string& program, const std::string& args);

// The path in single quotes for a shell.
std::string shellQuoted(const std::string& path);

}  // namespace exe_fixture
