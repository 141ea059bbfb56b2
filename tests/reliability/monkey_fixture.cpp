#include "monkey_fixture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <type_traits>
#include <vector>

#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/menu.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/session_record.h"
#include "platform/particles/particle_system.h"
#include "salon/level_screen_1.h"
#include "title/hello_world.h"
#include "tools/runner/script_runner.h"

namespace monkey {

namespace {

using engine::Director;
using engine::Node;
using engine::Vec2;
using L = Level_Screen_1;
using SpriteMember = SpriteRef L::*;

// Longest legitimate touch lock: the shower (3 s) and the colour and meal animations are shorter.
constexpr double kMaxLockSeconds = 10.0;
// Nodes a scene may hold beyond its fresh count and its live particle bursts: finished bursts wait
// for their next update to leave, and a burst made in the frame's last step has not emitted yet.
constexpr int kNodeSlack = 12;
// The fade of home, back key and restart is 0.5 s; its new screen must be up within this many frames.
constexpr long kLivenessFrames = 45;
// Once its cleaning chain is done, a salon is used for about this many events before a liveness probe
// ends it; one that does not get through the chain ends after kChainEventsMax.
// Moves of a hair stroke meant to complete a change (254 moves over one side).
constexpr long kLongStroke = 420;
constexpr long kSalonEventsMin = 400, kSalonEventsMax = 850, kChainEventsMax = 3000;

// Deterministic across compilers and standard libraries: the seed means the same input everywhere.
class Rng {
  public:
    ENGINE_WRAPS_ON_PURPOSE explicit Rng(std::uint64_t seed)
        : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    ENGINE_WRAPS_ON_PURPOSE std::uint64_t next() {
        // splitmix64
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // [lo, hi]
    long range(long lo, long hi) { return lo + long(next() % std::uint64_t(hi - lo + 1)); }
    bool chance(double p) { return unit() < p; }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    double jitter(double spread) { return (unit() + unit() + unit() - 1.5) * spread; }
    // Index into weights, proportional to them; -1 when all are zero.
    int pick(const std::vector<double>& weights) {
        double total = 0;
        for (double w : weights) total += w;
        if (total <= 0) return -1;
        double r = unit() * total;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (r < weights[i]) return int(i);
            r -= weights[i];
        }
        return int(weights.size()) - 1;
    }

  private:
    std::uint64_t s_;
};

// A tray tool: the sprite a touch takes it from, its id, how it is enabled and the tray phase it is on.
struct TrayTool {
    int id;
    SpriteMember desk;
    int L::*flag;
    int enabledWhen;  // the flag's value that lets the tool be taken
    int phase;
};

const TrayTool kTrayTools[] = {
    {1, &L::shampoo_desk, &L::shampoo_done, 0, 1},
    {2, &L::dryer_desk, &L::dryer_enabled, 1, 1},
    {3, &L::comb_desk, &L::comb_enabled, 1, 1},
    {4, &L::scissor_desk, &L::scissor_enabled, 1, 1},
    {5, &L::grow_spray_desk, &L::grow_spray_enabled, 1, 2},
    {6, &L::ju_comb, &L::ju_comb_enabled, 1, 2},
    {7, &L::curly_desk, &L::curly_enabled, 1, 2},
    {8, &L::straightener_desk, &L::straightener_enabled, 1, 2},
    {9, &L::hair_dye_box, &L::hair_dye_enabled, 1, 3},
    {9, &L::hair_dye_brush, &L::hair_dye_enabled, 1, 3},
    {10, &L::ear_color_bottle, &L::ear_color_enabled, 1, 3},
    {10, &L::ear_color_brush, &L::ear_color_enabled, 1, 3},
    {11, &L::nail_cutter_desk, &L::nail_cutter_enabled, 1, 4},
    {12, &L::hair_band_desk, &L::hair_band_enabled, 1, 4},
    {13, &L::belt_desk, &L::belt_enabled, 1, 4},
    {14, &L::locket_desk, &L::locket_enabled, 1, 5},
    {15, &L::eye_box, &L::eye_enabled, 1, 5},
    {16, &L::food_tray_desk, &L::food_enabled, 1, 5},
};

// Where a held tool does its work, and the contact dot's offset from the finger (design units), so the
// rub lands the dot, not the finger, on the target. `name` is the reach table's.
struct ToolWork {
    int id;
    const char* name;
    Vec2 dot;
    std::vector<SpriteMember> targets;
};

const std::vector<ToolWork>& toolWork() {
    static const std::vector<ToolWork> work = {
        {1, "shampoo", {-40, 110}, {&L::left_side_zone, &L::right_side_zone}},
        {2, "dryer", {-130, 85}, {&L::left_side_zone, &L::right_side_zone}},
        {3, "comb", {-130, 80}, {&L::left_side_zone, &L::right_side_zone}},
        {4, "scissors", {-70, 150}, {&L::left_side_zone, &L::right_side_zone}},
        {5, "grow spray", {-50, 160}, {&L::left_side_zone, &L::right_side_zone}},
        {6, "lice comb", {0, 0}, {&L::small_ju_1, &L::small_ju_2, &L::small_ju_3}},
        {7, "curly comb", {-80, 80}, {&L::left_side_zone, &L::right_side_zone}},
        {8, "straightener", {-110, 90}, {&L::left_side_zone, &L::right_side_zone}},
        {9, "hair dye brush", {-100, 100}, {&L::left_hair_dye_zone, &L::right_hair_dye_zone}},
        {10, "ear colour brush", {-100, 100}, {&L::left_ear_dye_zone, &L::right_ear_dye_zone}},
        {11, "nail cutter", {-140, -70}, {&L::left_nail, &L::right_nail}},
        {12, "hair band", {0, 0}, {&L::worn_hair_band}},
        {13, "belt", {0, 0}, {&L::worn_belt}},
        {14, "locket", {0, 0}, {&L::worn_locket}},
        {15, "eye", {0, 0}, {&L::eye}},
        {16, "food", {0, 0}, {&L::food_dot}},
        {100,
         "close-up cutter",
         {-140, -70},
         {&L::left_cut_nail_2, &L::left_cut_nail_1, &L::left_cut_nail_1_2, &L::left_cut_nail_1_1,
          &L::right_cut_nail_2, &L::right_cut_nail_1, &L::right_cut_nail_1_2, &L::right_cut_nail_1_1}},
    };
    return work;
}

const ToolWork* workOf(int tool) {
    for (const ToolWork& w : toolWork())
        if (w.id == tool) return &w;
    return nullptr;
}

bool isHairTool(int tool) { return tool == 4 || tool == 5 || tool == 7 || tool == 8; }
bool isRubbed(int tool) { return (tool >= 1 && tool <= 5) || tool == 7 || tool == 8; }

// The nails of the close-up: the tip, the piece cut after it, the flags and the timer between them.
struct Nail {
    SpriteMember tip, piece;
    int L::*ready;
    int L::*cut;
    void (L::*readyTimer)(float);
};

const Nail kNails[] = {
    {&L::left_cut_nail_2, &L::left_cut_nail_1, &L::nail_1_ready, &L::nail_1_cut, &L::few_secound_1},
    {&L::left_cut_nail_1_2, &L::left_cut_nail_1_1, &L::nail_2_ready, &L::nail_2_cut, &L::few_secound_2},
    {&L::right_cut_nail_2, &L::right_cut_nail_1, &L::nail_3_ready, &L::nail_3_cut, &L::few_secound_3},
    {&L::right_cut_nail_1_2, &L::right_cut_nail_1_1, &L::nail_4_ready, &L::nail_4_cut, &L::few_secound_4},
};

// A thumbnail family of the panel, the flag that says it is shown, and its name in the reach table.
struct Family {
    const char* name;
    int L::*shows;
    ThumbArray L::*thumbs;
    bool closable;
};

const Family kFamilies[] = {
    {"hair bands", &L::panel_shows_hair_bands, &L::hair_band_thumbs, true},
    {"belts", &L::panel_shows_belts, &L::belt_thumbs, true},
    {"lockets", &L::panel_shows_lockets, &L::locket_thumbs, true},
    {"eyes", &L::panel_shows_eyes, &L::eye_thumbs, true},
    {"foods", &L::panel_shows_foods, &L::food_thumbs, true},
    {"hair colours", &L::panel_shows_hair_colors, &L::hair_color_thumbs, false},
    {"ear colours", &L::panel_shows_ear_colors, &L::ear_color_thumbs, false},
};

// The hair of both sides as the style model keeps it; a completed change alters it.
using HairFlags = std::array<int, 8>;
HairFlags hairFlags(const L& s) {
    return {s.left_short, s.left_medium, s.left_long, s.left_curly,
            s.right_short, s.right_medium, s.right_long, s.right_curly};
}

// Whether a hair tool can still change side `left` (0 right, 1 left) of this hair.
bool canChange(int tool, const HairFlags& h, int left) {
    const int* side = h.data() + (left ? 0 : 4);  // short, medium, long, curly
    switch (tool) {
        case 4: return side[1] == 1 || side[2] == 1;
        case 5: return side[0] == 1 || side[1] == 1;
        case 7: return side[3] == 0;
        case 8: return side[3] == 1;
        default: return false;
    }
}

std::string toolFigure(const ToolWork& w) {
    return "tool " + std::to_string(w.id) + " (" + w.name + ") taken and used";
}
std::string changeFigure(const ToolWork& w) { return "changes by the " + std::string(w.name); }
std::string pickFigure(const Family& f) { return "picks from " + std::string(f.name); }
const char* const kNailOpened = "nail close-up opened";
const char* const kNailFinished = "nail close-up finished";
const char* const kLiceOpened = "lice close-up opened";
const char* const kLiceFinished = "lice close-up finished";

Vec2 worldCentre(const Node* n) {
    engine::Rect box = n->boundingBox();
    Vec2 mid(box.midX(), box.midY());
    return n->parent() ? n->parent()->convertToWorldSpace(mid) : mid;
}

// A point well inside the node's box, in world space.
Vec2 pointIn(const Node* n, Rng& rng) {
    engine::Rect box = n->boundingBox();
    Vec2 p(float(box.minX() + box.size.width * rng.between(0.2, 0.8)),
           float(box.minY() + box.size.height * rng.between(0.2, 0.8)));
    return n->parent() ? n->parent()->convertToWorldSpace(p) : p;
}

bool overlaps(const SpriteRef& a, const SpriteRef& b) {
    return a && b && a->boundingBox().intersectsRect(b->boundingBox());
}

// The side test the game makes for a rubbed tool: its contact dot over either side of the cat.
bool dotOnCat(const L& s, const SpriteRef& dot) {
    return overlaps(dot, s.left_side_zone) || overlaps(dot, s.right_side_zone);
}

// Salon and title layers of one scene.
struct Layers {
    Level_Screen_1* salon = nullptr;
    HelloWorld* title = nullptr;
    int count = 0;
};

Layers layersOf(const engine::Scene* scene) {
    Layers out;
    if (!scene) return out;
    for (const auto& child : scene->children()) {
        if (auto* s = dynamic_cast<Level_Screen_1*>(child.get())) {
            out.salon = s;
            ++out.count;
        } else if (auto* t = dynamic_cast<HelloWorld*>(child.get())) {
            out.title = t;
            ++out.count;
        }
    }
    return out;
}

// Every node of a scene, and how many of them are particle bursts still at work (a burst leaves its
// parent by itself once it has finished and its last particle has died).
struct Census {
    int nodes = 0;
    int liveBursts = 0;
    std::string badOpacity;
};

void takeCensus(const Node* node, Census& c) {
    ++c.nodes;
    if (c.badOpacity.empty() && (node->opacity() < 0 || node->opacity() > 255))
        c.badOpacity = std::string("a ") + node->typeName() + " has opacity " + std::to_string(node->opacity());
    if (auto* p = dynamic_cast<const engine::ParticleSystem*>(node)) {
        if (p->definition().duration >= 0 && (p->isActive() || p->particleCount() > 0)) ++c.liveBursts;
    }
    for (const auto& child : node->children()) takeCensus(child.get(), c);
}

std::string fmt(const char* format, double x, double y) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, x, y);
    return buf;
}

