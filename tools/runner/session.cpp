/*
 * Plays script text line by line against the engine on a headless driver and answers questions
 * about the game's state. A line goes through tokenize and parseCommand, then to playInput for
 * input and frames or to execute for the rest; both run() overloads and runOneLine() end in
 * Impl::runLine. Impl owns the driver, the counters and the launched flag. The first launch
 * creates the driver, so runLine and input() check launched before they touch it. dump, expect and
 * value() read a JSON snapshot from game_state::state, while count names are counted from the
 * session record.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "platform/core/application.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/headless.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/session_record.h"
#include "platform/core/view.h"
#include "platform/sdl/screenshot.h"
#include "state/game_state.h"
#include "script/script_parser.h"
#include "tools/runner/script_runner.h"

#ifndef SALON_ASSET_DIR
// Used when the build defines no path. It is relative, so it depends on the working directory;
// Options::assetsDir takes precedence over it.
#define SALON_ASSET_DIR "assets"
#endif

namespace salon_script {

using nlohmann::json;

namespace {

// The live Session, set by the constructor and cleared at the very end of the destructor.
Session* g_active = nullptr;

// Writes "line N: message" to the run's error stream and keeps it for lastErrors().
struct Report {
    // Points at Impl::line instead of copying it, so one Report made at the start of run() names
    // the right line as the counter moves on.
    const long* line;
    std::string* errors;
    std::ostream* err;
    void operator()(const std::string& message) const {
        const std::string text = "line " + std::to_string(*line) + ": " + message + "\n";
        *errors += text;
        *err << text << std::flush;
    }
};

// The host of a scripted run: every method exists and returns at once, except those the script
// declared missing. The bridge records each request and whether it was served.
class ScriptHost : public engine::HostBackend {
  public:
    explicit ScriptHost(std::shared_ptr<std::set<std::string>> missing) : missing_(std::move(missing)) {}
    bool findStaticMethod(engine::HostMethod& method) override { return !missing_->count(method.name); }
    void callStaticVoidMethod(const engine::HostMethod&) override {}
    void release(engine::HostMethod&) override {}

  private:
    // Shared with Impl, which adds names on host_missing. The set is read at each findStaticMethod
    // call, so names added before or after launch both count.
    std::shared_ptr<std::set<std::string>> missing_;
};

const char* opText(Op op) {
    switch (op) {
        case Op::kEq:
            return "==";
        case Op::kNe:
            return "!=";
        case Op::kLt:
            return "<";
        case Op::kLe:
            return "<=";
        case Op::kGt:
            return ">";
        case Op::kGe:
            return ">=";
    }
    return "?";
}

// Absolute, not scaled to the values: 255.0005 equals 255, 255.002 does not. Whole-number counts
// are unaffected, since they differ by at least 1.
constexpr double kTolerance = 0.001;

// Orderings respect the tolerance too, so values that count as equal are never also less or
// greater: with a = 100.0005 and b = 100, ==, <= and >= hold while > fails. With a NaN only !=
// holds.
bool compareNumbers(double a, Op op, double b) {
    bool eq = std::fabs(a - b) <= kTolerance;
    switch (op) {
        case Op::kEq:
            return eq;
        case Op::kNe:
            return !eq;
        case Op::kLt:
            return a < b && !eq;
        case Op::kLe:
            return a < b || eq;
        case Op::kGt:
            return a > b && !eq;
        case Op::kGe:
            return a > b || eq;
    }
    return false;
}

// Exact comparison in byte order, with no tolerance and no reading of digits: "10" is less than
// "9".
bool compareStrings(const std::string& a, Op op, const std::string& b) {
    switch (op) {
        case Op::kEq:
            return a == b;
        case Op::kNe:
            return a != b;
        case Op::kLt:
            return a < b;
        case Op::kLe:
            return a <= b;
        case Op::kGt:
            return a > b;
        case Op::kGe:
            return a >= b;
    }
    return false;
}

// Values of different kinds are never equal and never ordered.
bool compareValues(const json& actual, Op op, const std::string& value, bool quoted) {
    // For kinds without an order, the four ordering operators are false even when the values are
    // equal, so null <= null fails.
    auto equalityOnly = [op](bool equal) {
        if (op == Op::kEq) return equal;
        if (op == Op::kNe) return !equal;
        return false;
    };
    // A quoted value against anything but a string counts as unequal: when frame is the number 3,
    // == "3" fails and != "3" passes.
    if (quoted)
        return actual.is_string() ? compareStrings(actual.get<std::string>(), op, value)
                                  : equalityOnly(false);
    // Tested before the string branch, so unquoted null does not match a string holding that word;
    // the script must quote it for that.
    if (value == "null") return equalityOnly(actual.is_null());
    if (value == "true" || value == "false") {
        if (actual.is_boolean()) return equalityOnly(actual.get<bool>() == (value == "true"));
        // true and false stand for 1 and 0 against a number, so a switch kept as the number 1
        // equals true. Orderings work here, unlike boolean against boolean.
        if (actual.is_number()) return compareNumbers(actual.get<double>(), op, value == "true" ? 1 : 0);
        return equalityOnly(false);
    }
    if (auto n = parseNumber(value)) {
        if (actual.is_number()) return compareNumbers(actual.get<double>(), op, *n);
        if (actual.is_boolean()) return compareNumbers(actual.get<bool>() ? 1 : 0, op, *n);
        // A string in the state is compared as text even when the script's value reads as a
        // number, so the string "1.0" does not equal 1.
        if (actual.is_string()) return compareStrings(actual.get<std::string>(), op, value);
        return equalityOnly(false);
    }
    if (actual.is_string()) return compareStrings(actual.get<std::string>(), op, value);
    // The script must give the compact form, with no blank after a comma. The replace handler
    // substitutes invalid UTF-8, where the default one would throw.
    if (actual.is_array() || actual.is_object())
        return equalityOnly(actual.dump(-1, ' ', false, json::error_handler_t::replace) == value);
    // A null, boolean or number against plain text: != passes, everything else fails.
    return equalityOnly(false);
}

// Walks "a.b.3.c" into a JSON value: object keys, array indices. Nothing when a step is missing.
std::optional<json> walk(const json& root, const std::vector<std::string>& parts, std::size_t from) {
    // Moves down by pointer, so only the value finally found is copied.
    const json* at = &root;
    for (std::size_t i = from; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (at->is_object()) {
            auto it = at->find(p);
            if (it == at->end()) return std::nullopt;
            at = &*it;
        } else if (at->is_array()) {
            auto index = parseInteger(p);
            // An array of 4 takes indices 0 to 3; "4", "-1" and text that is no integer all name
            // nothing.
            if (!index || *index < 0 || std::size_t(*index) >= at->size()) return std::nullopt;
            at = &(*at)[std::size_t(*index)];
        } else {
            // The path goes on below a plain value, as in phase.x when phase is a number.
            return std::nullopt;
        }
    }
    // A null found in the state is returned as a JSON null, which is distinct from the empty
    // optional for a missing name.
    return *at;
}

// Keeps empty parts, so the result has at least one entry and lookup may read parts[0] unchecked:
// "a..b" gives "a", "", "b".
std::vector<std::string> splitDots(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = name.find('.', start);
        // For the last part dot is npos; the count is then larger than what remains, and substr
        // stops at the end of the name.
        parts.push_back(name.substr(start, dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// compare clips to the length of s, so a shorter s is simply unequal. An empty prefix matches
// everything, which makes "count.log." count every log line.
bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

struct Session::Impl {
    Options options;
    GameHooks hooks;
    // launch() hands these to the view and the driver, so they may change only before the first
    // launch.
    int screenW = 768, screenH = 1024;
    bool launched = false;
    // Grows only in runFrames and is not reset by a later launch.
    long long frames = 0;
    // Incremented before a line is run, so messages count from 1. It is never reset.
    long line = 0;
    std::unique_ptr<engine::HeadlessDriver> driver;
    std::shared_ptr<std::set<std::string>> missingHostMethods = std::make_shared<std::set<std::string>>();
    // The state as the last expect saw it; valid until the script does anything else (a run of expects
    // builds the salon's state once).
    std::optional<json> cached;
    // In-process callers may change the game between two run() calls, so each call starts with a fresh
    // state; the executable feeds one line per call and nobody else touches the game.
    bool keepCacheAcrossRuns = false;

    // The whole engine back to the state of a fresh process.
    void cleanEngine() {
        // The director is reset before the records are cleared, so anything its teardown records
        // is dropped as well. missingHostMethods stays untouched, which lets host_missing lines
        // before the first launch keep their effect.
        engine::Director::instance().reset();
        engine::AudioEngine::instance().setBackend(nullptr);
        engine::AudioEngine::instance().clearRecord();
        engine::HostBridge::instance().clearRecord();
        engine::log::clear();
        // The hook may be unset or return null; the switch is then left alone.
        if (int* music = hooks.music ? hooks.music() : nullptr) *music = 1;
    }

    // Runs even if nothing was launched. Unlike cleanEngine it also drops the application object
    // and the host backend.
    void teardown() {
        // The application object still exists while the director resets; it is dropped only
        // afterwards.
        engine::Director::instance().reset();
        if (hooks.destroyApp) hooks.destroyApp();
        engine::AudioEngine::instance().setBackend(nullptr);
        engine::AudioEngine::instance().clearRecord();
        engine::HostBridge::instance().setBackend(nullptr);
        engine::HostBridge::instance().clearRecord();
        engine::log::clear();
        // The constructor set the echo from the options, and that setting would otherwise outlive
        // the session.
        engine::log::setEcho(true);
        if (int* music = hooks.music ? hooks.music() : nullptr) *music = 1;
    }

    // The view does the conversion when there is one. Without it only y is flipped: at the default
    // height of 1024, y = 24 becomes 1000.
    engine::Vec2 toPixels(double x, double y) const {
        engine::Vec2 points{float(x), float(y)};
        if (auto* view = engine::Director::instance().view()) return view->pointsToPixels(points);
        return {points.x, float(screenH) - points.y};
    }

    // The script's frames all pass through here, which keeps the count in step with the driver.
    // Zero or a negative n changes neither.
    void runFrames(long long n) {
        if (n <= 0) return;
        driver->frames(int(n));
        frames += n;
    }

    // Returns an error text, or "" when the launch went through.
    std::string launch() {
        if (!launched) {
            cleanEngine();
            std::string assets = options.assetsDir.empty() ? std::string(SALON_ASSET_DIR) : options.assetsDir;
            engine::resources::setSearchPaths({assets});
            engine::random().seed(options.seed);
            // Seeds the C library's generator as well as the engine's. The cast keeps only the low
            // bits: with a 32-bit unsigned, seed 4294967297 gives 1 here.
            std::srand(unsigned(options.seed));
            engine::HostBridge::instance().setBackend(std::make_unique<ScriptHost>(missingHostMethods));
            engine::GLView::setDefaultFrameSize(screenW, screenH);
            driver = std::make_unique<engine::HeadlessDriver>(screenW, screenH);
            // Set before the game's own launch is tried. The driver exists by now, so after a
            // refused launch later commands still run, and another launch skips this block.
            launched = true;
        }
        if (hooks.nativeInit) hooks.nativeInit();
        // Asked for after nativeInit on every launch, because a pointer kept from an earlier
        // launch could refer to a replaced object.
        engine::Application* app = hooks.app ? hooks.app() : nullptr;
        if (!app) return "the game's initialisation made no application object";
        if (!driver->launch(*app)) return "the application's launch returned false";
        return "";
    }

    json state() const {
        int* music = hooks.music ? hooks.music() : nullptr;
        return game_state::state({frames, launched, music, hooks.inspect});
    }

    // Finds one name, with an empty result for an unknown one. Count names read the records
    // directly; other names use the given snapshot, or a fresh one when state is null.
    std::optional<json> lookup(const std::string& name, const json* state = nullptr) const {
        if (startsWith(name, "count.")) {
            std::string rest = name.substr(6);
            long long n = 0;
            if (startsWith(rest, "effect.")) {
                // The rest is taken whole, dots included, so count.effect.Complete.mp3 looks for
                // the file Complete.mp3.
                std::string file = rest.substr(7);
                for (const auto& c : engine::sessionRecord().audioCalls())
                    n += c.op == "play_effect" && c.file == file;
            } else if (startsWith(rest, "host.")) {
                std::string method = rest.substr(5);
                for (const auto& r : engine::sessionRecord().hostRequests()) n += r.method == method;
            } else if (startsWith(rest, "log.")) {
                std::string text = rest.substr(4);
                // Each comparison adds 0 or 1. Log lines match by prefix, while effect files and
                // host methods must match exactly.
                for (const auto& l : engine::sessionRecord().logLines()) n += startsWith(l.text, text);
            } else {
                // An unknown kind of count is missing, whereas a known kind without matches gives
                // 0, so == 0 passes for a file that was not played.
                return std::nullopt;
            }
            return json(n);
        }
        json fresh;
        if (!state) {
            // The parameter hides the member function of the same name, hence this->.
            fresh = this->state();
            state = &fresh;
        }
        const json& s = *state;
        std::vector<std::string> parts = splitDots(name);
        const json& members = s.at("members");
        // Layer members come before state fields of the same name. Once the first part names a
        // member, a missing later step does not fall back to the state. contains() is false when
        // members is null.
        if (members.contains(parts[0])) return walk(members, parts, 0);
        return walk(s, parts, 0);
    }

    // One line of a script: kOk, kExpectFailed (a failed expect or launch, the run goes on) or
    // kBadScript (the run stops here).
    Status runLine(const std::string& text, std::ostream& out, const Report& report) {
        if (text.size() > kMaxLineBytes) {
            report("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
            return kBadScript;
        }
        std::vector<Token> tokens;
        std::string error;
        if (!tokenize(text, &tokens, &error)) {
            report(error);
            return kBadScript;
        }
        // Returns before the snapshot is dropped, so blank lines and comments between expects do
        // not force a rebuild.
        if (tokens.empty()) return kOk;
        std::optional<Command> parsed = parseCommand(tokens, &error);
        if (!parsed) {
            report(error);
            return kBadScript;
        }
        const Command& c = *parsed;
        if (c.kind != Command::kExpect) cached.reset();
        // The commands left out of this list work without the driver, which is null until the
        // first launch.
        const bool needsGame = c.kind != Command::kScreen && c.kind != Command::kLaunch &&
                               c.kind != Command::kDump && c.kind != Command::kExpect &&
                               c.kind != Command::kHostMissing;
        if (needsGame && !launched) {
            report(tokens[0].text + " before launch: nothing is running yet");
            return kBadScript;
        }
        if (playInput(c)) return kOk;
        return execute(c, out, report);
    }

    // The commands that feed input and run frames; false for the others.
    bool playInput(const Command& c) {
        // i is the index of x in c.numbers; y is the entry after it.
        auto at = [&](int i) { return toPixels(c.numbers[std::size_t(i)], c.numbers[std::size_t(i) + 1]); };
        switch (c.kind) {
            case Command::kFrames:
            case Command::kWait:
                // wait takes the same path as frames, so c.count must already be in frames here.
                runFrames(c.count);
                return true;
            case Command::kDown:
                driver->touchDown(at(0));
                return true;
            case Command::kUp:
                driver->touchUp(at(0));
                return true;
            case Command::kCancel:
                driver->touchCancel(at(0));
                return true;
            case Command::kTouchMove:
                driver->touchMove(at(0));
                return true;
            case Command::kMove:
                // Repeats the same point, with one frame after each event, so the touch is held
                // there for COUNT frames.
                for (long long i = 0; i < c.count; ++i) {
                    driver->touchMove(at(0));
                    runFrames(1);
                }
                return true;
            case Command::kTap:
                driver->touchDown(at(0));
                // The frame between down and up lets the game run once with the finger held. A tap
                // takes two frames in all.
                runFrames(1);
                driver->touchUp(at(0));
                runFrames(1);
                return true;
            case Command::kDrag:
                drag(c);
                return true;
            case Command::kKey:
                driver->key(int(c.count));
                return true;
            case Command::kBackground:
                driver->background();
                return true;
            case Command::kForeground:
                driver->foreground();
                return true;
            default:
                return false;
        }
    }

    // Takes STEPS + 2 frames: one after the down, one per move and one after the up. From x = 0 to
    // 100 in 4 steps, the moves go to 25, 50, 75 and 100.
    void drag(const Command& c) {
        const double x1 = c.numbers[0], y1 = c.numbers[1], x2 = c.numbers[2], y2 = c.numbers[3];
        driver->touchDown(toPixels(x1, y1));
        runFrames(1);
        for (long long i = 1; i <= c.count; ++i) {
            const double f = double(i) / double(c.count);
            // The last step uses the end point itself, since the interpolated value may differ by
            // rounding. The last move and the up then land on the same pixel.
            const double x = i == c.count ? x2 : x1 + (x2 - x1) * f;
            const double y = i == c.count ? y2 : y1 + (y2 - y1) * f;
            driver->touchMove(toPixels(x, y));
            runFrames(1);
        }
        driver->touchUp(toPixels(x2, y2));
        runFrames(1);
    }

    // The commands that do not feed input: the screen, launches, dumps, pictures, expects, the host.
    Status execute(const Command& c, std::ostream& out, const Report& report) {
        switch (c.kind) {
            case Command::kScreen:
                // The view and the driver already have their size by then.
                if (launched) {
                    report("screen must come before the first launch");
                    return kBadScript;
                }
                screenW = int(c.numbers[0]);  // both within 1..kMaxScreen (the parser checked)
                screenH = int(c.numbers[1]);
                return kOk;
            case Command::kLaunch: {
                const std::string problem = launch();
                if (problem.empty()) return kOk;
                report("launch: " + problem);
                // The same status as a failed expect, so run() goes on with the next line.
                return kExpectFailed;
            }
            case Command::kDump:
                out << state().dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
                return kOk;
            case Command::kScreenshot:
                screenshot(c.file, report);
                return kOk;
            case Command::kExpect:
                return expect(c, report);
            case Command::kHostMissing:
                missingHostMethods->insert(c.name);
                return kOk;
            // Input kinds do not get here, because playInput has already handled them.
            default:
                return kOk;
        }
    }

    // A failed picture is reported but does not change what the run proves about the game. The folder
    // must exist: a typo in a path is reported, never made into new folders.
    void screenshot(const std::string& file, const Report& report) const {
        const std::filesystem::path folder = std::filesystem::path(file).parent_path();
        std::error_code ec;
        // An empty folder means a bare file name, written to the working directory. With ec,
        // is_directory does not throw; a path it cannot examine counts as no folder.
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            report("could not write the screenshot " + cut(quoteIfNeeded(file)) + ": no folder " +
                   cut(quoteIfNeeded(folder.string())));
            return;
        }
        if (!engine::saveScreenshot(file))
            report("could not write the screenshot " + cut(quoteIfNeeded(file)));
    }

    Status expect(const Command& c, const Report& report) {
        if (!cached) cached = state();
        std::optional<json> actual = lookup(c.name, &*cached);
        // A missing name fails under every operator, != included.
        if (actual && compareValues(*actual, c.op, c.value, c.quotedValue)) return kOk;
        // Puts the quotes back, so the message shows whether 3 was compared as a string or as a
        // number.
        const std::string value = c.quotedValue ? quote(c.value) : c.value;
        const std::string got =
            actual ? actual->dump(-1, ' ', false, json::error_handler_t::replace) : "(missing)";
        report("expected " + cut(quoteIfNeeded(c.name)) + " " + opText(c.op) + " " + cut(value) + ", got " +
               got);
        return kExpectFailed;
    }
};

void Session::keepStateAcrossRuns() {
    impl_->keepCacheAcrossRuns = true;
}

Session::Session(Options options, GameHooks hooks) : impl_(new Impl) {
    // Checked at run time in every build, unlike an assert, since two sessions would reset the
    // same engine singletons.
    if (g_active) {
        std::fprintf(stderr, "salon_script::Session: only one session may exist at a time\n");
        std::abort();
    }
    g_active = this;
    engine::sessionRecord();  // the state reports the audio, host and log records
    impl_->options = std::move(options);
    impl_->hooks = std::move(hooks);
    engine::log::setEcho(impl_->options.echoLog);
}

Session::~Session() {
    // Comes before the delete because it uses the hooks in impl_, and the driver stays alive while
    // the scenes are torn down.
    impl_->teardown();
    delete impl_;
    g_active = nullptr;
}

json Session::state() const {
    return impl_->state();
}

// Builds a fresh state for names other than counts and never uses the cached one, so direct
// changes to the game show. A missing name and a found null both come back as null here.
json Session::value(const std::string& name) const {
    auto v = impl_->lookup(name);
    return v ? *v : json(nullptr);
}

std::string Session::dumpLine() const {
    return impl_->state().dump(-1, ' ', false, json::error_handler_t::replace);
}

// Runs no frame and takes the pixels as they are, without toPixels; the caller advances the game
// with frames lines.
void Session::input(const InputEvent& event) {
    Impl& m = *impl_;
    // The event may change the game, so the next expect has to build its state anew.
    m.cached.reset();
    if (!m.launched) return;
    engine::EventDispatcher& events = engine::Director::instance().events();
    switch (event.kind) {
        case InputKind::kTouchBegan:
            m.driver->touchDown(event.pixels);
            break;
        case InputKind::kTouchMoved:
            m.driver->touchMove(event.pixels);
            break;
        case InputKind::kTouchEnded:
            m.driver->touchUp(event.pixels);
            break;
        case InputKind::kTouchCancelled:
            m.driver->touchCancel(event.pixels);
            break;
        case InputKind::kKeyPressed:
            // Goes to the dispatcher directly, so frames can run between press and release; a
            // script's key command makes a single driver call instead.
            events.keyPressed(event.keyCode);
            break;
        case InputKind::kKeyReleased:
            events.keyReleased(event.keyCode);
            break;
        case InputKind::kBackground:
            m.driver->background();
            break;
        case InputKind::kForeground:
            m.driver->foreground();
            break;
    }
}

Status Session::run(const std::string& script) {
    // Both streams are discarded, but Report also appends each message to errors_, where
    // lastErrors() finds it.
    std::ostringstream out, err;
    return run(script, out, err);
}

Status Session::run(const std::string& script, std::ostream& out, std::ostream& err) {
    Impl& m = *impl_;
    errors_.clear();
    if (!m.keepCacheAcrossRuns) m.cached.reset();
    Report report{&m.line, &errors_, &err};
    Status status = kOk;
    std::size_t start = 0;
    // A newline at the very end adds no extra line: "a\nb\n" is two lines, while a blank line in
    // the middle counts. Empty text runs nothing and returns kOk.
    while (start < script.size()) {
        std::size_t end = script.find('\n', start);
        if (end == std::string::npos) end = script.size();
        ++m.line;
        const Status s = m.runLine(script.substr(start, end - start), out, report);
        start = end + 1;
        if (s == kBadScript) return kBadScript;
        // Sticks for the rest of the run: a later good line does not turn it back to kOk.
        if (s == kExpectFailed) status = kExpectFailed;
    }
    return status;
}

// Does not touch the cached state itself, so expects on consecutive lines share one snapshot until
// runLine meets another command.
Status Session::runOneLine(const std::string& line, std::ostream& out, std::ostream& err) {
    Impl& m = *impl_;
    errors_.clear();
    ++m.line;
    return m.runLine(line, out, Report{&m.line, &errors_, &err});
}

}  // namespace salon_script
