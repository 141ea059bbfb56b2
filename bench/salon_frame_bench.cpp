// One frame of the salon at 768 x 1024 on the headless software renderer, in a busy moment: phase 1 with
// the shampoo bubbles following a finger on the cat, the shower running and a star burst in the air.
// Against a bare loop that makes the very same SDL calls with the very same textures (recorded from the
// game's frames), replayed frame by frame in between the game's own.
// Targets: update and draw at most 1.2 x the bare loop, at most 16.7 ms median, the update alone under
// 0.5 ms. Everything runs pinned to one core.
//
// The moment is staged as a player would reach it, but for one shortcut: the finger stays on the cat
// after the shampoo is done (so the bubbles stay), and the shower is started by its method, because the
// one finger cannot also tap it.
#include <SDL.h>
#include <sched.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/sdl_replay.h"
#include "platform/particles/particle_system.h"
#include "platform/sdl/screenshot.h"

namespace {

using namespace engine;
using Call = SdlCanvas::Call;
using bench::replay;

int liveParticleSystems(Node* node, int* particles) {
    int n = 0;
    if (auto* p = dynamic_cast<ParticleSystem*>(node)) {
        ++n;
        *particles += p->particleCount();
    }
    for (const Ptr<Node>& c : node->children()) n += liveParticleSystems(c.get(), particles);
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 150;
    bool profile = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--profile") == 0) profile = true;
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max(10, std::atoi(argv[++i]));
    }
    // One core: the game and the software renderer both run on the main thread.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    const bool pinned = sched_setaffinity(0, sizeof one, &one) == 0;

    bench::Game game;
    OffscreenCanvas off(768, 1024);
    SdlCanvas& canvas = *off.canvas();
    Director& director = Director::instance();
    director.setCanvas(&canvas);
    Level_Screen_1* s = game.enterSalon(60);
    if (!s) {
        std::printf("the salon did not start\n");
        return 2;
    }
    // The shampoo from the tray, rubbed over the left side and then the right until both are done.
    game.down({130, 100});
    game.driver().frames(1);
    for (int i = 0; i < 130; ++i) {
        game.move({275.0f + float(i % 2), 450});
        game.driver().frames(1);
    }
    for (int i = 0; i < 140; ++i) {
        game.move({575.0f + float(i % 2), 450});
        game.driver().frames(1);
    }
    if (s->left_soaped != 1 || s->right_soaped != 1) std::printf("note: the shampoo did not finish\n");
    s->shower_pause();
    game.driver().frames(5);

    std::vector<std::vector<Call>> recorded(static_cast<std::size_t>(frames));
    std::vector<double> update, draw, total, bare;
    int quads = 0, batches = 0, systems = 0, particles = 0;
    const float dt = HeadlessDriver::kStep;
    for (int k = 0; k < frames; ++k) {
        // A new burst every 0.75 s, so one is always in the air (each lives about 0.85 s).
        if (k % 45 == 0) s->ParticalCleanStars();
        if (k > 0) {
            const auto b0 = bench::Clock::now();
            replay(canvas.renderer(), recorded[std::size_t(k - 1)]);
            bare.push_back(bench::msSince(b0));
        }
        director.setCanvas(nullptr);
        const auto t0 = bench::Clock::now();
        director.mainLoop(dt);
        const double u = bench::msSince(t0);
        director.setCanvas(&canvas);
        canvas.recordCalls(&recorded[std::size_t(k)]);
        const auto t1 = bench::Clock::now();
        director.drawScene();
        SDL_RenderFlush(canvas.renderer());
        const double d = bench::msSince(t1);
        canvas.recordCalls(nullptr);
        update.push_back(u);
        draw.push_back(d);
        total.push_back(u + d);
        quads += canvas.stats().quads;
        batches += canvas.stats().batches;
        int p = 0;
        systems += liveParticleSystems(director.runningScene(), &p);
        particles += p;
    }
    director.setCanvas(nullptr);

    if (profile) {
        // Where the bare loop's time goes: each call of the last frame alone, the dearest first.
        const std::vector<Call>& last = recorded.back();
        std::vector<std::pair<double, std::size_t>> cost;
        for (std::size_t i = 0; i < last.size(); ++i) {
            std::vector<double> t;
            for (int r = 0; r < 15; ++r) {
                const auto c0 = bench::Clock::now();
                replay(canvas.renderer(), std::vector<Call>{last[i]});
                t.push_back(bench::msSince(c0));
            }
            cost.emplace_back(bench::median(t), i);
        }
        std::sort(cost.rbegin(), cost.rend());
        std::printf("\nDearest SDL calls of one frame:\n");
        for (std::size_t j = 0; j < cost.size() && j < 15; ++j) {
            const Call& c = last[cost[j].second];
            int tw = 0, th = 0;
            if (c.texture) SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th);
            std::printf(
                "  %7.3f ms  %s texture %dx%d dst %.0fx%.0f alpha %d colour %d,%d,%d blend %d verts %zu\n",
                cost[j].first,
                c.kind == Call::kCopy       ? "copy"
                : c.kind == Call::kGeometry ? "geometry"
                : c.kind == Call::kFill     ? "fill"
                : c.kind == Call::kLock     ? "lock"
                                            : "clear",
                tw, th, c.w, c.h, c.a, c.r, c.g, c.b, c.blend, c.vertices.size());
        }
    }

    const double n = frames;
    std::printf("\nOne salon frame, 768 x 1024, software renderer, %d frames%s\n", frames,
                pinned ? ", pinned to one core" : "");
    std::printf(
        "  per frame: %.0f quads, %.1f particle batches, %.1f live particle systems, %.0f particles\n",
        quads / n, batches / n, systems / n, particles / n);
    std::printf("  %-40s %8.3f ms median\n", "update (actions, timers, particles)", bench::median(update));
    std::printf("  %-40s %8.3f ms median\n", "draw (scene graph + SDL)", bench::median(draw));
    std::printf("  %-40s %8.3f ms median\n", "update + draw", bench::median(total));
    std::printf("  %-40s %8.3f ms median\n", "bare loop of the same SDL calls", bench::median(bare));
    bool ok = bench::verdict("salon frame / bare SDL loop", bench::median(total) / bench::median(bare), 1.2);
    ok &= bench::verdict("salon frame median / 16.7 ms", bench::median(total) / 16.7, 1.0);
    ok &= bench::verdict("salon update alone / 0.5 ms", bench::median(update) / 0.5, 1.0);
    return ok ? 0 : 1;
}
