// The audio backend of the web build: Web Audio behind engine::AudioBackend.
//
//   engine::AudioEngine::instance().setBackend(engine::makeWebAudioBackend());
//
// Browsers let a page make sound only after the user touched it, so nothing is heard before the first
// tap, click or key press on the page. Until then the music and looping effects that were asked for
// are remembered and start at that first gesture (with the music where it was asked to be: playing or
// paused); one-shot effects asked for before it are dropped, as nobody could have heard them at that
// moment. At the first gesture every sound file of the asset folder starts decoding, so later plays
// start at once.
//
// Effects. Each play returns a handle that is never reused in the page's life. A sound's volume is
// gain x effects volume, and setEffectsVolume re-applies it to every effect still playing, looping ones
// included. Pan -1 (left) .. 1 (right); pitch sets the playback rate. Pausing all keeps each effect's
// position and resuming all goes on from there; stopping an unknown or finished handle does nothing.
//
// Music. One track at a time, looped or once; pause and resume keep the position (resume never starts
// a track over, and does nothing when no track is paused). The effects volume does not apply to it.
//
// Paths are used as given when they name a file of the page's file system, else looked up on the
// resource search path. A missing file logs one line (once per file) and its plays return -1, and so does
// a file over kMaxSoundFileBytes, which is never read; a file the browser cannot decode logs one line in
// the browser console and stays silent.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/core/audio.h"

namespace engine {

class WebAudioBackend : public AudioBackend {
  public:
    // Larger sound files are a mistake: a browser holds a whole decoded sound in memory.
    static constexpr std::uintmax_t kMaxSoundFileBytes = 32u << 20;

    // soundDir: where the sound files are, decoded ahead at the first gesture ("" for none).
    explicit WebAudioBackend(std::string soundDir);
    ~WebAudioBackend() override;

    void playMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int handle) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

  private:
    // The file's path in the page's file system, or "" (after one log line per file) when missing.
    std::string resolve(const std::string& path);
    std::set<std::string> reported_;
    int nextHandle_ = 1;
};

std::unique_ptr<AudioBackend> makeWebAudioBackend(std::string soundDir);

}  // namespace engine