// Engine warnings, grouped by their text without numbers and quoted names' digits.
std::string warningKey(const std::string& text) {
    std::string key;
    bool digits = false;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-') {
            if (!digits) key += '#';
            digits = true;
        } else {
            key += c;
            digits = false;
        }
        if (key.size() > 90) break;
    }
    return key;
}

class Monkey {
  public:
    Monkey(const Config& config, Result& result) : config_(config), result_(result) {
        for (const ReachFloor& f : reachFloors()) result_.reach[f.name] = 0;
    }

    void run() {
        long episode = 0;
        while (result_.events < config_.events && !result_.failed) {
            long budget = std::min(config_.episodeEvents, config_.events - result_.events);
            runEpisode(episode++, budget);
        }
    }

  private:
    // ---- one episode: a fresh launch and `budget` events ----
    void runEpisode(long episode, long budget) {
        episode_ = episode;
        ++result_.episodes;
        rng_ = std::make_unique<Rng>(config_.seed * 1000003ull + std::uint64_t(episode));
        std::filesystem::create_directories(config_.outDir);
        char name[128];
        std::snprintf(name, sizeof name, "monkey-seed-%llu-episode-%ld.txt",
                      static_cast<unsigned long long>(config_.seed), episode);
        path_ = (std::filesystem::path(config_.outDir) / name).string();
        file_ = std::fopen(path_.c_str(), "w");
        tail_.clear();
        learnedListeners_.clear();
        freshNodes_.clear();
        callsScanned_ = 0;
        fileOfId_.clear();
        lockSince_ = -1;
        lastSalon_ = nullptr;
        track_ = Tracking{};
        goal_ = nullptr;
        goalSalon_ = nullptr;
        episodeEnd_ = result_.events + budget;

        salon_script::Session session;
        session_ = &session;
        comment("monkey seed " + std::to_string(config_.seed) + ", episode " + std::to_string(episode));
        comment("replay: salon-script --seed 1 THIS_FILE");
        static const int kScreens[][2] = {{768, 1024}, {768, 1024}, {1080, 1920}, {1536, 2048}, {1024, 768}};
        const auto& screen = kScreens[rng_->range(0, 4)];
        line("screen " + std::to_string(screen[0]) + " " + std::to_string(screen[1]), false);
        line("launch", false);
        while (!result_.failed && result_.events < episodeEnd_) step();
        endPickup();
        collectWarnings();
        result_.finalState = session.dumpLine();
        session_ = nullptr;
        if (file_) std::fclose(file_);
        file_ = nullptr;
        if (!result_.failed && !config_.keepScripts) std::filesystem::remove(path_);
    }

