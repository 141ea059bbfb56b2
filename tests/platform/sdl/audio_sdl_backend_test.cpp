// The SDL_mixer backend under SDL's dummy driver: the mixer's channels and music state are real, only
// nothing is heard, so handles, volumes and pause states can be checked against SDL_mixer itself.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/audio.h"
#include "platform/core/log.h"
#include "platform/core/session_record.h"
#include "platform/sdl/sdl_audio.h"

namespace {

namespace fs = std::filesystem;

// A mono 16-bit sine tone as a WAV file.
void writeTone(const fs::path& path, int milliseconds, double hz) {
    // Multiplying before dividing keeps the count whole: 40 ms gives 22050 * 40 / 1000 = 882
    // samples. The product has to fit an int, which holds for tones up to about 97 seconds.
    const int rate = 22050;
    const int samples = rate * milliseconds / 1000;
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        pcm[i] = std::int16_t(8000 * std::sin(2 * std::numbers::pi * hz * i / rate));
    // Both helpers write a number's bytes as they lie in memory, which is WAV's byte order on a
    // little-endian machine.
    auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    const std::uint32_t bytes = std::uint32_t(samples * 2);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // samples. The 882 samples of a 40 ms tone are 1764 bytes, so 1800 is written.
    u32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    // Length of the format block: the six fields that follow, 2 + 2 + 4 + 4 + 2 + 2 bytes.
    u32(o, 16);
    u16(o, 1);  // PCM
    u16(o, 1);  // mono
    u32(o, rate);
    // Bytes per second, then bytes per sample frame, then bits per sample; with one 16-bit channel
    // a frame is 2 bytes.
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, bytes);
    o.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

// Polls every 5 ms against a steady clock, so a change of the system time cannot stretch or cut
// the wait. The last check after the deadline counts a condition that came true during the final
// sleep.
bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The sound files are made once for the suite, the backend anew for each test. As only one backend
// can hold the mixer at a time, each test has to leave it closed for the next.
class SdlAudioTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No sound in test runs, whatever machine they are on.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test runs going on at the same time out of each other's files.
        dir_ = fs::temp_directory_path() / ("salon_audio_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // The short sound is there to end by itself within a test, the long one to be still
        // playing when a test looks at it.
        writeTone(dir_ / "blip.wav", 40, 880);
        writeTone(dir_ / "long.wav", 4000, 440);
        engine::log::setEcho(false);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // With an error code a failed removal is ignored instead of throwing out of the teardown.
        fs::remove_all(dir_, ec);
    }
    void SetUp() override {
        backend_ = std::make_unique<engine::SdlMixerAudioBackend>();
        // A fatal failure here keeps the test body from running, so the tests use the backend
        // without checking it again.
        ASSERT_TRUE(backend_->ok());
    }
    // Does nothing when a test has given its backend away and left the pointer null.
    void TearDown() override { backend_.reset(); }

    static std::string file(const char* name) { return (dir_ / name).string(); }
    // Takes gain before pan, the other way round from playEffect, because more tests set the gain.
    // The third argument stays at 1.
    int play(const char* name, bool loop, float gain = 1.0f, float pan = 0.0f) {
        return backend_->playEffect(file(name), loop, 1.0f, pan, gain);
    }

    static fs::path dir_;
    std::unique_ptr<engine::SdlMixerAudioBackend> backend_;
};

fs::path SdlAudioTest::dir_;

TEST_F(SdlAudioTest, OpensOnTheDummyDriver) {
    EXPECT_EQ(backend_->driverName(), "dummy");
    EXPECT_GE(backend_->channelCount(), 16);
}

TEST_F(SdlAudioTest, StoppingAnOldHandleLeavesTheNewerSoundOnItsChannel) {
    const int first = play("long.wav", true);
    ASSERT_GT(first, 0);
    const int channel = backend_->channelOf(first);
    ASSERT_GE(channel, 0);
    backend_->stopEffect(first);
    EXPECT_EQ(backend_->channelOf(first), -1);
    EXPECT_FALSE(Mix_Playing(channel));

    const int second = play("long.wav", true);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_NE(second, channel) << "handles are not channel numbers";
    // The stale stop below proves something only if both sounds had the same channel, so the test
    // ends here if they did not.
    ASSERT_EQ(backend_->channelOf(second), channel) << "the freed channel is used again";

    backend_->stopEffect(first);  // stale
    EXPECT_TRUE(Mix_Playing(channel));
    EXPECT_EQ(backend_->channelOf(second), channel);
}

