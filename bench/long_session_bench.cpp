// Long sessions: 20 full salon playthroughs in one scripted session (the scenario runner drives the
// game through the same input path a device uses): the cleaning, the scissors and the curly comb on both
// sides, hair and ear dye, the lice and the nail close-ups, every hair band, belt, locket and pair of eyes,
// three meals, then the restart item of the top menu. At the end of each playthrough we note the scene's
// node count, its live particle systems and the resident memory, and the frame cost of the playthrough.
// The frame cost is taken at seven fixed points of each playthrough, drawing the salon with the headless
// software renderer: machines shared with other work run at very different speeds from one minute to the
// next, so rather than absolute times (printed too) it compares two things that do not depend on that -
// the area SDL is asked to cover, and the time of our update (main-thread CPU time per frame) and drawing
// against a bare replay of the very same SDL calls measured right after each drawing.
// Targets: the last playthrough within 1.05 x of the first in each of the four.
#include <SDL.h>
#include <malloc.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/sdl_replay.h"
#include "platform/core/session_record.h"
#include "platform/particles/particle_system.h"
#include "platform/sdl/screenshot.h"
#include "tools/runner/script_runner.h"

namespace {

using namespace engine;
using salon_script::Session;

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double residentMiB() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

int particleSystems(Node* node) {
    int n = dynamic_cast<ParticleSystem*>(node) ? 1 : 0;
    for (const Ptr<Node>& c : node->children()) n += particleSystems(c.get());
    return n;
}

struct Playthrough {
    double updateMsPerFrame = 0, drawMs = 0, bareMs = 0, overhead = 0, coveredMpx = 0;
    long frames = 0;
    int nodes = 0, systems = 0, expectFailures = 0;
    double rssMiB = 0, heapMiB = 0;
    std::size_t audioRecord = 0;  // calls the audio engine keeps a record of
    double frameMs() const { return updateMsPerFrame + drawMs; }
    // The frame cost as the area SDL is asked to cover times what our frame costs per unit of SDL's own
    // time for it (drawing and update against the bare replay of the same calls, measured side by side),
    // so that a busy machine changes neither factor.
    double frameIndex() const { return bareMs > 0 ? coveredMpx * (overhead + updateMsPerFrame / bareMs) : 0; }
};

class LongSession {
  public:
    // Every sampled frame is drawn whole, as the bare replay it is measured against (the same still
    // frame eight times over would otherwise cost next to nothing after the first).
    LongSession() : off_(768, 1024) { off_.canvas()->setRetaining(false); }

    // Runs script text, timing the frames it steps; its expectations are checked after, untimed (they
    // read the runner's records, which grow with the session). A bad line ends the benchmark.
    void run(const std::string& script) {
        std::string steps, checks;
        std::istringstream lines(script);
        for (std::string line; std::getline(lines, line);) {
            (line.rfind("expect ", 0) == 0 ? checks : steps) += line + "\n";
        }
        const long before = frame();
        const double t0 = cpuMs();
        salon_script::Status status = session_.run(steps);
        updateMs_ += cpuMs() - t0;
        frames_ += frame() - before;
        if (status == salon_script::kOk && !checks.empty()) status = session_.run(checks);
        if (status == salon_script::kBadScript) {
            std::fprintf(stderr, "bad script: %s\n%s", session_.lastErrors().c_str(), script.c_str());
            std::exit(2);
        }
        if (status == salon_script::kExpectFailed) {
            ++expectFailures_;
            if (verbose_) std::fprintf(stderr, "%s", session_.lastErrors().c_str());
        }
    }

    // A few frames drawn where the playthrough stands (no game time passes).
    void sampleDraw() {
        off_.render();  // pictures new to this checkpoint are uploaded here, untimed
        SdlCanvas& canvas = *off_.canvas();
        for (int i = 0; i < 8; ++i) {
            std::vector<SdlCanvas::Call> calls;
            canvas.recordCalls(&calls);
            double t0 = cpuMs();
            off_.render();
            SDL_RenderFlush(canvas.renderer());
            const double draw = cpuMs() - t0;
            canvas.recordCalls(nullptr);
            // The bare replay once after the drawing and once before the next, half of each beside it.
            t0 = cpuMs();
            bench::replay(canvas.renderer(), calls);
            double bare = cpuMs() - t0;
            if (i % 2 == 1) {
                t0 = cpuMs();
                bench::replay(canvas.renderer(), calls);
                bare = 0.5 * (bare + cpuMs() - t0);
            }
            draws_.push_back(draw);
            bares_.push_back(bare);
            ratios_.push_back(draws_.back() / bares_.back());
            covered_.push_back(bench::coveredPixels(calls, 768, 1024) / 1e6);
        }
    }

