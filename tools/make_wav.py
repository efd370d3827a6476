#!/usr/bin/env python3
"""Writes placeholder sound clips (PCM WAV) for scenes and scenarios.

  tools/make_wav.py OUT.wav --seconds 0.5 [--rate 22050] [--bits 16]
                    [--channels 1] [--tone 440 | --noise] [--level 0.5]

A tone is a sine of the given frequency; --noise gives seeded white noise
(footsteps, breaths); neither gives silence. The clip's length is exactly
round(seconds x rate) frames, so tests can rely on it.
"""
import argparse
import math
import random
import struct
import sys
import wave


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--rate", type=int, default=22050)
    parser.add_argument("--bits", type=int, choices=(8, 16), default=16)
    parser.add_argument("--channels", type=int, choices=(1, 2), default=1)
    parser.add_argument("--level", type=float, default=0.5, help="peak level, 0..1")
    kind = parser.add_mutually_exclusive_group()
    kind.add_argument("--tone", type=float, help="sine frequency in Hz")
    kind.add_argument("--noise", action="store_true")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if args.seconds < 0 or args.rate <= 0 or not 0 <= args.level <= 1:
        parser.error("seconds >= 0, rate > 0 and level in 0..1")

    frames = round(args.seconds * args.rate)
    rng = random.Random(args.seed)
    data = bytearray()
    for i in range(frames):
        if args.tone:
            v = args.level * math.sin(2 * math.pi * args.tone * i / args.rate)
        elif args.noise:
            v = args.level * (rng.random() * 2 - 1)
        else:
            v = 0.0
        for _ in range(args.channels):
            if args.bits == 8:
                data.append(max(0, min(255, round(v * 127) + 128)))
            else:
                data += struct.pack("<h", max(-32768, min(32767, round(v * 32767))))
    with wave.open(args.out, "wb") as w:
        w.setnchannels(args.channels)
        w.setsampwidth(args.bits // 8)
        w.setframerate(args.rate)
        w.writeframes(bytes(data))
    return 0


if __name__ == "__main__":
    sys.exit(main())
