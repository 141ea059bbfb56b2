// The desktop window build: the game in an SDL window, the mouse as the finger and Escape as the back
// key. Host requests are logged instead of reaching an activity. --record writes the input as a script
// the scenario runner replays (the engine's InputRecorder; the runner itself is not part of this build).
//
//   cat-salon [--size WxH] [--assets DIR] [--record FILE] [--log]
#include <cstdio>
#include <fstream>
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
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window_host.h"

#ifndef SALON_ASSET_DIR
#define SALON_ASSET_DIR "assets"
#endif

namespace {

struct Arguments {
    int width = 768;
    int height = 1024;
    std::string assets = SALON_ASSET_DIR;
    std::string record;
    bool recording = false;  // --record was given (its path may still be empty: refused)
    bool log = false;        // echo the game's debug log, not only the engine's warnings
};

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: cat-salon [--size WxH] [--assets DIR] [--record FILE] [--log]\n"
                 "  --size WxH     window size in pixels (default 768x1024; 1080x1920 is a phone)\n"
                 "  --assets DIR   where the pictures, particle definitions and sounds are (default %s)\n"
                 "  --record FILE  write what is played as a script for salon-script\n"
                 "  --log          print the game's debug log (warnings and errors are always printed)\n",
                 SALON_ASSET_DIR);
}

// A value as messages show it: the first 64 bytes of it at most.
std::string shown(const std::string& value) {
    return value.size() <= 64 ? value : value.substr(0, 64) + "...";
}

// False (after saying why) when the command line cannot be used.
bool parseArguments(int argc, char** argv, Arguments* args, bool* help) {
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            *help = true;
            return true;
        }
        if (option == "--log") {
            args->log = true;
            continue;
        }
        if (option != "--size" && option != "--assets" && option != "--record") {
            std::fprintf(stderr, "cat-salon: unknown option '%s'\n", shown(option).c_str());
            return false;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "cat-salon: %s needs a value\n", option.c_str());
            return false;
        }
        std::string value = argv[++i];
        if (option == "--size") {
            if (!engine::parseWindowSize(value, &args->width, &args->height)) {
                std::fprintf(stderr, "cat-salon: '%s' is not a size WxH between 64 and 8192 pixels\n",
                             shown(value).c_str());
                return false;
            }
        } else if (option == "--assets") {
            args->assets = value;
        } else {
            args->record = value;
            args->recording = true;
        }
    }
    return true;
}

// The recording's file, opened before the window so a path that cannot be written is reported at
// once rather than after the whole session. False (after saying why) when it cannot be opened.
bool openRecording(const Arguments& args, std::ofstream* file) {
    if (args.record.empty()) {
        std::fprintf(stderr, "cat-salon: --record needs a file name\n");
        return false;
    }
    file->open(args.record, std::ios::binary | std::ios::trunc);
    if (!*file) {
        std::fprintf(stderr, "cat-salon: cannot write the recording to '%s'\n", shown(args.record).c_str());
        return false;
    }
    return true;
}

int play(const Arguments& args, std::ofstream* recording) {
    engine::log::setEcho(args.log ? engine::log::Echo::kEverything : engine::log::Echo::kWarnings);
    engine::resources::setSearchPaths({args.assets});
    if (auto audio = engine::makeSdlMixerAudioBackend())
        engine::AudioEngine::instance().setBackend(std::move(audio));
    engine::HostBridge::instance().setBackend(engine::makeDesktopHostBackend());
    game_native_init(nullptr);

    engine::WindowOptions options;
    options.width = args.width;
    options.height = args.height;
    options.fixedStep = recording != nullptr;
    engine::SdlWindowHost host(options);

    long framesRun = 0;
    // Made at the first frame, when the window has its real size (it may have been fitted to the display).
    std::optional<engine::InputRecorder> recorder;
    auto ensureRecorder = [&] {
        if (!recorder) recorder.emplace(host.frameWidth(), host.frameHeight());
    };
    host.setFrameObserver([&](long frame) {
        framesRun = frame;
        if (recording) ensureRecorder();
    });
    if (recording) {
        host.setInputObserver([&](const engine::InputRecord& record) {
            ensureRecorder();
            recorder->record(record);
        });
    }

    int status = host.run(*g_game_app);

    if (recording) {
        ensureRecorder();
        *recording << recorder->script(framesRun);
        recording->flush();
        if (!*recording) {
            std::fprintf(stderr, "cat-salon: the recording could not be written to '%s'\n",
                         shown(args.record).c_str());
            if (status == 0) status = 1;
        }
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
    bool help = false;
    if (!parseArguments(argc, argv, &args, &help)) {
        usage(stderr);
        return 2;
    }
    if (help) {
        usage(stdout);
        return 0;
    }
    std::ofstream recording;
    if (args.recording && !openRecording(args, &recording)) return 2;
    return play(args, args.recording ? &recording : nullptr);
}
