#!/usr/bin/python3
"""Writes the game's music into assets/audio/music/.

  tools/gen_music.py [--out DIR]

final_song.ogg: the escape's song, 88 s at 96 beats a minute in D minor. It
starts as a heartbeat under a drone, gains a plucked ostinato, string chords,
a ticking clock and drums, lifts a semitone for the last stretch, climbs to a
climax and ends on one last stab that rings out: the player must hear that it
is over (the exit closes when the file ends).

menu_ambience.ogg: a 20 s dark drone for the menu that loops without a seam:
every tone completes whole cycles in the loop and the noise is shaped over
exactly one period.

Seeded, so a rerun makes the same samples. Needs Debian's python3-numpy and
vorbis-tools (oggenc). Mono at 22050 Hz, written as Ogg Vorbis (tools/synth.py,
`save`); the song's PCM is kept under 4 MB.
"""
import argparse
import math
import os
import sys

import numpy as np

from synth import RATE, biquad, coloured, fade_ends, frames, normalise, reverb, save, soft_clip

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels"))
import scenekit  # noqa: E402

SEED = 4477
BEAT = 60.0 / 96.0
BAR = 4 * BEAT
SONG_BARS = 34          # the music proper; the last stab lands on the bar after
TAIL = 3.0              # what the last stab rings for


def hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


class Track:
    def __init__(self, seconds):
        self.x = np.zeros(frames(seconds))

    def add(self, at, samples, gain=1.0):
        i = frames(at)
        if i >= len(self.x):
            return
        n = min(len(samples), len(self.x) - i)
        self.x[i:i + n] += gain * samples[:n]


def pluck(f, dur, bright=1.0):
    t = np.arange(frames(dur)) / RATE
    out = np.zeros_like(t)
    for k in range(1, 9):
        if f * k > 7000:
            break
        out += (bright ** (k - 1)) / k * np.sin(2 * np.pi * f * k * t) * np.exp(-t * (3.0 + 2.5 * k))
    attack = np.minimum(t / 0.003, 1.0)
    return fade_ends(out * attack, 0.01)


def saw(f, t, detune=(0.0,), phase0=0.0):
    out = np.zeros_like(t)
    for d in detune:
        p = f * (1.0 + d) * t + phase0 + 0.37 * d * 1000.0
        out += 2.0 * (p - np.floor(p)) - 1.0
    return out / len(detune)


def pad(freqs, dur, attack=0.6, release=0.8, tremolo=0.0):
    t = np.arange(frames(dur + release)) / RATE
    out = np.zeros_like(t)
    for f in freqs:
        out += saw(f, t, (-0.004, 0.0, 0.005))
    env = np.minimum(t / attack, 1.0) * np.where(t > dur, np.exp(-(t - dur) / (release / 3.0)), 1.0)
    if tremolo:
        env = env * (0.65 + 0.35 * np.sin(2 * np.pi * tremolo * t))
    return out * env / len(freqs)


def heartbeat():
    t = np.arange(frames(0.45)) / RATE
    def thump(at, f0, gain):
        u = np.clip(t - at, 0.0, None)
        f = f0 * (0.55 + 0.45 * np.exp(-u / 0.03))
        body = np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-u / 0.07) * (t >= at)
        return gain * body * np.minimum(u / 0.004, 1.0)
    return thump(0.0, 70.0, 1.0) + thump(0.2, 62.0, 0.7)


def tom(rng, f0):
    t = np.arange(frames(0.5)) / RATE
    f = f0 * (0.7 + 0.3 * np.exp(-t / 0.05))
    body = np.sin(2 * np.pi * np.cumsum(f) / RATE) * np.exp(-t / 0.12)
    skin = coloured(rng, len(t), 150.0, 3000.0) * np.exp(-t / 0.02)
    return fade_ends(body + 0.4 * skin)


