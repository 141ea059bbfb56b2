/*
 * Turns the game's sound requests into calls on a replaceable backend. Each request is first
 * stamped with the Director's time and reported to the observers, then handed to the backend, so
 * observers hear of it even when the file is missing or the sound does not start. Effect ids are
 * the front's own: playing_ pairs them with backend handles, and looping_ holds the ids asked to
 * loop.
 */
#include "platform/core/audio.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace engine {
namespace {

class NullAudioBackend : public AudioBackend {
  public:
    void playMusic(const std::string&, bool) override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    // Handles count up from 1, so the engine takes a silent effect as started and tracks it like a
    // real one.
    int playEffect(const std::string&, bool, float, float, float) override { return next_++; }
    void stopEffect(int) override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}

  private:
    int next_ = 1;
};

double now() {
    // Checked first because instance() would create the Director, or reach a destroyed one at
    // exit; such calls get time 0.
    return Director::isAlive() ? Director::instance().time() : 0.0;
}

// Missing files already reported since the last clearRecord (a new launch).
std::set<std::string>& reportedMissing() {
    static std::set<std::string> names;
    return names;
}

// The backend gets a path it can open; a missing file is reported here, once per file, so a sound
// asked for on every touch move does not flood the log.
std::string locate(const std::string& file, const char* what) {
    if (std::optional<std::string> path = resources::fullPath(file)) return *path;
    if (reportedMissing().insert(file).second) {
        log::warn("%s \"%s\" not found in the resource search path", what, file.c_str());
    }
    // The name goes on unresolved, so the backend is still called and decides itself whether
    // anything starts.
    return file;
}

// One-shot effects are never told they ended; keep only this many for stopEffect to find.
constexpr std::size_t kMaxTracked = 256;

}  // namespace

std::unique_ptr<AudioBackend> makeNullAudioBackend() {
    return std::make_unique<NullAudioBackend>();
}

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() : backend_(makeNullAudioBackend()) {}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Never left null, so the other methods can use backend_ without a check.
    backend_ = backend ? std::move(backend) : makeNullAudioBackend();
    // These handles were given out by the backend just replaced and mean nothing to the new one.
    playing_.clear();
    reportedMissing().clear();
    backend_->setEffectsVolume(volume_);
}

void AudioEngine::record(const AudioCall& call) {
    observers_.notify(&AudioObserver::audioCall, call);
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    AudioCall c;
    c.t = now();
    c.op = "play_music";
    c.file = file;
    c.loop = loop;
    record(c);
    backend_->playMusic(locate(file, "music"), loop);
    musicPlaying_ = true;
    musicLoaded_ = true;
}

void AudioEngine::pauseBackgroundMusic() {
    AudioCall c;
    c.t = now();
    c.op = "pause_music";
    record(c);
    backend_->pauseMusic();
    musicPlaying_ = false;
}

void AudioEngine::resumeBackgroundMusic() {
    AudioCall c;
    c.t = now();
    c.op = "resume_music";
    record(c);
    backend_->resumeMusic();
    if (musicLoaded_) musicPlaying_ = true;
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    const unsigned id = nextId_++;
    // After the largest unsigned value the counter wraps to 0, which is skipped so that 0 never
    // names an effect.
    if (nextId_ == 0) nextId_ = 1;
    AudioCall c;
    c.t = now();
    c.op = "play_effect";
    c.file = file;
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    c.id = id;
    record(c);
    const int handle = backend_->playEffect(locate(file, "sound"), loop, pitch, pan, gain);
    // On a negative handle the caller still gets an id, but stopEffect will find nothing to stop
    // for it.
    if (handle >= 0) {
        // With 256 entries held, one goes before the next is added, so the list never grows past
        // 256. New entries go to the back, so a search from the front meets the oldest first.
        if (playing_.size() >= kMaxTracked) {
            // Forget the oldest one-shot; looping effects stay stoppable.
            auto it = std::find_if(playing_.begin(), playing_.end(),
                                   [&](const Playing& p) { return !looping_.count(p.id); });
            playing_.erase(it != playing_.end() ? it : playing_.begin());
        }
        playing_.push_back({id, handle});
    }
    if (loop) looping_.insert(id);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    AudioCall c;
    c.t = now();
    c.op = "stop_effect";
    c.id = id;
    record(c);
    auto it = std::find_if(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.id == id; });
    if (it != playing_.end()) {
        backend_->stopEffect(it->handle);
        playing_.erase(it);
    }
    // Done even when no handle was found: setBackend empties playing_ but leaves looping_, so a
    // looping id can be listed without one.
    looping_.erase(id);
}

void AudioEngine::pauseAllEffects() {
    AudioCall c;
    c.t = now();
    c.op = "pause_all_effects";
    record(c);
    backend_->pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    AudioCall c;
    c.t = now();
    c.op = "resume_all_effects";
    record(c);
    backend_->resumeAllEffects();
}

void AudioEngine::setEffectsVolume(float volume) {
    // NaN is caught first because the comparisons inside clamp are false for it and would let it
    // through: 1.5 becomes 1, NaN becomes 0.
    const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    AudioCall c;
    c.t = now();
    c.op = "effects_volume";
    c.value = v;
    record(c);
    volume_ = v;
    backend_->setEffectsVolume(v);
}

void AudioEngine::clearRecord() {
    observers_.notify(&AudioObserver::audioCleared);
    playing_.clear();
    looping_.clear();
    volume_ = 1.0f;
    musicPlaying_ = false;
    musicLoaded_ = false;
    reportedMissing().clear();
    // The backend was last told the old volume, so resetting volume_ alone would not reach it.
    backend_->setEffectsVolume(volume_);
}

}  // namespace engine
