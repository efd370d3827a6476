#!/usr/bin/python3
"""Writes the house's tileable surface textures and the inventory item icons.

  tools/gen_textures.py [--out DIR]

assets/textures/: floorboards, concrete, plaster, wallpaper and wood, 512x512,
dark and worn, seamless in both directions: every noise is built in the
frequency domain over the whole tile and every shape is drawn with wrap-around,
so the right edge runs into the left one.

assets/textures/icons/: key, lamp and matches, 128x128 with alpha, drawn four
times larger and scaled down, with a dark rim so they read on any slot.

Seeded, so a rerun writes the same pixels. Needs Debian's python3-numpy and
python3-pil (hence /usr/bin/python3).
"""
import argparse
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels"))
import scenekit  # noqa: E402

SIZE = 512
SEED = 808


def fbm(rng, beta=2.0, stretch=(1.0, 1.0), low=1.0, high=None, size=SIZE):
    """Periodic fractal noise in 0..1: power falls as 1/f^beta; stretch > 1 along an axis
    makes features longer along it (wood grain). low/high: band in cycles per tile."""
    fy = np.fft.fftfreq(size)[:, None] * size * stretch[1]
    fx = np.fft.rfftfreq(size)[None, :] * size * stretch[0]
    f = np.sqrt(fx * fx + fy * fy)
    f[0, 0] = 1.0
    amp = f ** (-beta / 2.0)
    amp[f < low] = 0.0
    if high is not None:
        amp *= np.exp(-(f / high) ** 2)
    amp[0, 0] = 0.0
    spec = (rng.normal(size=amp.shape) + 1j * rng.normal(size=amp.shape)) * amp
    out = np.fft.irfft2(spec, (size, size))
    out -= out.min()
    return out / max(out.max(), 1e-9)


def mix(a, b, t):
    t = t[..., None] if np.ndim(t) == 2 else t
    return a * (1.0 - t) + b * t


def rgb(*c):
    return np.array(c, dtype=float) / 255.0


def wrap_line(mask, pts, width):
    """Draws a polyline with wrap-around onto a float mask (0..1) by drawing it nine times."""
    img = Image.new("L", (SIZE, SIZE), 0)
    d = ImageDraw.Draw(img)
    for ox in (-SIZE, 0, SIZE):
        for oy in (-SIZE, 0, SIZE):
            d.line([(x + ox, y + oy) for x, y in pts], fill=255, width=width)
    return np.maximum(mask, np.asarray(img, dtype=float) / 255.0)


def crack(rng, mask, steps, width=1):
    x, y = rng.uniform(0, SIZE, 2)
    angle = rng.uniform(0, 2 * math.pi)
    pts = [(x, y)]
    for _ in range(steps):
        angle += rng.normal(0, 0.5)
        x += 6 * math.cos(angle)
        y += 6 * math.sin(angle)
        pts.append((x, y))
        if rng.random() < 0.08:
            mask = crack_branch(rng, mask, x, y, angle)
    return wrap_line(mask, pts, width)


def crack_branch(rng, mask, x, y, angle):
    angle += rng.choice([-1.0, 1.0]) * rng.uniform(0.6, 1.2)
    pts = [(x, y)]
    for _ in range(rng.integers(3, 9)):
        angle += rng.normal(0, 0.4)
        x += 5 * math.cos(angle)
        y += 5 * math.sin(angle)
        pts.append((x, y))
    return wrap_line(mask, pts, 1)


def grime(rng, strength=0.5):
    """Dark, blotchy dirt in 0..1 (1 = dirtiest)."""
    g = fbm(rng, 2.2, low=1.0)
    return np.clip((g - 0.45) * 2.5, 0.0, 1.0) * strength


def save(path, img):
    arr = np.clip(img * 255.0 + 0.5, 0, 255).astype(np.uint8)
    Image.fromarray(arr).save(path, optimize=True)


def wood_grain(rng, stretch=14.0):
    """Streaks along x with warped rings: 0..1."""
    warp = fbm(rng, 3.0, (stretch / 4.0, 1.0), low=1.0, high=6.0)
    lines = fbm(rng, 1.8, (stretch, 1.0), low=1.0, high=140.0)
    rings = 0.5 + 0.5 * np.sin(2 * np.pi * (np.arange(SIZE)[:, None] / SIZE * 16.0 + 2.5 * warp))
    return np.clip(0.55 * lines + 0.45 * rings ** 3, 0.0, 1.0)


