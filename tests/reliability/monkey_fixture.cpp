#include "monkey_fixture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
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
// A salon is built with about 240 nodes; bursts remove themselves when they are done.
constexpr int kMaxNodes = 3000;
// The whole tree is walked (node count, every opacity) every this many events; the members every event.
constexpr long kTreeWalkEvery = 16;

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

// A tray tool: the sprite a touch takes it from, its id, and how it is enabled.
struct TrayTool {
    int id;
    SpriteMember desk;
    int L::*flag;
    int enabledWhen;  // the flag's value that lets the tool be taken
};

const TrayTool kTrayTools[] = {
    {1, &L::shampoo_desk, &L::shampoo_done, 0},
    {2, &L::dryer_desk, &L::dryer_enabled, 1},
    {3, &L::comb_desk, &L::comb_enabled, 1},
    {4, &L::scissor_desk, &L::scissor_enabled, 1},
    {5, &L::grow_spray_desk, &L::grow_spray_enabled, 1},
    {6, &L::ju_comb, &L::ju_comb_enabled, 1},
    {7, &L::curly_desk, &L::curly_enabled, 1},
    {8, &L::straightener_desk, &L::straightener_enabled, 1},
    {9, &L::hair_dye_box, &L::hair_dye_enabled, 1},
    {9, &L::hair_dye_brush, &L::hair_dye_enabled, 1},
    {10, &L::ear_color_bottle, &L::ear_color_enabled, 1},
    {10, &L::ear_color_brush, &L::ear_color_enabled, 1},
    {11, &L::nail_cutter_desk, &L::nail_cutter_enabled, 1},
    {12, &L::hair_band_desk, &L::hair_band_enabled, 1},
    {13, &L::belt_desk, &L::belt_enabled, 1},
    {14, &L::locket_desk, &L::locket_enabled, 1},
    {15, &L::eye_box, &L::eye_enabled, 1},
    {16, &L::food_tray_desk, &L::food_enabled, 1},
};

// Where a held tool does its work, and the contact dot's offset from the finger (design units), so the
// rub lands the dot, not the finger, on the target.
struct ToolWork {
    int id;
    Vec2 dot;
    std::vector<SpriteMember> targets;
};

