#!/usr/bin/env python3
"""Writes the player's own sounds for the sandbox into assets/audio/.

  tools/gen_sounds.py [--out DIR]

Breaths, after-run pants, frightened gasps, coughs and footsteps on two kinds
of floor (concrete: a hard, bright tap with grit; wood: a hollow, low knock
with a creak), several variants each and a set per foot. Everything is
synthesised from seeded noise and a few resonances, so a second run writes
the very same bytes: the files are committed and the script only needs to run
again when a sound is changed here.

PCM 16-bit mono at 22050 Hz. Levels are kept well below full scale because
several sources mix at once (breath, both feet, one-shots).
"""
import argparse
import math
import os
import random
import struct
import sys
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels"))
import scenekit  # noqa: E402

RATE = 22050
SEED = 6021  # one seed for the whole set: changing it changes every file


class Noise:
    """Seeded white noise with a pair of one-pole filters (low- and high-pass)."""

    def __init__(self, rng):
        self.rng = rng
        self.low = 0.0
        self.prev_in = 0.0
        self.high = 0.0

    def white(self):
        return self.rng.random() * 2.0 - 1.0

    def lowpass(self, cutoff_hz):
        a = 1.0 - math.exp(-2.0 * math.pi * cutoff_hz / RATE)
        self.low += a * (self.white() - self.low)
        return self.low

    def band(self, low_hz, high_hz):
        x = self.lowpass(high_hz)
        a = math.exp(-2.0 * math.pi * low_hz / RATE)
        self.high = a * (self.high + x - self.prev_in)
        self.prev_in = x
        return self.high


def smooth(t, length):
    """A raised-cosine hump over 0..length: 0 at both ends, 1 in the middle."""
    if t <= 0.0 or t >= length:
        return 0.0
    return 0.5 - 0.5 * math.cos(2.0 * math.pi * t / length)


def attack_decay(t, attack, decay):
    """Linear rise over `attack` seconds, then exponential fall with time constant `decay`."""
    if t < 0.0:
        return 0.0
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def frames(seconds):
    return int(round(seconds * RATE))


def normalise(samples, peak):
    top = max((abs(s) for s in samples), default=0.0)
    if top == 0.0:
        return samples
    k = peak / top
    return [s * k for s in samples]


