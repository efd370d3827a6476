#!/usr/bin/python3
"""Writes the house's one-shot sounds into assets/audio/sfx/.

  tools/gen_sfx.py [--out DIR]

Doors (open, close, locked rattle, slam), item pick-up, paper, a typewriter
key, the lamp's switch, a box set down, the deer's laugh, the monster's feet
and growl, the scare sting and the UI click. All synthesised from seeded noise,
pulse trains and resonances (tools/synth.py), so a rerun writes the same
samples. Needs Debian's python3-numpy (hence /usr/bin/python3) and vorbis-tools.

Mono at 22050 Hz: PCM 16-bit WAV, or Ogg Vorbis for the clips of 3 s or more
(tools/synth.py, `save`). Peaks stay below full scale: the one-shot player
mixes these over breathing, feet and music.
"""
import argparse
import os
import sys

import numpy as np

from synth import (RATE, biquad, coloured, env_ad, fade_ends, frames, hump, normalise, resonator, reverb,
                   save, soft_clip, times, trim, voice)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels"))
import scenekit  # noqa: E402

SEED = 1131  # one seed for the whole set


def impulses(t, rate_hz, rng, jitter=0.0):
    """A train of unit clicks whose rate follows rate_hz (array): the stick-slip of a dry hinge."""
    rate = rate_hz * (1.0 + jitter * smooth_random(rng, len(t), 25.0))
    phase = np.cumsum(rate) / RATE
    out = np.zeros_like(t)
    out[1:][np.diff(np.floor(phase)) > 0] = 1.0
    return out


def smooth_random(rng, n, hz):
    """Slowly wandering noise in -1..1, changing at about `hz`."""
    return coloured(rng, n, 0.01, hz)


def click(t, at, rng, modes, level=1.0):
    """A small metal or plastic click: a very short burst ringing at a few modes (Hz, decay s)."""
    burst = coloured(rng, len(t), 800.0, 9000.0) * env_ad(t, 0.0004, 0.0015, at)
    return level * sum(g * resonator(burst, hz, d) for hz, d, g in modes)


def knock(t, at, rng, modes, thump=1.0, cutoff=900.0):
    """A wooden knock: a low noise thump plus body modes (Hz, decay s, gain)."""
    hit = env_ad(t, 0.0015, 0.012, at)
    body = sum(g * np.sin(2 * np.pi * hz * (t - at)) * env_ad(t, 0.002, d, at) for hz, d, g in modes)
    return body + thump * hit * coloured(rng, len(t), 40.0, cutoff)


def creak(t, rng, start, length, rates, formants, level=1.0):
    """A hinge creak from start over length seconds; rates: (from, to) clicks per second."""
    u = np.clip((t - start) / length, 0.0, 1.0)
    rate = rates[0] + (rates[1] - rates[0]) * u + 0.25 * rates[0] * np.sin(np.pi * u) ** 2
    src = impulses(t, rate, rng, jitter=0.18) * hump(t, start, length)
    out = sum(g * resonator(src, hz, d) for hz, d, g in formants)
    return level * normalise(out, 1.0)


def door_open(rng):
    t = times(1.5)
    latch = click(t, 0.02, rng, [(2300.0, 0.02, 1.0), (3700.0, 0.012, 0.6), (900.0, 0.03, 0.4)])
    hinge = creak(t, rng, 0.14, 1.2, (170.0, 240.0), [(820.0, 0.02, 1.0), (1650.0, 0.012, 0.7), (2900.0, 0.008, 0.4)])
    air = 0.15 * hump(t, 0.2, 1.1) * coloured(rng, len(t), 80.0, 700.0)
    out = 0.5 * normalise(latch, 1.0) + 0.55 * hinge + air
    return fade_ends(normalise(trim(reverb(out, 0.6, 0.25, rng)), 0.6))


def door_close(rng):
    t = times(1.2)
    hinge = creak(t, rng, 0.0, 0.4, (260.0, 200.0), [(760.0, 0.02, 1.0), (1500.0, 0.012, 0.6), (2700.0, 0.008, 0.3)])
    thud = knock(t, 0.42, rng, [(92.0, 0.09, 1.0), (205.0, 0.05, 0.6), (410.0, 0.03, 0.35)], thump=1.2)
    latch = click(t, 0.43, rng, [(2100.0, 0.025, 1.0), (3400.0, 0.015, 0.7)])
    out = 0.35 * hinge + 0.8 * normalise(thud, 1.0) + 0.35 * normalise(latch, 1.0)
    return fade_ends(normalise(trim(reverb(out, 0.7, 0.3, rng)), 0.65))


