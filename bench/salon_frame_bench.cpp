// One frame of the salon on the headless software renderer at the sizes players use (768 x 1024,
// 1080 x 1920 and 1440 x 2560; `--size WxH` runs one), in a busy moment: phase 1 with the shampoo
// bubbles following a finger on the cat, the shower running and a star burst in the air. Each game frame
// is measured against two loops replayed frame by frame in between the game's own:
//   - the bare loop: the very same SDL calls with the very same textures, recorded from the game's
//     frames, so it sees what the game adds around SDL;
//   - the floor: the same scene drawn 1:1 from textures already at the output size, so it sees what
//     drawing pictures scaled would cost on top of what the pixels themselves cost.
// The game's canvas retains its frame and redraws only what changed; the two loops are full redraws,
// replayed into a target of their own so the game's retained pixels stay its own, and beside them is
// printed the share of the output the game's frames redrew.
// Targets per size: update and draw at most 1.2 x the bare loop and 1.2 x the floor, at most 16.7 ms
// median, the update alone under 0.5 ms. Across sizes (when all three run): the frame grows no faster
// than its pixels (1080 x 1920 at most 2.64 x and 1440 x 2560 at most 4.7 x the cost at 768 x 1024), and
// the idle salon at 1440 x 2560 costs at most 8 ms. Everything runs pinned to one core.
//
// The sizes are measured in rounds (six unless told), each round every size once from a new game, in
// an order turned by one size each round, so that six rounds put each size twice in each place of the
// order; a size's figures are the medians of its frames over all rounds. A machine whose speed drifts
// during the run (a shared host) then slows every size alike, where sizes run one after the other would
// each take one stretch of the drift into the ratios. On the shared machines here a round's median moves
// by a fifth from one round to the next, and with three rounds two runs' ratios came as much as a third
// apart.
//
// The moment is staged as a player would reach it, but for one shortcut: the finger stays on the cat
// after the shampoo is done (so the bubbles stay), and the shower is started by its method, because the
// one finger cannot also tap it.
//
// Usage: salon_frame_bench [--size WxH] [--frames N] [--rounds N] [--profile] [--shots DIR]
//   --frames N: busy frames per size and round (default 150); --profile: in the first round;
//   --shots DIR writes the last idle and busy frame of each size as DIR/salon_WxH_{idle,busy}.png.
#include <SDL.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_util.h"
#include "bench/sdl_replay.h"
#include "platform/particles/particle_system.h"
#include "platform/sdl/screenshot.h"

namespace {

using namespace engine;
using Call = SdlCanvas::Call;

int liveParticleSystems(Node* node, int* particles) {
    int n = 0;
    if (auto* p = dynamic_cast<ParticleSystem*>(node)) {
        ++n;
        *particles += p->particleCount();
    }
    for (const Ptr<Node>& c : node->children()) n += liveParticleSystems(c.get(), particles);
    return n;
}

// Where the bare loop and the floor are replayed: a target of the output's size beside the game's, so
// they draw whole frames as ever and leave the game's retained frame alone.
class Aside {
  public:
    Aside(SDL_Renderer* r, int w, int h)
        : r_(r), target_(SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h)) {}
    ~Aside() {
        if (target_) SDL_DestroyTexture(target_);
    }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

    // The milliseconds the replay took.
    double replay(const std::vector<Call>& calls) {
        SDL_SetRenderTarget(r_, target_);
        const auto t0 = bench::Clock::now();
        bench::replay(r_, calls);
        const double ms = bench::msSince(t0);
        SDL_SetRenderTarget(r_, nullptr);
        return ms;
    }

  private:
    SDL_Renderer* r_;
    SDL_Texture* target_;
};

