/*
 * Plays sound through one page-wide JavaScript player, which the C++ class drives over small EM_JS
 * bridges. A play is first resolved to a file within the size cap; the player then decodes that
 * path once, caches the buffer and starts a new source node from it. Until a gesture has run
 * A.unlock nothing sounds, and requests worth keeping wait as records in A.music and A.effects.
 * The constructor has to run first, since the other bridges use Module.salonAudio without testing
 * it. Decoding is asynchronous, so a start checks its record again when the buffer arrives.
 */
#include "platform/web/web_audio.h"

#include <emscripten.h>
#include <sys/stat.h>

#include "platform/core/log.h"
#include "platform/core/resources.h"

// The player lives in JavaScript, on Module.salonAudio; the C++ side resolves files and numbers the
// handles. See web_audio.h for the rules it keeps.
// clang-format off
EM_JS(void, salon_audio_install, (const char* soundDir, double maxBytes), {
    if (Module.salonAudio) return;
    var dir = UTF8ToString(soundDir);
    var A = {
        ctx: Module.salonAudioContext || null,  // made by the page early, resumed by the first gesture
        unlocked: false,
        volume: 1,
        buffers: {},      // path -> {buffer, waiting: [fn], failed}
        effects: {},      // handle -> effect
        music: null,      // {path, loop, source, playing, paused, offset, startedAt, buffer}
        heardEffects: 0,  // effects that actually started making sound
    };
    Module.salonAudio = A;

    function now() { return A.ctx ? A.ctx.currentTime : 0; }

    function withBuffer(path, fn) {
        var entry = A.buffers[path];
        if (!entry) {
            // The entry is stored before the file is read, so a failure is remembered too: later
            // requests for the path see failed and return without another read or warning.
            entry = A.buffers[path] = {buffer: null, waiting: [], failed: false};
            var bytes;
            try {
                // Over the cap the C++ side has said so when it was asked for; it is never read.
                if (FS.stat(path).size > maxBytes) { entry.failed = true; return; }
                bytes = FS.readFile(path);
            } catch (e) {
                entry.failed = true;
                console.warn("audio: cannot read " + path);
                return;
            }
            // decodeAudioData detaches the buffer it is given, and bytes may be a view into a
            // larger one, so exactly the file's bytes are copied out first. This step needs A.ctx,
            // which is why withBuffer is called only once unlock has set it.
            var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
            A.ctx.decodeAudioData(copy).then(function(buffer) {
                entry.buffer = buffer;
                var waiting = entry.waiting;
                entry.waiting = [];
                waiting.forEach(function(f) { f(buffer); });
            }, function() {
                entry.failed = true;
                entry.waiting = [];
                console.warn("audio: cannot decode " + path);
            });
        }
        if (entry.failed) return;
        // With a decoded buffer fn runs at once, before withBuffer returns; otherwise it joins the
        // queue and runs in the order asked.
        if (entry.buffer) fn(entry.buffer); else entry.waiting.push(fn);
    }

    function startEffect(e) {
        if (!A.unlocked || e.stopped || e.paused || e.source) return;
        withBuffer(e.path, function(buffer) {
            // Checked again because the effect can be stopped or paused while decoding. Pausing
            // and resuming in that time queues a second callback; the first to run sets e.source
            // and the second ends here.
            if (e.stopped || e.paused || e.source) return;
            var offset = e.offset;
            // A loop's offset counts on past the end: 6 s into a 2.5 s sound resumes at 1 s. A
            // one-shot that far along is over, and its record goes.
            if (e.loop) offset = offset % buffer.duration;
            else if (offset >= buffer.duration) { delete A.effects[e.handle]; return; }
            var src = A.ctx.createBufferSource();
            src.buffer = buffer;
            src.loop = e.loop;
            // A pitch of zero or less falls back to normal speed; a rate of 0 would also break the
            // division that sets startedAt.
            src.playbackRate.value = e.pitch > 0 ? e.pitch : 1;
            e.gainNode = A.ctx.createGain();
            e.gainNode.gain.value = e.gain * A.volume;
            var last = e.gainNode;
            // The chain is source, panner, gain, output. Where the browser has no stereo panner,
            // the source feeds the gain directly and pan has no effect.
            if (A.ctx.createStereoPanner) {
                e.panNode = A.ctx.createStereoPanner();
                e.panNode.pan.value = Math.max(-1, Math.min(1, e.pan));
                src.connect(e.panNode);
                e.panNode.connect(e.gainNode);
            } else {
                src.connect(e.gainNode);
            }
            last.connect(A.ctx.destination);
            // The ended event also follows a stop() and arrives later. By then haltEffect has
            // cleared e.source, or a resume has replaced it, so a paused effect keeps its record.
            src.onended = function() {
                if (e.source !== src) return;  // stopped for a pause, or replaced
                e.source = null;
                if (!e.loop) delete A.effects[e.handle];
            };
            e.source = src;
            // Back-dated so that elapsed time times rate gives the position. Starting at offset 3
            // with rate 2 when the clock reads 10 stores 8.5; halting at 12 gives (12 - 8.5) * 2 =
            // 7, which is 3 plus two seconds at double speed.
            e.startedAt = now() - offset / src.playbackRate.value;
            src.start(0, offset);
            A.heardEffects++;
        });
    }

    function haltEffect(e) {
        if (!e.source) return;
        var src = e.source;
        e.source = null;
        e.offset = (now() - e.startedAt) * src.playbackRate.value;
        try { src.stop(); } catch (x) {}
        src.disconnect();
    }

    function startMusic() {
        var m = A.music;
        if (!m || !A.unlocked || !m.playing || m.source) return;
        withBuffer(m.path, function(buffer) {
            // A.music differs from m when another track was asked for during decoding; the older
            // request then ends here instead of sounding over the new one.
            if (A.music !== m || !m.playing || m.source) return;
            var offset = m.loop ? m.offset % buffer.duration : m.offset;
            if (offset >= buffer.duration) { m.playing = false; return; }
            var src = A.ctx.createBufferSource();
            src.buffer = buffer;
            src.loop = m.loop;
            src.connect(A.ctx.destination);
            src.onended = function() {
                if (m.source !== src) return;
                m.source = null;
                m.playing = false;
            };
            m.source = src;
            // Music has no pitch, so the clock difference alone is the position.
            m.startedAt = now() - offset;
            src.start(0, offset);
        });
    }

    function haltMusic(m) {
        if (!m || !m.source) return;
        var src = m.source;
        m.source = null;
        m.offset = now() - m.startedAt;
        try { src.stop(); } catch (x) {}
        src.disconnect();
    }

    A.unlock = function() {
        if (A.unlocked) return;
        var Ctx = window.AudioContext || window.webkitAudioContext;
        if (!Ctx) return;
        // If there is no Web Audio or the context cannot be made, unlocked stays false and the
        // next gesture tries again.
        try { A.ctx = A.ctx || new Ctx(); } catch (x) { return; }
        if (A.ctx.resume) A.ctx.resume();
        A.unlocked = true;
        // Decode every sound now, so that the first play of each starts at once.
        try {
            // Only names ending in one of the three extensions count, in either case. The empty
            // callback just fills the cache; if the folder cannot be listed, sounds are still
            // decoded when first played.
            FS.readdir(dir).forEach(function(name) {
                if ([".mp3", ".ogg", ".wav"].indexOf(name.slice(-4).toLowerCase()) >= 0) withBuffer(dir + "/" + name, function() {});
            });
        } catch (x) {}
        startMusic();
        Object.keys(A.effects).forEach(function(h) { startEffect(A.effects[h]); });
    };
    ["pointerdown", "mousedown", "touchend", "keydown"].forEach(function(type) {
        // Listening in the capture phase sees the gesture even if an element on the page stops its
        // propagation. The listeners stay, and later calls return at once.
        window.addEventListener(type, A.unlock, true);
    });

    A.playMusic = function(path, loop) {
        haltMusic(A.music);
        // A fresh record, even for the same path, so the track begins at 0 and callbacks waiting
        // for the old record no longer match.
        A.music = {path: path, loop: loop, source: null, playing: true, paused: false, offset: 0};
        startMusic();
    };
    A.pauseMusic = function() {
        var m = A.music;
        if (!m || !m.playing) return;
        // Before the first gesture there is no source and this does nothing, but the flags set
        // next still keep unlock from starting the track.
        haltMusic(m);
        m.playing = false;
        m.paused = true;
    };
    A.resumeMusic = function() {
        var m = A.music;
        if (!m || !m.paused) return;
        m.paused = false;
        m.playing = true;
        startMusic();
    };
    A.playEffect = function(handle, path, loop, pitch, pan, gain) {
        // Nobody can hear a one-shot asked for before the first gesture.
        if (!A.unlocked && !loop) return;
        var e = {handle: handle, path: path, loop: loop, pitch: pitch, pan: pan, gain: gain, offset: 0,
                 source: null, paused: false, stopped: false};
        A.effects[handle] = e;
        startEffect(e);
    };
    A.stopEffect = function(handle) {
        var e = A.effects[handle];
        if (!e) return;
        // Deleting the record is not enough: a callback waiting for the decode still holds e and
        // reads this flag.
        e.stopped = true;
        haltEffect(e);
        delete A.effects[handle];
    };
    A.pauseAll = function() {
        Object.keys(A.effects).forEach(function(h) {
            var e = A.effects[h];
            haltEffect(e);
            // Set on effects without a source as well, so one still decoding stays quiet. An
            // effect played after this call has a new record and is not paused.
            e.paused = true;
        });
    };
    A.resumeAll = function() {
        Object.keys(A.effects).forEach(function(h) {
            var e = A.effects[h];
            if (!e.paused) return;
            e.paused = false;
            startEffect(e);
        });
    };
    A.setVolume = function(v) {
        A.volume = v;
        Object.keys(A.effects).forEach(function(h) {
            var e = A.effects[h];
            // Effects that have not started have no gain node yet; startEffect applies A.volume
            // when it makes one.
            if (e.gainNode) e.gainNode.gain.value = e.gain * v;
        });
    };
    // What a test can read: whether sound is allowed yet and what is playing.
    A.state = function() {
        var playing = [];
        Object.keys(A.effects).forEach(function(h) {
            var e = A.effects[h];
            if (e.source) playing.push({handle: e.handle, path: e.path, loop: e.loop,
                                        volume: e.gainNode ? e.gainNode.gain.value : 0});
        });
        var m = A.music;
        return {
            unlocked: A.unlocked,
            context: A.ctx ? A.ctx.state : null,
            volume: A.volume,
            effects: playing,
            heard_effects: A.heardEffects,
            music: m ? {path: m.path, loop: m.loop, playing: m.playing, paused: m.paused,
                        sounding: !!m.source} : null,
        };
    };
});