    void comment(const std::string& text) { write("# " + text); }

    void write(const std::string& text) {
        if (file_) {
            std::fputs(text.c_str(), file_);
            std::fputc('\n', file_);
            // Written through at once, so the file holds every line up to a crash.
            std::fflush(file_);
        }
        tail_.push_back(text);
        if (tail_.size() > 40) tail_.pop_front();
    }

    // Runs one script line; `event` lines are input events, after each of which the invariants hold.
    void line(const std::string& text, bool event = true) {
        if (result_.failed) return;
        write(text);
        const long framesBefore = Director::instance().frameCount();
        const Before before = snapshot();
        salon_script::Status status = session_->run(text);
        // A scene replacement asked for by this line's input is only pending until a frame runs; the
        // new scene already exists then, so the count of screens is judged after frames only.
        framesRan_ = Director::instance().frameCount() != framesBefore;
        if (status == salon_script::kBadScript) {
            fail("the runner refused a generated line: " + session_->lastErrors());
            return;
        }
        checkLock();
        track(before, text.rfind("up ", 0) == 0);
        if (!event) {
            if (framesRan_) checkScenes(now());
            return;
        }
        ++result_.events;
        if (config_.afterEvent) config_.afterEvent(result_.events);
        check();
    }

    void frames(long n) {
        if (n > 0) line("frames " + std::to_string(n), false);
    }

    void gap() {
        double r = rng_->unit();
        if (r < 0.55) return;
        if (r < 0.88) return frames(rng_->range(1, 3));
        if (r < 0.98) return frames(rng_->range(4, 30));
        frames(rng_->range(31, 240));
    }

    void fail(const std::string& what) {
        if (result_.failed) return;
        result_.failed = true;
        char where[160];
        std::snprintf(where, sizeof where, "seed %llu, episode %ld, event %ld (of the run): ",
                      static_cast<unsigned long long>(config_.seed), episode_, result_.events);
        result_.failure = where + what;
        write("# fault: " + what);
        result_.scriptPath = path_;
        std::string tail;
        for (const std::string& t : tail_) tail += t + "\n";
        result_.scriptTail = tail;
    }

    // ---- what is on screen ----
    struct Now {
        engine::Scene* running = nullptr;
        engine::TransitionFade* fade = nullptr;
        bool transition = false;
        Layers shown;  // the running scene's layers, or the incoming scene's during a fade
        Layers outgoing;
        // The salon that takes input now: shown and not in a fade.
        Level_Screen_1* salon() const { return transition ? nullptr : shown.salon; }
    };

    Now now() const {
        Now n;
        Director& d = Director::instance();
        n.running = d.runningScene();
        n.fade = dynamic_cast<engine::TransitionFade*>(n.running);
        n.transition = d.isInTransition() || n.fade;
        if (n.fade) {
            n.shown = layersOf(n.fade->inScene());
            n.outgoing = layersOf(n.fade->outScene());
        } else {
            n.shown = layersOf(n.running);
        }
        return n;
    }

    bool onScreen(const Node* node) const {
        if (!node || !node->isRunning() || !node->isVisible()) return false;
        Vec2 c = worldCentre(node);
        engine::Size size = Director::instance().visibleSize();
        return c.x >= 0 && c.y >= 0 && c.x <= size.width && c.y <= size.height;
    }

    bool fingerDown() const { return Director::instance().events().isTouchActive(); }
    bool paused(const Level_Screen_1& s) const { return Director::instance().events().isPausedFor(&s); }
    // A close-up (nails or lice) is open: the tray and the menu are out of play.
    static bool closeUpOpen(const Level_Screen_1& s) { return s.phase == 0 && s.overlay_open == 1; }
    // The family the thumbnail panel shows now, or null when the panel is away.
    const Family* panelFamily(const Level_Screen_1& s) const {
        if (!onScreen(s.thum_pnl.get())) return nullptr;
        for (const Family& f : kFamilies)
            if (s.*f.shows == 1) return &f;
        return nullptr;
    }

    // ---- the generator ----
    void step() {
        Now n = now();
        if (n.transition) return duringFade();
        if (n.shown.salon) return inSalon(*n.shown.salon);
        if (n.shown.title) return inTitle(*n.shown.title);
        // Nothing known is shown (a failed construction): keep poking, the invariants will say.
        tapAt(randomPoint());
    }

    Vec2 randomPoint() {
        engine::Size size = Director::instance().visibleSize();
        return Vec2(float(rng_->between(0, size.width)), float(rng_->between(0, size.height)));
    }

    void tapAt(Vec2 p) {
        line(fmt("down %.1f %.1f", p.x, p.y));
        if (rng_->chance(0.7)) frames(rng_->range(1, 4));
        line(fmt("up %.1f %.1f", p.x, p.y));
        gap();
    }

    void duringFade() {
        // Taps and keys while nothing may take them.
        double r = rng_->unit();
        if (r < 0.5) {
            tapAt(randomPoint());
        } else if (r < 0.6) {
            line("key back");
        } else {
            frames(rng_->range(1, 8));
        }
    }

    void inTitle(HelloWorld& t) {
        lastSalon_ = nullptr;
        switch (rng_->pick({10, 1, 1, 1.5, 0.3, 0.5, 1})) {
            case 0:
                if (t.play_btn) tapAt(pointIn(t.play_btn.get(), *rng_));
                if (rng_->chance(0.3)) tapAt(randomPoint());  // a second tap as the fade starts
                break;
            case 1:
                if (t.more_btn) tapAt(pointIn(t.more_btn.get(), *rng_));
                break;
            case 2:
                if (t.rate_btn) tapAt(pointIn(t.rate_btn.get(), *rng_));
                break;
            case 3:
                tapAt(randomPoint());
                break;
            case 4:
                line("key back");
                break;
            case 5:
                backgroundTrip();
                break;
            default:
                frames(rng_->range(10, 90));
                break;
        }
    }

    void backgroundTrip() {
        line("background");
        frames(rng_->range(0, 5));
        if (rng_->chance(0.1)) tapAt(randomPoint());  // input while away goes nowhere
        line("foreground");
        gap();
    }

    void inSalon(Level_Screen_1& s) {
        if (&s != lastSalon_) {
            lastSalon_ = &s;
            ++result_.salonsBuilt;
            salonStart_ = result_.events;
            unlockedAt_ = -1;
            salonBudget_ = rng_->range(kSalonEventsMin, kSalonEventsMax);
        }
        if (unlockedAt_ < 0 && s.all_tools_unlocked == 1) unlockedAt_ = result_.events;
        // Mostly waiting out a touch lock, with some mashing through it.
        if (paused(s)) return rng_->chance(0.85) ? frames(rng_->range(5, 40)) : quickTaps(s);
        // The budget counts from the end of the cleaning chain, which every salon has to go through.
        const bool due = (unlockedAt_ < 0 ? result_.events - salonStart_ >= kChainEventsMax
                                          : result_.events - unlockedAt_ >= salonBudget_) ||
                         rng_->chance(0.0002);
        if (due && probeReady(s)) return probe(s);
        // Weights: work toward something, grab anything on the tray, tap something, stray moves, a
        // cancelled touch, back key, background, a long wait, a burst of quick taps.
        switch (rng_->pick({94, 1, 2, 0.5, 1, 0.1, 0.5, 0.5, 1})) {
            case 0:
                return work(s);
            case 1:
                return grabAnything(s);
            case 2:
                return tapSomething(s);
            case 3:
                for (long i = rng_->range(1, 5); i > 0; --i) {
                    Vec2 p = randomPoint();
                    line(fmt("move %.1f %.1f", p.x, p.y));
                }
                return;
            case 4:
                return cancelledTouch();
            case 5:
                line("key back");
                return gap();
            case 6:
                return backgroundTrip();
            case 7:
                return frames(rng_->range(60, 300));
            default:
                return quickTaps(s);
        }
    }