def floorboards(rng):
    rows = 8
    h = SIZE // rows
    grain = wood_grain(rng)
    fine = fbm(rng, 1.0, (8.0, 1.0), low=4.0)
    y = np.arange(SIZE)[:, None] * np.ones((1, SIZE))
    x = np.ones((SIZE, 1)) * np.arange(SIZE)[None, :]
    tint = np.zeros((SIZE, SIZE))
    gap = np.zeros((SIZE, SIZE))
    for r in range(rows):
        band = (y >= r * h) & (y < (r + 1) * h)
        edges = sorted(rng.uniform(0, SIZE, rng.integers(1, 3)))
        # Each stretch of board between butt joints gets its own tone.
        seg = np.zeros((SIZE, SIZE), dtype=int)
        for j in edges:
            seg += (x >= j).astype(int)
        seg %= len(edges)
        tones = rng.uniform(-0.12, 0.12, len(edges))
        tint = np.where(band, tones[seg], tint)
        for j in edges:
            gap = np.maximum(gap, band * np.clip(1.5 - np.abs(((x - j + SIZE / 2) % SIZE) - SIZE / 2), 0, 1))
        v = y - r * h
        gap = np.maximum(gap, band * np.clip(1.0 - v / 2.0, 0, 1))
        gap = np.maximum(gap, band * np.clip(1.0 - (h - 1 - v) / 1.5, 0, 1) * 0.8)
    dark, light = rgb(38, 24, 15), rgb(96, 64, 40)
    col = mix(dark, light, np.clip(0.25 + 0.6 * grain + 0.15 * fine + tint, 0, 1))
    wear = fbm(rng, 2.0, low=1.0)
    col = mix(col, rgb(110, 92, 70), np.clip((wear - 0.7) * 2.0, 0, 0.35))     # scuffed, greyed paths
    col = mix(col, rgb(14, 9, 6), grime(rng, 0.6))
    col = mix(col, rgb(8, 5, 3), gap)
    # Nail heads near each joint and along the boards.
    for r in range(rows):
        for k in range(3):
            cx, cy = rng.uniform(0, SIZE), r * h + (h * 0.2 if k % 2 else h * 0.8)
            d = np.hypot(((x - cx + SIZE / 2) % SIZE) - SIZE / 2, y - cy)
            col = mix(col, rgb(22, 20, 20), np.clip(2.5 - d, 0, 1))
    return col


def wood(rng):
    grain = wood_grain(rng, 20.0)
    fine = fbm(rng, 1.0, (10.0, 1.0), low=6.0)
    col = mix(rgb(34, 20, 12), rgb(92, 58, 34), np.clip(0.2 + 0.65 * grain + 0.15 * fine, 0, 1))
    col = mix(col, rgb(12, 8, 5), grime(rng, 0.45))
    return col


def concrete(rng):
    base = fbm(rng, 2.0, low=1.0)
    mid = fbm(rng, 1.2, low=8.0)
    pores = fbm(rng, 0.0, low=60.0)
    col = mix(rgb(58, 57, 54), rgb(112, 110, 104), np.clip(0.2 + 0.5 * base + 0.3 * mid, 0, 1))
    col = mix(col, rgb(30, 30, 29), np.clip((pores - 0.75) * 6.0, 0, 0.8))
    col = mix(col, rgb(40, 36, 30), grime(rng, 0.7))
    stain = fbm(rng, 3.0, low=1.0)
    col = mix(col, rgb(52, 46, 34), np.clip((stain - 0.6) * 2.0, 0, 0.5))        # old damp
    cracks = np.zeros((SIZE, SIZE))
    for _ in range(4):
        cracks = crack(rng, cracks, int(rng.integers(25, 60)))
    return mix(col, rgb(18, 18, 17), cracks * 0.85)


def plaster(rng):
    base = fbm(rng, 2.4, low=1.0)
    fine = fbm(rng, 0.8, low=20.0)
    col = mix(rgb(88, 82, 72), rgb(130, 124, 110), np.clip(0.3 + 0.45 * base + 0.25 * fine, 0, 1))
    damp = fbm(rng, 2.8, low=1.0)
    edge = np.clip((damp - 0.62) * 8.0, 0, 1) - np.clip((damp - 0.66) * 8.0, 0, 1)
    col = mix(col, rgb(96, 80, 56), np.clip((damp - 0.62) * 3.0, 0, 0.6))        # water marks
    col = mix(col, rgb(70, 56, 38), edge * 0.5)                                     # their tide lines
    col = mix(col, rgb(40, 36, 30), grime(rng, 0.5))
    cracks = np.zeros((SIZE, SIZE))
    for _ in range(3):
        cracks = crack(rng, cracks, int(rng.integers(20, 50)))
    return mix(col, rgb(44, 40, 34), cracks * 0.8)