def door_locked(rng):
    t = times(0.8)
    out = np.zeros_like(t)
    for k, at in enumerate((0.0, 0.085, 0.21, 0.3)):
        out += (1.0 - 0.15 * k) * normalise(click(t, at, rng, [(1900.0 + 150 * k, 0.03, 1.0), (3100.0, 0.02, 0.7),
                                                                (4600.0, 0.01, 0.4)]), 1.0)
        out += 0.7 * normalise(knock(t, at + 0.005, rng, [(310.0, 0.03, 1.0), (620.0, 0.02, 0.4)], 0.6, 1500.0), 1.0)
    return fade_ends(normalise(trim(reverb(out, 0.4, 0.2, rng)), 0.6))


def door_slam(rng):
    t = times(2.2)
    hit = env_ad(t, 0.001, 0.04) * coloured(rng, len(t), 30.0, 5000.0)
    body = knock(t, 0.0, rng, [(68.0, 0.3, 1.0), (141.0, 0.18, 0.7), (262.0, 0.1, 0.5), (530.0, 0.05, 0.3)], 1.5, 1500.0)
    rattle = sum(normalise(click(t, at, rng, [(2000.0 + 300 * i, 0.02, 1.0), (3500.0, 0.01, 0.5)]), 0.25 - 0.05 * i)
                 for i, at in enumerate((0.03, 0.07, 0.12)))
    out = soft_clip(normalise(0.7 * hit + normalise(body, 1.0) + rattle, 1.0), 2.0)
    return fade_ends(normalise(trim(reverb(out, 1.6, 0.55, rng, 2200.0)), 0.9))


def pickup(rng):
    t = times(0.5)
    flutter = 0.6 + 0.4 * smooth_random(rng, len(t), 40.0)
    rustle = hump(t, 0.0, 0.3) * flutter * coloured(rng, len(t), 900.0, 5500.0)
    tap = knock(t, 0.24, rng, [(620.0, 0.03, 1.0), (1240.0, 0.015, 0.5)], 0.5, 3000.0)
    out = 0.5 * rustle + 0.6 * normalise(tap, 1.0)
    return fade_ends(normalise(trim(reverb(out, 0.3, 0.15, rng)), 0.5))


def paper(rng):
    t = times(0.9)
    n = len(t)
    crackle = np.zeros(n)
    spots = rng.integers(0, frames(0.75), 90)
    crackle[spots] = rng.uniform(-1.0, 1.0, len(spots))
    crackle = biquad(crackle, "high", 2500.0, 0.8) + 0.5 * resonator(crackle, 3600.0, 0.002)
    sweep = (hump(t, 0.0, 0.45) + 0.7 * hump(t, 0.35, 0.45)) * (0.5 + 0.5 * smooth_random(rng, n, 30.0))
    rustle = sweep * coloured(rng, n, 1500.0, 8000.0)
    out = 0.6 * normalise(crackle, 1.0) * (hump(t, 0.0, 0.8) + 0.2) + 0.45 * rustle
    return fade_ends(normalise(trim(reverb(out, 0.25, 0.1, rng)), 0.65))


def typewriter_key(rng):
    t = times(0.16)
    key = click(t, 0.0, rng, [(2600.0, 0.01, 1.0), (4300.0, 0.006, 0.6)])
    strike = knock(t, 0.028, rng, [(180.0, 0.03, 0.8), (1400.0, 0.012, 0.6)], 1.0, 4000.0)
    ring = 0.08 * np.sin(2 * np.pi * 3300.0 * t) * env_ad(t, 0.001, 0.04, 0.03)
    out = 0.5 * normalise(key, 1.0) + normalise(strike, 1.0) + ring
    return fade_ends(normalise(out, 0.55), 0.002)


