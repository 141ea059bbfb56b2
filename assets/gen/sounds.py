"""Music and sound effects, synthesised with numpy and encoded to MP3 by lame.

Loops are rendered circularly (what rings past the end is folded back onto the start), so the last
sample leads straight into the first; lame's gapless header lets the decoder drop its padding."""
import os
import subprocess
import wave

import numpy as np

RATE = 44100


def t_axis(n):
    return np.arange(n) / RATE


def env_exp(n, decay, attack=0.004):
    t = t_axis(n)
    e = np.exp(-t / decay)
    a = int(attack * RATE)
    if a > 0:
        e[:a] *= np.linspace(0, 1, a)
    return e


def add(buf, sig, at, loop):
    """Mixes sig into buf at sample offset at; wraps round when loop is set."""
    at = int(at)
    if loop:
        idx = (np.arange(len(sig)) + at) % len(buf)
        np.add.at(buf, idx, sig)
    else:
        end = min(len(buf), at + len(sig))
        if end > at:
            buf[at:end] += sig[:end - at]


def band_noise(n, lo, hi, rng, tilt=0.0):
    """Noise with a flat band lo..hi Hz; periodic over n samples, so it loops without a seam."""
    spec = np.zeros(n // 2 + 1, dtype=complex)
    f = np.fft.rfftfreq(n, 1.0 / RATE)
    band = (f >= lo) & (f <= hi)
    mag = np.where(band, 1.0, 0.0)
    if tilt:
        mag = mag / np.maximum(f, 1.0) ** tilt
    spec = mag * np.exp(1j * rng.uniform(0, 2 * np.pi, len(f)))
    x = np.fft.irfft(spec, n)
    return x / (np.max(np.abs(x)) + 1e-9)


def tone(freq, dur, decay, partials=((1, 1.0),), attack=0.005):
    n = int(dur * RATE)
    t = t_axis(n)
    x = np.zeros(n)
    for mult, amp in partials:
        x += amp * np.sin(2 * np.pi * freq * mult * t)
    return x * env_exp(n, decay, attack)


def midi(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


# ---- the background tune ------------------------------------------------------------------------------

def bg_music():
    bpm = 120
    beat = 60.0 / bpm
    bars = 12
    n = int(round(bars * 4 * beat * RATE))
    out = np.zeros(n)
    rng = np.random.default_rng(1)
    chords = [(60, 64, 67), (57, 60, 64), (53, 57, 60), (55, 59, 62)]  # C Am F G
    scale = [72, 74, 76, 79, 81, 84]
    motif = [0, 2, 3, 2, 1, 0, 1, 2]
    for bar in range(bars):
        chord = chords[bar % 4]
        t0 = bar * 4 * beat
        # bass on one and three, the fifth before the next bar
        for b, note in ((0, chord[0] - 24), (2, chord[0] - 24), (3.5, chord[2] - 24)):
            add(out, 0.45 * tone(midi(note), 0.5, 0.22, ((1, 1.0), (2, 0.25))), (t0 + b * beat) * RATE, True)
        # soft arpeggio in eighths
        for e in range(8):
            note = chord[(e % 3)] + (12 if e >= 4 else 0)
            add(out, 0.12 * tone(midi(note), 0.3, 0.12, ((1, 1.0), (3, 0.15))), (t0 + e * beat / 2) * RATE, True)
        # the melody: the same cheerful motif, shifted with the chord, resting every fourth bar's end
        for i, step in enumerate(motif):
            if bar % 4 == 3 and i >= 6:
                continue
            shift = (0, -1, 1, 2)[bar % 4]
            idx = min(len(scale) - 1, max(0, step + shift + (1 if bar >= 8 and i % 2 else 0)))
            note = scale[idx]
            add(out, 0.26 * tone(midi(note), 0.45, 0.18, ((1, 1.0), (2, 0.3), (4, 0.08)), attack=0.003),
                (t0 + i * beat / 2) * RATE, True)
        # kick, clap and hats
        for b in (0, 2):
            m = int(0.16 * RATE)
            t = t_axis(m)
            f = 50 + 90 * np.exp(-t / 0.03)
            kick = np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t / 0.06)
            add(out, 0.5 * kick, (t0 + b * beat) * RATE, True)
        for b in (1, 3):
            m = int(0.09 * RATE)
            clap = band_noise(m, 900, 4000, rng) * np.exp(-t_axis(m) / 0.025)
            add(out, 0.12 * clap, (t0 + b * beat) * RATE, True)
        for e in range(8):
            m = int(0.04 * RATE)
            hat = band_noise(m, 6000, 12000, rng) * np.exp(-t_axis(m) / 0.01)
            add(out, 0.05 * hat, (t0 + e * beat / 2 + beat / 4) * RATE, True)
    return out, True


# ---- effects ------------------------------------------------------------------------------------------

def button():
    n = int(0.16 * RATE)
    t = t_axis(n)
    f = 500 + 500 * np.exp(-t / 0.02)
    x = np.sin(2 * np.pi * np.cumsum(f) / RATE) * env_exp(n, 0.035, 0.001)
    return x, False


def complete():
    n = int(1.3 * RATE)
    out = np.zeros(n)
    for i, m in enumerate((84, 88, 91, 96)):
        add(out, 0.3 * tone(midi(m), 0.9, 0.28, ((1, 1.0), (2.76, 0.3), (5.4, 0.1)), attack=0.002), i * 0.09 * RATE,
            False)
    rng = np.random.default_rng(2)
    for i in range(10):
        add(out, 0.04 * tone(rng.uniform(3000, 6000), 0.1, 0.03), rng.uniform(0.2, 0.9) * RATE, False)
    out *= np.linspace(1, 0, n) ** 0.5
    return out, False


def spray():
    n = int(0.45 * RATE)
    rng = np.random.default_rng(3)
    x = band_noise(n, 2500, 11000, rng)
    t = t_axis(n)
    e = np.minimum(1, t / 0.02) * np.exp(-np.maximum(0, t - 0.12) / 0.1)
    return 0.5 * x * e, False


def bubbles():
    n = int(1.0 * RATE)
    out = np.zeros(n)
    rng = np.random.default_rng(4)
    for i in range(14):
        dur = rng.uniform(0.03, 0.07)
        m = int(dur * RATE)
        t = t_axis(m)
        f0 = rng.uniform(400, 1100)
        f = f0 * (1 + 2.5 * t / dur)
        blip = np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t / (dur * 0.4)) * np.minimum(1, t / 0.002)
        add(out, rng.uniform(0.2, 0.4) * blip, rng.uniform(0, 1.0) * RATE, True)
    return out, True