const std::vector<ToolWork>& toolWork() {
    static const std::vector<ToolWork> work = {
        {1, {-40, 110}, {&L::left_side_zone, &L::right_side_zone}},
        {2, {-130, 85}, {&L::left_side_zone, &L::right_side_zone}},
        {3, {-130, 80}, {&L::left_side_zone, &L::right_side_zone}},
        {4, {-70, 150}, {&L::left_side_zone, &L::right_side_zone}},
        {5, {-50, 160}, {&L::left_side_zone, &L::right_side_zone}},
        {6, {0, 0}, {&L::small_ju_1, &L::small_ju_2, &L::small_ju_3}},
        {7, {-80, 80}, {&L::left_side_zone, &L::right_side_zone}},
        {8, {-110, 90}, {&L::left_side_zone, &L::right_side_zone}},
        {9, {-100, 100}, {&L::left_hair_dye_zone, &L::right_hair_dye_zone}},
        {10, {-100, 100}, {&L::left_ear_dye_zone, &L::right_ear_dye_zone}},
        {11, {-140, -70}, {&L::left_nail, &L::right_nail}},
        {12, {0, 0}, {&L::worn_hair_band}},
        {13, {0, 0}, {&L::worn_belt}},
        {14, {0, 0}, {&L::worn_locket}},
        {15, {0, 0}, {&L::eye}},
        {16, {0, 0}, {&L::food_dot}},
        {100,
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

const int L::*const kPanelFlags[] = {
    &L::panel_shows_hair_bands, &L::panel_shows_belts,       &L::panel_shows_lockets,   &L::panel_shows_eyes,
    &L::panel_shows_foods,      &L::panel_shows_hair_colors, &L::panel_shows_ear_colors};

ThumbArray L::*const kThumbArrays[] = {&L::hair_band_thumbs, &L::belt_thumbs, &L::locket_thumbs,
                                       &L::eye_thumbs,       &L::food_thumbs, &L::hair_color_thumbs,
                                       &L::ear_color_thumbs};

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
    Monkey(const Config& config, Result& result) : config_(config), result_(result) {}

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
        callsScanned_ = 0;
        fileOfId_.clear();
        lockSince_ = -1;
        lastSalon_ = nullptr;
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
        salon_script::Status status = session_->run(text);
        // A scene replacement asked for by this line's input is only pending until a frame runs; the
        // new scene already exists then, so the count of screens is judged after frames only.
        framesRan_ = Director::instance().frameCount() != framesBefore;
        if (status == salon_script::kBadScript) {
            fail("the runner refused a generated line: " + session_->lastErrors());
            return;
        }
        checkLock();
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
        bool transition = false;
        Layers shown;  // the running scene's layers, or the incoming scene's during a fade
        Layers outgoing;
    };

    Now now() const {
        Now n;
        Director& d = Director::instance();
        n.running = d.runningScene();
        auto* fade = dynamic_cast<engine::TransitionFade*>(n.running);
        n.transition = d.isInTransition() || fade;
        if (fade) {
            n.shown = layersOf(fade->inScene());
            n.outgoing = layersOf(fade->outScene());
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
        }
        // Mostly waiting out a touch lock, with some mashing through it.
        if (Director::instance().events().isPausedFor(&s) && rng_->chance(0.7))
            return frames(rng_->range(5, 40));
        // Weights: rub a tool, tap something, stray moves, a cancelled touch, back key, background,
        // a long wait, a burst of quick taps. Rubbing is for when there is something to rub with.
        const double rubWeight = takeable(s) || s.overlay_open == 1 ? 40 : 6;
        switch (rng_->pick({rubWeight, 40, 2, 3, 0.1, 1.5, 1.5, 3})) {
            case 0:
                return rub(s);
            case 1:
                return tapSomething(s);
            case 2:
                for (long i = rng_->range(1, 5); i > 0; --i) {
                    Vec2 p = randomPoint();
                    line(fmt("move %.1f %.1f", p.x, p.y));
                }
                return;
            case 3: {
                Vec2 p = randomPoint();
                line(fmt("down %.1f %.1f", p.x, p.y));
                for (long i = rng_->range(0, 6); i > 0; --i) {
                    p = randomPoint();
                    line(fmt("move %.1f %.1f", p.x, p.y));
                }
                line(fmt("cancel %.1f %.1f", p.x, p.y));
                return gap();
            }
            case 4:
                line("key back");
                return gap();
            case 5:
                return backgroundTrip();
            case 6:
                return frames(rng_->range(60, 300));
            default:
                for (long i = rng_->range(2, 4); i > 0; --i) {
                    Vec2 p = rng_->chance(0.5) ? randomPoint() : tapTarget(s);
                    line(fmt("down %.1f %.1f", p.x, p.y));
                    line(fmt("up %.1f %.1f", p.x, p.y));
                    if (rng_->chance(0.5)) frames(1);
                }
                return;
        }
    }

    // Some tray tool that may be taken now is on the tray.
    bool takeable(const Level_Screen_1& s) const {
        for (const TrayTool& t : kTrayTools)
            if (s.*t.flag == t.enabledWhen && onScreen((s.*t.desk).get())) return true;
        return false;
    }

    // Picks a tool up (or tries to), works it over its targets, and lets go in one of several ways.
    void rub(Level_Screen_1& s) {
        std::vector<const Node*> from;
        std::vector<double> weights;
        for (const TrayTool& t : kTrayTools) {
            const Node* desk = (s.*t.desk).get();
            if (!onScreen(desk)) continue;
            from.push_back(desk);
            weights.push_back(s.*t.flag == t.enabledWhen ? 5.0 : 0.5);
        }
        if (onScreen(s.nail_cutter.get())) {
            from.push_back(s.nail_cutter.get());
            weights.push_back(20.0);
        }
        Vec2 p = from.empty() ? randomPoint() : pointIn(from[std::size_t(rng_->pick(weights))], *rng_);
        line(fmt("down %.1f %.1f", p.x, p.y));
        if (result_.failed) return;
        if (rng_->chance(0.5)) frames(rng_->range(1, 3));

        // The layer may be gone (a back key in an earlier line ended it); read it afresh.
        Now n = now();
        Level_Screen_1* live = n.transition ? nullptr : n.shown.salon;
        const ToolWork* work = live ? workOf(live->tool) : nullptr;
        long moves;
        double r = rng_->unit();
        if (r < 0.3) {
            moves = rng_->range(1, 10);
        } else if (r < 0.7) {
            moves = rng_->range(11, 80);
        } else {
            moves = rng_->range(81, 320);
        }
        if (live) result_.reached["tool " + std::to_string(live->tool)]++;
        Vec2 base = p;
        if (work && live) base = aim(*live, *work);
        for (long i = 0; i < moves && !result_.failed; ++i) {
            double w = rng_->unit();
            if (w < 0.03) {
                base = randomPoint();
            } else if (w < 0.06 && work) {
                Now m = now();
                if (!m.transition && m.shown.salon == live) base = aim(*live, *work);
            }
            p = Vec2(float(base.x + rng_->jitter(24)), float(base.y + rng_->jitter(24)));
            line(fmt(rng_->chance(0.08) ? "touchmove %.1f %.1f" : "move %.1f %.1f", p.x, p.y));
            if (rng_->chance(0.03)) frames(rng_->range(1, 10));
        }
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

    // The finger point that puts the held tool's contact dot on one of its targets.
    Vec2 aim(Level_Screen_1& s, const ToolWork& work) {
        const Node* target =
            (s.*work.targets[std::size_t(rng_->range(0, long(work.targets.size()) - 1))]).get();
        if (!target) return randomPoint();
        Vec2 c = worldCentre(target);
        return Vec2(float(c.x - work.dot.x * s.scale_x), float(c.y - work.dot.y * s.scale_y));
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
        // The tray buttons mostly when nothing that can be taken is on the tray, so the cleaning chain
        // gets done and the later pages are reached with their tools open.
        const bool canTake = takeable(s) && s.all_tools_unlocked == 0;
        add(s.next_btn.get(), canTake ? 0.6 : 6);
        add(s.prev_btn.get(), canTake ? 0.4 : 4);
        add(s.shower.get(), s.shower_enabled == 1 ? 8 : 0.5);
        add(s.thumb_close.get(), 2);
        add(s.thum_next.get(), 2);
        add(s.thum_prev.get(), 2);
        for (ThumbArray L::*a : kThumbArrays)
            for (const SpriteRef& t : s.*a) add(t.get(), 1.5);
        add(s.big_ju_1.get(), 4);
        add(s.big_ju_2.get(), 4);
        add(s.big_ju_3.get(), 4);
        add(s.body.get(), 1);
        if (s.top_menu && s.top_menu->isRunning()) {
            add(s.settings_item.get(), 1.2);
            double open = s.settings_closed ? 0.02 : 1.0;
            // Leaving or restarting throws the progress away (and building a salon is the costliest
            // thing there is), so those two are rare.
            add(s.home_item.get(), 0.08 * open);
            add(s.sound_item.get(), 1.0 * open);
            add(s.restart_item.get(), 0.08 * open);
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
        ++checks_;

        if (framesRan_) checkScenes(n);
        if (result_.failed) return;

        Level_Screen_1* s = n.shown.salon;
        if (s) checkSalon(*s, n.transition);
        if (n.outgoing.salon) checkSalon(*n.outgoing.salon, true);
        if (result_.failed) return;

        if (!n.transition) checkLoops(s);
        if (result_.failed) return;

        if (checks_ % kTreeWalkEvery == 0 && n.running) {
            int count = 0;
            std::string bad;
            walk(n.running, &count, &bad);
            if (!bad.empty()) return fail(bad);
            if (count > kMaxNodes)
                return fail("the running scene holds " + std::to_string(count) + " nodes (bound " +
                            std::to_string(kMaxNodes) + ")");
            result_.reached["max nodes"] = std::max(result_.reached["max nodes"], long(count));
        }
    }

    // The touch lock: paused listeners must come back. Judged after every line, frames included, so a
    // lock that lifts and is taken again by the next tap counts as two locks.
    void checkLock() {
        if (result_.failed) return;
        Director& d = Director::instance();
        Now n = now();
        Level_Screen_1* s = n.transition ? nullptr : n.shown.salon;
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

    void walk(const Node* node, int* count, std::string* bad) {
        ++*count;
        if (bad->empty() && (node->opacity() < 0 || node->opacity() > 255))
            *bad = std::string("a ") + node->typeName() + " has opacity " + std::to_string(node->opacity());
        for (const auto& child : node->children()) walk(child.get(), count, bad);
    }

    void checkSalon(Level_Screen_1& s, bool transition) {
        const int tool = s.tool;
        if (!((tool >= 0 && tool <= 16) || tool == 100)) return fail("tool is " + std::to_string(tool));
        if (s.phase < 0 || s.phase > 5) return fail("phase is " + std::to_string(s.phase));
        if (s.tray_page < 0 || s.tray_page > 4) return fail("tray_page is " + std::to_string(s.tray_page));
        int shown = 0;
        for (const int L::*flag : kPanelFlags) {
            if (s.*flag != 0 && s.*flag != 1)
                return fail("a panel family flag holds " + std::to_string(s.*flag));
            shown += s.*flag;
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
        if (!transition && tool != 0 && !Director::instance().events().isTouchActive())
            return fail("tool " + std::to_string(tool) + " is still held with no finger down");

        // Reach, for the report.
        auto& reached = result_.reached;
        reached["max phase"] = std::max(reached["max phase"], long(s.phase));
        if (s.all_tools_unlocked == 1) reached["all tools unlocked"] = 1;
        if (s.overlay_open == 1 && s.phase == 0) reached["close-up open"] = 1;
        for (std::size_t i = 0; i < std::size(kPanelFlags); ++i)
            if (s.*kPanelFlags[i] == 1) reached["panel " + std::to_string(i)] = 1;
        if (s.lice_done == 1) reached["lice done"] = 1;
        if (s.nail_1_cut + s.nail_2_cut + s.nail_3_cut + s.nail_4_cut == 4) reached["nails done"] = 1;
    }

    // Every looping effect still playing must belong to something that is going on now: the shampoo or
    // the scissors in a finger that is down, or a shower whose end is still to come.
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
        const bool finger = Director::instance().events().isTouchActive();
        for (unsigned id : looping) {
            auto f = fileOfId_.find(id);
            const std::string file = f == fileOfId_.end() ? "?" : f->second;
            bool allowed = false;
            if (s && file == "Pimple Burst.mp3") allowed = s->tool == 1 && finger;
            if (s && file == "Twizzer.mp3") allowed = s->tool == 4 && finger;
            if (s && file == "Shower.mp3") allowed = s->isScheduled(&Level_Screen_1::shower_resume);
            if (!allowed) {
                std::string where =
                    s ? "tool " + std::to_string(s->tool) + (finger ? ", finger down" : ", no finger down") +
                            (s->isScheduled(&Level_Screen_1::shower_resume) ? ", shower running"
                                                                            : ", no shower")
                      : std::string("on the title screen");
                return fail("looping \"" + file + "\" (id " + std::to_string(id) + ") still plays: " + where);
            }
        }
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
    long checks_ = 0;
    bool framesRan_ = false;
    std::map<std::string, std::size_t> learnedListeners_;
    std::size_t callsScanned_ = 0;
    std::map<unsigned, std::string> fileOfId_;
    double lockSince_ = -1;
    const Level_Screen_1* lockOwner_ = nullptr;
    const Level_Screen_1* lastSalon_ = nullptr;
};

long envLong(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return (end && *end == '\0' && n > 0) ? n : fallback;
}

}  // namespace

Result run(const Config& config) {
    Result result;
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
