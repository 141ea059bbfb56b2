// The fronts keep no record of their own: observers see each call once, from the moment they are
// installed until they go, and each front's clear empties only its own part of a record.
#include <gtest/gtest.h>

#include <memory>

#include "core_fixture.h"
#include "platform/core/audio.h"
#include "platform/core/host.h"
#include "platform/core/input_record.h"
#include "platform/core/log.h"
#include "platform/core/session_record.h"

namespace {

using namespace engine;

// Each test sends sounds, host requests or log lines through their fronts and then looks at what a
// record or a counting observer received. Records are made and destroyed in the middle of a test,
// because what they hold depends on when they were listening. askHost is the common way to make a
// host request, which also produces a log line on the desktop. The input kinds at the end are a
// separate check of a name table.
class SessionRecordTest : public coretest::CoreTest {};

void askHost(const char* method) {
    HostMethod m;
    // The handle is filled in by the lookup, used for one call and then released. If the lookup
    // fails, nothing is requested and the callers' counts come out short.
    if (HostBridge::instance().findStaticMethod(m, "org/example/Host", method, "()V")) {
        HostBridge::instance().callStaticVoidMethod(m);
        HostBridge::instance().release(m);
    }
}

TEST_F(SessionRecordTest, ALaterRecordSeesOnlyWhatCameAfterIt) {
    AudioEngine::instance().playEffect("Button.mp3");
    // Held by pointer so that the test can destroy it at a chosen moment.
    auto late = std::make_unique<SessionRecord>();
    AudioEngine::instance().playEffect("Complete.mp3");
    askHost("showInterstitial");
    log::print("test", "after");
    // Fatal, because the next line would index an empty list.
    ASSERT_EQ(late->audioCalls().size(), 1u);
    EXPECT_EQ(late->audioCalls()[0].file, "Complete.mp3");
    ASSERT_EQ(late->hostRequests().size(), 1u);
    EXPECT_EQ(late->hostRequests()[0].method, "showInterstitial");
    // The desktop backend's line for the request and the test's own, and nothing from before.
    ASSERT_FALSE(late->logLines().empty());
    EXPECT_EQ(late->logLines().back().text, "after");
    int hostLines = 0;
    for (const LogLine& l : late->logLines()) {
        // The comparison adds 0 or 1, so this counts the lines that match the whole text.
        hostLines += l.text == "host request: showInterstitial";
        EXPECT_EQ(l.text.find("Button.mp3"), std::string::npos) << l.text;
    }
    EXPECT_EQ(hostLines, 1);
    // The process's record saw all of it, and a gone record is never told again.
    late.reset();
    // The destroyed record must have left the front's list by now, or this call would reach freed
    // memory.
    AudioEngine::instance().playEffect("Button.mp3");
    EXPECT_EQ(sessionRecord().audioCalls().back().file, "Button.mp3");
}

TEST_F(SessionRecordTest, EachClearEmptiesItsOwnPart) {
    SessionRecord record;
    AudioEngine::instance().playEffect("Button.mp3");
    askHost("OpenMoreGame");
    log::print("test", "line");
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so each front's clear fits
        // in the table.
        void (*clear)();
        std::size_t audio, host, log;
    };
    // The cases run in order on one record, so the expected counts add up: the log is empty after
    // the first clear, the host requests after the second, and the sounds are kept until the
    // third.
    const Case cases[] = {
        {"log", [] { log::clear(); }, 1, 1, 0},
        {"host", [] { HostBridge::instance().clearRecord(); }, 1, 0, 0},
        {"audio", [] { AudioEngine::instance().clearRecord(); }, 0, 0, 0},
    };
    for (const Case& c : cases) {
        c.clear();
        EXPECT_EQ(record.audioCalls().size(), c.audio) << c.what;
        EXPECT_EQ(record.hostRequests().size(), c.host) << c.what;
        EXPECT_EQ(record.logLines().size(), c.log) << c.what;
    }
}

TEST_F(SessionRecordTest, AnObserverAddedTwiceIsToldOnce) {
    // One object listens to all three fronts, but each front has its own list, so it is added and
    // removed three times.
    struct Count : AudioObserver, HostObserver, LogObserver {
        int audio = 0, host = 0, log = 0;
        void audioCall(const AudioCall&) override { ++audio; }
        void hostRequest(const HostRequest&) override { ++host; }
        void logLine(const LogLine&) override { ++log; }
    } count;
    for (int i = 0; i < 2; ++i) {
        AudioEngine::instance().addObserver(&count);
        HostBridge::instance().addObserver(&count);
        log::addObserver(&count);
    }
    // A null observer must be ignored; the volume call that follows still has to get through the
    // list.
    AudioEngine::instance().addObserver(nullptr);
    AudioEngine::instance().setEffectsVolume(0.5f);
    askHost("showInterstitial");  // one request, one log line
    // count lives on the stack, so every front must drop it before the test ends.
    AudioEngine::instance().removeObserver(&count);
    HostBridge::instance().removeObserver(&count);
    log::removeObserver(&count);
    log::removeObserver(&count);  // harmless
    // Nobody is counting any more: this call and the request after it must leave all three counts
    // at 1.
    AudioEngine::instance().setEffectsVolume(1.0f);
    askHost("showInterstitial");
    EXPECT_EQ(count.audio, 1);
    EXPECT_EQ(count.host, 1);
    EXPECT_EQ(count.log, 1);
}

TEST(InputRecord, KindsHaveTheirNames) {
    // 99 matches no enumerator and must still give a real string, since EXPECT_STREQ compares
    // characters.
    const std::pair<InputKind, const char*> names[] = {
        {InputKind::kTouchBegan, "touch_began"}, {InputKind::kTouchMoved, "touch_moved"},
        {InputKind::kTouchEnded, "touch_ended"}, {InputKind::kTouchCancelled, "touch_cancelled"},
        {InputKind::kKeyPressed, "key_pressed"}, {InputKind::kKeyReleased, "key_released"},
        {InputKind::kBackground, "background"},  {InputKind::kForeground, "foreground"},
        {static_cast<InputKind>(99), "unknown"},
    };
    for (const auto& [kind, name] : names) EXPECT_STREQ(inputKindName(kind), name);
}

}  // namespace
