"""Small building blocks for writing scene files from Python, shared by every
scene and scenario generator (tools/make_flow_scenes.py,
tools/gen_interaction_sandbox.py and the scripts beside this one).

A scene is plain data (see docs/scene-format.md); these helpers only save
typing and keep the generated files tidy and repeatable: the same input gives
the same bytes, so a regenerated scene shows in a diff only where it changed.

Every generator writes through `write_text` / `write_json` and reads what an
earlier generator made through `read_text`, so each one takes the same two
options (`options()`):

  --out DIR   write under DIR (a copy of the repository's layout) instead of
              the repository; reads prefer what DIR already holds
  --check     write nothing: compare every file with the committed one and
              exit 1 naming those that differ

tools/gen_all.sh runs them in their one working order.
"""
import argparse
import copy
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")


# ---- Where files go ------------------------------------------------------------
class _Output:
    out = None          # a folder standing in for ROOT, or None for the repository
    check = False
    differs = []
    written = 0


def options(description=None, argv=None, parser=None):
    """Parses --out and --check (plus whatever `parser` already declares)."""
    parser = parser or argparse.ArgumentParser(description=description,
                                               formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", metavar="DIR", help="write under DIR instead of the repository")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 when a committed file differs from what would be written")
    args = parser.parse_args(argv)
    if args.out and args.check:
        parser.error("--out and --check do not go together")
    _Output.out = os.path.abspath(args.out) if args.out else None
    _Output.check = args.check
    return args


def _relative(path):
    """`path` as relative to the repository: accepts "assets/x.json", an absolute
    path inside the repository, or a path relative to assets/ (the old habit)."""
    if os.path.isabs(path):
        return os.path.relpath(path, ROOT)
    first = path.split("/", 1)[0]
    if first in ("assets", "tests", "docs"):
        return path
    return os.path.join("assets", path)


def read_text(path):
    relative = _relative(path)
    if _Output.out and os.path.exists(os.path.join(_Output.out, relative)):
        full = os.path.join(_Output.out, relative)
    else:
        full = os.path.join(ROOT, relative)
    with open(full, encoding="utf-8") as f:
        return f.read()


def write_text(path, text):
    """Writes (or, under --check, compares) one generated file; returns its path."""
    relative = _relative(path)
    _Output.written += 1
    if _Output.check:
        committed = os.path.join(ROOT, relative)
        try:
            with open(committed, encoding="utf-8") as f:
                same = f.read() == text
        except FileNotFoundError:
            same = False
        if not same:
            _Output.differs.append(relative)
        return committed
    full = os.path.join(_Output.out or ROOT, relative)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)
    return full


def finish(name=None):
    """The exit status: under --check, 1 when anything differs (and which)."""
    name = name or os.path.basename(sys.argv[0])
    if _Output.check:
        if _Output.differs:
            print("%s: %d generated file(s) differ from the committed ones (run it and commit):" % (name, len(_Output.differs)),
                  file=sys.stderr)
            for relative in _Output.differs:
                print("  " + relative, file=sys.stderr)
            return 1
        print("%s: %d file(s) match" % (name, _Output.written))
    return 0


def r(v, digits=4):
    """Rounds floats so generated files do not carry float noise."""
    if isinstance(v, float):
        v = round(v, digits)
        return 0.0 if v == 0 else v
    if isinstance(v, (list, tuple)):
        return [r(x, digits) for x in v]
    return v


def obj(name, position=None, rotation=None, scale=None, components=None, children=None,
        tag=None, layer=None, active=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    t = {}
    if position is not None:
        t["position"] = r(list(position))
    if rotation is not None:
        t["rotation"] = r(list(rotation))
    if scale is not None:
        t["scale"] = r(list(scale))
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_name, enabled=None, **fields):
    c = {"type": type_name}
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = {k: r(v) for k, v in fields.items()}
    return c