TEST_F(SdlAudioTest, AHandleWhoseSoundEndedDoesNotStopTheNextSoundOnTheChannel) {
    const int blip = play("blip.wav", false);
    ASSERT_GT(blip, 0);
    const int channel = backend_->channelOf(blip);
    ASSERT_GE(channel, 0);
    // The dummy driver mixes in real time, so the 40 ms sound ends by itself.
    ASSERT_TRUE(waitUntil([&] { return !Mix_Playing(channel); }, 3000));
    // Nobody stopped this sound: the handle has to lapse just because playback ran out.
    EXPECT_EQ(backend_->channelOf(blip), -1);

    const int next = play("long.wav", false);
    ASSERT_EQ(backend_->channelOf(next), channel);
    backend_->stopEffect(blip);
    EXPECT_TRUE(Mix_Playing(channel));
}

TEST_F(SdlAudioTest, StopWithUnknownHandlesIsHarmless) {
    const int a = play("long.wav", true);
    const int b = play("long.wav", false);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    // Both handles are above zero, so none of these can equal one of them: with 1 and 2 the last
    // would be 1003.
    for (int h : {-1, 0, 7777777, a + b + 1000}) backend_->stopEffect(h);
    EXPECT_GE(backend_->channelOf(a), 0);
    EXPECT_GE(backend_->channelOf(b), 0);
    backend_->stopEffect(a);
    // The second stop finds a handle that is already dead and must not touch the other sound.
    backend_->stopEffect(a);
    EXPECT_EQ(backend_->channelOf(a), -1);
    EXPECT_GE(backend_->channelOf(b), 0);
}

TEST_F(SdlAudioTest, HandlesStayUniqueAcrossManySoundsAndChannelGrowth) {
    std::set<int> handles;
    std::set<int> channels;
    const int start = backend_->channelCount();
    // Loops never end by themselves, so eight more than there are channels cannot fit: from 16
    // channels, 24 sounds force the backend to add some.
    for (int i = 0; i < start + 8; ++i) {
        const int h = play("long.wav", true);
        ASSERT_GT(h, 0) << "sound " << i;
        EXPECT_TRUE(handles.insert(h).second);
        channels.insert(backend_->channelOf(h));
    }
    // Two handles sharing a channel would leave this set the smaller one.
    EXPECT_EQ(channels.size(), handles.size()) << "every playing sound has its own channel";
    EXPECT_GT(backend_->channelCount(), start);
    for (int h : handles) backend_->stopEffect(h);
    // The set still holds the stopped handles, so an insert fails if a number comes back once its
    // channel is free.
    for (int i = 0; i < 20; ++i) {
        const int h = play("blip.wav", false);
        EXPECT_TRUE(handles.insert(h).second) << "handle " << h << " seen before";
        backend_->stopEffect(h);
    }
}

TEST_F(SdlAudioTest, HandlesAreNotReusedByANewBackend) {
    const int before = play("long.wav", false);
    // The old backend has to close first. Assigning the new one directly would construct it while
    // the old still held the mixer, and it would come up not ok.
    backend_.reset();
    backend_ = std::make_unique<engine::SdlMixerAudioBackend>();
    ASSERT_TRUE(backend_->ok());
    const int after = play("long.wav", false);
    // The numbering carries on past the life of a backend, so a handle kept from the old one
    // cannot name a sound of the new one.
    EXPECT_GT(after, before);
}

TEST_F(SdlAudioTest, ASecondBackendWhileOneIsOpenStaysSilent) {
    // The mixer is process-wide: two backends would hand out each other's channels.
    engine::SdlMixerAudioBackend second;
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.playEffect(file("long.wav"), true, 1.0f, 0.0f, 1.0f), -1);
    // The refused backend must not reach the shared mixer: the sound started next through the open
    // one still has to be at full volume.
    second.setEffectsVolume(0.0f);
    const int mine = play("long.wav", true);
    ASSERT_GE(backend_->channelOf(mine), 0);
    // A volume of -1 only reads the channel's volume and changes nothing.
    EXPECT_EQ(Mix_Volume(backend_->channelOf(mine), -1), MIX_MAX_VOLUME);
    EXPECT_EQ(engine::makeSdlMixerAudioBackend(), nullptr);
}

