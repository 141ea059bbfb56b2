// The desktop window build: the game in an SDL window, the mouse as the finger and Escape as the back
// key. Host requests are logged instead of reaching an activity. --record writes the input as a script
// the scenario runner replays (the engine's InputRecorder; the runner itself is not part of this build);
// --replay plays such a script in the window, and --frame-times writes what each of its frames cost.
//
//   cat-salon [--size WxH] [--assets DIR] [--record FILE] [--photos DIR] [--log]
//             [--replay SCRIPT [--frame-times FILE] [--no-vsync]] [--renderer software|gpu]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "app/game_app.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/host.h"
#include "platform/core/input_recorder.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/view.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window_host.h"
#include "script/script_parser.h"
#include "script/script_plan.h"

#ifndef SALON_ASSET_DIR
#define SALON_ASSET_DIR "assets"
#endif

namespace {

struct Arguments {
    int width = 768;
    int height = 1024;
    bool sizeGiven = false;
    std::string assets = SALON_ASSET_DIR;
    std::string record;
    bool recording = false;  // --record was given (its path may still be empty: refused)
    std::string photos = ".";
    std::string replay;
    bool replaying = false;
    std::string frameTimes;
    bool timing = false;
    bool noVsync = false;
    bool software = false;
    bool log = false;  // echo the game's debug log, not only the engine's warnings
    bool help = false;
};

// A value as messages show it: the first 64 bytes of it at most.
std::string shown(const std::string& value) {
    return value.size() <= 64 ? value : value.substr(0, 64) + "...";
}

using Apply = bool (*)(Arguments& a, const std::string& value, std::string* error);

// One command-line option: its name, the name of its value (null: it takes none), its help line and
// what it does. The loop, the usage text and the checks all walk this one table.
struct Option {
    const char* name;
    const char* value;
    const char* help;
    Apply apply;
};

bool setSize(Arguments& a, const std::string& v, std::string* error) {
    a.sizeGiven = engine::parseWindowSize(v, &a.width, &a.height);
    if (!a.sizeGiven) *error = "'" + shown(v) + "' is not a size WxH between 64 and 8192 pixels";
    return a.sizeGiven;
}

bool setRenderer(Arguments& a, const std::string& v, std::string* error) {
    if (v != "software" && v != "gpu") {
        *error = "--renderer is software or gpu, not '" + shown(v) + "'";
        return false;
    }
    a.software = v == "software";
    return true;
}

const Option kOptions[] = {
    {"--size", "WxH", "window size in pixels (default 768x1024; 1080x1920 is a phone)", setSize},
    {"--assets", "DIR", "where the pictures, particle definitions and sounds are (default " SALON_ASSET_DIR ")",
     [](Arguments& a, const std::string& v, std::string*) { return a.assets = v, true; }},
    {"--record", "FILE", "write what is played as a script for salon-script",
     [](Arguments& a, const std::string& v, std::string*) { return a.record = v, a.recording = true; }},
    {"--log", nullptr, "print the game's debug log (warnings and errors are always printed)",
     [](Arguments& a, const std::string&, std::string*) { return a.log = true; }},
    {"--photos", "DIR", "where the P key saves photos of the game (default the current folder)",
     [](Arguments& a, const std::string& v, std::string*) { return a.photos = v, true; }},
    {"--replay", "SCRIPT", "play a scenario script in the window, then close it",
     [](Arguments& a, const std::string& v, std::string*) { return a.replay = v, a.replaying = true; }},
    {"--frame-times", "FILE", "with --replay: write each frame's cost in ms, one line a frame",
     [](Arguments& a, const std::string& v, std::string*) { return a.frameTimes = v, a.timing = true; }},
    {"--no-vsync", nullptr, "with --replay: run the frames free, without waiting for the display",
     [](Arguments& a, const std::string&, std::string*) { return a.noVsync = true; }},
    {"--renderer", "software|gpu", "draw with SDL's software renderer, or a GPU one (the default)", setRenderer},
    {"--help", nullptr, "this text", [](Arguments& a, const std::string&, std::string*) { return a.help = true; }},
};

// The synopsis, wrapped before 80 columns, then a line for each option.
void usage(std::FILE* to) {
    std::string line = "usage: cat-salon";
    for (const Option& o : kOptions) {
        if (std::string(o.name) == "--help") continue;
        const std::string item = std::string(" [") + o.name + (o.value ? std::string(" ") + o.value : "") + "]";
        if (line.size() + item.size() > 78) {
            std::fprintf(to, "%s\n", line.c_str());
            line = std::string(16, ' ');
        }
        line += item;
    }
    std::fprintf(to, "%s\n", line.c_str());
    for (const Option& o : kOptions) {
        const std::string head = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        std::fprintf(to, "  %-22s %s\n", head.c_str(), o.help);
    }
}

const Option* findOption(const std::string& name) {
    for (const Option& o : kOptions)
        if (name == o.name || (name == "-h" && std::string(o.name) == "--help")) return &o;
    return nullptr;
}

// Options that only mean something together.
bool checkCombination(const Arguments& a, std::string* error) {
    if (!a.replaying && (a.timing || a.noVsync)) *error = "--frame-times and --no-vsync need --replay";
    else if (a.replaying && a.recording) *error = "--record and --replay cannot be used together";
    else if (a.replaying && a.replay.empty()) *error = "--replay needs a script file name";
    else if (a.timing && a.frameTimes.empty()) *error = "--frame-times needs a file name";
    return error->empty();
}

// False (after saying why) when the command line cannot be used.
bool parseArguments(int argc, char** argv, Arguments* args) {
    std::string error;
    for (int i = 1; i < argc && error.empty() && !args->help; ++i) {
        const std::string name = argv[i];
        const Option* option = findOption(name);
        if (!option) {
            error = "unknown option '" + shown(name) + "'";
        } else if (option->value && i + 1 >= argc) {
            error = name + " needs a value";
        } else {
            option->apply(*args, option->value ? argv[++i] : "", &error);
        }
    }
    if (error.empty() && !args->help) checkCombination(*args, &error);
    if (error.empty()) return true;
    std::fprintf(stderr, "cat-salon: %s\n", error.c_str());
    return false;
}

// An output file, opened before the window so a path that cannot be written is reported at once
// rather than after the whole session. False (after saying why) when it cannot be opened.
bool openOutput(const char* flag, const char* what, const std::string& path, std::ofstream* file) {
    if (path.empty()) {
        std::fprintf(stderr, "cat-salon: %s needs a file name\n", flag);
        return false;
    }
    file->open(path, std::ios::binary | std::ios::trunc);
    if (!*file) {
        std::fprintf(stderr, "cat-salon: cannot write %s to '%s'\n", what, shown(path).c_str());
        return false;
    }
    return true;
}

// The photo folder must exist and take files before the window opens, not at the first photo.
bool checkPhotoFolder(const std::string& dir) {
    std::error_code ec;
    const char* problem = dir.empty() || !std::filesystem::exists(dir, ec) ? "does not exist"
                          : !std::filesystem::is_directory(dir, ec)         ? "is not a folder"
                                                                            : nullptr;
    if (problem) {
        std::fprintf(stderr, "cat-salon: the photo folder '%s' %s\n", shown(dir).c_str(), problem);
        return false;
    }
    const std::filesystem::path probe = std::filesystem::path(dir) / ".cat-salon-write-test";
    const bool writable = std::ofstream(probe, std::ios::binary).good();
    std::filesystem::remove(probe, ec);
    if (!writable) std::fprintf(stderr, "cat-salon: the photo folder '%s' cannot be written\n", shown(dir).c_str());
    return writable;
}

// The replayed script, read and laid out before the window. False (after saying why) when it cannot be.
bool loadReplay(const std::string& path, salon_script::Plan* plan) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (std::filesystem::is_directory(path, ec) || !in) {
        std::fprintf(stderr, "cat-salon: cannot read the script '%s'\n", shown(path).c_str());
        return false;
    }
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, std::size_t(in.gcount()));
        if (text.size() > salon_script::kMaxScriptBytes) break;  // planScript says it is too large
    }
    std::string error;
    if (salon_script::planScript(text, plan, &error)) return true;
    std::fprintf(stderr, "cat-salon: %s: %s\n", shown(path).c_str(), error.c_str());
    return false;
}