// The floor's textures: each picture a recorded copy drew, made once at the size (and flip) it was drawn
// at, so the floor's copies are all 1:1.
class OneToOne {
  public:
    explicit OneToOne(SDL_Renderer* r) : r_(r) {}
    ~OneToOne() {
        for (auto& [key, t] : made_) SDL_DestroyTexture(t);
    }
    OneToOne(const OneToOne&) = delete;
    OneToOne& operator=(const OneToOne&) = delete;

    std::vector<Call> of(const std::vector<Call>& calls) {
        std::vector<Call> out = calls;
        for (Call& c : out) {
            if (c.kind != Call::kCopy || !c.texture) continue;
            const int w = int(c.w), h = int(c.h);  // the software renderer's whole pixels
            if (SDL_Texture* t = at(c.texture, w, h, c.flip)) {
                c.texture = t;
                c.w = float(w);
                c.h = float(h);
                c.flip = SDL_FLIP_NONE;
            }
        }
        return out;
    }

  private:
    SDL_Texture* at(SDL_Texture* source, int w, int h, int flip) {
        int tw = 0, th = 0;
        SDL_QueryTexture(source, nullptr, nullptr, &tw, &th);
        if (w <= 0 || h <= 0 || (tw == w && th == h && flip == SDL_FLIP_NONE)) return nullptr;
        auto key = std::make_tuple(source, w, h, flip);
        if (auto it = made_.find(key); it != made_.end()) return it->second;
        SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
        if (t) {
            SDL_BlendMode mode;
            SDL_GetTextureBlendMode(source, &mode);
            SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
            SDL_SetTextureColorMod(source, 255, 255, 255);
            SDL_SetTextureAlphaMod(source, 255);
            SDL_SetRenderTarget(r_, t);
            SDL_RenderCopyEx(r_, source, nullptr, nullptr, 0.0, nullptr, SDL_RendererFlip(flip));
            SDL_SetRenderTarget(r_, nullptr);
            SDL_SetTextureBlendMode(source, mode);
        }
        made_[key] = t;
        return t;
    }

    SDL_Renderer* r_;
    std::map<std::tuple<SDL_Texture*, int, int, int>, SDL_Texture*> made_;
};

struct Options {
    std::vector<std::pair<int, int>> sizes;
    int frames = 150;
    int rounds = 6;
    bool profile = false;
    bool help = false;
    std::string shots;
};

constexpr const char* kUsage =
    "usage: salon_frame_bench [--size WxH] [--frames N] [--rounds N] [--profile] [--shots DIR]\n";

// Every frame measured at one size, over all rounds.
struct Samples {
    int w = 0, h = 0;
    std::vector<double> update, draw, total, bare, floor, idle;
    std::vector<double> idleRedrawn, busyRedrawn;  // the share of the output each frame drew
    long quads = 0, batches = 0, systems = 0, particles = 0;
    bool ok = true;
};

// The medians of one size.
struct Result {
    int w = 0, h = 0;
    double update = 0, draw = 0, total = 0, bare = 0, floor = 0, idle = 0;
    double idleRedrawn = 1, busyRedrawn = 1;
    bool ok = true;
};

void printDearest(Aside& aside, const std::vector<Call>& last) {
    std::vector<std::pair<double, std::size_t>> cost;
    for (std::size_t i = 0; i < last.size(); ++i) {
        std::vector<double> t;
        for (int r = 0; r < 15; ++r) t.push_back(aside.replay(std::vector<Call>{last[i]}));
        cost.emplace_back(bench::median(t), i);
    }
    std::sort(cost.rbegin(), cost.rend());
    std::printf("\nDearest SDL calls of one frame:\n");
    for (std::size_t j = 0; j < cost.size() && j < 15; ++j) {
        const Call& c = last[cost[j].second];
        int tw = 0, th = 0;
        if (c.texture) SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th);
        std::printf("  %7.3f ms  %s texture %dx%d dst %.0fx%.0f alpha %d colour %d,%d,%d blend %d verts %zu\n",
                    cost[j].first,
                    c.kind == Call::kCopy       ? "copy"
                    : c.kind == Call::kGeometry ? "geometry"
                    : c.kind == Call::kFill     ? "fill"
                    : c.kind == Call::kLock     ? "lock"
                                                : "clear",
                    tw, th, c.w, c.h, c.a, c.r, c.g, c.b, c.blend, c.vertices.size());
    }
}