    void cancelledTouch() {
        Vec2 p = randomPoint();
        line(fmt("down %.1f %.1f", p.x, p.y));
        for (long i = rng_->range(0, 6); i > 0; --i) {
            p = randomPoint();
            line(fmt("move %.1f %.1f", p.x, p.y));
        }
        line(fmt("cancel %.1f %.1f", p.x, p.y));
        gap();
    }

    void quickTaps(Level_Screen_1& s) {
        for (long i = rng_->range(2, 4); i > 0 && !result_.failed; --i) {
            Vec2 p = rng_->chance(0.5) ? randomPoint() : tapTarget(s);
            line(fmt("down %.1f %.1f", p.x, p.y));
            line(fmt("up %.1f %.1f", p.x, p.y));
            if (rng_->chance(0.5)) frames(1);
            if (!now().salon()) return;
        }
    }

    // Whatever the salon offers next: a close-up's work, a pick from the panel, the shower, or a tool
    // that can be used now, stepping the tray to it first if it lies on another page.
    void work(Level_Screen_1& s) {
        if (fingerDown()) {
            // A finger left down by an earlier touch: lift it where it is, nothing to aim for.
            Vec2 p = randomPoint();
            return line(fmt("up %.1f %.1f", p.x, p.y));
        }
        if (closeUpOpen(s)) return onScreen(s.nail_cutter.get()) ? cutNails(s) : removeLice(s);
        if (const Family* f = panelFamily(s)) return pickFromPanel(s, *f);
        if (s.shower_enabled == 1 && rng_->chance(0.8)) {
            if (s.phase != 1) return stepTrayTo(s, 1);
            if (onScreen(s.shower.get())) return tapAt(pointIn(s.shower.get(), *rng_));
        }
        // A tool chosen on another page stays the aim while the tray steps to it.
        if (!goal_ || goalSalon_ != &s || want(s, *goal_) <= 0) goal_ = chooseTool(s);
        goalSalon_ = &s;
        const TrayTool* t = goal_;
        if (!t) return tapSomething(s);
        if (s.phase != t->phase) return stepTrayTo(s, t->phase);
        const Node* desk = (s.*t->desk).get();
        if (!onScreen(desk)) return tapAt(randomPoint());  // still sliding in
        goal_ = nullptr;
        useTool(s, *t);
    }

    void stepTrayTo(Level_Screen_1& s, int phase) {
        const Node* button = (s.phase < phase ? s.next_btn : s.prev_btn).get();
        tapAt(button ? pointIn(button, *rng_) : randomPoint());
    }

    // How much a tool is wanted now: the cleaning chain and the close-ups gate the rest; the others by
    // how rarely they have been used so far, so every tool gets its share.
    // How far a reach figure lags behind half again its floor (scaled to this run): 2 when nothing yet,
    // 1 on target, down to 0.1 well past it. The weights below use it so the monkey's effort goes where
    // its reach is short.
    double need(const std::string& figure) const {
        double floor = 0;
        for (const ReachFloor& f : reachFloors())
            if (f.name == figure) floor = double(f.per200k) * double(std::max(1L, result_.plannedEvents)) / 200000.0;
        if (floor <= 0) return 1;
        return std::clamp(2.0 - double(result_.reach.at(figure)) / (1.5 * floor), 0.1, 2.0);
    }

    // How much a tool is wanted now: the cleaning chain and the lice gate the rest and come once a
    // salon; the others by how far their figures lag.
    double want(const Level_Screen_1& s, const TrayTool& t) const {
        if (s.*t.flag != t.enabledWhen) return 0;
        if (t.id <= 3) return 30;
        if (t.id == 6) return onScreen(s.small_ju_1.get()) ? 60 : 0.2;
        const ToolWork* w = workOf(t.id);
        double weight = 6.0 * need(toolFigure(*w));
        if (t.id == 11) {
            const bool nailLeft = onScreen(s.left_nail.get()) || onScreen(s.right_nail.get());
            weight = nailLeft ? 10.0 * need(kNailFinished) : 0.2;
        }
        if (isHairTool(t.id)) weight *= hairBoost(s, t.id);
        if (t.id == 13 && s.belt_chosen == 0) weight *= 2;  // the lockets wait for a belt
        if (t.id == 14) weight *= s.belt_chosen == 1 ? 2 : 0.05;  // lockets answer once a belt is worn
        // Stepping the tray costs a second's lock per page: nearer tools first.
        return weight * (s.phase == t.phase ? 2.0 : std::abs(s.phase - t.phase) == 1 ? 1.0 : 0.6);
    }

    // A hair tool that can change something comes first while its changes lag; the scissors and the
    // curly comb also while the tool that can only follow them (grow spray, straightener) lags.
    double hairBoost(const Level_Screen_1& s, int tool) const {
        const HairFlags h = hairFlags(s);
        if (!canChange(tool, h, 1) && !canChange(tool, h, 0)) return 1;
        const double own = need(changeFigure(*workOf(tool)));
        const int follower = tool == 4 ? 5 : tool == 7 ? 8 : 0;
        const double next = follower ? need(changeFigure(*workOf(follower))) : 0.1;
        return 1 + 6 * std::max(own - 0.5, 0.0) + 3 * std::max(next - 0.5, 0.0);
    }

    const TrayTool* chooseTool(const Level_Screen_1& s) {
        std::vector<const TrayTool*> tools;
        std::vector<double> weights;
        for (const TrayTool& t : kTrayTools) {
            if (!tools.empty() && tools.back()->id == t.id) continue;  // the second sprite of 9 and 10
            tools.push_back(&t);
            weights.push_back(want(s, t));
        }
        int i = rng_->pick(weights);
        if (i < 0) return nullptr;
        const TrayTool* t = tools[std::size_t(i)];
        // Tools 9 and 10 are taken from either of their two sprites.
        if ((t->id == 9 || t->id == 10) && rng_->chance(0.5)) ++t;
        return t;
    }

    // The salon that takes input now, if it is still `s`.
    Level_Screen_1* still(const Level_Screen_1& s) const {
        Level_Screen_1* live = now().salon();
        return live == &s ? live : nullptr;
    }

    bool holding(const Level_Screen_1& s, int tool) const {
        const Level_Screen_1* live = still(s);
        return live && live->tool == tool;
    }

    // Takes tool `t` from the tray, drags it to its target and works it there, then lets go.
    void useTool(Level_Screen_1& s, const TrayTool& t) {
        Vec2 p = pointIn((s.*t.desk).get(), *rng_);
        line(fmt("down %.1f %.1f", p.x, p.y));
        if (rng_->chance(0.3)) frames(rng_->range(1, 3));
        if (holding(s, t.id)) p = stroke(s, *workOf(t.id), p);
        letGo(p);
    }