// Feeds the plan's input of frame `loops` (frames run so far) and closes the window after the last.
void replayFrame(const salon_script::Plan& plan, std::size_t* next, long loops, engine::SdlWindowHost& host) {
    const engine::GLView* view = engine::Director::instance().view();
    for (; *next < plan.inputs.size() && plan.inputs[*next].frame <= loops; ++*next) {
        const salon_script::PlannedInput& in = plan.inputs[*next];
        if (in.kind == engine::InputKind::kBackground || in.kind == engine::InputKind::kForeground) {
            host.setAway(in.kind == engine::InputKind::kBackground);
        } else {
            const engine::Vec2 pixels = view ? view->pointsToPixels(in.points) : in.points;
            engine::deliverInput(in.kind, pixels, in.keyCode);
        }
    }
    if (loops >= plan.frames) host.quit();
}

struct Outputs {
    std::ofstream recording;
    std::ofstream frameTimes;
    std::optional<salon_script::Plan> replay;
};

void startEngine(const Arguments& args) {
    engine::log::setEcho(args.log ? engine::log::Echo::kEverything : engine::log::Echo::kWarnings);
    engine::resources::setSearchPaths({args.assets});
    if (auto audio = engine::makeSdlMixerAudioBackend())
        engine::AudioEngine::instance().setBackend(std::move(audio));
    engine::HostBridge::instance().setBackend(engine::makeDesktopHostBackend());
    game_native_init(nullptr);
}