def wallpaper(rng):
    """A faded damask: stripes and a repeating medallion, stained, torn in places."""
    y, x = np.mgrid[0:SIZE, 0:SIZE] / SIZE
    cells = 4
    u = (x * cells) % 1.0 - 0.5
    v = (y * cells) % 1.0 - 0.5
    # The offset row of medallions: every other cell shifted half a cell.
    u2 = ((x * cells + 0.5) % 1.0) - 0.5
    v2 = ((y * cells + 0.5) % 1.0) - 0.5

    def medallion(a, b):
        r = np.hypot(a * 1.3, b)
        petals = 0.5 + 0.5 * np.cos(6 * np.arctan2(b, a))
        shape = (r < 0.18 + 0.12 * petals) & (r > 0.05)
        ring = np.abs(np.abs(a) * 1.6 + np.abs(b) - 0.44) < 0.015
        return np.clip(shape * 0.9 + ring * 0.7, 0, 1)

    pattern = np.maximum(medallion(u, v), 0.6 * medallion(u2, v2))
    stripes = (np.abs(((x * cells * 2) % 1.0) - 0.5) < 0.02).astype(float) * 0.5
    ground, ink = rgb(58, 66, 50), rgb(104, 96, 62)
    fade = fbm(rng, 2.0, low=1.0)
    col = mix(ground, ink, np.clip(pattern + stripes, 0, 1) * (0.55 + 0.45 * fade))
    col *= (0.85 + 0.15 * fbm(rng, 0.8, low=30.0))[..., None]
    drips = fbm(rng, 2.0, (1.0, 12.0), low=1.0)                                    # long vertical runs
    col = mix(col, rgb(44, 36, 22), np.clip((drips - 0.62) * 2.5, 0, 0.6))
    col = mix(col, rgb(20, 18, 14), grime(rng, 0.55))
    torn = fbm(rng, 2.6, low=2.0)
    under = mix(rgb(120, 112, 96), rgb(90, 84, 72), fbm(rng, 1.0, low=10.0))       # plaster behind
    hole = np.clip((torn - 0.86) * 30.0, 0, 1)
    lip = np.clip((torn - 0.83) * 30.0, 0, 1) - hole
    col = mix(col, rgb(150, 140, 112), lip * 0.6)
    return mix(col, under, hole)


# ---- icons -------------------------------------------------------------------

ICON = 128
SCALE = 4


def icon_canvas():
    n = ICON * SCALE
    return Image.new("RGBA", (n, n), (0, 0, 0, 0))


def finish_icon(img):
    """A dark rim round the drawing, then down to size."""
    alpha = img.getchannel("A")
    rim = alpha.filter(ImageFilter.MaxFilter(4 * SCALE + 1)).filter(ImageFilter.GaussianBlur(SCALE))
    back = Image.new("RGBA", img.size, (10, 8, 6, 0))
    back.putalpha(rim.point(lambda a: min(255, int(a * 0.85))))
    out = Image.alpha_composite(back, img)
    return out.resize((ICON, ICON), Image.LANCZOS)


def icon_key():
    img = icon_canvas()
    d = ImageDraw.Draw(img)
    s = SCALE
    brass, shade, hi = (176, 132, 52, 255), (104, 72, 24, 255), (232, 200, 120, 255)
    # Bow: a ring with a trefoil hole, shaft along the diagonal, two teeth.
    d.ellipse([14 * s, 14 * s, 58 * s, 58 * s], fill=brass, outline=shade, width=3 * s)
    d.ellipse([26 * s, 26 * s, 46 * s, 46 * s], fill=(0, 0, 0, 0), outline=shade, width=2 * s)
    shaft = [(48 * s, 44 * s), (44 * s, 48 * s), (104 * s, 108 * s), (108 * s, 104 * s)]
    d.polygon(shaft, fill=brass, outline=shade)
    d.line([(50 * s, 46 * s), (106 * s, 102 * s)], fill=hi, width=2 * s)
    for k, (a, b) in enumerate(((84, 16), (96, 12))):
        cx, cy = a * s, (a + 4) * s
        d.polygon([(cx, cy), (cx - 6 * s, cy + 6 * s), (cx - 6 * s + b * s, cy + 6 * s + b * s),
                   (cx + b * s, cy + b * s)], fill=brass, outline=shade)
    d.arc([16 * s, 16 * s, 56 * s, 56 * s], 200, 290, fill=hi, width=3 * s)
    return finish_icon(img)


