#!/usr/bin/env python3
"""Writes the browser build's site folder: the page, the code, the game's data
packed for the page's file system, the manifest, icons and service worker.

  tools/web_site.py --build BUILD --root SOURCE --out SITE --emscripten EMDIR

The data goes in two packages: game.data (assets and the UI font) that every
player downloads, and scenarios.data that only a `?scenario=` run fetches.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def package(emdir, out, name, preloads):
    # Node support stays in: the benchmarks run the same files under node.
    cmd = [sys.executable, os.path.join(emdir, "tools", "file_packager.py"), os.path.join(out, name + ".data"),
           "--js-output=" + os.path.join(out, name + ".data.js")]
    for src, dst in preloads:
        cmd += ["--preload", src + "@" + dst]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)


def png(width, height, pixel):
    """A PNG of pixel(x, y) -> (r, g, b, a), written with zlib alone."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def icon(size):
    """The game's icon: a lamp's warm glow in a dark doorway."""
    def pixel(x, y):
        u, v = (x + 0.5) / size, (y + 0.5) / size
        r, g, b = 10, 9, 12
        in_door = 0.3 < u < 0.7 and 0.22 < v < 0.92
        if in_door:
            r, g, b = 4, 3, 4
        dx, dy = u - 0.5, v - 0.46
        glow = max(0.0, 1.0 - (dx * dx + dy * dy) ** 0.5 / 0.3)
        glow = glow ** 2.2
        r = min(255, int(r + 240 * glow))
        g = min(255, int(g + 170 * glow))
        b = min(255, int(b + 70 * glow))
        if (dx * dx + dy * dy) ** 0.5 < 0.035:
            r, g, b = 255, 236, 190
        return (r, g, b, 255)
    return png(size, size, pixel)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--emscripten", required=True)
    a = p.parse_args()
    web = os.path.join(a.root, "web")
    os.makedirs(a.out, exist_ok=True)
    for name in ("nodreth.js", "nodreth.wasm"):
        shutil.copyfile(os.path.join(a.build, name), os.path.join(a.out, name))
    package(a.emscripten, a.out, "game", [(os.path.join(a.root, "assets"), "/assets"), (FONT, FONT)])
    package(a.emscripten, a.out, "scenarios", [(os.path.join(a.root, "tests", "scenarios"), "/scenarios")])
    for size in (192, 512):
        with open(os.path.join(a.out, "icon-%d.png" % size), "wb") as f:
            f.write(icon(size))
    for name in ("index.html", "page.js", "page.css", "manifest.webmanifest"):
        shutil.copyfile(os.path.join(web, name), os.path.join(a.out, name))

    # The service worker caches exactly these, under a name that changes
    # whenever one of them does, so a new build replaces the old cache.
    files = ["./", "index.html", "page.js", "page.css", "manifest.webmanifest", "icon-192.png", "icon-512.png",
             "nodreth.js", "nodreth.wasm", "game.data.js", "game.data"]
    digest = hashlib.sha256()
    for name in files[1:]:
        with open(os.path.join(a.out, name), "rb") as f:
            digest.update(f.read())
    with open(os.path.join(web, "sw.js")) as f:
        worker = f.read()
    worker = worker.replace("__CACHE_NAME__", "nodreth-" + digest.hexdigest()[:16])
    worker = worker.replace("__FILES__", json.dumps(files))
    with open(os.path.join(a.out, "sw.js"), "w") as f:
        f.write(worker)

    # What a phone downloads, compressed as a server would send it.
    total = 0
    sizes = {}
    for name in files[1:] + ["sw.js"]:
        with open(os.path.join(a.out, name), "rb") as f:
            sizes[name] = len(gzip.compress(f.read(), 6))
        total += sizes[name]
    with open(os.path.join(a.out, "download-size.json"), "w") as f:
        json.dump({"gzipBytes": total, "files": sizes}, f, indent=1)
    print("web: download %.2f MB gzip (code %.2f MB, data %.2f MB)" %
          (total / 1e6, (sizes["nodreth.wasm"] + sizes["nodreth.js"]) / 1e6, sizes["game.data"] / 1e6))


if __name__ == "__main__":
    main()