TEST_F(SdlAudioTest, EffectsVolumeReachesEveryChannelIncludingLoopsAlreadyPlaying) {
    const int loop = play("long.wav", true);
    const int halfGain = play("long.wav", true, 0.5f);
    const int loopCh = backend_->channelOf(loop), halfCh = backend_->channelOf(halfGain);
    ASSERT_GE(loopCh, 0);
    ASSERT_GE(halfCh, 0);
    EXPECT_EQ(Mix_Volume(loopCh, -1), MIX_MAX_VOLUME);
    // Channel volume is gain times effects volume times 128: 0.5 * 1.0 * 128 = 64.
    EXPECT_EQ(Mix_Volume(halfCh, -1), 64);

    backend_->setEffectsVolume(0.0f);
    EXPECT_EQ(Mix_Volume(loopCh, -1), 0);
    EXPECT_EQ(Mix_Volume(halfCh, -1), 0);
    EXPECT_TRUE(Mix_Playing(loopCh)) << "muted, not stopped";
    // A sound started while muted has to take on the current effects volume, not just its own
    // gain.
    const int startedMuted = play("long.wav", false);
    EXPECT_EQ(Mix_Volume(backend_->channelOf(startedMuted), -1), 0);

    // The mute left both channels at 0, so their old levels cannot be scaled back from there. Each
    // sound's gain has to be remembered: 1.0 * 0.5 * 128 = 64 and 0.5 * 0.5 * 128 = 32.
    backend_->setEffectsVolume(0.5f);
    EXPECT_EQ(Mix_Volume(loopCh, -1), 64);
    EXPECT_EQ(Mix_Volume(halfCh, -1), 32);

    struct Case {
        float asked, kept;
    };
    // Values outside 0 to 1 go to the nearer end, and NaN, which fails every ordered comparison,
    // has to come out as 0. The final 1.0 shows that the volume recovers afterwards.
    for (Case c : {Case{2.0f, 1.0f}, Case{-0.5f, 0.0f}, Case{NAN, 0.0f}, Case{1.0f, 1.0f}}) {
        backend_->setEffectsVolume(c.asked);
        EXPECT_EQ(backend_->effectsVolume(), c.kept) << c.asked;
        EXPECT_EQ(Mix_Volume(loopCh, -1), int(c.kept * MIX_MAX_VOLUME)) << c.asked;
    }
}

TEST_F(SdlAudioTest, AReusedChannelStartsAtItsOwnGain) {
    const int quiet = play("long.wav", true, 0.25f);
    const int channel = backend_->channelOf(quiet);
    backend_->stopEffect(quiet);
    // The channel was last at 0.25 * 128 = 32. The pan is off centre too, and must not show in the
    // channel's volume.
    const int loud = play("long.wav", true, 1.0f, 0.5f);
    ASSERT_EQ(backend_->channelOf(loud), channel);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
}

TEST_F(SdlAudioTest, PauseAllAndResumeAllEffects) {
    const int a = play("long.wav", true);
    const int b = play("long.wav", false);
    const int ca = backend_->channelOf(a), cb = backend_->channelOf(b);
    backend_->pauseAllEffects();
    EXPECT_TRUE(Mix_Paused(ca));
    EXPECT_TRUE(Mix_Paused(cb));
    EXPECT_EQ(backend_->channelOf(a), ca) << "a paused sound still owns its channel";
    backend_->resumeAllEffects();
    EXPECT_FALSE(Mix_Paused(ca));
    EXPECT_FALSE(Mix_Paused(cb));
}

TEST_F(SdlAudioTest, MusicPausesAndResumesWithoutStartingOver) {
    backend_->playMusic(file("long.wav"), true);
    ASSERT_TRUE(Mix_PlayingMusic());
    // Let it play a little, so a restart would show as the position going back to 0.
    ASSERT_TRUE(waitUntil([&] { return backend_->musicPosition() > 0.2; }, 3000))
        << "position " << backend_->musicPosition();
    backend_->pauseMusic();
    EXPECT_TRUE(Mix_PausedMusic());
    const double pausedAt = backend_->musicPosition();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Music still running would have moved on by about 0.15 s, three times the tolerance.
    EXPECT_NEAR(backend_->musicPosition(), pausedAt, 0.05) << "paused music does not move on";

    backend_->resumeMusic();
    EXPECT_FALSE(Mix_PausedMusic());
    EXPECT_TRUE(Mix_PlayingMusic());
    // The pause came after 0.2 s, so a restart would put the position near 0 and well below this
    // bound.
    EXPECT_GE(backend_->musicPosition(), pausedAt - 0.05);

    backend_->resumeMusic();  // not paused: nothing happens, and certainly no restart
    EXPECT_GE(backend_->musicPosition(), pausedAt - 0.05);
    backend_->pauseMusic();
    // Pauses do not add up: after two of them a single resume is enough.
    backend_->pauseMusic();
    EXPECT_TRUE(Mix_PausedMusic());
    backend_->resumeMusic();
    EXPECT_FALSE(Mix_PausedMusic());
}

TEST_F(SdlAudioTest, ResumeWithoutMusicDoesNothing) {
    backend_->resumeMusic();
    backend_->pauseMusic();
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_FALSE(Mix_PausedMusic());
    // -1 stands for no music, which keeps it apart from a track at its very start.
    EXPECT_EQ(backend_->musicPosition(), -1.0);
}