def tick(rng):
    t = np.arange(frames(0.05)) / RATE
    return fade_ends(coloured(rng, len(t), 2500.0, 9000.0) * np.exp(-t / 0.006), 0.001)


def riser(rng, dur):
    t = np.arange(frames(dur)) / RATE
    u = t / dur
    low = coloured(rng, len(t), 200.0, 1200.0)
    high = coloured(rng, len(t), 1500.0, 7000.0)
    return (u ** 2) * ((1.0 - u) * low + u * high)


def final_song(rng):
    length = SONG_BARS * BAR + TAIL + 1.0
    low, mid, keys, drums, strings = (Track(length) for _ in range(5))
    end = SONG_BARS * BAR

    # Chords of the progression, one per bar (root, third, fifth as MIDI notes): i - VI - iv - V.
    progression = [(50, 53, 57), (46, 50, 53), (43, 46, 50), (45, 49, 52)]
    ostinato = [62, 65, 64, 65, 62, 69, 68, 65]   # eighths over the bar; the G# keeps it uneasy

    for bar in range(SONG_BARS):
        at = bar * BAR
        lift = 1 if bar >= 26 else 0            # the last stretch sits a semitone higher
        chord = [n + lift for n in progression[bar % 4]]
        grow = bar / SONG_BARS

        # The drone: always there, opening up as the song grows.
        drone = pad([hz(chord[0] - 24), hz(chord[0] - 12)], BAR, attack=1.0 if bar == 0 else 0.05, release=0.3)
        low.add(at, biquad(drone, "low", 180.0 + 500.0 * grow, 0.7), 0.55 + 0.3 * grow)

        # Heartbeat: once a bar, then every two beats, then every beat.
        every = 4 if bar < 6 else 2 if bar < 14 else 1
        for b in range(0, 4, every):
            drums.add(at + b * BEAT, heartbeat(), 0.9)

        if bar >= 6:
            step = BEAT / 2 if bar < 22 else BEAT / 4
            count = int(round(BAR / step))
            for k in range(count):
                note = ostinato[k % len(ostinato)] + lift + (12 if bar >= 14 and k % 2 else 0)
                keys.add(at + k * step, pluck(hz(note), 0.5, 0.45 + 0.3 * grow), 0.35 + 0.25 * grow)

        if bar >= 14:
            strings.add(at, pad([hz(n) for n in chord] + [hz(chord[0] + 12)], BAR - 0.1, attack=0.3,
                                release=0.4, tremolo=6.0 if bar >= 22 else 0.0), 0.35 + 0.3 * grow)
            for k in range(8):
                drums.add(at + k * BEAT / 2, tick(rng), 0.25 if k % 2 else 0.4)

        if bar >= 22:
            pattern = [0, 3, 6, 8, 10, 12, 14] if bar < 30 else list(range(16))
            for k in pattern:
                drums.add(at + k * BEAT / 4, tom(rng, 110.0 if k % 4 else 85.0), 0.45 if bar < 30 else 0.5)
            # A high line that climbs through the bar: the strings pulling away.
            t = np.arange(frames(BAR)) / RATE
            f = hz(chord[2] + 24) * 2.0 ** (t / BAR / 12.0)
            line = np.sin(2 * np.pi * np.cumsum(f * (1.0 + 0.006 * np.sin(2 * np.pi * 5.5 * t))) / RATE)
            strings.add(at, fade_ends(line, 0.2) * np.minimum(t / 0.5, 1.0), 0.12 + 0.1 * grow)

    # The last four bars build to the stab.
    strings.add(end - 4 * BAR, riser(rng, 4 * BAR), 0.5)
    for k in range(7):                                   # hits that close in on the end
        drums.add(end - BAR + k * BEAT / 2, tom(rng, 70.0), 0.6)

    # The stab: the whole band on a low D minor with a boom, then nothing.
    t = np.arange(frames(TAIL + 1.0)) / RATE
    stab = pad([hz(38), hz(50), hz(53), hz(57), hz(62), hz(63)], 0.05, attack=0.005, release=TAIL)
    boom = np.sin(2 * np.pi * np.cumsum(42.0 * (0.6 + 0.4 * np.exp(-t / 0.1))) / RATE) * np.exp(-t / 0.9)
    mid.add(end, normalise(stab, 1.0), 0.9)
    mid.add(end, boom, 1.0)
    mid.add(end, coloured(rng, len(t), 80.0, 8000.0) * np.exp(-t / 0.08), 0.6)

    # The whole band grows from a murmur; the stab comes at full strength.
    tt = np.arange(len(low.x)) / RATE
    swell = 0.25 + 0.75 * np.clip(tt / end, 0.0, 1.0) ** 1.3
    # A breath of silence before the stab, so nobody takes it for one more hit.
    swell *= np.clip((end - 0.3 - tt) / 0.05, 0.0, 1.0)
    mix = swell * (normalise(low.x, 1.0) * 0.5 + normalise(keys.x, 1.0) * 0.45 + normalise(drums.x, 1.0) * 0.6
           + normalise(strings.x, 1.0) * 0.4) + normalise(mid.x, 1.0)
    mix = biquad(mix, "low", 7000.0, 0.7)
    mix = reverb(mix, 2.5, 0.3, rng, 2500.0)[:len(mix)]
    # Silence after the ring-out would read as the song still going: cut to the tail.
    mix = mix[:frames(end + TAIL)]
    fade = np.ones_like(mix)
    n = frames(1.2)
    fade[-n:] = np.linspace(1.0, 0.0, n) ** 2
    return normalise(soft_clip(normalise(mix * fade, 1.0), 1.4), 0.85)