def lamp_click(rng):
    t = times(0.2)
    out = normalise(click(t, 0.0, rng, [(3100.0, 0.008, 1.0), (5200.0, 0.004, 0.5)]), 1.0)
    out += 0.7 * normalise(click(t, 0.045, rng, [(2500.0, 0.01, 1.0), (4400.0, 0.005, 0.5)]), 1.0)
    out += 0.3 * normalise(knock(t, 0.045, rng, [(700.0, 0.015, 1.0)], 0.3, 3000.0), 1.0)
    return fade_ends(normalise(out, 0.5), 0.002)


def box_thud(rng):
    t = times(0.9)
    thud = knock(t, 0.0, rng, [(88.0, 0.12, 1.0), (175.0, 0.06, 0.6), (330.0, 0.03, 0.4)], 1.6, 700.0)
    rattle = np.zeros_like(t)
    for k in range(7):
        at = 0.03 + 0.025 * k + 0.02 * rng.random()
        rattle += (0.5 - 0.06 * k) * normalise(click(t, at, rng, [(1200.0 + 500 * rng.random(), 0.012, 1.0)]), 1.0)
    out = normalise(thud, 1.0) + 0.35 * rattle
    return fade_ends(normalise(trim(reverb(out, 0.5, 0.25, rng, 2000.0)), 0.7))


def deer_laugh(rng):
    """A laugh that is almost human: falling 'ha's, a second voice a tritone below, a wobble."""
    t = times(2.6)
    n = len(t)
    starts = [0.05, 0.3, 0.53, 0.74, 0.94, 1.13, 1.34, 1.6]
    pitch = np.full(n, 300.0)
    gate = np.zeros(n)
    breath = np.zeros(n)
    for k, s in enumerate(starts):
        length = 0.16 + (0.25 if k == len(starts) - 1 else 0.0)
        seg = (t >= s) & (t < s + 0.04 + length)
        u = t[seg] - s
        pitch[seg] = (330.0 - 14.0 * k) * (1.0 + 0.08 * np.exp(-u / 0.05)) * (1.0 - 0.25 * u)
        gate += hump(t, s + 0.03, length) ** 0.7
        breath += hump(t, s, 0.06)
    wobble = 0.03 * np.sin(2 * np.pi * 6.5 * t) + 0.02 * smooth_random(rng, n, 12.0)
    vowel = [(780.0, 90.0, 1.0), (1180.0, 110.0, 0.6), (2450.0, 160.0, 0.3), (3300.0, 250.0, 0.12)]
    high = voice(t, pitch, vowel, jitter=wobble)
    low = voice(t, pitch * 0.707 / 2.0, [(600.0, 100.0, 1.0), (1000.0, 120.0, 0.5), (2300.0, 200.0, 0.2)],
                jitter=wobble * 1.5)
    h = breath * coloured(rng, n, 700.0, 4000.0)
    out = gate * (normalise(high, 1.0) + 0.55 * normalise(low, 1.0)) + 0.35 * h
    out = soft_clip(normalise(out, 1.0), 1.8)
    return fade_ends(normalise(trim(reverb(out, 1.2, 0.4, rng, 2500.0)), 0.75))


def monster_step(rng, foot):
    """A long, heavy, bare foot: a low thump, a bony tap, a short drag of toes on the boards."""
    t = times(0.7)
    low = 52.0 if foot == "left" else 60.0
    drag = 0.18 if foot == "left" else 0.24
    thump = knock(t, 0.0, rng, [(low, 0.14, 1.0), (low * 2.1, 0.07, 0.6), (low * 4.3, 0.035, 0.3)], 1.8, 500.0)
    tap = click(t, 0.012, rng, [(900.0 if foot == "left" else 1050.0, 0.02, 1.0), (1900.0, 0.01, 0.4)])
    scrape = hump(t, 0.05, drag) * coloured(rng, len(t), 500.0, 2500.0) * (0.6 + 0.4 * smooth_random(rng, len(t), 60.0))
    out = normalise(thump, 1.0) + 0.3 * normalise(tap, 1.0) + 0.22 * scrape
    return fade_ends(normalise(trim(reverb(out, 0.5, 0.3, rng, 1800.0)), 0.7))