// Op 0 plays, 1 pauses and any other value resumes; path and loop matter for 0 only. UTF8ToString
// copies the text, so the C string need only last for the call.
EM_JS(void, salon_audio_music, (int op, const char* path, int loop), {
    var A = Module.salonAudio;
    if (op == 0) A.playMusic(UTF8ToString(path), !!loop);
    else if (op == 1) A.pauseMusic();
    else A.resumeMusic();
});

EM_JS(void, salon_audio_effect, (int handle, const char* path, int loop, float pitch, float pan, float gain), {
    Module.salonAudio.playEffect(handle, UTF8ToString(path), !!loop, pitch, pan, gain);
});

// Op 0 stops the effect named by handle, 1 pauses all, 2 resumes all, and any other value sets the
// volume from value.
EM_JS(void, salon_audio_control, (int op, int handle, float value), {
    var A = Module.salonAudio;
    if (op == 0) A.stopEffect(handle);
    else if (op == 1) A.pauseAll();
    else if (op == 2) A.resumeAll();
    else A.setVolume(value);
});
// clang-format on

namespace engine {

namespace {
bool isFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Gives 0 for an empty file and also when stat fails, so resolve lets both through its size test.
std::uintmax_t fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0 ? std::uintmax_t(st.st_size) : 0;
}
}  // namespace

