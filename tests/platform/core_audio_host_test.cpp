// The audio and host fronts: the rules they keep and what they record; and the log.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/audio.h"
#include "platform/core/host.h"
#include "platform/core/session_record.h"

namespace {

using namespace engine;

// Drives the shared audio engine and host bridge with scripted calls, then compares what reaches
// the backend with what lands in the session record. The fake backend turns the calls it gets into
// strings in a list owned by the test, so order and handles can be checked exactly. Engine and
// bridge are singletons that outlive a test, so the fixtures put their backends back and clear
// their records on teardown. The last test checks the log, which goes into the same session record
// and is stamped with the director's time.
struct FakeBackend : AudioBackend {
    std::vector<std::string>* ops;
    // Handles start at 100 and belong to the backend alone. Callers get the engine's own ids, and
    // "stop 100" in a trace shows that an id was mapped back to its handle.
    int nextHandle = 100;
    // The list is borrowed and must live as long as the backend may still be called.
    explicit FakeBackend(std::vector<std::string>* o) : ops(o) {}
    void playMusic(const std::string&, bool loop) override { ops->push_back(loop ? "music loop" : "music"); }
    void pauseMusic() override { ops->push_back("pause music"); }
    void resumeMusic() override { ops->push_back("resume music"); }
    int playEffect(const std::string&, bool, float, float, float) override {
        // Writes the handle about to be returned, before the increment, so the first sound reads
        // "play 100" and the second "play 101".
        ops->push_back("play " + std::to_string(nextHandle));
        return nextHandle++;
    }
    void stopEffect(int handle) override { ops->push_back("stop " + std::to_string(handle)); }
    void pauseAllEffects() override { ops->push_back("pause all"); }
    void resumeAllEffects() override { ops->push_back("resume all"); }
    // std::to_string prints a float with six decimals, so a volume of 0 reads "volume 0.000000".
    void setEffectsVolume(float v) override { ops->push_back("volume " + std::to_string(v)); }
};

class AudioTest : public coretest::CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The engine takes ownership of the fake and at once sends it the current volume, which
        // adds a line to ops.
        audio().setBackend(std::make_unique<FakeBackend>(&ops));
        audio().clearRecord();
        // Must come after setBackend, or that volume line would stand first in every trace
        // compared below.
        ops.clear();
    }
    void TearDown() override {
        // Drops the fake while ops still exists. The engine lives on after the fixture and would
        // otherwise keep a backend pointing at a destroyed list.
        audio().setBackend(nullptr);
        audio().clearRecord();
        CoreTest::TearDown();
    }
    static AudioEngine& audio() { return AudioEngine::instance(); }
    std::vector<std::string> ops;
};

TEST_F(AudioTest, EffectIdsAreUniqueNonZeroAndNeverReused) {
    std::set<unsigned> seen;
    for (int i = 0; i < 50; ++i) {
        unsigned id = audio().playEffect("Click.mp3");
        EXPECT_NE(id, 0u);
        // insert returns false in second for a value already in the set, so a repeated id fails
        // here.
        EXPECT_TRUE(seen.insert(id).second);
    }
    audio().clearRecord();  // a new launch keeps counting
    EXPECT_FALSE(seen.count(audio().playEffect("Click.mp3")));
}

TEST_F(AudioTest, StopGoesToTheRightSoundAndAStaleIdIsHarmless) {
    unsigned a = audio().playEffect("Shower.mp3", true);
    unsigned b = audio().playEffect("Twizzer.mp3", true);
    // Both sounds were started with loop set, which is what puts them in this set. A sound played
    // once is not listed, as a later test shows.
    EXPECT_EQ(audio().loopingEffects(), (std::set<unsigned>{a, b}));
    audio().stopEffect(a);
    audio().stopEffect(a);       // already stopped
    audio().stopEffect(123456);  // never existed
    audio().stopEffect(0);
    EXPECT_EQ(audio().loopingEffects(), (std::set<unsigned>{b}));
    // Four stops were asked for but only the first reaches the backend. The second stop of a, the
    // unknown id and 0 have no playing sound behind them.
    EXPECT_EQ(ops, (std::vector<std::string>{"play 100", "play 101", "stop 100"}));
    int stops = 0;
    // Each comparison adds 0 or 1. The record keeps the request even when the backend is not
    // called, hence 4 here against one "stop 100" in ops.
    for (const auto& c : engine::sessionRecord().audioCalls()) stops += c.op == "stop_effect";
    EXPECT_EQ(stops, 4);
}