    // Picks up whatever lies on the tray, takeable or not, and moves it about.
    void grabAnything(Level_Screen_1& s) {
        std::vector<const Node*> from;
        for (const TrayTool& t : kTrayTools)
            if (onScreen((s.*t.desk).get())) from.push_back((s.*t.desk).get());
        if (onScreen(s.nail_cutter.get())) from.push_back(s.nail_cutter.get());
        Vec2 p = from.empty() ? randomPoint() : pointIn(from[std::size_t(rng_->range(0, long(from.size()) - 1))], *rng_);
        line(fmt("down %.1f %.1f", p.x, p.y));
        Level_Screen_1* live = still(s);
        if (live && workOf(live->tool)) {
            p = stroke(*live, *workOf(live->tool), p);
        } else {
            for (long i = rng_->range(0, 10); i > 0; --i) {
                p = randomPoint();
                line(fmt("move %.1f %.1f", p.x, p.y));
            }
        }
        letGo(p);
    }

    // Ends a touch in one of the ways a finger does.
    void letGo(Vec2 p) {
        switch (rng_->pick({86, 5, 3, 0.5, 5})) {
            case 0:
                line(fmt("up %.1f %.1f", p.x, p.y));
                break;
            case 1:
                line(fmt("cancel %.1f %.1f", p.x, p.y));
                break;
            case 2:
                backgroundTrip();
                break;
            case 3:
                line("key back");
                line(fmt("up %.1f %.1f", p.x, p.y));
                break;
            default:
                break;  // the finger stays down; the next touch comes while it is
        }
        gap();
    }

    // Cleaning strokes are long (a side takes 127 moves); a hair change takes 254 moves over one side
    // in one stroke, so most strokes of a hair tool that can change something last that long.
    long strokeLength(const Level_Screen_1& s, int tool, std::size_t target) {
        double r = rng_->unit();
        if (isHairTool(tool)) {
            const double longOnes = need(changeFigure(*workOf(tool))) > 0.7 ? 0.8 : 0.05;
            // Long enough for the change and some strays; the stroke ends when the change completes.
            if (r < longOnes && canChange(tool, hairFlags(s), target == 0)) return kLongStroke;
            return rng_->range(3, 25);
        }
        if (!isRubbed(tool)) return rng_->range(4, 30);
        if (r < 0.1) return rng_->range(1, 40);
        return rng_->range(150, 320);
    }

    // Moves the held tool to its target and works it there, now and then straying off the cat and
    // coming back; returns where the finger is. Stops when the drag ends (a finished change, a dropped
    // item, an opened panel or close-up).
    Vec2 stroke(Level_Screen_1& s, const ToolWork& w, Vec2 p) {
        std::size_t target = chooseTarget(s, w);
        long moves = strokeLength(s, w.id, target);
        const double spread = isRubbed(w.id) ? 24 : 12;
        // A long hair stroke strays less, or its change would rarely complete; so does a cleaning
        // stroke, which every salon needs.
        const double stray = moves == kLongStroke || w.id <= 3 ? 0.01 : 0.025;
        long approach = rng_->range(1, 8);  // moves left until the dot is over the target
        long away = 0;                      // moves left off the target
        for (long i = 0; i < moves && holding(s, w.id) && !result_.failed; ++i) {
            if (away == 0 && rng_->chance(stray)) away = rng_->range(1, 12);
            if (away > 0) {
                p = randomPoint();
                if (--away == 0) approach = rng_->range(1, 6);
            } else {
                if (w.id <= 3 && sideDone(s, w.id, target)) {
                    // Both sides done: a few more rubs of nothing, then the tool goes back.
                    if (sideDone(s, w.id, 1 - target)) moves = std::min(moves, i + rng_->range(1, 8));
                    target = chooseTarget(s, w);
                }
                Vec2 aim = aimAt(s, w, target);
                double k = approach > 0 ? 1.0 / double(approach--) : 1.0;
                p = Vec2(float(p.x + (aim.x - p.x) * k + rng_->jitter(spread)),
                         float(p.y + (aim.y - p.y) * k + rng_->jitter(spread)));
            }
            line(fmt(rng_->chance(0.08) ? "touchmove %.1f %.1f" : "move %.1f %.1f", p.x, p.y));
            if (rng_->chance(0.03)) frames(rng_->range(1, 10));
        }
        return p;
    }

    // Whether a cleaning tool has finished the side `target` (0 left, 1 right) already.
    static bool sideDone(const Level_Screen_1& s, int tool, std::size_t target) {
        static const SpriteMember kGrowing[3][2] = {{&L::left_soap_mask, &L::right_soap_mask},
                                                   {&L::left_hair, &L::right_hair},
                                                   {&L::left_big_hair, &L::right_big_hair}};
        const Node* grow = (s.*kGrowing[tool - 1][target]).get();
        return !grow || grow->opacity() >= 254;
    }

    // The target worth working on: a side not finished yet, a side the hair tool can still change, a
    // louse or a nail still there; else any.
    std::size_t chooseTarget(const Level_Screen_1& s, const ToolWork& w) {
        std::vector<std::size_t> useful;
        const HairFlags hair = hairFlags(s);
        for (std::size_t i = 0; i < w.targets.size(); ++i) {
            bool worth = true;
            if (w.id <= 3) worth = !sideDone(s, w.id, i);
            if (isHairTool(w.id)) worth = canChange(w.id, hair, i == 0);
            if (w.id == 6 || w.id == 11) worth = onScreen((s.*w.targets[i]).get());
            if (worth) useful.push_back(i);
        }
        if (useful.empty() || rng_->chance(0.05)) return std::size_t(rng_->range(0, long(w.targets.size()) - 1));
        return useful[std::size_t(rng_->range(0, long(useful.size()) - 1))];
    }

    // The finger point that puts the held tool's contact dot on its target.
    Vec2 aimAt(const Level_Screen_1& s, const ToolWork& w, std::size_t target) {
        const Node* node = (s.*w.targets[target]).get();
        if (!node) return randomPoint();
        Vec2 c = worldCentre(node);
        return Vec2(float(c.x - w.dot.x * s.scale_x), float(c.y - w.dot.y * s.scale_y));
    }

    // The nail close-up: the big cutter over each tip, then over each rest once it may be cut.
    void cutNails(Level_Screen_1& s) {
        Vec2 p = pointIn(s.nail_cutter.get(), *rng_);
        line(fmt("down %.1f %.1f", p.x, p.y));
        const ToolWork& w = *workOf(100);
        for (long i = rng_->range(10, 60); i > 0 && holding(s, 100) && !result_.failed; --i) {
            const Node* piece = nextNailPiece(s);
            if (!piece) {
                if (s.nail_1_cut + s.nail_2_cut + s.nail_3_cut + s.nail_4_cut == 4) break;
                frames(rng_->range(10, 40));  // the rest of a nail waits 2 s after its tip
                continue;
            }
            Vec2 c = worldCentre(piece);
            p = Vec2(float(c.x - w.dot.x * s.scale_x + rng_->jitter(3)),
                     float(c.y - w.dot.y * s.scale_y + rng_->jitter(3)));
            if (rng_->chance(0.05)) p = randomPoint();
            line(fmt("move %.1f %.1f", p.x, p.y));
        }
        letGo(p);
    }

    const Node* nextNailPiece(const Level_Screen_1& s) const {
        for (const Nail& n : kNails) {
            const Node* tip = (s.*n.tip).get();
            if (s.*n.ready == 0 && !s.isScheduled(n.readyTimer) && onScreen(tip) && tip->numberOfRunningActions() == 0)
                return tip;
            if (s.*n.ready == 1 && s.*n.cut == 0 && onScreen((s.*n.piece).get())) return (s.*n.piece).get();
        }
        return nullptr;
    }

