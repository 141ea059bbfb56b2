// The desktop window build: the game in an SDL window, the mouse as the finger and Escape as the back
// key. Host requests are logged instead of reaching an activity.
//
//   cat-salon [--size WxH] [--assets DIR] [--record FILE]
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/game_app.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

#if defined(SALON_HAVE_WINDOW)
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window_host.h"
#endif
#if defined(SALON_HAVE_RECORDER)
#include "tools/runner/recorder.h"
#endif

#ifndef SALON_ASSET_DIR
#define SALON_ASSET_DIR "assets"
#endif

namespace {

struct Arguments {
    int width = 768;
    int height = 1024;
    std::string assets = SALON_ASSET_DIR;
    std::string record;
};

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: cat-salon [--size WxH] [--assets DIR] [--record FILE]\n"
                 "  --size WxH     window size in pixels (default 768x1024; 1080x1920 is a phone)\n"
                 "  --assets DIR   where the pictures, particle definitions and sounds are (default %s)\n"
                 "  --record FILE  write what is played as a script for salon-script\n",
                 SALON_ASSET_DIR);
}

bool parseSize(const std::string& text, int* width, int* height) {
#if defined(SALON_HAVE_WINDOW)
    return engine::parseWindowSize(text, width, height);
#else
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192)
        return false;
    *width = w;
    *height = h;
    return true;
#endif
}

// False (after saying why) when the command line cannot be used.
bool parseArguments(int argc, char** argv, Arguments* args, bool* help) {
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            *help = true;
            return true;
        }
        if (option != "--size" && option != "--assets" && option != "--record") {
            std::fprintf(stderr, "cat-salon: unknown option '%s'\n", option.c_str());
            return false;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "cat-salon: %s needs a value\n", option.c_str());
            return false;
        }
        std::string value = argv[++i];
        if (option == "--size") {
            if (!parseSize(value, &args->width, &args->height)) {
                std::fprintf(stderr, "cat-salon: '%s' is not a size WxH between 64 and 8192 pixels\n",
                             value.c_str());
                return false;
            }
        } else if (option == "--assets") {
            args->assets = value;
        } else {
            args->record = value;
        }
    }
    return true;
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

#if !defined(SALON_HAVE_WINDOW)
    std::fprintf(stderr, "cat-salon: this build has no window support\n");
    return 1;
#else
    engine::resources::setSearchPaths({args.assets});
    if (auto audio = engine::makeSdlMixerAudioBackend())
        engine::AudioEngine::instance().setBackend(std::move(audio));
    engine::HostBridge::instance().setBackend(engine::makeDesktopHostBackend());
    game_native_init(nullptr);

    engine::WindowOptions options;
    options.width = args.width;
    options.height = args.height;
    options.fixedStep = !args.record.empty();
    engine::SdlWindowHost host(options);

    long frames_run = 0;
#if defined(SALON_HAVE_RECORDER)
    // Made at the first frame, when the window has its real size (it may have been fitted to the display).
    std::optional<salon_script::Recorder> recorder;
    auto ensureRecorder = [&] {
        if (!recorder) recorder.emplace(host.frameWidth(), host.frameHeight());
    };
    host.setFrameObserver([&](long frame) {
        frames_run = frame;
        if (!args.record.empty()) ensureRecorder();
    });
    if (!args.record.empty()) {
        host.setInputObserver([&](const engine::InputRecord& record) {
            ensureRecorder();
            recorder->recordFrom(record);
        });
    }
#else
    host.setFrameObserver([&](long frame) { frames_run = frame; });
    if (!args.record.empty()) std::fprintf(stderr, "cat-salon: recording not available in this build\n");
#endif

    int status = host.run(*g_game_app);

#if defined(SALON_HAVE_RECORDER)
    if (!args.record.empty()) {
        ensureRecorder();
        std::string error;
        if (!recorder->save(args.record, frames_run, &error)) {
            std::fprintf(stderr, "cat-salon: cannot write the recording: %s\n", error.c_str());
            if (status == 0) status = 1;
        }
    }
#endif

    // Scenes first, then the application, then the mixer, while SDL is still up.
    engine::Director::instance().reset();
    g_game_app.reset();
    engine::AudioEngine::instance().setBackend(nullptr);
    return status;
#endif
}
