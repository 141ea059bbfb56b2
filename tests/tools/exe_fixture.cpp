/*
 * Builds a shell command line around a program from SALON_BIN_DIR, runs it, and returns its exit
 * status with both captured output streams. The public run functions differ only in how they feed
 * standard input, and all end in runShell. Each call blocks until the command finishes and removes
 * its temporary files before returning.
 */
#include "exe_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace exe_fixture {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs "<input> program args > out 2> err" in a scratch folder; input is a redirection or a pipe.
ExeRun runShell(const std::string& before, const std::string& program, const std::string& args,
                const std::string& after) {
    // Together with the process id, the counter gives successive calls and parallel test processes
    // separate folders.
    static int calls = 0;
    const fs::path dir = fs::temp_directory_path() /
                         ("salon_exe_" + std::to_string(::getpid()) + "_" + std::to_string(++calls));
    fs::create_directories(dir);
    const std::string cmd = before + shellQuoted(std::string(SALON_BIN_DIR) + "/" + program) + " " + args +
                            after + " > " + shellQuoted((dir / "out.txt").string()) + " 2> " +
                            shellQuoted((dir / "err.txt").string());
    const int raw = std::system(cmd.c_str());
    // Both files must be read before the folder is removed. In a pipeline the status is the last
    // command's, so a failing producer goes unnoticed here.
    ExeRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(dir / "out.txt"), readAll(dir / "err.txt")};
    fs::remove_all(dir);
    return r;
}

}  // namespace

std::string shellQuoted(const std::string& path) {
    std::string out = "'";
    // A single quote can't be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string reopened: it's becomes 'it'\''s'.
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

ExeRun run(const std::string& program, const std::string& args, const std::string& stdinText) {
    const fs::path in = fs::temp_directory_path() / ("salon_exe_in_" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope closes the stream, flushing the text before the program opens the file.
        std::ofstream f(in, std::ios::binary);
        f << stdinText;
    }
    ExeRun r = runWithInputFrom(program, args, in.string());
    fs::remove(in);
    return r;
}

ExeRun runWithInputFrom(const std::string& program, const std::string& args, const std::string& stdinPath) {
    return runShell("", program, args, " < " + shellQuoted(stdinPath));
}

ExeRun runPipedFrom(const std::string& producer, const std::string& program, const std::string& args) {
    return runShell(producer + " | ", program, args, "");
}

}  // namespace exe_fixture