def menu_ambience(rng):
    """Twenty seconds that loop: every partial has a whole number of cycles in the period."""
    period = 20.0
    n = frames(period)
    t = np.arange(n) / RATE

    def cyc(f):          # the nearest frequency that closes the loop
        return round(f * period) / period

    def sine(f, phase=0.0):
        return np.sin(2 * np.pi * cyc(f) * t + phase)

    def lfo(cycles, phase=0.0):
        return 0.5 + 0.5 * np.sin(2 * np.pi * cycles / period * t + phase)

    drone = (sine(55.0) + 0.8 * sine(55.15, 1.0) + 0.5 * sine(82.4, 2.0) * lfo(1)
             + 0.35 * sine(110.3, 0.5) * lfo(2, 1.0) + 0.25 * sine(116.55, 2.5) * lfo(1, 3.0))
    drone *= 0.75 + 0.25 * lfo(2, 0.3)
    wind = coloured(rng, n, 120.0, 900.0, loop=True) * (0.35 + 0.65 * lfo(3, 1.7))
    hiss = coloured(rng, n, 2000.0, 6000.0, loop=True) * lfo(1, 4.0) * 0.25
    shimmer = (sine(880.0) * lfo(1, 0.0) + sine(932.5) * lfo(1, math.pi)) * lfo(4, 2.0) * 0.08
    groan = coloured(rng, n, 30.0, 200.0, loop=True) * lfo(5, 0.7) ** 3
    mix = 0.5 * drone / 2.9 + 0.35 * wind + 0.12 * hiss + shimmer + 0.35 * groan
    return normalise(mix, 0.6)


def main() -> int:
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    args = scenekit.art_options(parser, os.path.join(root, "assets", "audio", "music"))
    os.makedirs(args.out, exist_ok=True)
    rng = np.random.default_rng(SEED)
    for stem, make in (("final_song", final_song), ("menu_ambience", menu_ambience)):
        samples = make(rng)
        name = save(args.out, stem, samples)
        path = os.path.join(args.out, name)
        print(f"{name}: {len(samples) / RATE:.2f} s, {os.path.getsize(path) // 1024} KB")
    return scenekit.art_finish(args)


if __name__ == "__main__":
    sys.exit(main())