def call(path, type_name, method, argument=None):
    """One wired call of a SceneEvent."""
    c = {"object": path, "type": type_name, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def show(path, visible=True):
    return call(path, "SceneObject", "SetActive", visible)


def load_scene(name):
    return json.loads(read_text("assets/scenes/" + name + ".json"))


def find(scene_or_list, path):
    """The object at `path` ("Hud/Prompt") in a scene or a list of root objects."""
    objects = scene_or_list["objects"] if isinstance(scene_or_list, dict) else scene_or_list
    head, _, rest = path.partition("/")
    for o in objects:
        if o["name"] == head:
            return o if not rest else find(o.get("children", []), rest)
    raise KeyError("no object " + path)


def graft(scene_name, path):
    """A deep copy of one object (and its children) of a committed scene."""
    return copy.deepcopy(find(load_scene(scene_name), path))


def one_line(value):
    if isinstance(value, dict) and value:
        return "{ " + ", ".join(json.dumps(k, ensure_ascii=False) + ": " + one_line(v) for k, v in value.items()) + " }"
    if isinstance(value, list):
        return "[" + ", ".join(one_line(v) for v in value) + "]"
    return json.dumps(value, ensure_ascii=False)


def wrapped(value, indent=0, prefix=0, width=120):
    """JSON with two-space indents, each value on one line when it fits
    (`prefix` is what stands before it on its line beyond the indent)."""
    flat = one_line(value)
    if not isinstance(value, (dict, list)) or not value or indent + prefix + len(flat) + 1 <= width:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        return "[\n" + ",\n".join(pad + wrapped(v, indent + 2, 0, width) for v in value) + "\n" + " " * indent + "]"
    items = []
    for k, v in value.items():
        key = json.dumps(k, ensure_ascii=False) + ": "
        items.append(pad + key + wrapped(v, indent + 2, len(key), width))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def one_step_a_line(document):
    """A scenario with one step per line, as the hand-written scenarios are."""
    head = {k: v for k, v in document.items() if k != "steps"}
    lines = ["{"] + ['  %s: %s,' % (json.dumps(k), json.dumps(v)) for k, v in head.items()]
    lines.append('  "steps": [')
    lines.append(",\n".join("    " + json.dumps(step) for step in document["steps"]))
    lines += ["  ]", "}"]
    return "\n".join(lines) + "\n"


# The layouts generated files use: each file keeps the one it was first written in.
STYLES = {
    "indent1": lambda d: json.dumps(d, indent=1, ensure_ascii=False),
    "indent2": lambda d: json.dumps(d, indent=2, ensure_ascii=False),
    "compact": lambda d: json.dumps(d, separators=(",", ":")),
    "wrapped": wrapped,
    "steps": lambda d: one_step_a_line(d)[:-1],
}


def write_json(relative, document, compact=False, style=None):
    style = style or ("compact" if compact else "indent1")
    return write_text(relative, STYLES[style](document) + "\n")


def yaw_to(frm, to):
    """Degrees about y that turn +z towards `to` (left-handed, y up)."""
    return math.degrees(math.atan2(to[0] - frm[0], to[2] - frm[2]))


# ---- Art generators (pictures, sounds, models) --------------------------------
def art_options(parser, default_out, argv=None):
    """--out and --check for a generator that writes binary files into one
    folder: under --check it writes into a scratch folder, and `art_finish`
    compares what it wrote with the committed folder."""
    parser.add_argument("--out", default=default_out, help="folder to write into")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 when a committed file differs from what would be written")
    args = parser.parse_args(argv)
    args.committed = args.out
    if args.check:
        import tempfile
        args.out = tempfile.mkdtemp(prefix="nodreth-check-")
    return args


def decode_ogg(path):
    """(rate, channels, samples as floats) of an Ogg Vorbis file, through
    Debian's oggdec (vorbis-tools)."""
    import io
    import subprocess
    import wave

    import numpy as np
    pcm = subprocess.run(["oggdec", "-Q", "-o", "-", path], check=True, capture_output=True).stdout
    with wave.open(io.BytesIO(pcm)) as w:
        samples = np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(np.float64)
        return w.getframerate(), w.getnchannels(), samples


def same_sound(made, committed, min_snr_db=30.0):
    """Whether two Ogg Vorbis files are the same sound: an encoder is not
    bound to write the same bytes on another machine or version, so a
    generated file that differs from the committed one still matches when
    both decode to the same rate, channels and length, and to waveforms at
    least `min_snr_db` apart. (A changed note, seed or level is far below
    that; the same samples with one least step of noise added, encoded again,
    decode about 38 dB apart.)"""
    import numpy as np
    rate_a, channels_a, a = decode_ogg(made)
    rate_b, channels_b, b = decode_ogg(committed)
    if (rate_a, channels_a, len(a)) != (rate_b, channels_b, len(b)):
        return False
    noise = float(np.sum((a - b) ** 2))
    return noise == 0.0 or 10.0 * math.log10(max(float(np.sum(a * a)), 1.0) / noise) >= min_snr_db


def art_finish(args, name=None):
    if not args.check:
        return 0
    import filecmp
    import shutil
    name = name or os.path.basename(sys.argv[0])
    differs, count = [], 0
    for folder, _, files in os.walk(args.out):
        for f in files:
            made = os.path.join(folder, f)
            relative = os.path.relpath(made, args.out)
            committed = os.path.join(args.committed, relative)
            count += 1
            if not os.path.exists(committed) or not filecmp.cmp(made, committed, shallow=False):
                if committed.endswith(".ogg") and os.path.exists(committed) and same_sound(made, committed):
                    continue
                differs.append(os.path.relpath(committed, ROOT))
    shutil.rmtree(args.out, ignore_errors=True)
    if differs:
        print("%s: %d generated file(s) differ from the committed ones (run it and commit):" % (name, len(differs)),
              file=sys.stderr)
        for relative in differs:
            print("  " + relative, file=sys.stderr)
        return 1
    print("%s: %d file(s) match" % (name, count))
    return 0
