// The audio backend of the desktop build: SDL_mixer behind engine::AudioBackend.
//
//   if (auto backend = engine::makeSdlMixerAudioBackend())
//       engine::AudioEngine::instance().setBackend(std::move(backend));
//   // else: no audio at all; the engine keeps its silent backend
//
// With no sound device (CI, servers) it opens SDL's dummy driver instead, so every call still has its
// effect on the mixer's channels and music state, only nothing is heard.
//
// Effects. Decoded once per file and kept. Each play returns a handle that is never reused in the
// process (it is not the mixer channel), so stopping an old handle leaves a newer sound on the same
// channel alone. A sound's volume is gain x effects volume, and setEffectsVolume re-applies it to every
// channel still playing, looping ones included. Pan -1 (left) .. 1 (right). SDL_mixer cannot change
// pitch: pitch is accepted and ignored. Channels are added when all are busy.
//
// Music. One track at a time, looped or once; pause and resume keep the position (resume never starts
// a track over, and does nothing when no track is paused).
//
// Paths are used as given when they name a file, else looked up on the resource search path. A file that
// is missing or cannot be decoded logs one line (once per file) and its plays return -1. So does a file
// over kMaxSoundFileBytes, without being read: SDL_mixer decodes a whole effect into memory up front.
//
// Only one backend may be open at a time: the mixer is process-wide.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlMixerAudioBackend : public AudioBackend {
  public:
    // Opens the mixer; see ok().
    SdlMixerAudioBackend();
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    // No sound of the game comes near it; a file this large is a mistake, not worth its memory.
    static constexpr std::uintmax_t kMaxSoundFileBytes = 32u << 20;

    // False when neither a device nor the dummy driver could be opened.
    bool ok() const { return open_; }
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
    std::string driverName() const;
    bool canDecodeMp3() const { return mp3_; }

    void playMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int handle) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

    // For tests and diagnostics: the mixer channel a handle still plays on, or -1 when it has finished,
    // was stopped or was never valid.
    int channelOf(int handle) const;
    int channelCount() const { return int(channels_.size()); }
    float effectsVolume() const { return volume_; }
    // Seconds into the current track, or -1 without one (or when its decoder cannot tell).
    double musicPosition() const;

  private:
    struct Channel {
        int handle = -1;
        float gain = 1.0f;
    };
    Mix_Chunk* chunkFor(const std::string& path);
    std::string resolve(const std::string& path) const;
    // False (with one log line per path) when the file is over the size cap.
    bool withinSizeCap(const std::string& path, const std::string& file);
    void applyVolume(int channel);
    bool growChannels();

    bool open_ = false;
    bool initedAudio_ = false;
    bool mp3_ = false;
    float volume_ = 1.0f;
    std::vector<Channel> channels_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: failed, not retried
    std::unordered_set<std::string> oversized_;           // paths refused for their size, already reported
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
};

// The SDL_mixer backend, or null (with a log line) when audio cannot be opened at all.
std::unique_ptr<AudioBackend> makeSdlMixerAudioBackend();

}  // namespace engine