def shower():
    n = int(1.3 * RATE)
    rng = np.random.default_rng(5)
    x = 0.35 * band_noise(n, 300, 9000, rng, tilt=0.5) + 0.15 * band_noise(n, 3000, 12000, rng)
    # slow swell, periodic over the loop
    t = t_axis(n)
    x *= 0.85 + 0.15 * np.sin(2 * np.pi * t / 1.3 * 2)
    for i in range(18):
        m = int(0.025 * RATE)
        tt = t_axis(m)
        drop = np.sin(2 * np.pi * rng.uniform(1200, 2600) * tt * (1 + 4 * tt)) * np.exp(-tt / 0.006)
        add(x, 0.12 * drop, rng.uniform(0, 1.3) * RATE, True)
    return x, True


def slide():
    n = int(0.5 * RATE)
    rng = np.random.default_rng(6)
    lo = band_noise(n, 200, 1500, rng)
    hi = band_noise(n, 1500, 8000, rng)
    t = t_axis(n)
    sweep = t / t[-1]
    e = np.sin(np.pi * sweep) ** 2
    return 0.5 * (lo * (1 - sweep) + hi * sweep) * e, False


def tap():
    n = int(0.1 * RATE)
    rng = np.random.default_rng(7)
    t = t_axis(n)
    x = 0.6 * np.sin(2 * np.pi * 1100 * t) * np.exp(-t / 0.012) + 0.3 * band_noise(n, 2000, 8000, rng) * np.exp(-t / 0.004)
    return x, False


