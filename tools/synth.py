"""Small synthesis kit shared by the sound and music generators in tools/.

Everything works on numpy float arrays at RATE; noise comes from a seeded
generator passed in, so a rerun gives the very same samples. Filters that
must ring causally (knocks, formants) run as plain biquads; broad noise
colouring is done in the frequency domain, which also makes a clip loop
without a seam when that is wanted.
"""
import math
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 22050
# Sounds this long or longer ship as Ogg Vorbis (a tenth of the size); shorter
# ones stay WAV, where a compressed file would save little.
OGG_SECONDS = 3.0
# oggenc's quality (0..10): 4 keeps the music clean at about 40 kbit/s.
OGG_QUALITY = 4


def frames(seconds):
    return int(round(seconds * RATE))


def times(seconds):
    return np.arange(frames(seconds)) / RATE


def env_ad(t, attack, decay, start=0.0):
    """Linear rise over `attack`, then exponential fall with time constant `decay`; 0 before `start`."""
    u = t - start
    out = np.where(u < attack, u / max(attack, 1e-9), np.exp(-(u - attack) / decay))
    return np.where(u < 0.0, 0.0, out)


def hump(t, start, length):
    """Raised-cosine hump: 0 outside start..start+length, 1 in its middle."""
    u = (t - start) / length
    return np.where((u > 0.0) & (u < 1.0), 0.5 - 0.5 * np.cos(2 * np.pi * np.clip(u, 0.0, 1.0)), 0.0)


def biquad(x, kind, freq, q):
    """A direct-form biquad (RBJ cookbook): 'low', 'high' or 'band' (0 dB peak)."""
    w0 = 2 * math.pi * min(freq, RATE * 0.45) / RATE
    alpha = math.sin(w0) / (2 * q)
    c = math.cos(w0)
    if kind == "low":
        b = [(1 - c) / 2, 1 - c, (1 - c) / 2]
    elif kind == "high":
        b = [(1 + c) / 2, -(1 + c), (1 + c) / 2]
    else:
        b = [alpha, 0.0, -alpha]
    a0 = 1 + alpha
    b0, b1, b2 = (v / a0 for v in b)
    a1, a2 = -2 * c / a0, (1 - alpha) / a0
    out = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x.tolist()):
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, y
        out[i] = y
    return np.array(out)


def resonator(x, freq, decay):
    """A two-pole resonance that rings at `freq` with time constant `decay` seconds."""
    r = math.exp(-1.0 / (decay * RATE))
    w = 2 * math.pi * freq / RATE
    a1, a2 = -2 * r * math.cos(w), r * r
    g = (1 - r)
    out = [0.0] * len(x)
    y1 = y2 = 0.0
    for i, v in enumerate(x.tolist()):
        y = g * v - a1 * y1 - a2 * y2
        y2, y1 = y1, y
        out[i] = y
    return np.array(out)


def coloured(rng, n, low, high, tilt=0.0, loop=False):
    """Noise limited to low..high Hz (soft edges), with a spectral tilt in dB per octave.

    Built in the frequency domain over the whole clip, so with loop=True its end
    runs straight into its start.
    """
    size = n if loop else n + 4096
    spec = rng.normal(size=size // 2 + 1) + 1j * rng.normal(size=size // 2 + 1)
    f = np.fft.rfftfreq(size, 1.0 / RATE)
    f[0] = 1e-3
    gain = 1.0 / (1.0 + (low / f) ** 4) / (1.0 + (f / high) ** 4)
    if tilt:
        gain *= (f / 1000.0) ** (tilt / 6.02)
    gain[0] = 0.0
    out = np.fft.irfft(spec * gain, size)[:n]
    top = np.max(np.abs(out))
    return out / top if top > 0 else out


def voice(t, pitch, formants, brightness=1.0, jitter=None):
    """A crude voice: a bright pulse train at `pitch` (array or number), through formant bands.

    formants: list of (Hz, bandwidth Hz, gain). Returned unnormalised.
    """
    f0 = np.broadcast_to(np.asarray(pitch, dtype=float), t.shape)
    if jitter is not None:
        f0 = f0 * (1.0 + jitter)
    phase = np.cumsum(f0) / RATE
    saw = 2.0 * (phase - np.floor(phase)) - 1.0
    source = saw + 0.4 * brightness * np.sign(np.sin(2 * np.pi * phase))
    out = np.zeros_like(t)
    for hz, bw, g in formants:
        out += g * resonator(source, hz, 1.0 / (math.pi * bw))
    return out


def reverb(x, seconds, wet, rng, tone=3000.0):
    """A plain room: convolution with a decaying, darkened noise tail."""
    x = fade_ends(x, 0.03)  # a dry clip cut mid-ring would click inside the tail
    n = frames(seconds)
    tail = coloured(rng, n, 60.0, tone) * np.exp(-np.arange(n) / (RATE * seconds / 6.0))
    tail[:frames(0.012)] = 0.0
    size = 1 << int(math.ceil(math.log2(len(x) + n)))
    wetsig = np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(tail, size), size)[:len(x) + n]
    wetsig /= max(np.max(np.abs(wetsig)), 1e-9)
    dry = np.concatenate([x, np.zeros(n)])
    return dry + wet * wetsig * max(np.max(np.abs(x)), 1e-9)


def soft_clip(x, drive):
    return np.tanh(drive * x) / math.tanh(drive)


def normalise(x, peak):
    top = np.max(np.abs(x))
    return x * (peak / top) if top > 0 else x


def fade_ends(x, seconds=0.004):
    n = min(frames(seconds), len(x) // 2)
    if n > 0:
        ramp = np.linspace(0.0, 1.0, n, endpoint=False)
        x = x.copy()
        x[:n] *= ramp
        x[-n:] *= ramp[::-1]
    return x


def trim(x, threshold=1e-4):
    """Drops the silent tail a reverb or a long decay leaves."""
    loud = np.nonzero(np.abs(x) > threshold * np.max(np.abs(x)))[0]
    return x[: loud[-1] + 1] if len(loud) else x


def write(path, x):
    data = np.clip(np.round(x * 32767.0), -32768, 32767).astype("<i2").tobytes()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def write_ogg(path, x):
    """Encodes with Debian's oggenc (vorbis-tools). A fixed stream serial
    number makes a rerun write the same bytes with the same encoder."""
    with tempfile.TemporaryDirectory(prefix="nodreth-ogg-") as scratch:
        pcm = os.path.join(scratch, "in.wav")
        write(pcm, x)
        subprocess.run(["oggenc", "-Q", "-q", str(OGG_QUALITY), "--serial", "1", "-o", path, pcm], check=True)


def save(folder, stem, x):
    """Writes `stem`.ogg or `stem`.wav by the sound's length (OGG_SECONDS),
    drops the other one if an earlier run left it, and returns the file name."""
    ogg = len(x) >= frames(OGG_SECONDS)
    name = stem + (".ogg" if ogg else ".wav")
    (write_ogg if ogg else write)(os.path.join(folder, name), x)
    stale = os.path.join(folder, stem + (".wav" if ogg else ".ogg"))
    if os.path.exists(stale):
        os.remove(stale)
    return name