void savePicture(const OffscreenCanvas& off, const std::string& dir, const char* phase) {
    if (dir.empty()) return;
    const std::string path =
        dir + "/salon_" + std::to_string(off.width()) + "x" + std::to_string(off.height()) + "_" + phase + ".png";
    if (!off.savePng(path)) std::printf("note: could not write %s\n", path.c_str());
}

// The idle salon: just entered, nothing touched; each frame's update and draw and the share of the
// output it redrew go to `out`. The last frame's SDL calls go to *last.
void idleFrames(Director& director, SdlCanvas& canvas, int frames, std::vector<Call>* last, Samples* out) {
    for (int k = 0; k < frames; ++k) {
        last->clear();
        canvas.recordCalls(k == frames - 1 ? last : nullptr);
        const auto t0 = bench::Clock::now();
        director.mainLoop(HeadlessDriver::kStep);
        SDL_RenderFlush(canvas.renderer());
        out->idle.push_back(bench::msSince(t0));
        out->idleRedrawn.push_back(canvas.stats().redrawn);
    }
    canvas.recordCalls(nullptr);
}

// Rubs the shampoo from the tray over the left side and then the right until both are done, and starts
// the shower. The salon lays itself out for its visible size, so the finger goes where its layout put
// things (positions as at 768 x 1024, scaled the way the salon scales them).
void stageBusyMoment(bench::Game& game, Level_Screen_1* s) {
    auto at = [s](float x, float y) { return Vec2(x * s->scale_x, y * s->scale_y); };
    game.down(at(130, 100));
    game.driver().frames(1);
    for (int i = 0; i < 130; ++i) {
        game.move(at(275.0f + float(i % 2), 450));
        game.driver().frames(1);
    }
    for (int i = 0; i < 140; ++i) {
        game.move(at(575.0f + float(i % 2), 450));
        game.driver().frames(1);
    }
    if (s->left_soaped != 1 || s->right_soaped != 1) std::printf("note: the shampoo did not finish\n");
    s->shower_pause();
    game.driver().frames(5);
}

// One round at one size: a new game, its idle salon and its busy moment, every frame added to `out`.
// `profile` lists the dearest calls; `shots` (empty: none) takes the last idle and busy frame.
void runRound(const Options& opt, bool profile, const std::string& shots, Samples* out) {
    const int w = out->w, h = out->h;
    bench::Game game(w, h);
    OffscreenCanvas off(w, h);
    SdlCanvas& canvas = *off.canvas();
    Director& director = Director::instance();
    director.setCanvas(&canvas);
    Level_Screen_1* s = game.enterSalon(60);
    if (!s) {
        std::printf("the salon did not start at %d x %d\n", w, h);
        out->ok = false;
        return;
    }
    Aside aside(canvas.renderer(), w, h);
    std::vector<Call> idleCalls;
    idleFrames(director, canvas, 60, &idleCalls, out);
    if (profile) {
        std::printf("\nIdle salon at %d x %d:", w, h);
        printDearest(aside, idleCalls);
    }
    savePicture(off, shots, "idle");
    stageBusyMoment(game, s);

    const int frames = opt.frames;
    std::vector<std::vector<Call>> recorded(static_cast<std::size_t>(frames));
    OneToOne oneToOne(canvas.renderer());
    for (int k = 0; k < frames; ++k) {
        // A new burst every 0.75 s, so one is always in the air (each lives about 0.85 s).
        if (k % 45 == 0) s->ParticalCleanStars();
        if (k > 0) {
            const std::vector<Call>& last = recorded[std::size_t(k - 1)];
            const std::vector<Call> flat = oneToOne.of(last);
            out->bare.push_back(aside.replay(last));
            out->floor.push_back(aside.replay(flat));
        }
        director.setCanvas(nullptr);
        const auto t0 = bench::Clock::now();
        director.mainLoop(HeadlessDriver::kStep);
        const double u = bench::msSince(t0);
        director.setCanvas(&canvas);
        canvas.recordCalls(&recorded[std::size_t(k)]);
        const auto t1 = bench::Clock::now();
        director.drawScene();
        SDL_RenderFlush(canvas.renderer());
        const double d = bench::msSince(t1);
        canvas.recordCalls(nullptr);
        out->busyRedrawn.push_back(canvas.stats().redrawn);
        if (k == frames - 1) savePicture(off, shots, "busy");
        out->update.push_back(u);
        out->draw.push_back(d);
        out->total.push_back(u + d);
        out->quads += canvas.stats().quads;
        out->batches += canvas.stats().batches;
        int p = 0;
        out->systems += liveParticleSystems(director.runningScene(), &p);
        out->particles += p;
    }
    director.setCanvas(nullptr);
    if (profile) printDearest(aside, recorded.back());
    const std::vector<double> round(out->total.end() - frames, out->total.end());
    std::printf("  round at %d x %d: busy frame %.3f ms median\n", w, h, bench::median(round));
}