def snips():
    n = int(0.7 * RATE)
    out = np.zeros(n)
    rng = np.random.default_rng(8)
    for at in (0.05, 0.38):
        # the blades sliding shut, then the click where they meet and the ring of the steel
        m = int(0.11 * RATE)
        t = t_axis(m)
        slide = band_noise(m, 1800, 9000, rng) * np.sin(np.pi * np.minimum(1, t / 0.09)) ** 2
        add(out, 0.22 * slide, (at - 0.09) * RATE, True)
        m = int(0.14 * RATE)
        t = t_axis(m)
        click = band_noise(m, 3000, 12000, rng) * np.exp(-t / 0.006)
        ring = (np.sin(2 * np.pi * 3200 * t) + 0.6 * np.sin(2 * np.pi * 5100 * t)) * np.exp(-t / 0.05)
        add(out, 0.5 * click + 0.18 * ring, at * RATE, True)
        add(out, 0.25 * band_noise(m, 3000, 12000, rng) * np.exp(-t / 0.005), (at + 0.06) * RATE, True)
    return out, True


MUSIC = 'BG.mp3'
SOUNDS = {
    'BG.mp3': bg_music, 'Button.mp3': button, 'Complete.mp3': complete, 'Mask.mp3': spray,
    'Pimple Burst.mp3': bubbles, 'Shower.mp3': shower, 'Slide.mp3': slide, 'Tap_Sound.mp3': tap,
    'Twizzer.mp3': snips,
}


# Every effect plays at one loudness, so none is lost under the music or jumps out of it; the music
# keeps its own level.
EFFECT_RMS_DBFS = -16.5
PEAK = 0.89


def rms_db(x):
    return 20 * np.log10(np.sqrt(np.mean(np.square(x))) + 1e-12)


def limit(x, ceiling, loop):
    """Turns down the few milliseconds round each peak above the ceiling, smoothly, so a sharp click
    can be as loud as the rest without clipping; a loop is treated as circular so its seam stays."""
    look = int(0.003 * RATE)
    padded = np.pad(np.abs(x), look, mode='wrap' if loop else 'edge')
    env = np.lib.stride_tricks.sliding_window_view(padded, 2 * look + 1).max(axis=1)
    gain = np.minimum(1.0, ceiling / np.maximum(env, 1e-12))
    window = np.hanning(2 * look + 1)
    window /= window.sum()
    gain = np.convolve(np.pad(gain, look, mode='wrap' if loop else 'edge'), window, mode='valid')
    return x * np.minimum(gain, ceiling / np.maximum(np.abs(x), 1e-12))


def level_effect(x, loop):
    y = x
    gain_db = EFFECT_RMS_DBFS - rms_db(x)
    for _ in range(12):
        y = limit(x * 10 ** (gain_db / 20), PEAK, loop)
        miss = EFFECT_RMS_DBFS - rms_db(y)
        if abs(miss) < 0.05:
            break
        gain_db += miss
    return y


def write_wav(path, x):
    pcm = np.clip(np.round(np.asarray(x, dtype=np.float64) * 32767), -32768, 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def sound_job(name, out_dir, lame, tmp_dir):
    x, loop = SOUNDS[name]()
    if not loop:
        # fade the last few milliseconds so a one-shot never ends on a click
        k = int(0.005 * RATE)
        x[-k:] *= np.linspace(1, 0, k)
    else:
        # a loop must join up: the wrap from last to first sample is no bigger than an ordinary step
        seam = abs(x[0] - x[-1])
        steps = np.abs(np.diff(x))
        assert seam <= steps.max() + 1e-9, f'{name}: loop seam {seam} larger than any step'
    if name == MUSIC:
        x = x * (0.85 / np.max(np.abs(x)))
    else:
        x = level_effect(x, loop)
    wav = os.path.join(tmp_dir, name.replace(' ', '_') + '.wav')
    write_wav(wav, x)
    bitrate = '128' if name == MUSIC else '96'
    subprocess.run([lame, '--quiet', '--noreplaygain', '-m', 'm', '-b', bitrate, '--cbr', '-q', '2', wav,
                    os.path.join(out_dir, name)], check=True)
    os.remove(wav)
