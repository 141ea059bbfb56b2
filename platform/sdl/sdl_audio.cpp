/*
 * Plays sound effects and one music track through SDL_mixer, keeping a record per mixer channel of
 * the handle and gain last used there. An effect is decoded or recalled by path, given an idle
 * channel, set to its volume and pan, started, and only then stamped with a new handle; stopping
 * goes back from handle to channel. The records must stay as many as the mixer's channels, since
 * one index serves both. A backend that failed to open still takes calls, but plays nothing.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/sdl/sdl_memory.h"

namespace engine {
namespace {

constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 256;

// Set by the backend that opened the mixer and cleared by its destructor. A refused second backend
// has open_ false, so its destructor returns early and leaves the flag alone.
bool backendAlive = false;

// Handles count up for the life of the process, across backends, so a handle is never seen twice.
int nextHandle() {
    static int next = 1;
    const int h = next;
    // Wraps to 1 instead of overflowing, so a handle stays positive: -1 means failure, and
    // channelOf turns away 0 and below.
    next = next == INT32_MAX ? 1 : next + 1;
    return h;
}

// Decoder libraries are loaded once per process: Mix_Init does not stack, so it is never undone.
bool mp3Decoder() {
    static const bool ok = (Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) != 0;
    return ok;
}

// Tells the caller through initedAudio whether this call started SDL's audio subsystem and so has
// to stop it later. A failed open undoes its own start, which lets the constructor try again with
// another driver.
bool openMixer(bool* initedAudio) {
    *initedAudio = false;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        *initedAudio = true;
    }
    // 44100 Hz stereo; a buffer of 1024 sample frames is about 23 ms of sound.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (*initedAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        *initedAudio = false;
        return false;
    }
    return true;
}

}  // namespace

SdlMixerAudioBackend::SdlMixerAudioBackend() {
    installSdlMemory();  // before the mixer starts SDL's audio thread
    if (backendAlive) {
        log::warn("audio: a mixer backend is already open; this one stays silent");
        return;
    }
    mp3_ = mp3Decoder();
    open_ = openMixer(&initedAudio_);
    if (!open_) {
        // No device (a server, CI): the dummy driver keeps every channel and the music state working.
        log::print("audio", "no audio device (%s); using the dummy driver", SDL_GetError());
        // SDL picks its driver when the audio subsystem starts, so the hint would do nothing for
        // one already running: it is stopped here and openMixer starts it again.
        const bool audioWasUp = SDL_WasInit(SDL_INIT_AUDIO) != 0;
        if (audioWasUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        open_ = openMixer(&initedAudio_);
        if (!open_) log::warn("audio cannot be opened: %s", SDL_GetError());
    }
    if (!open_) return;
    backendAlive = true;
    Mix_AllocateChannels(kInitialChannels);
    // Asking for -1 channels changes nothing and returns the current count, so the records follow
    // what the mixer really allocated.
    channels_.assign(std::size_t(Mix_AllocateChannels(-1)), Channel{});
    for (int ch = 0; ch < channelCount(); ++ch) applyVolume(ch);
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    if (!open_) return;
    // Everything is halted before its data is freed, and freed before the mixer closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_) {
        if (chunk) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    if (initedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    backendAlive = false;
}

std::string SdlMixerAudioBackend::driverName() const {
    const char* name = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

std::string SdlMixerAudioBackend::resolve(const std::string& path) const {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
    // An absolute path is not searched for. When nothing is found the path comes back unchanged,
    // and the load then fails on it.
    if (!path.empty() && path[0] != '/') {
        if (auto full = resources::fullPath(path)) return *full;
    }
    return path;
}

bool SdlMixerAudioBackend::withinSizeCap(const std::string& path, const std::string& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A size that cannot be read passes, leaving a missing file to fail in the loader. A file of
    // exactly the cap, 33554432 bytes, passes too.
    if (ec || size <= kMaxSoundFileBytes) return true;
    if (oversized_.insert(path).second) {
        log::warn("sound %s refused: %ju bytes, over the cap of %ju; it stays silent", path.c_str(), size,
                  kMaxSoundFileBytes);
    }
    return false;
}

Mix_Chunk* SdlMixerAudioBackend::chunkFor(const std::string& path) {
    auto it = chunks_.find(path);
    // May be null: a file that failed once is not loaded again.
    if (it != chunks_.end()) return it->second;
    const std::string file = resolve(path);
    Mix_Chunk* chunk = withinSizeCap(path, file) ? Mix_LoadWAV(file.c_str()) : nullptr;
    // A missing file was already reported by the audio front; only a file that is there but does not
    // decode is news.
    std::error_code ec;
    if (!chunk && !oversized_.count(path) && std::filesystem::exists(file, ec)) {
        log::warn("sound %s cannot be played: %s", path.c_str(), Mix_GetError());
    }
    chunks_[path] = chunk;
    return chunk;
}

void SdlMixerAudioBackend::applyVolume(int channel) {
    // Gain 0.5 at effects volume 0.5 gives 0.25, which is 32 on the mixer's scale of 0 to 128.
    const float v = channels_[std::size_t(channel)].gain * volume_;
    Mix_Volume(channel, int(std::lround(v * MIX_MAX_VOLUME)));
}

bool SdlMixerAudioBackend::growChannels() {
    const int now = channelCount();
    if (now >= kMaxChannels) return false;
    // Doubles from 32 through 64 and 128 to 256, where growth ends.
    const int wanted = std::min(kMaxChannels, now * 2);
    const int got = Mix_AllocateChannels(wanted);
    if (got <= now) return false;
    channels_.resize(std::size_t(got), Channel{});
    for (int ch = now; ch < got; ++ch) applyVolume(ch);
    return true;
}

void SdlMixerAudioBackend::playMusic(const std::string& path, bool loop) {
    if (!open_) return;
    // The same track is not loaded again, only restarted. A failed load leaves music_ null, so the
    // next call for that path tries the file once more.
    if (!music_ || path != musicPath_) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        musicPath_ = path;
        const std::string file = resolve(path);
        music_ = withinSizeCap(path, file) ? Mix_LoadMUS(file.c_str()) : nullptr;
        if (!music_) {
            std::error_code ec;
            if (!oversized_.count(path) && std::filesystem::exists(file, ec)) {
                log::warn("music %s cannot be played: %s", path.c_str(), Mix_GetError());
            }
            return;
        }
    }
    // A play while paused starts the track again from the top and unpaused.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) log::warn("music %s: %s", path.c_str(), Mix_GetError());
    Mix_ResumeMusic();
}

double SdlMixerAudioBackend::musicPosition() const {
    if (!open_ || !music_) return -1.0;
    return Mix_GetMusicPosition(music_);
}

void SdlMixerAudioBackend::pauseMusic() {
    if (open_ && Mix_PlayingMusic()) Mix_PauseMusic();
}

void SdlMixerAudioBackend::resumeMusic() {
    if (open_ && Mix_PausedMusic()) Mix_ResumeMusic();
}

int SdlMixerAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    (void)pitch;  // SDL_mixer has no pitch control
    if (!open_) return -1;
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return -1;

    // Pick the channel first and set its volume and pan before it sounds, so a reused channel never
    // starts a sound at the settings of the one before.
    int channel = -1;
    for (int ch = 0; ch < channelCount() && channel < 0; ++ch) {
        // A paused channel still counts as playing, so its sound is not replaced.
        if (!Mix_Playing(ch)) channel = ch;
    }
    if (channel < 0) {
        // The old count is the index of the first channel added: with 0 to 31 busy, the sound goes
        // to 32.
        const int first = channelCount();
        if (!growChannels()) {
            log::warn("sound %s not played: all %d channels busy", path.c_str(), first);
            return -1;
        }
        channel = first;
    }

    if (!(gain >= 0.0f)) gain = 0.0f;  // negative or NaN
    if (gain > 1.0f) gain = 1.0f;
    // std::clamp lets NaN through, and rounding it to a byte would have no defined result.
    if (std::isnan(pan)) pan = 0.0f;
    pan = std::clamp(pan, -1.0f, 1.0f);

    // Taken after growChannels, whose resize can move the records and would leave an earlier
    // reference dangling.
    Channel& c = channels_[std::size_t(channel)];
    c.gain = gain;
    // The handle of the channel's last sound must not match the new one, even if the start below
    // fails.
    c.handle = -1;
    applyVolume(channel);
    // Pan only lowers the far side: 0.5 gives left 128 and right 255.
    const auto left = Uint8(std::lround(255.0f * (pan > 0.0f ? 1.0f - pan : 1.0f)));
    const auto right = Uint8(std::lround(255.0f * (pan < 0.0f ? 1.0f + pan : 1.0f)));
    Mix_SetPanning(channel, left, right);  // 255/255 removes the pan of an earlier sound
    // The count here is of extra repeats, so 0 plays once, whereas Mix_PlayMusic takes 1 for that.
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        log::warn("sound %s not played: %s", path.c_str(), Mix_GetError());
        return -1;
    }
    c.handle = nextHandle();
    return c.handle;
}

int SdlMixerAudioBackend::channelOf(int handle) const {
    if (!open_ || handle <= 0) return -1;
    for (int ch = 0; ch < channelCount(); ++ch) {
        // A record keeps its handle after the sound ends by itself, so a match counts only while
        // the channel is playing.
        if (channels_[std::size_t(ch)].handle == handle) return Mix_Playing(ch) ? ch : -1;
    }
    return -1;
}

void SdlMixerAudioBackend::stopEffect(int handle) {
    const int channel = channelOf(handle);
    if (channel < 0) return;  // finished, stopped before, or a newer sound has the channel now
    Mix_HaltChannel(channel);
    channels_[std::size_t(channel)].handle = -1;
}

void SdlMixerAudioBackend::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void SdlMixerAudioBackend::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void SdlMixerAudioBackend::setEffectsVolume(float volume) {
    if (!(volume >= 0.0f)) volume = 0.0f;
    if (volume > 1.0f) volume = 1.0f;
    // Kept even when the mixer is not open, so effectsVolume() still reports it. Later sounds pick
    // it up in applyVolume.
    volume_ = volume;
    if (!open_) return;
    for (int ch = 0; ch < channelCount(); ++ch) applyVolume(ch);
}

std::unique_ptr<AudioBackend> makeSdlMixerAudioBackend() {
    auto backend = std::make_unique<SdlMixerAudioBackend>();
    // The constructor cannot return a failure, so it is checked here; the unopened backend is
    // destroyed on return.
    if (!backend->ok()) {
        log::warn("audio: no SDL_mixer backend; sounds stay silent");
        return nullptr;
    }
    log::print("audio", "SDL_mixer on driver %s%s", backend->driverName().c_str(),
               backend->canDecodeMp3() ? "" : " (no MP3 decoder)");
    return backend;
}

}  // namespace engine
