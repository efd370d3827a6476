#!/usr/bin/python3
"""Writes the house network's advert creatives into assets/ads/.

  tools/gen_ads.py [--out DIR]

Interstitials and the rewarded video are 1024x576 pictures (drawn kept to
their aspect over a dark cover); banners are 640x100, twice the 320x50 banner
size. Each one advertises something of our own: the donors page, the
character viewer, continuing after a death. Text is DejaVu, our font.
Seeded, so a rerun writes the same pixels. Needs Debian's python3-numpy and
python3-pil (hence /usr/bin/python3).
"""
import argparse
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels"))
import scenekit  # noqa: E402

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SEED = 1515


def backdrop(rng, w, h, top, bottom):
    """A vertical gradient with a vignette (no grain: it would not compress)."""
    t = np.linspace(0.0, 1.0, h)[:, None, None]
    img = np.array(top, float) * (1 - t) + np.array(bottom, float) * t
    img = np.broadcast_to(img, (h, w, 3)).copy()
    yy, xx = np.mgrid[0:h, 0:w]
    r = np.sqrt(((xx - w / 2) / (w / 2)) ** 2 + ((yy - h / 2) / (h / 2)) ** 2)
    img *= np.clip(1.15 - 0.45 * r, 0.3, 1.0)[..., None]
    return Image.fromarray(np.clip(img, 0, 255).astype(np.uint8), "RGB")


def centred(draw, box, text, font, fill):
    x0, y0, x1, y1 = box
    l, t, r, b = draw.textbbox((0, 0), text, font=font)
    draw.text((x0 + (x1 - x0 - (r - l)) / 2 - l, y0 + (y1 - y0 - (b - t)) / 2 - t), text, font=font, fill=fill)


def figure(draw, cx, base, height, fill):
    """A tall thin silhouette: the kind of thing that waits at the end of a corridor."""
    head = height * 0.09
    draw.ellipse([cx - head * 0.6, base - height, cx + head * 0.6, base - height + head * 1.3], fill=fill)
    draw.polygon([(cx - height * 0.07, base - height + head * 1.2), (cx + height * 0.07, base - height + head * 1.2),
                  (cx + height * 0.04, base), (cx - height * 0.04, base)], fill=fill)
    for s in (-1, 1):
        draw.line([(cx + s * height * 0.06, base - height * 0.8), (cx + s * height * 0.16, base - height * 0.3)],
                  fill=fill, width=max(2, int(height * 0.018)))


def interstitial(rng, title, line, button, palette, with_figure):
    w, h = 1024, 576
    img = backdrop(rng, w, h, palette[0], palette[1])
    d = ImageDraw.Draw(img)
    if with_figure:
        glow = Image.new("L", (w, h), 0)
        ImageDraw.Draw(glow).ellipse([w * 0.62, h * 0.12, w * 0.95, h * 0.98], fill=90)
        img.paste(Image.new("RGB", (w, h), palette[2]), (0, 0), glow.filter(ImageFilter.GaussianBlur(60)))
        d = ImageDraw.Draw(img)
        figure(d, int(w * 0.78), int(h * 0.92), int(h * 0.78), (8, 8, 10))
    d.text((60, 90), title, font=ImageFont.truetype(BOLD, 54), fill=(236, 228, 214))
    d.text((62, 180), line, font=ImageFont.truetype(FONT, 30), fill=(200, 190, 176))
    bx = [60, 420, 420, 500]
    d.rounded_rectangle(bx, radius=18, fill=palette[2])
    centred(d, bx, button, ImageFont.truetype(BOLD, 34), (20, 16, 14))
    d.text((w - 150, h - 40), "house ad", font=ImageFont.truetype(FONT, 20), fill=(150, 140, 130))
    return img


def banner(rng, text, palette):
    w, h = 640, 100
    img = backdrop(rng, w, h, palette[0], palette[1])
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=palette[2], width=3)
    d.text((24, 28), text, font=ImageFont.truetype(BOLD, 34), fill=(236, 228, 214))
    bx = [w - 150, 22, w - 20, 78]
    d.rounded_rectangle(bx, radius=12, fill=palette[2])
    centred(d, bx, "Open", ImageFont.truetype(BOLD, 26), (20, 16, 14))
    return img


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = scenekit.art_options(parser, os.path.join(here, "assets", "ads"))
    out = args.out
    os.makedirs(out, exist_ok=True)
    rng = np.random.default_rng(SEED)
    ember = ((52, 20, 14), (12, 6, 6), (214, 120, 60))
    moss = ((18, 34, 26), (4, 10, 8), (140, 190, 120))
    dusk = ((30, 24, 52), (6, 4, 14), (170, 150, 230))
    pictures = {
        "interstitial_donors.png": interstitial(rng, "Keep the lights on", "Our donors keep Nodreth growing.",
                                                "See the donors", ember, False),
        "interstitial_characters.png": interstitial(rng, "Meet what hunts you", "Walk around Nodreth in the viewer.",
                                                    "Open the viewer", dusk, True),
        "rewarded_continue.png": interstitial(rng, "One more chance", "Watch to the end and carry on where you fell.",
                                              "Continue", moss, True),
        "banner_donors.png": banner(rng, "Support the game", ember),
        "banner_characters.png": banner(rng, "See Nodreth up close", dusk),
    }
    for name, img in pictures.items():
        img.save(os.path.join(out, name), optimize=True)
        print(os.path.join(out, name))
    return scenekit.art_finish(args)


if __name__ == "__main__":
    sys.exit(main())