    static std::string at(Node* node) { return bench::Game::at(node); }
    static bool onScreen(Node* node) { return bench::Game::onScreen(node); }
    // Tray pages forward until the tool's desk is on the tray (the pages wrap round).
    void toTray(Node* desk) {
        for (int i = 0; i < 6 && !onScreen(desk); ++i) run("tap 729 84\nwait 1.1\n");
        if (!onScreen(desk) && verbose_) std::fprintf(stderr, "a tool's desk is not on any tray page\n");
    }
    void dragOnto(Node* from, Node* to) { run("drag " + at(from) + " " + at(to) + " 10\nwait 0.2\n"); }

    void playthrough(bool first) {
        if (first) {
            run("screen 768 1024\nlaunch\nwait 2.5\ntap 393 160\nwait 1.5\nexpect scene == salon\n");
        }
        Level_Screen_1* s = bench::Game::salon();
        // Cleaning: shampoo both sides, the shower, the dryer, the comb.
        run(R"(
down 130 100
move 275 450 130
move 575 450 130
up 575 450
tap 400 933
wait 3.2
down 270 75
move 365 475 130
move 665 475 130
up 665 475
down 440 55
move 365 480 130
move 665 480 130
up 665 480
expect all_tools_unlocked == 1
)");
        sampleDraw();
        // Scissors on both sides, then the curly comb on both.
        run(R"(
down 610 70
move 305 410 256
up 305 410
down 610 70
move 605 410 256
up 605 410
expect left_medium == 1
expect right_medium == 1
)");
        toTray(s->curly_desk.get());
        run(R"(
down 470 50
move 315 480 256
up 315 480
down 470 50
move 615 480 256
up 615 480
expect left_curly == 1
expect right_curly == 1
)");
        sampleDraw();
        // The lice close-up (on the same tray page as the curly comb).
        run("down 290 60\nmove 435 765\nup 435 765\nwait 1.2\nexpect overlay_open == 1\n");
        s = bench::Game::salon();
        for (Node* louse : {s->big_ju_3.get(), s->big_ju_1.get(), s->big_ju_2.get()}) {
            run("tap " + at(louse) + "\n");
        }
        run("wait 1.05\nwait 1.1\nexpect lice_done == 1\n");
        sampleDraw();
        // Hair dye on the left side and ear colour on the right.
        toTray(s->hair_dye_brush.get());
        run(R"(
down 270 120
move 350 625
up 350 625
tap 455 230
wait 3.1
down 550 50
move 650 675
up 650 675
tap 718 230
tap 455 230
wait 3.1
expect color_index == 7
)");
        sampleDraw();
        // The nail close-up.
        toTray(s->nail_cutter_desk.get());
        run(R"(
down 180 80
move 480 177
up 480 177
wait 1.1
down 640 250
move 387 380 2
move 475 341 2
move 593 338 2
move 682 380 2
move 387 380 2
wait 2.1
move 387 380 2
move 475 341 2
move 593 338 2
move 682 380 2
up 682 380
wait 2.2
expect nail_4_cut == 1
expect overlay_open == 0
expect listeners_paused == false
)");
        sampleDraw();
        // Every accessory: each family's panel, every thumbnail on every page, then its close button.
        struct Family {
            Node* desk;
            Node* target;
            int slots, pages;
        };
        s = bench::Game::salon();
        const Family families[] = {{s->hair_band_desk.get(), s->worn_hair_band.get(), 5, 3},
                                   {s->belt_desk.get(), s->worn_belt.get(), 4, 3},
                                   {s->locket_desk.get(), s->worn_locket.get(), 5, 3},
                                   {s->eye_desk.get(), s->eye.get(), 5, 3}};
        for (const Family& f : families) {
            toTray(f.desk);
            dragOnto(f.desk, f.target);
            run("expect overlay_open == 1\n");
            std::string picks;
            for (int page = 0; page < f.pages; ++page) {
                for (int i = 0; i < f.slots; ++i) {
                    const int x = f.slots == 5 ? 164 + 110 * i : 165 + 145 * i;
                    picks += "tap " + std::to_string(x) + " 230\nwait 0.3\n";
                }
                if (page + 1 < f.pages) picks += "tap 718 230\n";
            }
            run(picks + "tap 665 310\nwait 0.3\nexpect overlay_open == 0\n");
        }
        run("expect worn_hair_band.image == hair_band_15.png\nexpect worn_belt.image == belt_12.png\n"
            "expect worn_locket.image == Locket_15.png\nexpect eye.image == eye_15.png\n");
        sampleDraw();
        // Three meals, one from each page.
        toTray(s->food_tray_desk.get());
        dragOnto(s->food_tray_desk.get(), s->food_dot.get());
        run("tap 274 230\nwait 2\ntap 718 230\ntap 384 230\nwait 2\ntap 718 230\ntap 604 230\nwait 2\n"
            "expect chosen_food == 15\ntap 665 310\nwait 0.3\n");
        sampleDraw();
    }