TEST_F(AudioTest, EffectsVolumeIsClamped) {
    const struct {
        float in, out;
    } cases[] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {NAN, 0.0f}};
    // NAN is the case to watch when changing the clamp: every ordered comparison with it is false,
    // so a clamp built from comparisons may let it through. It has to come out as 0.
    for (const auto& c : cases) {
        audio().setEffectsVolume(c.in);
        EXPECT_EQ(audio().effectsVolume(), c.out) << c.in;
        // The record holds the clamped value, not the one asked for: 2.0 is recorded as 1.0.
        EXPECT_EQ(engine::sessionRecord().audioCalls().back().value, c.out);
        EXPECT_EQ(engine::sessionRecord().audioCalls().back().op, "effects_volume");
    }
}

TEST_F(AudioTest, EffectCallsAreRecordedWithTheirArguments) {
    // Moves the clock to about half a second, so the check against 0.4 below fails if the call is
    // stamped with zero.
    frames(30);
    unsigned id = audio().playEffect("Complete.mp3", false, 1.0f, 0.0f, 1.0f);
    const AudioCall& c = engine::sessionRecord().audioCalls().back();
    EXPECT_EQ(c.op, "play_effect");
    EXPECT_EQ(c.file, "Complete.mp3");
    EXPECT_FALSE(c.loop);
    EXPECT_EQ(c.id, id);
    EXPECT_NEAR(c.t, director().time(), 1e-9);
    EXPECT_GT(c.t, 0.4);
    EXPECT_TRUE(audio().loopingEffects().empty());
    EXPECT_EQ(engineLines("Complete.mp3"), 1);  // not on the search path: said once, still an id
}

TEST_F(AudioTest, MusicIsPausedAndResumedNotRestarted) {
    EXPECT_FALSE(audio().isMusicPlaying());
    // The request is still passed to the backend and recorded, which is why both lists below begin
    // with a resume, but it must not mark music as playing.
    audio().resumeBackgroundMusic();  // nothing to resume
    EXPECT_FALSE(audio().isMusicPlaying());
    audio().playBackgroundMusic("BG.mp3");
    EXPECT_TRUE(audio().isMusicPlaying());
    audio().pauseBackgroundMusic();
    audio().pauseAllEffects();
    EXPECT_FALSE(audio().isMusicPlaying());
    audio().resumeBackgroundMusic();
    audio().resumeAllEffects();
    EXPECT_TRUE(audio().isMusicPlaying());
    std::vector<std::string> recorded;
    for (const auto& c : engine::sessionRecord().audioCalls()) recorded.push_back(c.op);
    EXPECT_EQ(recorded,
              (std::vector<std::string>{"resume_music", "play_music", "pause_music", "pause_all_effects",
                                        "resume_music", "resume_all_effects"}));
    // Index 1 is the play call, since the early resume took index 0. Music loops although the
    // caller passed no loop argument.
    EXPECT_TRUE(engine::sessionRecord().audioCalls()[1].loop);
    EXPECT_EQ(engine::sessionRecord().audioCalls()[1].file, "BG.mp3");
    EXPECT_EQ(ops, (std::vector<std::string>{"resume music", "music loop", "pause music", "pause all",
                                             "resume music", "resume all"}));
}

