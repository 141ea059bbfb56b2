// The tap on play: from the title to the salon through the fade, drawn by a real SdlCanvas on SDL's
// software renderer (so the uploads of the salon's pictures count), frames paced at 60 Hz as a display
// would pace them. Each frame's cost is the main thread's wall time for its input and Director::mainLoop.
// Figures: the longest frame from the tap to the end of the fade over the median title frame (target at
// most 2 x; the brief for it is two cores: run it under `taskset -c 0,1`), and whether every salon
// picture was decoded by the first frame the fade shows the salon.
#include <sched.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "platform/core/scene.h"
#include "platform/sdl/screenshot.h"

namespace {

using namespace engine;

constexpr double kFrameMs = 1000.0 / 60.0;

struct Run {
    double titleMedian = 0, longest = 0, tapFrame = 0, firstSalonFrame = 0, construction = 0;
    int longestAt = 0, frames = 0;
    bool decodedInTime = false;
};

// One frame of work, then the rest of its 1/60 s slept away; returns the work's wall time.
template <class Work>
double pacedFrame(Work&& work) {
    const auto start = bench::Clock::now();
    work();
    const double ms = bench::msSince(start);
    if (ms < kFrameMs) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFrameMs - ms));
    return ms;
}

Run once() {
    Run r;
    bench::Game game;
    OffscreenCanvas off(768, 1024);
    Director& director = Director::instance();
    director.setCanvas(off.canvas());
    HeadlessDriver& d = game.driver();
    // For the record: what building the salon costs the main thread while its pictures decode behind.
    // Done first, so that what it lets go of is long handed back when the tap comes.
    {
        const auto start = bench::Clock::now();
        Ptr<Scene> salon = Level_Screen_1::createScene();
        r.construction = bench::msSince(start);
        director.textureCache().removeAllTextures();
    }
    // The title settles (its buttons fly in), then its frames are the yardstick.
    for (int i = 0; i < 150; ++i) pacedFrame([&] { d.frames(1); });
    std::vector<double> title;
    for (int i = 0; i < 60; ++i) title.push_back(pacedFrame([&] { d.frames(1); }));
    r.titleMedian = bench::median(title);

    const Vec2 play = bench::Game::pixels(Vec2(393, 160));
    r.tapFrame = pacedFrame([&] {
        d.touchDown(play);
        d.touchUp(play);
        d.frames(1);
    });
    r.longest = r.tapFrame;
    bool salonShown = false;
    auto fading = [&] { return dynamic_cast<TransitionFade*>(director.runningScene()); };
    for (int i = 1; i < 120; ++i) {
        TransitionFade* fade = fading();
        if (!fade || fade->isFinished()) break;
        const std::size_t decoding = director.textureCache().picturesStillDecoding();
        const double ms = pacedFrame([&] { d.frames(1); });
        // The frame just drawn showed the salon if the fade had passed its middle when it drew.
        const bool showedSalon = !fading() || fading()->progress() >= 0.5f;
        if (showedSalon && !salonShown) {
            salonShown = true;
            r.firstSalonFrame = ms;
            r.decodedInTime = decoding == 0;
        }
        if (ms > r.longest) {
            r.longest = ms;
            r.longestAt = i;
        }
        r.frames = i + 1;
    }
    director.setCanvas(nullptr);
    if (!bench::Game::salon()) std::printf("the salon did not start\n");
    return r;
}

int allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("usage: salon_transition_bench [--reps N]\n"
                        "  Plays the tap on play from the settled title through the fade N times (default 5)\n"
                        "  and prints the longest frame over the median title frame. Run it under\n"
                        "  taskset -c 0,1.\n");
            return 0;
        } else {
            std::fprintf(stderr, "unknown argument %s (usage: salon_transition_bench [--reps N])\n", argv[i]);
            return 2;
        }
    }
    std::vector<double> ratios, titles, longest, taps, firsts;
    bool allDecoded = true;
    for (int i = 0; i < reps; ++i) {
        const Run r = once();
        std::printf("  run %d: title frame %.2f ms, tap frame %.2f ms (building the salon %.2f ms of it), first "
                    "salon frame %.2f ms, longest %.2f ms (frame %d of %d)%s\n",
                    i + 1, r.titleMedian, r.tapFrame, r.construction, r.firstSalonFrame, r.longest, r.longestAt,
                    r.frames,
                    r.decodedInTime ? "" : ", pictures still decoding when the salon showed");
        ratios.push_back(r.longest / r.titleMedian);
        titles.push_back(r.titleMedian);
        longest.push_back(r.longest);
        taps.push_back(r.tapFrame);
        firsts.push_back(r.firstSalonFrame);
        allDecoded = allDecoded && r.decodedInTime;
    }
    std::printf("\nThe tap on play, %d CPUs allowed, %d runs, medians: title frame %.2f ms, tap frame %.2f ms, "
                "first salon frame %.2f ms, longest %.2f ms\n",
                allowedCpus(), reps, bench::median(titles), bench::median(taps), bench::median(firsts),
                bench::median(longest));
    std::printf("%-58s %s\n", "every salon picture decoded by the first salon frame",
                allDecoded ? "MET" : "NOT MET");
    const bool ok = bench::verdict("longest transition frame / median title frame", bench::median(ratios), 2.0);
    return ok && allDecoded ? 0 : 1;
}