def icon_lamp():
    img = icon_canvas()
    d = ImageDraw.Draw(img)
    s = SCALE
    metal, dark, hi = (70, 74, 78, 255), (30, 32, 34, 255), (150, 156, 160, 255)
    glow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    gd = ImageDraw.Draw(glow)
    gd.ellipse([30 * s, 40 * s, 98 * s, 108 * s], fill=(255, 190, 90, 120))
    img = Image.alpha_composite(img, glow.filter(ImageFilter.GaussianBlur(10 * s)))
    d = ImageDraw.Draw(img)
    d.arc([40 * s, 6 * s, 88 * s, 46 * s], 180, 360, fill=dark, width=5 * s)           # handle
    d.rectangle([42 * s, 24 * s, 86 * s, 34 * s], fill=metal, outline=dark, width=2 * s)  # cap
    d.polygon([(46 * s, 24 * s), (82 * s, 24 * s), (72 * s, 16 * s), (56 * s, 16 * s)], fill=metal, outline=dark)
    d.rectangle([44 * s, 34 * s, 84 * s, 96 * s], fill=(255, 214, 140, 235), outline=dark, width=3 * s)  # glass
    d.ellipse([56 * s, 52 * s, 72 * s, 80 * s], fill=(255, 246, 210, 255))            # flame
    d.ellipse([60 * s, 62 * s, 68 * s, 78 * s], fill=(255, 160, 60, 255))
    for x in (44, 64, 84):
        d.line([(x * s, 34 * s), (x * s, 96 * s)], fill=dark, width=3 * s)             # cage bars
    d.rectangle([38 * s, 96 * s, 90 * s, 110 * s], fill=metal, outline=dark, width=2 * s)  # base
    d.line([(40 * s, 99 * s), (88 * s, 99 * s)], fill=hi, width=2 * s)
    return finish_icon(img)


def icon_matches():
    img = icon_canvas()
    d = ImageDraw.Draw(img)
    s = SCALE
    # A box with a striking strip and a label, three matches leaning out of it.
    for k, (x, lean) in enumerate(((54, -10), (66, 0), (78, 9))):
        top = (x + lean, 14 + 4 * k)
        d.line([(x * s, 70 * s), (top[0] * s, top[1] * s)], fill=(214, 184, 130, 255), width=5 * s)
        d.ellipse([(top[0] - 5) * s, (top[1] - 7) * s, (top[0] + 5) * s, (top[1] + 5) * s],
                  fill=(150, 26, 20, 255), outline=(70, 10, 8, 255), width=s)
    d.polygon([(20 * s, 60 * s), (108 * s, 60 * s), (114 * s, 112 * s), (14 * s, 112 * s)],
              fill=(130, 34, 28, 255), outline=(50, 12, 10, 255))
    d.rectangle([14 * s, 100 * s, 114 * s, 112 * s], fill=(72, 50, 38, 255))          # striking strip
    for k in range(24):
        d.point([((16 + 4 * k) * s, (103 + (k % 3) * 3) * s)], fill=(40, 28, 20, 255))
    d.rectangle([36 * s, 68 * s, 92 * s, 94 * s], fill=(226, 206, 150, 255), outline=(80, 40, 20, 255), width=2 * s)
    d.polygon([(64 * s, 72 * s), (58 * s, 90 * s), (70 * s, 90 * s)], fill=(160, 30, 24, 255))  # a flame on the label
    return finish_icon(img)


def main() -> int:
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    args = scenekit.art_options(parser, os.path.join(root, "assets", "textures"))
    os.makedirs(os.path.join(args.out, "icons"), exist_ok=True)
    rng = np.random.default_rng(SEED)
    for name, make in (("floorboards", floorboards), ("concrete", concrete), ("plaster", plaster),
                       ("wallpaper", wallpaper), ("wood", wood)):
        save(os.path.join(args.out, name + ".png"), make(rng))
        print(name + ".png")
    for name, make in (("key", icon_key), ("lamp", icon_lamp), ("matches", icon_matches)):
        make().save(os.path.join(args.out, "icons", name + ".png"), optimize=True)
        print("icons/" + name + ".png")
    return scenekit.art_finish(args)


if __name__ == "__main__":
    sys.exit(main())