    void removeLice(Level_Screen_1& s) {
        const SpriteRef* lice[] = {&s.big_ju_1, &s.big_ju_2, &s.big_ju_3};
        const int removed[] = {s.ju_1_removed, s.ju_2_removed, s.ju_3_removed};
        std::vector<const Node*> left;
        for (int k = 0; k < 3; ++k)
            if (removed[k] == 0 && onScreen(lice[k]->get())) left.push_back(lice[k]->get());
        if (left.empty() || rng_->chance(0.1)) return rng_->chance(0.5) ? frames(rng_->range(20, 60)) : tapAt(randomPoint());
        tapAt(pointIn(left[std::size_t(rng_->range(0, long(left.size()) - 1))], *rng_));
    }

    // The thumbnail panel: mostly a pick, sometimes another page, the close button or something else.
    void pickFromPanel(Level_Screen_1& s, const Family& f) {
        std::vector<const Node*> shown;
        for (const SpriteRef& t : s.*f.thumbs)
            if (onScreen(t.get())) shown.push_back(t.get());
        const bool answers = !(f.shows == &L::panel_shows_lockets && s.belt_chosen == 0);
        const double close = f.closable ? (!answers ? 12 : 4 + 4 * (2 - need(pickFigure(f)))) : 0;
        switch (rng_->pick({answers ? 10.0 : 2.0, 1.2, 0.6, close, 0.5})) {
            case 0:
                if (shown.empty()) return frames(rng_->range(5, 20));
                return tapAt(pointIn(shown[std::size_t(rng_->range(0, long(shown.size()) - 1))], *rng_));
            case 1:
                return tapAt(s.thum_next ? pointIn(s.thum_next.get(), *rng_) : randomPoint());
            case 2:
                return tapAt(s.thum_prev ? pointIn(s.thum_prev.get(), *rng_) : randomPoint());
            case 3:
                return tapAt(s.thumb_close ? pointIn(s.thumb_close.get(), *rng_) : randomPoint());
            default:
                return tapSomething(s);
        }
    }

    Vec2 tapTarget(Level_Screen_1& s) {
        std::vector<const Node*> nodes;
        std::vector<double> weights;
        auto add = [&](const Node* node, double w) {
            if (w > 0 && onScreen(node)) {
                nodes.push_back(node);
                weights.push_back(w);
            }
        };
        add(s.next_btn.get(), 3);
        add(s.prev_btn.get(), 2);
        add(s.shower.get(), s.shower_enabled == 1 ? 8 : 0.5);
        add(s.thumb_close.get(), 2);
        add(s.thum_next.get(), 2);
        add(s.thum_prev.get(), 2);
        for (const Family& f : kFamilies)
            for (const SpriteRef& t : s.*f.thumbs) add(t.get(), 1.5);
        add(s.big_ju_1.get(), 4);
        add(s.big_ju_2.get(), 4);
        add(s.big_ju_3.get(), 4);
        add(s.body.get(), 1);
        if (s.top_menu && s.top_menu->isRunning()) {
            add(s.settings_item.get(), 1.2);
            double open = s.settings_closed ? 0.02 : 1.0;
            // Leaving or restarting throws the progress away; the liveness probe does that on purpose.
            add(s.home_item.get(), 0.03 * open);
            add(s.sound_item.get(), 1.0 * open);
            add(s.restart_item.get(), 0.03 * open);
        }
        int i = rng_->pick(weights);
        if (i < 0 || rng_->chance(0.08)) return randomPoint();
        return pointIn(nodes[std::size_t(i)], *rng_);
    }

    void tapSomething(Level_Screen_1& s) {
        tapAt(tapTarget(s));
        // After a tap that starts a fade, sometimes tap again while it runs.
        if (!result_.failed && now().transition && rng_->chance(0.5)) tapAt(randomPoint());
    }

    // ---- liveness: a salon can always be left and restarted ----
    // The probe may run: nothing is fading, the salon hears input and no finger is down. The back key
    // also works over a close-up; the menu is disabled there, so home and restart wait for it to close.
    bool probeReady(const Level_Screen_1& s) const { return still(s) && !paused(s) && !fingerDown(); }

    void probe(Level_Screen_1& s) {
        enum Kind { kHome, kBack, kRestart };
        static const char* const kWhat[] = {"the home item", "the back key", "the restart item"};
        const int kind = closeUpOpen(s) ? kBack : rng_->pick({4, 3, 3});
        if (kind == kBack) {
            line("key back");
        } else {
            if (s.settings_closed) {
                tapAt(pointIn(s.settings_item.get(), *rng_));
                if (!probeReady(s) || closeUpOpen(s)) return;
                if (s.settings_closed) return fail("a tap on the settings button left the drop-down closed");
            }
            // While the column slides the items overlap, and a tap may land on a neighbour.
            const Node* item = (kind == kHome ? s.home_item : s.restart_item).get();
            if (item && item->numberOfRunningActions() > 0) frames(31);
            if (!probeReady(s) || closeUpOpen(s) || s.settings_closed) return;
            Vec2 p = item ? pointIn(item, *rng_) : randomPoint();
            line(fmt("down %.1f %.1f", p.x, p.y));
            line(fmt("up %.1f %.1f", p.x, p.y));
        }
        frames(kLivenessFrames);
        if (result_.failed) return;
        result_.reached[std::string("probes of ") + kWhat[kind]]++;
        Now n = now();
        const Level_Screen_1* next = n.salon();
        const bool reached = kind == kRestart ? next && next != &s && next->phase == 1 && next->tool == 0 &&
                                                    next->all_tools_unlocked == 0
                                              : !n.transition && n.shown.title;
        if (!reached)
            fail(std::string(kWhat[kind]) + " did not reach " + (kind == kRestart ? "a new salon" : "the title") +
                 " within " + std::to_string(kLivenessFrames) + " frames; now showing " + describe(n));
    }

    static std::string describe(const Now& n) {
        if (n.transition) return "a fade";
        if (n.shown.salon) return "a salon";
        if (n.shown.title) return "the title";
        return "no game screen";
    }

    // ---- reach: what the input achieved, judged from the state before and after each line ----
    struct Before {
        const Level_Screen_1* salon = nullptr;
        int tool = 0, phase = 0, liceDone = 0;
        HairFlags hair{};
        const Family* panel = nullptr;
        int thumbActions = 0;  // running actions on the shown family's thumbnails (a pick bounces one)
    };

    int thumbActions(const Level_Screen_1& s, const Family& f) const {
        int n = 0;
        for (const SpriteRef& t : s.*f.thumbs)
            if (t) n += t->numberOfRunningActions();
        return n;
    }

    Before snapshot() const {
        Before b;
        const Level_Screen_1* s = now().salon();
        if (!s) return b;
        b.salon = s;
        b.tool = s->tool;
        b.phase = s->phase;
        b.liceDone = s->lice_done;
        b.hair = hairFlags(*s);
        b.panel = panelFamily(*s);
        if (b.panel) b.thumbActions = thumbActions(*s, *b.panel);
        return b;
    }

    // A pick-up in progress, and the close-up open now.
    struct Tracking {
        int held = 0;  // the tool taken, while it is held
        bool used = false;
        int lastTool = 0;
        int closeUp = 0;  // 11 nails, 6 lice, 0 none
    };

