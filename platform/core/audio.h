// The audio engine the game talks to: background music and sound effects.
//
// AudioEngine is the front: it keeps the rules (effect ids unique for the life of the process, effects
// volume clamped to 0..1 and applied to every effect including looping ones already playing, music
// resumed rather than restarted) and tells its observers of every call with its game time (a host that
// reports what the game asked for installs one: the SessionRecord of session_record.h). It forwards to
// an AudioBackend that makes the sound: the null backend (default, silent, for headless runs) or the
// SDL_mixer one of the window build.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/observer_list.h"

namespace engine {

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // Returns a backend handle, or -1 when the sound could not be started.
    virtual int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(int handle) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

// One call the front got. Fields that do not apply to an op keep their defaults.
struct AudioCall {
    double t = 0;
    std::string op;  // play_music, pause_music, resume_music, play_effect, stop_effect,
                     // pause_all_effects, resume_all_effects, effects_volume
    std::string file;
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
    unsigned id = 0;
    float value = 0;
};

// Watches the front's calls. Observers are not owned; one removes itself before it goes.
class AudioObserver {
  public:
    virtual ~AudioObserver() = default;
    virtual void audioCall(const AudioCall& call) = 0;
    // A new launch (clearRecord): the calls seen so far no longer count.
    virtual void audioCleared() {}
};

class AudioEngine {
  public:
    static AudioEngine& instance();

    // Takes ownership; null restores the silent backend.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    void playBackgroundMusic(const std::string& file, bool loop = true);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isMusicPlaying() const { return musicPlaying_; }

    // Returns the effect's id (never 0, never reused). Files are found on the resource search path; a
    // missing one logs a line and still returns an id.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    // A stale or unknown id is harmless.
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    // Clamped to 0..1.
    void setEffectsVolume(float volume);
    float effectsVolume() const { return volume_; }

    // Looping effects started and not yet stopped.
    const std::set<unsigned>& loopingEffects() const { return looping_; }
    // A new launch: forget the music state, the volume and the looping effects, and tell the observers to
    // forget the calls they saw; ids keep counting.
    void clearRecord();

    // An observer added twice is told once; removing one that was never added is harmless.
    void addObserver(AudioObserver* observer) { observers_.add(observer); }
    void removeObserver(AudioObserver* observer) { observers_.remove(observer); }

  private:
    AudioEngine();
    void record(const AudioCall& call);
    struct Playing {
        unsigned id;
        int handle;
    };
    std::unique_ptr<AudioBackend> backend_;
    ObserverList<AudioObserver> observers_;
    std::vector<Playing> playing_;
    std::set<unsigned> looping_;
    unsigned nextId_ = 1;
    float volume_ = 1.0f;
    bool musicPlaying_ = false;
    bool musicLoaded_ = false;  // a track was started, so resume has something to go on with
};

// The silent backend: accepts everything, plays nothing.
std::unique_ptr<AudioBackend> makeNullAudioBackend();

}  // namespace engine