// The medians of one size over its rounds, printed with their targets.
Result report(const Samples& in, const Options& opt) {
    Result res;
    res.w = in.w;
    res.h = in.h;
    res.ok = in.ok && !in.total.empty() && !in.bare.empty();
    if (!res.ok) return res;
    res.update = bench::median(in.update);
    res.draw = bench::median(in.draw);
    res.total = bench::median(in.total);
    res.bare = bench::median(in.bare);
    res.floor = bench::median(in.floor);
    res.idle = bench::median(in.idle);
    res.idleRedrawn = bench::median(in.idleRedrawn);
    res.busyRedrawn = bench::median(in.busyRedrawn);
    const double n = double(in.total.size());
    std::printf("\nOne salon frame, %d x %d, software renderer, %d frames in each of %d rounds\n", in.w, in.h,
                opt.frames, opt.rounds);
    std::printf("  per frame: %.0f quads, %.1f particle batches, %.1f live particle systems, %.0f particles\n",
                double(in.quads) / n, double(in.batches) / n, double(in.systems) / n, double(in.particles) / n);
    std::printf("  %-40s %8.3f ms median\n", "idle salon (update + draw)", res.idle);
    std::printf("  %-40s %8.3f ms median\n", "update (actions, timers, particles)", res.update);
    std::printf("  %-40s %8.3f ms median\n", "draw (scene graph + SDL)", res.draw);
    std::printf("  %-40s %8.3f ms median\n", "update + draw", res.total);
    std::printf("  %-40s %8.3f ms median\n", "bare loop of the same SDL calls", res.bare);
    std::printf("  %-40s %8.3f ms median\n", "floor: the same scene 1:1 at output size", res.floor);
    std::printf("  %-40s %7.1f %% idle, %.1f %% busy (median; the loops draw 100 %%)\n",
                "share of the output the game redrew", 100.0 * res.idleRedrawn, 100.0 * res.busyRedrawn);
    if (res.total < res.bare) {
        std::printf("  note: the canvas draws batches, 1:1 copies and clears itself (soft_raster.h); the bare loop\n"
                    "  and the floor are SDL's own drawing of the same calls, no longer the faster way\n");
    }
    res.ok &= bench::verdict("salon frame / bare SDL loop", res.total / res.bare, 1.2);
    res.ok &= bench::verdict("salon frame / 1:1 floor", res.total / res.floor, 1.2);
    res.ok &= bench::verdict("salon frame median / 16.7 ms", res.total / 16.7, 1.0);
    res.ok &= bench::verdict("salon update alone / 0.5 ms", res.update / 0.5, 1.0);
    return res;
}