WebAudioBackend::WebAudioBackend(std::string soundDir) {
    // Does nothing if the page already has a player, so a later backend shares it and the first
    // sound folder stays in force.
    salon_audio_install(soundDir.c_str(), double(kMaxSoundFileBytes));
}

WebAudioBackend::~WebAudioBackend() {
    // The player outlives the backend, silenced: the page keeps one for its whole life.
    salon_audio_music(1, "", 0);
    salon_audio_control(1, 0, 0);
}

std::string WebAudioBackend::resolve(const std::string& path) {
    std::string file;
    if (isFile(path)) {
        file = path;
    } else if (!path.empty() && path[0] != '/') {
        if (auto full = resources::fullPath(path)) {
            if (isFile(*full)) file = *full;
        }
    }
    if (file.empty()) {
        // The set is keyed by the path as asked for and shared with the size warning below, so a
        // path is logged once whichever reason applies.
        if (reported_.insert(path).second)
            log::warn("audio: \"%s\" not found; it stays silent", path.c_str());
        return "";
    }
    const std::uintmax_t size = fileSize(file);
    if (size <= kMaxSoundFileBytes) return file;
    if (reported_.insert(path).second) {
        log::warn("audio: \"%s\" refused: %ju bytes, over the cap of %ju; it stays silent", path.c_str(),
                  size, kMaxSoundFileBytes);
    }
    return "";
}

void WebAudioBackend::playMusic(const std::string& path, bool loop) {
    const std::string file = resolve(path);
    // A track that cannot be resolved leaves the current one playing.
    if (file.empty()) return;
    salon_audio_music(0, file.c_str(), loop ? 1 : 0);
}

void WebAudioBackend::pauseMusic() {
    salon_audio_music(1, "", 0);
}

void WebAudioBackend::resumeMusic() {
    salon_audio_music(2, "", 0);
}

int WebAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    const std::string file = resolve(path);
    if (file.empty()) return -1;
    // Handles start at 1, which lets stopEffect ignore the -1 of a failed play. A number is used
    // up even when the player drops the request; stopping it then finds no record.
    const int handle = nextHandle_++;
    salon_audio_effect(handle, file.c_str(), loop ? 1 : 0, pitch, pan, gain);
    return handle;
}

void WebAudioBackend::stopEffect(int handle) {
    if (handle > 0) salon_audio_control(0, handle, 0);
}

void WebAudioBackend::pauseAllEffects() {
    salon_audio_control(1, 0, 0);
}

void WebAudioBackend::resumeAllEffects() {
    salon_audio_control(2, 0, 0);
}

void WebAudioBackend::setEffectsVolume(float volume) {
    salon_audio_control(3, 0, volume < 0 ? 0 : volume > 1 ? 1 : volume);
}

std::unique_ptr<AudioBackend> makeWebAudioBackend(std::string soundDir) {
    return std::make_unique<WebAudioBackend>(std::move(soundDir));
}

}  // namespace engine