def fade_ends(samples, seconds=0.004):
    """Short fades so no clip starts or stops with a click."""
    n = min(frames(seconds), len(samples) // 2)
    for i in range(n):
        g = i / n
        samples[i] *= g
        samples[-1 - i] *= g
    return samples


# ---- breathing ------------------------------------------------------------

def breath(rng, inhale, pause, exhale, brightness, peak):
    """One calm breath: a brighter inhale, a short hold, a longer, darker exhale."""
    noise = Noise(rng)
    total = inhale + pause + exhale + 0.05
    out = []
    for i in range(frames(total)):
        t = i / RATE
        if t < inhale:
            env = smooth(t, inhale * 2.0) if t < inhale * 0.7 else smooth(t, inhale * 2.0) * (inhale - t) / (inhale * 0.3)
            v = env * noise.band(500.0, 2600.0 * brightness)
        elif t < inhale + pause:
            v = 0.0
        else:
            u = t - inhale - pause
            env = smooth(u, exhale) if u < exhale else 0.0
            v = 0.8 * env * noise.band(250.0, 1500.0 * brightness)
        out.append(v)
    return fade_ends(normalise(out, peak))


def pants(rng, count, period, peak):
    """Quick, loud breaths after a run: short inhales and exhales, tiring towards the end."""
    noise = Noise(rng)
    total = count * period + 0.1
    out = []
    for i in range(frames(total)):
        t = i / RATE
        k = int(t / period)
        if k >= count:
            out.append(0.0)
            continue
        u = t - k * period
        tire = 1.0 - 0.12 * k
        if u < period * 0.4:
            v = tire * smooth(u, period * 0.4) * noise.band(600.0, 3200.0)
        else:
            v = 0.9 * tire * smooth(u - period * 0.4, period * 0.6) * noise.band(300.0, 1900.0)
        out.append(v)
    return fade_ends(normalise(out, peak))


def gasp(rng, length, tremble_hz, peak):
    """A frightened breath: a sharp, bright intake, then a shaking, voiced exhale."""
    noise = Noise(rng)
    intake = 0.28
    out = []
    for i in range(frames(length)):
        t = i / RATE
        if t < intake:
            env = attack_decay(t, 0.03, 0.12)
            v = env * (noise.band(900.0, 4500.0) + 0.15 * math.sin(2 * math.pi * 620.0 * t))
        else:
            u = t - intake
            env = smooth(u, length - intake) * (0.6 + 0.4 * math.sin(2 * math.pi * tremble_hz * u))
            voice = 0.25 * math.sin(2 * math.pi * (210.0 - 30.0 * u) * u)
            v = 0.7 * env * (noise.band(300.0, 1800.0) + voice)
        out.append(v)
    return fade_ends(normalise(out, peak))


def cough(rng, bursts, pitch, peak):
    """A cough: each burst a hard onset of breath noise over a rough, voiced tone."""
    noise = Noise(rng)
    length = 0.11 + 0.18 * bursts + 0.1
    out = []
    for i in range(frames(length)):
        t = i / RATE
        v = 0.0
        for b in range(bursts):
            start = 0.02 + 0.2 * b
            u = t - start
            if u < 0.0 or u > 0.3:
                continue
            env = attack_decay(u, 0.008, 0.055 + 0.01 * b)
            f = pitch * (1.0 - 0.25 * u)
            voiced = math.sin(2 * math.pi * f * u) + 0.5 * math.sin(4 * math.pi * f * u)
            v += (1.0 - 0.3 * b) * env * (0.9 * noise.band(200.0, 3000.0) + 0.35 * voiced)
        out.append(v)
    return fade_ends(normalise(out, peak))


# ---- footsteps --------------------------------------------------------------

def step_concrete(rng, heel_hz, scuff, peak):
    """A hard shoe on concrete: a bright, dry tap, a second smaller toe tap, a little grit."""
    noise = Noise(rng)
    length = 0.2
    toe = 0.045 + 0.01 * rng.random()
    out = []
    for i in range(frames(length)):
        t = i / RATE
        heel = attack_decay(t, 0.0015, 0.012)
        toe_env = 0.5 * attack_decay(t - toe, 0.0015, 0.01)
        grit = scuff * attack_decay(t - 0.01, 0.02, 0.05)
        tone = math.sin(2 * math.pi * heel_hz * t) * attack_decay(t, 0.001, 0.008)
        v = (heel + toe_env) * noise.band(1500.0, 7000.0) + 0.3 * grit * noise.white() * 0.5 + 0.35 * tone
        out.append(v)
    return fade_ends(normalise(out, peak))


def step_wood(rng, body_hz, creak, peak):
    """A shoe on floorboards: a low, hollow knock that rings, and sometimes a creak."""
    noise = Noise(rng)
    length = 0.3
    modes = [(body_hz, 0.06, 1.0), (body_hz * 2.3, 0.035, 0.5), (body_hz * 3.9, 0.02, 0.3)]
    creak_at = 0.06 + 0.03 * rng.random()
    out = []
    for i in range(frames(length)):
        t = i / RATE
        knock = sum(a * math.sin(2 * math.pi * f * t) * attack_decay(t, 0.002, d) for f, d, a in modes)
        thud = attack_decay(t, 0.002, 0.015) * noise.band(80.0, 900.0)
        u = t - creak_at
        squeak = 0.0
        if creak > 0.0 and 0.0 <= u <= 0.12:
            squeak = creak * smooth(u, 0.12) * math.sin(2 * math.pi * (480.0 + 900.0 * u) * u) * (
                0.6 + 0.4 * math.sin(2 * math.pi * 70.0 * u))
        out.append(knock + 0.8 * thud + 0.25 * squeak)
    return fade_ends(normalise(out, peak))


# ---- writing ------------------------------------------------------------------

def write(path, samples):
    data = bytearray()
    for s in samples:
        data += struct.pack("<h", max(-32768, min(32767, int(round(s * 32767)))))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))


def sounds():
    """(file name, samples) of every clip, in a fixed order so the seed's draws stay put."""
    rng = random.Random(SEED)
    out = []
    out.append(("breathing/breath_slow.wav", breath(rng, 0.45, 0.08, 0.62, 0.9, 0.30)))
    out.append(("breathing/breath_short.wav", breath(rng, 0.35, 0.05, 0.5, 1.1, 0.28)))
    out.append(("breathing/endrun_pant.wav", pants(rng, 4, 0.33, 0.45)))
    out.append(("breathing/endrun_catch.wav", pants(rng, 3, 0.42, 0.42)))
    out.append(("breathing/scared_gasp.wav", gasp(rng, 1.0, 9.0, 0.55)))
    out.append(("breathing/scared_shiver.wav", gasp(rng, 0.9, 12.0, 0.5)))
    out.append(("breathing/cough_single.wav", cough(rng, 1, 190.0, 0.5)))
    out.append(("breathing/cough_double.wav", cough(rng, 2, 170.0, 0.5)))
    # Each foot has its own takes, so a trace (or an ear) tells left from right.
    for foot, base in (("left", 0), ("right", 1)):
        for take in range(2):
            k = base * 2 + take
            out.append((f"footsteps/concrete_{foot}_{take + 1}.wav",
                        step_concrete(rng, 260.0 + 35.0 * k, 0.4 + 0.15 * take, 0.5)))
    for foot, base in (("left", 0), ("right", 1)):
        for take in range(2):
            k = base * 2 + take
            out.append((f"footsteps/wood_{foot}_{take + 1}.wav",
                        step_wood(rng, 105.0 + 12.0 * k, 0.9 if take == 1 else 0.0, 0.55)))
    return out


def main() -> int:
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    args = scenekit.art_options(parser, os.path.join(root, "assets", "audio"))
    total = 0
    for name, samples in sounds():
        path = os.path.join(args.out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write(path, samples)
        total += os.path.getsize(path)
        print(f"{name}: {len(samples) / RATE:.2f} s")
    print(f"{total // 1024} KB in all")
    return scenekit.art_finish(args)


if __name__ == "__main__":
    sys.exit(main())