    void endPickup() {
        if (track_.held != 0 && track_.used) result_.reach[toolFigure(*workOf(track_.held))]++;
        track_.held = 0;
        track_.used = false;
    }

    void track(const Before& b, bool lifted) {
        Level_Screen_1* s = now().salon();
        if (!s || s != b.salon) {
            endPickup();
            track_.closeUp = 0;
            return;
        }
        if (b.tool == 0 && s->tool != 0 && workOf(s->tool)) {
            track_.held = track_.lastTool = s->tool;
            track_.used = false;
        }
        if (track_.held != 0) trackUse(b, *s);
        trackCloseUp(b, *s);
        if (lifted && b.panel && thumbActions(*s, *b.panel) > b.thumbActions) result_.reach[pickFigure(*b.panel)]++;
    }

    // A tool is used on its target when its dot is found over a side (or a nail), when the drag ends
    // by itself with the finger still down (a change completed, an item dropped, a panel or close-up
    // opened), or when the close-up cutter snips.
    void trackUse(const Before& b, Level_Screen_1& s) {
        const int held = track_.held;
        if (s.tool == held && (s.left_active == 1 || s.right_active == 1)) track_.used = true;
        if (b.tool == held && s.tool == 0 && fingerDown()) track_.used = true;
        if (held == 100 && s.isScheduled(&L::nail_anim_1)) track_.used = true;
        if (isHairTool(held) && b.tool == held && hairFlags(s) != b.hair) result_.reach[changeFigure(*workOf(held))]++;
        if (s.tool != held) endPickup();
    }

    void trackCloseUp(const Before& b, const Level_Screen_1& s) {
        if (b.phase != 0 && s.phase == 0 && s.overlay_open == 1) {
            track_.closeUp = track_.lastTool == 11 ? 11 : 6;
            result_.reach[track_.closeUp == 11 ? kNailOpened : kLiceOpened]++;
        }
        if (track_.closeUp == 11 && b.phase == 0 && s.phase == 4) {
            result_.reach[kNailFinished]++;
            track_.closeUp = 0;
        }
        if (track_.closeUp == 6 && b.liceDone == 0 && s.lice_done == 1) {
            result_.reach[kLiceFinished]++;
            track_.closeUp = 0;
        }
    }

    // ---- the invariants ----
    // Outside a transition exactly one game screen exists.
    void checkScenes(const Now& n) {
        if (n.transition || result_.failed) return;
        if (n.shown.count != 1) {
            return fail("the running scene holds " + std::to_string(n.shown.count) +
                        " game layers outside a transition");
        }
        // Each game layer registers its own listeners and a destroyed one takes them along; more
        // listeners than this kind of screen had the first time means an earlier screen still exists.
        std::string kind = n.shown.salon ? "salon" : "title";
        std::size_t listeners = Director::instance().events().listenerCount();
        auto [it, fresh] = learnedListeners_.emplace(kind, listeners);
        if (!fresh && listeners != it->second) {
            return fail("outside a transition " + std::to_string(listeners) + " listeners are registered, " +
                        "but a lone " + kind + " screen has " + std::to_string(it->second) +
                        ": another salon or title screen still exists");
        }
    }

    void check() {
        Now n = now();
        if (framesRan_) checkScenes(n);
        if (result_.failed) return;

        Level_Screen_1* s = n.shown.salon;
        if (s) checkSalon(*s, n.transition);
        if (n.outgoing.salon) checkSalon(*n.outgoing.salon, true);
        if (result_.failed) return;

        if (!n.transition) checkLoops(n.shown.salon);
        if (result_.failed) return;

        if (n.fade) {
            checkNodes(n.fade->inScene(), n.shown);
            checkNodes(n.fade->outScene(), n.outgoing);
        } else {
            checkNodes(n.running, n.shown);
        }
    }

    // A screen holds what it was built with, the particle bursts still at work and a little slack; the
    // first screen of each kind in an episode, seen before any input reached it, gives the fresh count.
    void checkNodes(const engine::Scene* scene, const Layers& layers) {
        if (!scene || result_.failed) return;
        const char* kind = layers.salon ? "salon" : layers.title ? "title" : nullptr;
        Census c;
        takeCensus(scene, c);
        if (!c.badOpacity.empty()) return fail(c.badOpacity);
        if (!kind) return;
        const int settled = c.nodes - c.liveBursts;
        auto [fresh, first] = freshNodes_.emplace(kind, settled);
        long& over = result_.reached[std::string("max nodes over a fresh ") + kind];
        over = std::max(over, long(settled - fresh->second));
        if (settled > fresh->second + kNodeSlack) {
            fail("the " + std::string(kind) + " scene holds " + std::to_string(c.nodes) + " nodes, " +
                 std::to_string(c.liveBursts) + " of them live particle bursts; a fresh " + kind + " has " +
                 std::to_string(fresh->second) + " (slack " + std::to_string(kNodeSlack) + ")");
        }
    }

    // The touch lock: paused listeners must come back. Judged after every line, frames included, so a
    // lock that lifts and is taken again by the next tap counts as two locks.
    void checkLock() {
        if (result_.failed) return;
        Director& d = Director::instance();
        Level_Screen_1* s = now().salon();
        if (!s || !d.events().isPausedFor(s)) {
            lockSince_ = -1;
            return;
        }
        if (lockSince_ < 0 || lockOwner_ != s) {
            lockSince_ = d.time();
            lockOwner_ = s;
        } else if (d.time() - lockSince_ > kMaxLockSeconds) {
            char text[160];
            std::snprintf(text, sizeof text, "the salon's touches have been paused for %.1f s of game time",
                          d.time() - lockSince_);
            fail(text);
        }
    }

    void checkSalon(Level_Screen_1& s, bool transition) {
        const int tool = s.tool;
        if (!((tool >= 0 && tool <= 16) || tool == 100)) return fail("tool is " + std::to_string(tool));
        if (s.phase < 0 || s.phase > 5) return fail("phase is " + std::to_string(s.phase));
        if (s.tray_page < 0 || s.tray_page > 4) return fail("tray_page is " + std::to_string(s.tray_page));
        int shown = 0;
        for (const Family& f : kFamilies) {
            if (s.*f.shows != 0 && s.*f.shows != 1)
                return fail("a panel family flag holds " + std::to_string(s.*f.shows));
            shown += s.*f.shows;
        }
        if (shown > 1) return fail(std::to_string(shown) + " panel family flags are 1 at once");

        std::string bad;
        auto opacity = [&bad](const char* name, const Node* node) {
            if (bad.empty() && node && (node->opacity() < 0 || node->opacity() > 255))
                bad = std::string(name) + ".opacity is " + std::to_string(node->opacity());
        };
        s.visit_members([&](const char* name, const auto& member) {
            using T = std::decay_t<decltype(member)>;
            if constexpr (std::is_same_v<T, ThumbArray>) {
                for (const SpriteRef& t : member) opacity(name, t.get());
            } else if constexpr (std::is_same_v<T, SpriteRef> || std::is_same_v<T, ParticlesRef> ||
                                 std::is_same_v<T, MenuItemRef> || std::is_same_v<T, MenuRef>) {
                opacity(name, member.get());
            }
        });
        if (!bad.empty()) return fail(bad);

        // A tool stays in the hand only while a finger holds it.
        if (!transition && tool != 0 && !fingerDown())
            return fail("tool " + std::to_string(tool) + " is still held with no finger down");

        auto& reached = result_.reached;
        reached["max phase"] = std::max(reached["max phase"], long(s.phase));
    }