TEST_F(AudioTest, ANewBackendGetsTheCurrentVolume) {
    // This goes to the fixture's fake. The engine has to remember the value to hand it to the next
    // backend.
    audio().setEffectsVolume(0);
    std::vector<std::string> other;
    audio().setBackend(std::make_unique<FakeBackend>(&other));
    EXPECT_EQ(other, (std::vector<std::string>{"volume 0.000000"}));
}

// There is no SetUp here, so each test that counts requests clears the bridge's record itself.
// Teardown puts the desktop backend back because one test removes it.
class HostTest : public coretest::CoreTest {
  protected:
    void TearDown() override {
        HostBridge::instance().setBackend(makeDesktopHostBackend());
        HostBridge::instance().clearRecord();
        CoreTest::TearDown();
    }
};

TEST_F(HostTest, DesktopBackendServesAndLogsEachRequest) {
    HostBridge& bridge = HostBridge::instance();
    bridge.clearRecord();
    frames(6);
    HostMethod m;
    // An assertion that ends the test, because the calls below need the method that a successful
    // lookup fills in.
    ASSERT_TRUE(bridge.findStaticMethod(m, "org/marivelt/cpp/AppActivity", "showInterstitial", "()V"));
    EXPECT_EQ(m.classPath, "org/marivelt/cpp/AppActivity");
    EXPECT_EQ(m.signature, "()V");
    bridge.callStaticVoidMethod(m);
    bridge.release(m);
    // Lookup, call and release together leave one request, not three. The size is asserted first
    // because the next lines index the record.
    ASSERT_EQ(engine::sessionRecord().hostRequests().size(), 1u);
    EXPECT_EQ(engine::sessionRecord().hostRequests()[0].method, "showInterstitial");
    EXPECT_TRUE(engine::sessionRecord().hostRequests()[0].served);
    EXPECT_NEAR(engine::sessionRecord().hostRequests()[0].t, director().time(), 1e-9);
    int lines = 0;
    for (const auto& l : engine::sessionRecord().logLines())
        lines += l.tag == "host" && l.text == "host request: showInterstitial";
    EXPECT_EQ(lines, 1);
}

TEST_F(HostTest, WithoutABackendEveryLookupFailsAndIsRecorded) {
    HostBridge& bridge = HostBridge::instance();
    bridge.setBackend(nullptr);
    bridge.clearRecord();
    HostMethod m;
    EXPECT_FALSE(bridge.findStaticMethod(m, "org/marivelt/cpp/AppActivity", "OpenMoreGame", "()V"));
    // Nothing was called here, so the failed lookup itself makes the entry, marked as not served.
    ASSERT_EQ(engine::sessionRecord().hostRequests().size(), 1u);
    EXPECT_EQ(engine::sessionRecord().hostRequests()[0].method, "OpenMoreGame");
    EXPECT_FALSE(engine::sessionRecord().hostRequests()[0].served);
}

TEST_F(HostTest, LogRecordsTagTextAndGameTime) {
    // Drops lines logged during setup, so that the count of two below covers only this test.
    log::clear();
    frames(60);
    log::print("main", "x==>%f,y==>%f", 1.5, 2.0);
    // warn takes no tag, and its line is filed under "engine".
    log::warn("tag=%d", 3);
    ASSERT_EQ(engine::sessionRecord().logLines().size(), 2u);
    EXPECT_EQ(engine::sessionRecord().logLines()[0].tag, "main");
    EXPECT_EQ(engine::sessionRecord().logLines()[0].text, "x==>1.500000,y==>2.000000");
    EXPECT_NEAR(engine::sessionRecord().logLines()[0].time, director().time(), 1e-9);
    EXPECT_EQ(engine::sessionRecord().logLines()[1].tag, "engine");
    EXPECT_EQ(engine::sessionRecord().logLines()[1].text, "tag=3");
    // A text this long shows that formatting does not cut lines at a small fixed buffer size.
    std::string longText(3000, 'x');
    log::print("t", "%s", longText.c_str());
    EXPECT_EQ(engine::sessionRecord().logLines().back().text, longText);
}

}  // namespace