    // The top menu's restart: open the drop-down, tap restart, through the fade to a settled new salon.
    void restart() {
        Level_Screen_1* s = bench::Game::salon();
        run("tap " + at(s->settings_item.get()) + "\nwait 1.2\n");
        s = bench::Game::salon();
        run("tap " + at(s->restart_item.get()) + "\nwait 2\nexpect scene == salon\n");
    }

    Playthrough take() {
        // The log lines and the audio engine's record of every call are what the runner's expectations
        // read; they grow with the session (the audio record without bound, about 0.13 MiB a playthrough
        // here), so each playthrough starts them anew and the figures are the game's own. The record
        // is taken before it is cleared, for the line below.
        const std::size_t audioCalls = engine::sessionRecord().audioCalls().size();
        log::clear();
        AudioEngine::instance().clearRecord();
        Playthrough p;
        p.frames = frames_;
        p.updateMsPerFrame = frames_ ? updateMs_ / double(frames_) : 0;
        p.drawMs = bench::median(draws_);
        p.bareMs = bench::median(bares_);
        p.overhead = bench::median(ratios_);
        p.coveredMpx = bench::sum(covered_) / double(std::max<std::size_t>(1, covered_.size()));
        p.nodes = session_.value("node_count").is_number() ? session_.value("node_count").get<int>() : -1;
        Scene* scene = Director::instance().runningScene();
        p.systems = scene ? particleSystems(scene) : 0;
        p.audioRecord = audioCalls;
        p.rssMiB = residentMiB();
        const struct mallinfo2 mi = mallinfo2();
        p.heapMiB = double(mi.uordblks + mi.hblkhd) / 1048576.0;
        p.expectFailures = expectFailures_;
        frames_ = 0;
        updateMs_ = 0;
        draws_.clear();
        bares_.clear();
        ratios_.clear();
        covered_.clear();
        expectFailures_ = 0;
        return p;
    }

    void setVerbose(bool v) { verbose_ = v; }

  private:
    long frame() const {
        const nlohmann::json f = session_.value("frame");
        return f.is_number() ? f.get<long>() : 0;
    }

    Session session_;
    OffscreenCanvas off_;
    std::vector<double> bares_, ratios_, covered_;
    long frames_ = 0;
    double updateMs_ = 0;
    std::vector<double> draws_;
    int expectFailures_ = 0;
    bool verbose_ = true;
};

}  // namespace

int main(int argc, char** argv) {
    bench::requireAssets();
    // One core, as a device's main thread: the machine's other work then moves us less.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    sched_setaffinity(0, sizeof one, &one);
    int count = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--playthroughs") == 0 && i + 1 < argc)
            count = std::max(2, std::atoi(argv[++i]));
    }
    log::setEcho(false);
    std::vector<Playthrough> all;
    {
        LongSession session;
        for (int i = 0; i < count; ++i) {
            session.setVerbose(i == 0);
            session.playthrough(i == 0);
            all.push_back(session.take());
            const Playthrough& p = all.back();
            std::printf(
                "playthrough %2d: %5ld frames, update %.3f ms/frame, draw %.2f ms (%.3f x bare, %.2f Mpx), "
                "frame index %.3f, %d nodes, %d particle systems, %.1f MiB resident (%.1f MiB allocated, %zu "
                "audio calls recorded)%s\n",
                i + 1, p.frames, p.updateMsPerFrame, p.drawMs, p.overhead, p.coveredMpx, p.frameIndex(),
                p.nodes, p.systems, p.rssMiB, p.heapMiB, p.audioRecord,
                p.expectFailures ? " (some expectations failed)" : "");
            std::fflush(stdout);
            session.restart();
        }
    }
    const Playthrough& a = all.front();
    const Playthrough& z = all.back();
    int failures = 0;
    for (const Playthrough& p : all) failures += p.expectFailures;
    std::printf("\nLong session: %d playthroughs, last against first\n", count);
    std::printf("  the script's expectations: %s\n",
                failures ? "SOME FAILED (the playthroughs are not what they claim)"
                         : "all held in every playthrough");
    bool ok = failures == 0;
    ok &= bench::verdict("scene node count", double(z.nodes) / double(a.nodes), 1.05);
    ok &= bench::verdict("live particle systems",
                         double(std::max(z.systems, 1)) / double(std::max(a.systems, 1)), 1.05);
    ok &= bench::verdict("resident memory", z.rssMiB / a.rssMiB, 1.05);
    std::printf("  frame cost: first %.2f ms, last %.2f ms (%.3f x in absolute time)\n", a.frameMs(),
                z.frameMs(), z.frameMs() / a.frameMs());
    ok &= bench::verdict("frame cost (covered area x cost against bare SDL)", z.frameIndex() / a.frameIndex(),
                         1.05);
    return ok ? 0 : 1;
}