bool parseSize(const char* text, std::pair<int, int>* size) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text, "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    *size = {w, h};
    return true;
}

// Returns false (after one line) on a flag it does not know or a bad value.
bool parse(int argc, char** argv, Options* opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help") {
            opt->help = true;
        } else if (arg == "--profile") {
            opt->profile = true;
        } else if (arg == "--frames" && hasValue) {
            opt->frames = std::max(10, std::atoi(argv[++i]));
        } else if (arg == "--rounds" && hasValue) {
            char* end = nullptr;
            const long rounds = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || rounds < 1 || rounds > 20) {
                std::fprintf(stderr, "salon_frame_bench: --rounds wants 1..20, not '%s'\n", argv[i]);
                return false;
            }
            opt->rounds = int(rounds);
        } else if (arg == "--shots" && hasValue) {
            opt->shots = argv[++i];
        } else if (arg == "--size" && hasValue) {
            std::pair<int, int> size;
            if (!parseSize(argv[++i], &size)) {
                std::fprintf(stderr, "salon_frame_bench: --size wants WxH (16..8192), not '%s'\n", argv[i]);
                return false;
            }
            opt->sizes.push_back(size);
        } else {
            std::fprintf(stderr, "salon_frame_bench: unknown or incomplete argument '%s'\n%s", arg.c_str(), kUsage);
            return false;
        }
    }
    return true;
}

// The growth of the frame with the pixels, and the idle salon at the largest size.
bool acrossSizes(const std::vector<Result>& r) {
    bool ok = true;
    ok &= bench::verdict("cost 1080 x 1920 / cost 768 x 1024 (pixels 2.64)", r[1].total / r[0].total, 2.64);
    ok &= bench::verdict("cost 1440 x 2560 / cost 768 x 1024 (pixels 4.69)", r[2].total / r[0].total, 4.7);
    ok &= bench::verdict("idle salon 1440 x 2560 / 8 ms", r[2].idle / 8.0, 1.0);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, &opt)) return 2;
    if (opt.help) {
        std::printf("%s"
                    "  Times the busy and the idle salon over N frames (default 150) at 768 x 1024, 1080 x 1920\n"
                    "  and 1440 x 2560, or at each --size given, beside a replay of the same SDL calls and a\n"
                    "  1:1 floor, and prints the medians with their targets; pinned to one core. The sizes take\n"
                    "  turns over --rounds rounds (default 6), each from a new game. --profile lists the most\n"
                    "  expensive SDL calls; --shots DIR writes the last idle and busy frame of each size.\n",
                    kUsage);
        return 0;
    }
    const bool all = opt.sizes.empty();
    if (all) opt.sizes = {{768, 1024}, {1080, 1920}, {1440, 2560}};
    // One core: the game and the software renderer both run on the main thread.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    const bool pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    std::printf("salon frames on the software renderer%s\n", pinned ? ", pinned to one core" : "");

    // Round r runs the sizes from the r-th on, so each size is first, middle and last in turn.
    std::vector<Samples> samples(opt.sizes.size());
    for (std::size_t i = 0; i < samples.size(); ++i) std::tie(samples[i].w, samples[i].h) = opt.sizes[i];
    for (int r = 0; r < opt.rounds; ++r) {
        const bool lastRound = r == opt.rounds - 1;
        for (std::size_t k = 0; k < samples.size(); ++k) {
            Samples& size = samples[(k + std::size_t(r)) % samples.size()];
            runRound(opt, opt.profile && r == 0, lastRound ? opt.shots : std::string(), &size);
        }
    }
    std::vector<Result> results;
    bool ok = true;
    for (const Samples& size : samples) {
        results.push_back(report(size, opt));
        ok &= results.back().ok;
    }
    if (all) {
        std::printf("\nAcross sizes\n");
        ok &= acrossSizes(results);
    }
    return ok ? 0 : 1;
}