TEST_F(SdlAudioTest, MissingOrCorruptFilesLogOnceAndPlayNothing) {
    {
        std::ofstream bad(dir_ / "corrupt.wav", std::ios::binary);
        // Starts with the right tag but holds no format or data block, so the file is found and
        // then fails to decode.
        bad << "RIFF....WAVEjunkjunkjunk";
    }
    engine::log::clear();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(play("nothing_here.mp3", false), -1);
        EXPECT_EQ(play("corrupt.wav", true), -1);
    }
    int missing = 0, corrupt = 0;
    for (const auto& line : engine::sessionRecord().logLines()) {
        if (line.text.find("nothing_here.mp3") != std::string::npos) ++missing;
        if (line.text.find("corrupt.wav") != std::string::npos) ++corrupt;
    }
    // The audio front reports a missing file (once); the backend only reports files that do not decode.
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(corrupt, 1);
    // Asked for only after the log was counted, so whatever this request logs does not affect the
    // counts above.
    backend_->playMusic(file("nothing_here.mp3"), true);
    EXPECT_FALSE(Mix_PlayingMusic());
}

// A good sound made larger than the cap (sparse, so the test costs no disk): refused for its size alone,
// unread, with one line however often it is asked for, and the other sounds play on.
TEST_F(SdlAudioTest, AFileOverTheSizeCapIsRefusedWithOneLineAndTheRestPlaysOn) {
    const fs::path huge = dir_ / "huge.wav";
    // A valid tone to begin with, so that its size is the only reason left to refuse it.
    writeTone(huge, 40, 440);
    // One byte over is the smallest size to be refused. The header still describes the 40 ms tone.
    fs::resize_file(huge, engine::SdlMixerAudioBackend::kMaxSoundFileBytes + 1);
    engine::log::clear();
    // Effect and music requests share the one report: six refusals in all, a single line in the
    // log.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(play("huge.wav", true), -1);
        backend_->playMusic(file("huge.wav"), true);
        EXPECT_FALSE(Mix_PlayingMusic());
    }
    std::vector<std::string> lines;
    for (const auto& line : engine::sessionRecord().logLines()) {
        if (line.text.find("huge.wav") != std::string::npos) lines.push_back(line.text);
    }
    // Fatal, because the first line is read next and an empty list has none.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("over the cap"), std::string::npos) << lines[0];
    EXPECT_GT(play("blip.wav", false), 0);
    backend_->playMusic(file("long.wav"), true);
    EXPECT_TRUE(Mix_PlayingMusic());
    fs::remove(huge);
}

TEST_F(SdlAudioTest, PlaysMp3EffectsAndMusic) {
    if (!backend_->canDecodeMp3()) GTEST_SKIP() << "SDL_mixer has no MP3 decoder here";
    const fs::path mp3 = dir_ / "tone.mp3";
    if (!fs::exists(mp3)) {
        const std::string cmd =
            "lame --quiet " + (dir_ / "long.wav").string() + " " + mp3.string() + " 2>/dev/null";
        // The encoder is an optional tool: a failed command or a missing output skips the test
        // instead of failing it.
        if (std::system(cmd.c_str()) != 0 || !fs::exists(mp3)) GTEST_SKIP() << "lame is not installed";
    }
    const int h = backend_->playEffect(mp3.string(), true, 1.0f, 0.0f, 1.0f);
    EXPECT_GT(h, 0);
    EXPECT_GE(backend_->channelOf(h), 0);
    backend_->playMusic(mp3.string(), true);
    EXPECT_TRUE(Mix_PlayingMusic());
}

// Through the engine's front, as the game reaches it: switching the sound off mutes the loop it started.
TEST_F(SdlAudioTest, FrontVolumeZeroMutesALoopingEffectAlreadyPlaying) {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // The engine owns the backend from here and the fixture's pointer is null. The raw pointer
    // taken next is good only until setBackend is called again.
    audio.setBackend(std::move(backend_));
    auto* backend = static_cast<engine::SdlMixerAudioBackend*>(&audio.backend());
    audio.setEffectsVolume(1.0f);
    const unsigned id = audio.playEffect(file("long.wav"), true);
    EXPECT_NE(id, 0u);
    int channel = -1;
    // The front's id is not a backend handle, so channelOf cannot be asked. On a fresh backend the
    // loop is the only effect, and the one playing channel is its own.
    for (int ch = 0; ch < backend->channelCount(); ++ch) {
        if (Mix_Playing(ch)) channel = ch;
    }
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
    audio.setEffectsVolume(0.0f);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    EXPECT_TRUE(Mix_Playing(channel));
    audio.stopEffect(id);
    EXPECT_FALSE(Mix_Playing(channel));
    // The engine is a single instance that outlives this test, so its volume is put back before
    // the backend goes.
    audio.setEffectsVolume(1.0f);
    audio.setBackend(nullptr);  // closes the mixer for the next test
    audio.clearRecord();
}

}  // namespace