    // Every looping effect still playing must belong to the state that owns it: the shampoo's loop to
    // the shampoo held with its dot over a side of the cat, the scissors' loop to the scissors held the
    // same way, the shower's loop to a shower whose end is still to come. (The dot is where the last
    // move put it; a move off the cat stops the loop, and so do lifting the finger and completing a
    // change.)
    void checkLoops(Level_Screen_1* s) {
        engine::AudioEngine& audio = engine::AudioEngine::instance();
        const auto& looping = audio.loopingEffects();
        if (looping.empty()) return;
        const auto& calls = engine::sessionRecord().audioCalls();
        if (calls.size() < callsScanned_) callsScanned_ = 0;
        for (; callsScanned_ < calls.size(); ++callsScanned_) {
            const engine::AudioCall& c = calls[callsScanned_];
            if (c.op == "play_effect" && c.loop) fileOfId_[c.id] = c.file;
        }
        const bool finger = fingerDown();
        for (unsigned id : looping) {
            auto f = fileOfId_.find(id);
            const std::string file = f == fileOfId_.end() ? "?" : f->second;
            bool allowed = false;
            if (s && file == "Pimple Burst.mp3") allowed = s->tool == 1 && finger && dotOnCat(*s, s->shampoo_dot);
            if (s && file == "Twizzer.mp3") allowed = s->tool == 4 && finger && dotOnCat(*s, s->scissor_dot);
            if (s && file == "Shower.mp3") allowed = s->isScheduled(&Level_Screen_1::shower_resume);
            if (!allowed) return fail("looping \"" + file + "\" (id " + std::to_string(id) + ") still plays: " + loopContext(s, finger));
        }
    }

    static std::string loopContext(const Level_Screen_1* s, bool finger) {
        if (!s) return "on the title screen";
        auto on = [s](const SpriteRef& dot) { return dotOnCat(*s, dot) ? " on the cat" : " off the cat"; };
        return "tool " + std::to_string(s->tool) + (finger ? ", finger down" : ", no finger down") +
               ", shampoo dot" + on(s->shampoo_dot) + ", scissors dot" + on(s->scissor_dot) +
               (s->isScheduled(&Level_Screen_1::shower_resume) ? ", shower running" : ", no shower");
    }

    void collectWarnings() {
        for (const engine::LogLine& l : engine::sessionRecord().logLines())
            if (l.tag == "engine") result_.warnings[warningKey(l.text)]++;
    }

    const Config& config_;
    Result& result_;
    salon_script::Session* session_ = nullptr;
    std::unique_ptr<Rng> rng_;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::deque<std::string> tail_;
    long episode_ = 0;
    long episodeEnd_ = 0;
    bool framesRan_ = false;
    std::map<std::string, std::size_t> learnedListeners_;
    std::map<std::string, int> freshNodes_;
    std::size_t callsScanned_ = 0;
    std::map<unsigned, std::string> fileOfId_;
    double lockSince_ = -1;
    const Level_Screen_1* lockOwner_ = nullptr;
    const Level_Screen_1* lastSalon_ = nullptr;
    long salonStart_ = 0;
    long salonBudget_ = 0;
    long unlockedAt_ = -1;
    Tracking track_;
    const TrayTool* goal_ = nullptr;
    const Level_Screen_1* goalSalon_ = nullptr;
};

long envLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return (end && *end == '\0' && n > 0) ? n : fallback;
}

long floorFor(const ReachFloor& f, long events) { return (f.per200k * events + 199999) / 200000; }

}  // namespace

const std::vector<ReachFloor>& reachFloors() {
    static const std::vector<ReachFloor> floors = [] {
        std::vector<ReachFloor> out;
        for (const ToolWork& w : toolWork()) out.push_back({toolFigure(w), 100});
        for (const char* c : {kNailOpened, kNailFinished, kLiceOpened, kLiceFinished}) out.push_back({c, 50});
        for (const Family& f : kFamilies) out.push_back({pickFigure(f), 50});
        for (int tool : {4, 5, 7, 8}) out.push_back({changeFigure(*workOf(tool)), 5});
        return out;
    }();
    return floors;
}

std::vector<std::string> reachShortfalls(const Result& result) {
    std::vector<std::string> out;
    if (result.plannedEvents < kMinEventsForFloors) return out;
    for (const ReachFloor& f : reachFloors()) {
        auto it = result.reach.find(f.name);
        long got = it == result.reach.end() ? 0 : it->second;
        if (got < floorFor(f, result.plannedEvents))
            out.push_back(f.name + ": " + std::to_string(got) + " < " + std::to_string(floorFor(f, result.plannedEvents)));
    }
    return out;
}

std::string reachTable(const Result& result) {
    std::ostringstream out;
    const bool judged = result.plannedEvents >= kMinEventsForFloors;
    out << "reach in " << result.plannedEvents << " events (floor scaled from 200,000 events"
        << (judged ? ")" : "; not judged in so short a run)") << ":\n";
    for (const ReachFloor& f : reachFloors()) {
        auto it = result.reach.find(f.name);
        long got = it == result.reach.end() ? 0 : it->second;
        long floor = floorFor(f, result.plannedEvents);
        char row[160];
        std::snprintf(row, sizeof row, "  %-44s %7ld  floor %5ld%s\n", f.name.c_str(), got, floor,
                      judged && got < floor ? "  BELOW" : "");
        out << row;
    }
    return out.str();
}

void saveReach(const Result& result, const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return;
    std::fprintf(f, "events\t%ld\n", result.plannedEvents);
    for (const auto& [name, n] : result.reach) std::fprintf(f, "%s\t%ld\n", name.c_str(), n);
    std::fclose(f);
}

bool addReach(const std::string& path, Result& total) {
    std::ifstream in(path);
    if (!in) return false;
    std::string row;
    bool sawEvents = false;
    while (std::getline(in, row)) {
        const auto tab = row.rfind('\t');
        if (tab == std::string::npos) return false;
        const long n = std::strtol(row.c_str() + tab + 1, nullptr, 10);
        const std::string name = row.substr(0, tab);
        if (name == "events") {
            total.plannedEvents += n;
            total.events += n;
            sawEvents = true;
        } else {
            total.reach[name] += n;
        }
    }
    return sawEvents;
}

Result run(const Config& config) {
    Result result;
    result.plannedEvents = config.events;
    Monkey monkey(config, result);
    monkey.run();
    return result;
}

Config configFromEnvironment(int seedIndex, int seeds, long defaultEvents) {
    Config c;
    c.seed = std::uint64_t(envLong("SALON_MONKEY_SEED_BASE", 1)) + std::uint64_t(seedIndex);
    c.events = std::max(1L, envLong("SALON_MONKEY_EVENTS", defaultEvents) / std::max(1, seeds));
    c.episodeEvents = envLong("SALON_MONKEY_EPISODE", 25000);
    if (const char* out = std::getenv("SALON_MONKEY_OUT"); out && *out) c.outDir = out;
    c.keepScripts = std::getenv("SALON_MONKEY_KEEP") != nullptr;
    return c;
}

std::string replayCommand(const std::string& scriptPath) {
    return "salon-script --seed 1 --log " + scriptPath;
}

}  // namespace monkey