def monster_growl(rng):
    t = times(2.8)
    n = len(t)
    pitch = 58.0 + 10.0 * hump(t, 0.0, 2.6) + 6.0 * smooth_random(rng, n, 3.0)
    rough = 0.12 * smooth_random(rng, n, 70.0)
    throat = voice(t, pitch, [(380.0, 110.0, 1.0), (820.0, 140.0, 0.7), (2500.0, 300.0, 0.25)], 1.5, rough)
    hiss = coloured(rng, n, 200.0, 2500.0) * (0.5 + 0.5 * np.sin(2 * np.pi * np.cumsum(pitch) / RATE))
    swell = hump(t, 0.0, 2.7) ** 0.6 * (0.8 + 0.2 * smooth_random(rng, n, 5.0))
    out = swell * (normalise(throat, 1.0) + 0.35 * hiss)
    out = soft_clip(normalise(out, 1.0), 3.0)
    out = biquad(out, "low", 3000.0, 0.7)
    out = biquad(out, "high", 30.0, 0.7)  # the clipped pulse leans to one side: no offset under the growl
    return fade_ends(normalise(trim(reverb(out, 1.0, 0.35, rng, 1500.0)), 0.8))


def scare_sting(rng):
    """The stab that goes with a scare: a dissonant cluster, a boom and a rising screech."""
    t = times(4.6)
    n = len(t)
    cluster = np.zeros(n)
    for hz in (73.4, 77.8, 110.0, 155.6, 146.8, 311.1, 440.0, 466.2):
        for detune in (-0.006, 0.0, 0.007):
            phase = np.cumsum(np.full(n, hz * (1.0 + detune))) / RATE + rng.random()
            cluster += 2.0 * (phase - np.floor(phase)) - 1.0
    cluster = biquad(cluster, "low", 4000.0, 0.7) * (env_ad(t, 0.004, 0.9) + 0.15 * env_ad(t, 0.004, 2.0))
    boom = np.sin(2 * np.pi * (45.0 - 8.0 * t) * t) * env_ad(t, 0.003, 0.6)
    hit = coloured(rng, n, 100.0, 8000.0) * env_ad(t, 0.001, 0.05)
    screech = np.zeros(n)
    for hz in (1250.0, 1330.0, 1870.0):
        f = hz * (1.0 + 0.25 * np.clip(t / 1.5, 0.0, 1.0)) * (1.0 + 0.01 * np.sin(2 * np.pi * 7.0 * t))
        screech += np.sin(2 * np.pi * np.cumsum(f) / RATE)
    screech *= env_ad(t, 0.08, 0.8)
    out = normalise(cluster, 1.0) + 0.8 * boom + 0.5 * hit + 0.18 * normalise(screech, 1.0)
    out = soft_clip(normalise(out, 1.0), 2.2)
    return fade_ends(normalise(trim(reverb(out, 2.2, 0.5, rng, 3500.0)), 0.9))


def ui_click(rng):
    t = times(0.06)
    out = click(t, 0.0, rng, [(2200.0, 0.008, 1.0), (1000.0, 0.01, 0.5)])
    return fade_ends(normalise(out, 0.4), 0.001)


def sounds():
    """(file name, samples) of every clip, in a fixed order so the seed's draws stay put."""
    rng = np.random.default_rng(SEED)
    return [
        ("door_open.wav", door_open(rng)),
        ("door_close.wav", door_close(rng)),
        ("door_locked.wav", door_locked(rng)),
        ("door_slam.wav", door_slam(rng)),
        ("pickup.wav", pickup(rng)),
        ("paper.wav", paper(rng)),
        ("typewriter_key.wav", typewriter_key(rng)),
        ("lamp_click.wav", lamp_click(rng)),
        ("box_thud.wav", box_thud(rng)),
        ("deer_laugh.wav", deer_laugh(rng)),
        ("monster_step_left.wav", monster_step(rng, "left")),
        ("monster_step_right.wav", monster_step(rng, "right")),
        ("monster_growl.wav", monster_growl(rng)),
        ("scare_sting.wav", scare_sting(rng)),
        ("ui_click.wav", ui_click(rng)),
    ]


def main() -> int:
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    args = scenekit.art_options(parser, os.path.join(root, "assets", "audio", "sfx"))
    os.makedirs(args.out, exist_ok=True)
    total = 0
    for name, samples in sounds():
        name = save(args.out, name.removesuffix(".wav"), samples)
        path = os.path.join(args.out, name)
        total += os.path.getsize(path)
        print(f"{name}: {len(samples) / RATE:.2f} s")
    print(f"{total // 1024} KB in all")
    return scenekit.art_finish(args)


if __name__ == "__main__":
    sys.exit(main())