engine::WindowOptions windowOptions(const Arguments& args, const Outputs& out) {
    engine::WindowOptions options;
    options.width = args.width;
    options.height = args.height;
    if (out.replay && out.replay->screenGiven && !args.sizeGiven) {
        options.width = out.replay->screenW;
        options.height = out.replay->screenH;
    }
    options.fixedStep = args.recording || args.replaying;
    options.freeRun = args.noVsync;
    options.softwareRenderer = args.software;
    options.photoDirectory = args.photos;
    return options;
}

// Writes the recorded script; the status to exit with.
int finishRecording(const Arguments& args, std::ofstream& file, const std::string& script, int status) {
    file << script;
    file.flush();
    if (!file) {
        std::fprintf(stderr, "cat-salon: the recording could not be written to '%s'\n", shown(args.record).c_str());
        if (status == 0) status = 1;
    }
    return status;
}

int play(const Arguments& args, Outputs& out) {
    startEngine(args);
    engine::SdlWindowHost host(windowOptions(args, out));
    host.setPhotoObserver([](const std::string& path) { std::printf("%s\n", path.c_str()), std::fflush(stdout); });

    long framesRun = 0;
    // Made at the first frame, when the window has its real size (it may have been fitted to the display).
    std::optional<engine::InputRecorder> recorder;
    auto ensureRecorder = [&] {
        if (!recorder) recorder.emplace(host.frameWidth(), host.frameHeight());
    };
    host.setFrameObserver([&](long frame) {
        framesRun = frame;
        if (args.recording) ensureRecorder();
        if (args.timing) out.frameTimes << frame << ' ' << host.lastFrameMs() << '\n';
    });
    if (args.recording) {
        host.setInputObserver([&](const engine::InputRecord& record) {
            ensureRecorder();
            recorder->record(record);
        });
    }
    std::size_t next = 0;
    if (out.replay) host.setFrameStartObserver([&](long loops) { replayFrame(*out.replay, &next, loops, host); });

    int status = host.run(*g_game_app);
    if (args.recording) {
        ensureRecorder();
        status = finishRecording(args, out.recording, recorder->script(framesRun), status);
    }
    if (args.timing && !out.frameTimes.flush()) {
        std::fprintf(stderr, "cat-salon: the frame times could not be written to '%s'\n", shown(args.frameTimes).c_str());
        if (status == 0) status = 1;
    }

    // Scenes first, then the application, then the mixer, while SDL is still up.
    engine::Director::instance().reset();
    g_game_app.reset();
    engine::AudioEngine::instance().setBackend(nullptr);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!parseArguments(argc, argv, &args)) {
        usage(stderr);
        return 2;
    }
    if (args.help) {
        usage(stdout);
        return 0;
    }
    Outputs out;
    if (args.replaying && !loadReplay(args.replay, &out.replay.emplace())) return 2;
    if (args.recording && !openOutput("--record", "the recording", args.record, &out.recording)) return 2;
    if (args.timing && !openOutput("--frame-times", "the frame times", args.frameTimes, &out.frameTimes)) return 2;
    if (!checkPhotoFolder(args.photos)) return 2;
    return play(args, out);
}
