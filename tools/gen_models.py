"""Writes the game's models (glTF 2.0 binary) into assets/models/.

  blender -b --python-exit-code 1 -P tools/gen_models.py -- [--out DIR] [--preview DIR] [NAME ...]

Runs inside Debian's Blender in background mode (it needs python3-numpy for
the glTF exporter). With no names it writes every model; --preview also
renders a small picture of each one (and of a few clip frames) for a look.
Everything is built from code, so a rerun gives the same shapes, weights and
clips. Nodreth's footfall times go to a sidecar, Nodreth.events (JSON), taken
from the same constants that drive its legs; it is not named .json because
every .json under assets/ is a typed data asset to the loader and to validate.
"""
import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bpy  # noqa: E402

import blender_kit as kit  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels"))
import scenekit  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTURES = os.path.join(ROOT, "assets", "textures")
X, Y, Z = (1, 0, 0), (0, 1, 0), (0, 0, 1)


def smoothstep(a, b, x):
    u = min(max((x - a) / (b - a), 0.0), 1.0)
    return u * u * (3 - 2 * u)


def keyed(keys, t):
    """Eases between (time, value) keys; values are dicts of numbers."""
    if t <= keys[0][0]:
        return dict(keys[0][1])
    for (t0, a), (t1, b) in zip(keys, keys[1:]):
        if t <= t1:
            u = smoothstep(t0, t1, t)
            return {k: a.get(k, 0.0) + (b.get(k, 0.0) - a.get(k, 0.0)) * u for k in set(a) | set(b)}
    return dict(keys[-1][1])


def hump(x, centre, width):
    return math.exp(-((x - centre) / width) ** 2)


def wood_image(name="wood", size=256):
    return kit.load_image(os.path.join(TEXTURES, name + ".png"), size, name)


# ---- Nodreth ------------------------------------------------------------------------

NODRETH_BONES = [
    ("Hips", (0, 0, 1.35), (0, 0, 1.5), None),
    ("Spine", (0, 0, 1.5), (0, 0, 1.72), "Hips"),
    ("Spine1", (0, 0, 1.72), (0, 0.01, 1.92), "Spine"),
    ("Chest", (0, 0.01, 1.92), (0, 0.02, 2.1), "Spine1"),
    ("Neck", (0, 0.02, 2.1), (0, -0.02, 2.28), "Chest"),
    ("Head", (0, -0.02, 2.28), (0, -0.04, 2.56), "Neck"),
    ("Jaw", (0, -0.03, 2.36), (0, -0.13, 2.29), "Head"),
]
for _side, _s in (("L", 1), ("R", -1)):
    NODRETH_BONES += [
        (f"Shoulder.{_side}", (0.04 * _s, 0.02, 2.06), (0.2 * _s, 0.02, 2.05), "Chest"),
        (f"UpperArm.{_side}", (0.2 * _s, 0.02, 2.05), (0.24 * _s, 0.02, 1.5), f"Shoulder.{_side}"),
        (f"LowerArm.{_side}", (0.24 * _s, 0.02, 1.5), (0.26 * _s, 0.0, 0.95), f"UpperArm.{_side}"),
        (f"Hand.{_side}", (0.26 * _s, 0.0, 0.95), (0.27 * _s, -0.01, 0.8), f"LowerArm.{_side}"),
        (f"Fingers.{_side}", (0.27 * _s, -0.01, 0.8), (0.27 * _s, -0.03, 0.55), f"Hand.{_side}"),
        (f"UpperLeg.{_side}", (0.1 * _s, 0, 1.36), (0.11 * _s, 0, 0.72), "Hips"),
        (f"LowerLeg.{_side}", (0.11 * _s, 0, 0.72), (0.12 * _s, 0.02, 0.1), f"UpperLeg.{_side}"),
        (f"Foot.{_side}", (0.12 * _s, 0.02, 0.1), (0.12 * _s, -0.15, 0.03), f"LowerLeg.{_side}"),
        (f"Toe.{_side}", (0.12 * _s, -0.15, 0.03), (0.12 * _s, -0.25, 0.02), f"Foot.{_side}"),
    ]

WALK_SECONDS = 1.3
RUN_SECONDS = 0.7
# Where in a cycle (0..1) each foot lands; the leg swing is built around these.
STRIKES = {"right": 0.25, "left": 0.75}


def nodreth_mesh(b):
    bones = {name: (head, tail, parent) for name, head, tail, parent in NODRETH_BONES}

    def limb(name, r0, r1, mat=0, sides=7):
        head, tail, parent = bones[name]
        b.tube(head, tail, r0, r1, sides=sides, rings=3, mat=mat, bone=name, parent=parent)

    b.ellipsoid((0, 0.0, 1.42), (0.13, 0.085, 0.1), mat=0, bone="Hips")
    b.tube((0, 0, 1.45), (0, 0.0, 1.75), 0.075, 0.095, sides=8, bone="Spine", parent="Hips", squash=(1.2, 0.8))
    b.ellipsoid((0, 0.015, 1.93), (0.15, 0.095, 0.2), segs=9, rings=7, bone="Chest")
    # Ribs showing through: thin ridges across the front of the chest.
    for k in range(4):
        z = 1.82 + 0.065 * k
        b.tube((-0.12 + 0.01 * k, -0.06, z), (0.12 - 0.01 * k, -0.06, z), 0.012, 0.012, sides=5, rings=1,
               bone="Chest", cap=False)
    b.tube((0, 0.02, 2.06), (0, -0.02, 2.32), 0.035, 0.028, sides=7, bone="Neck", parent="Chest")
    b.ellipsoid((0, -0.05, 2.44), (0.08, 0.1, 0.15), segs=10, rings=8, bone="Head")
    for s in (1, -1):
        b.ellipsoid((0.034 * s, -0.133, 2.465), (0.03, 0.018, 0.026), segs=8, rings=5, mat=1, bone="Head")
        b.ellipsoid((0.034 * s, -0.147, 2.46), (0.005, 0.004, 0.005), segs=6, rings=4, mat=2, bone="Head")
    b.ellipsoid((0, -0.1, 2.32), (0.055, 0.055, 0.035), segs=8, rings=5, bone="Jaw")
    b.ellipsoid((0, -0.145, 2.335), (0.045, 0.012, 0.012), segs=8, rings=4, mat=1, bone="Jaw")
    for side in ("L", "R"):
        limb(f"Shoulder.{side}", 0.04, 0.04)
        limb(f"UpperArm.{side}", 0.045, 0.033)
        limb(f"LowerArm.{side}", 0.033, 0.026)
        limb(f"Hand.{side}", 0.03, 0.024)
        head, tail, _ = bones[f"Fingers.{side}"]
        for spread in (-0.022, 0.0, 0.022):
            tip = (tail[0] + spread, tail[1] - 0.01 * abs(spread) * 40, tail[2] + abs(spread))
            b.tube((head[0] + spread * 0.5, head[1], head[2]), tip, 0.009, 0.003, sides=5, rings=3, mat=1,
                   bone=f"Fingers.{side}", parent=f"Hand.{side}")
        limb(f"UpperLeg.{side}", 0.06, 0.038)
        limb(f"LowerLeg.{side}", 0.038, 0.026)
        limb(f"Foot.{side}", 0.03, 0.022, mat=1)
        limb(f"Toe.{side}", 0.02, 0.008, mat=1)


def leg_pose(p, swing, knee_swing, knee_stance):
    """Thigh, knee and foot angles (degrees about X) at phase p, 0 = this foot lands."""
    thigh = -swing * math.cos(2 * math.pi * p)
    if p < 0.5:
        knee = knee_stance * (0.3 + math.sin(2 * math.pi * p))
    else:
        knee = knee_stance * 0.3 + knee_swing * math.sin(math.pi * (p - 0.5) / 0.5)
    foot = -(thigh + knee) + 28 * hump(p, 0.5, 0.08) - 10 * hump(p, 0.0, 0.06) - 10 * hump(p, 1.0, 0.06)
    return thigh, max(knee, 0.0), foot


def gait(seconds, swing, knee_swing, knee_stance, lean, arm_swing, elbow, bob):
    def pose(t):
        c = t / seconds
        out = {}
        for side, s in (("R", -1), ("L", 1)):
            p = (c - STRIKES["right" if side == "R" else "left"]) % 1.0
            thigh, knee, foot = leg_pose(p, swing, knee_swing, knee_stance)
            out[f"UpperLeg.{side}"] = ([(X, thigh - lean * 0.3)], None)
            out[f"LowerLeg.{side}"] = ([(X, knee)], None)
            out[f"Foot.{side}"] = ([(X, foot + lean * 0.3)], None)
            out[f"Toe.{side}"] = ([(X, -12 * hump(p, 0.5, 0.1))], None)
            out[f"UpperArm.{side}"] = ([(X, -0.9 * thigh * arm_swing / max(swing, 1)), (Y, -6 * s)], None)
            out[f"LowerArm.{side}"] = ([(X, -elbow - 0.3 * elbow * math.cos(2 * math.pi * p))], None)
            out[f"Fingers.{side}"] = ([(X, -12 - 8 * math.sin(2 * math.pi * (c + 0.3 * s)))], None)
        out["Hips"] = ([(Z, 5 * math.sin(2 * math.pi * (c - 0.25))), (Y, 3 * math.sin(2 * math.pi * c))],
                       (0, 0, -bob * math.cos(4 * math.pi * (c - 0.25))))
        out["Spine"] = ([(X, lean * 0.5)], None)
        out["Spine1"] = ([(X, lean * 0.3), (Z, -6 * math.sin(2 * math.pi * (c - 0.25)))], None)
        out["Chest"] = ([(X, lean * 0.2), (Z, -4 * math.sin(2 * math.pi * (c - 0.25)))], None)
        out["Neck"] = ([(X, -lean * 0.6)], None)
        # The head hangs to one side and bobs with every step.
        out["Head"] = ([(X, -lean * 0.3 + 4 * math.cos(4 * math.pi * (c - 0.25))), (Y, 14)], None)
        out["Jaw"] = ([(X, 6)], None)
        return out
    return pose


def nodreth_idle(t):
    breath = math.sin(2 * math.pi * t / 2.0)
    twitch = hump(t, 2.2, 0.05)
    out = {
        "Hips": ([(Y, 2 * math.sin(2 * math.pi * t / 4.0))], (0.0, 0.0, -0.01 - 0.005 * breath)),
        "Spine": ([(X, 12)], None),
        "Spine1": ([(X, 7 + 1.5 * breath)], None),
        "Chest": ([(X, 5 + 1.5 * breath)], None),
        "Neck": ([(X, -4)], None),
        "Head": ([(X, 4 * math.sin(2 * math.pi * t / 4.0)), (Y, 16 + 6 * math.sin(2 * math.pi * t / 4.0) - 25 * twitch),
                  (Z, 25 * twitch)], None),
        "Jaw": ([(X, 4 + 10 * hump(t, 3.0, 0.25))], None),
    }
    for side, s in (("R", -1), ("L", 1)):
        out[f"UpperLeg.{side}"] = ([(X, -4), (Y, 3 * s)], None)
        out[f"LowerLeg.{side}"] = ([(X, 8)], None)
        out[f"Foot.{side}"] = ([(X, -4), (Y, -3 * s)], None)
        out[f"UpperArm.{side}"] = ([(X, -6 + 2 * breath), (Y, -5 * s)], None)
        out[f"LowerArm.{side}"] = ([(X, -14)], None)
        out[f"Fingers.{side}"] = ([(X, -15 - 15 * math.sin(2 * math.pi * (t / 4.0 + 0.25 * s)) ** 2)], None)
    return out


def nodreth_attack(t):
    """Arms up and back, a lunge that slashes down, then it gathers itself."""
    keys = [
        (0.0, {"arm": -6, "elbow": -14, "lean": 8, "head": 0, "reach": 0, "knee": 8, "jaw": 4}),
        (0.45, {"arm": -165, "elbow": -35, "lean": -12, "head": -20, "reach": -0.02, "knee": 18, "jaw": 30}),
        (0.62, {"arm": -35, "elbow": -5, "lean": 38, "head": 10, "reach": -0.12, "knee": 30, "jaw": 35}),
        (0.8, {"arm": -25, "elbow": -20, "lean": 30, "head": 5, "reach": -0.1, "knee": 26, "jaw": 20}),
        (1.3, {"arm": -6, "elbow": -14, "lean": 8, "head": 0, "reach": 0, "knee": 8, "jaw": 4}),
    ]
    k = keyed(keys, t)
    out = {
        "Hips": ([], (0.0, k["reach"], -0.004 * k["knee"])),
        "Spine": ([(X, k["lean"] * 0.5)], None),
        "Spine1": ([(X, k["lean"] * 0.3)], None),
        "Chest": ([(X, k["lean"] * 0.2)], None),
        "Neck": ([(X, -k["lean"] * 0.5)], None),
        "Head": ([(X, k["head"]), (Y, 10)], None),
        "Jaw": ([(X, k["jaw"])], None),
    }
    for side, s in (("R", -1), ("L", 1)):
        out[f"UpperArm.{side}"] = ([(X, k["arm"]), (Y, -12 * s)], None)
        out[f"LowerArm.{side}"] = ([(X, k["elbow"])], None)
        out[f"Fingers.{side}"] = ([(X, 10 - 0.2 * k["jaw"])], None)
        front = 1.0 if side == "L" else 0.0
        out[f"UpperLeg.{side}"] = ([(X, -k["knee"] * (0.9 * front + 0.2))], None)
        out[f"LowerLeg.{side}"] = ([(X, k["knee"] * (1.2 * front + 0.3))], None)
        out[f"Foot.{side}"] = ([(X, -k["knee"] * (0.3 * front + 0.1))], None)
    return out


def nodreth_dance(t):
    """A slow, wrong dance: hips that sway too far, arms that wave out of time, a lolling head."""
    half = math.sin(2 * math.pi * t / 2.0)
    beat = math.sin(2 * math.pi * t)
    out = {
        "Hips": ([(Y, 9 * half), (Z, 12 * math.sin(2 * math.pi * t / 4.0))], (0.06 * half, 0.0, -0.03 - 0.03 * abs(half))),
        "Spine": ([(Y, -6 * half), (X, 5)], None),
        "Spine1": ([(Y, -5 * half)], None),
        "Chest": ([(Z, -10 * math.sin(2 * math.pi * t / 4.0)), (Y, -4 * half)], None),
        "Neck": ([(X, -6)], None),
        "Head": ([(X, 12 * beat), (Y, 25 * math.sin(2 * math.pi * t / 4.0 + 1.0))], None),
        "Jaw": ([(X, 10 + 10 * beat)], None),
    }
    for side, s in (("R", -1), ("L", 1)):
        lift = max(0.0, half * s)
        out[f"UpperLeg.{side}"] = ([(X, -18 * lift), (Y, 4 * s)], None)
        out[f"LowerLeg.{side}"] = ([(X, 30 * lift + 6)], None)
        out[f"Foot.{side}"] = ([(X, -12 * lift)], None)
        wave = math.sin(2 * math.pi * t / 2.0 + (0.0 if side == "L" else 2.2))
        out[f"UpperArm.{side}"] = ([(Y, -(75 + 25 * wave) * s), (X, -20)], None)
        out[f"LowerArm.{side}"] = ([(X, -50 - 30 * beat * s)], None)
        out[f"Hand.{side}"] = ([(X, 25 * beat)], None)
        out[f"Fingers.{side}"] = ([(X, -30 * abs(beat))], None)
    return out


def nodreth_skin():
    """Tileable, mottled grey skin with darker bruising, 128x128."""
    import numpy as np
    rng = np.random.default_rng(12)
    n = 128
    f = np.hypot(np.fft.fftfreq(n)[:, None], np.fft.rfftfreq(n)[None, :]) * n
    f[0, 0] = 1.0

    def noise(beta):
        spec = (rng.normal(size=f.shape) + 1j * rng.normal(size=f.shape)) * f ** (-beta / 2)
        spec[0, 0] = 0.0
        x = np.fft.irfft2(spec, (n, n))
        return (x - x.min()) / (x.max() - x.min())

    blotch, fine = noise(3.0), noise(1.0)
    pale, bruise = np.array([0.5, 0.5, 0.45]), np.array([0.24, 0.2, 0.21])
    t = np.clip((blotch - 0.45) * 2.5, 0.0, 1.0)[..., None]
    return (pale * (1 - t) + bruise * t) * (0.85 + 0.3 * fine[..., None])


def build_nodreth(out_dir):
    skin_image = kit.image_from_png("NodrethSkin", kit.png_bytes(nodreth_skin()), bpy.app.tempdir or "/tmp")
    skin = kit.material("NodrethSkin", (0.42, 0.42, 0.38), roughness=0.65, image=skin_image)
    dark = kit.material("NodrethDark", (0.05, 0.04, 0.04), roughness=0.9)
    eyes = kit.material("NodrethEyes", (0.8, 0.75, 0.5), roughness=0.3, emission=(0.9, 0.8, 0.45), strength=1.5)
    rig = kit.armature("Nodreth", NODRETH_BONES)
    b = kit.Builder()
    nodreth_mesh(b)
    body = b.build("NodrethBody", [skin, dark, eyes])
    b.skin(body, rig)
    kit.bake_clips([
        kit.Clip(rig, "idle", 4.0, nodreth_idle, True),
        kit.Clip(rig, "walk", WALK_SECONDS, gait(WALK_SECONDS, 26, 55, 10, 14, 22, 20, 0.03), True),
        kit.Clip(rig, "run", RUN_SECONDS, gait(RUN_SECONDS, 42, 95, 16, 30, 50, 60, 0.06), True),
        kit.Clip(rig, "attack", 1.3, nodreth_attack, False),
        kit.Clip(rig, "dance", 4.0, nodreth_dance, True),
    ])
    events = {clip: [{"time": round(STRIKES[foot] * seconds, 4), "foot": foot} for foot in ("right", "left")]
              for clip, seconds in (("walk", WALK_SECONDS), ("run", RUN_SECONDS))}
    with open(os.path.join(out_dir, "Nodreth.events"), "w") as f:
        json.dump(events, f, indent=2)
        f.write("\n")
    return {"animations": True, "target": (0, 0, 1.35), "distance": 4.2, "height": 0.4,
            "clips": [("walk", 8), ("run", 5), ("attack", 18), ("dance", 30), ("idle", 66)]}


# ---- the door ---------------------------------------------------------------------

DOOR_WIDTH = 1.0
DOOR_HEIGHT = 2.1
DOOR_THICK = 0.045


def build_door(out_dir):
    wood = wood_image()
    frame_mat = kit.material("DoorFrame", (0.32, 0.22, 0.15), roughness=0.8, image=wood)
    leaf_mat = kit.material("DoorLeaf", (0.45, 0.32, 0.22), roughness=0.75, image=wood)
    metal = kit.material("DoorMetal", (0.55, 0.45, 0.3), roughness=0.35, metallic=1.0)
    w, h, jamb, depth = DOOR_WIDTH, DOOR_HEIGHT, 0.08, 0.14

    def frame(b):
        b.box((-(w / 2 + jamb / 2 + 0.005), 0, h / 2 + 0.005), (jamb, depth, h + 0.01), uv_scale=1.0)
        b.box(((w / 2 + jamb / 2 + 0.005), 0, h / 2 + 0.005), (jamb, depth, h + 0.01), uv_scale=1.0)
        b.box((0, 0, h + 0.01 + jamb / 2), (w + 2 * jamb + 0.01, depth, jamb), uv_scale=1.0)
        for s in (-1, 1):   # the stop the leaf closes against, and the trim on both faces
            b.box((0, s * (depth / 2 + 0.01), h + 0.01 + jamb + 0.02), (w + 2 * jamb + 0.14, 0.02, 0.04))

    kit.mesh_object("Frame", frame, [frame_mat])
    hinge = kit.empty("Hinge", (-w / 2, 0, 0))

    def leaf(b):
        b.box((w / 2, 0, h / 2 + 0.005), (w, DOOR_THICK, h), mat=0, uv_swap=True)
        for s in (-1, 1):  # four raised panels per face
            for cx in (0.27, 0.73):
                for cz, ph in ((0.55, 0.75), (1.5, 0.85)):
                    b.box((cx * w, s * (DOOR_THICK / 2 + 0.006), cz), (0.34, 0.012, ph), mat=0, uv_swap=True)
            y = s * (DOOR_THICK / 2 + 0.035)
            b.tube((w - 0.08, s * DOOR_THICK / 2, 1.0), (w - 0.08, y, 1.0), 0.012, 0.012, sides=8, rings=1, mat=1)
            b.ellipsoid((w - 0.08, y + s * 0.012, 1.0), (0.028, 0.02, 0.028), segs=10, rings=6, mat=1)
            b.box((w - 0.08, s * (DOOR_THICK / 2 + 0.002), 0.92), (0.035, 0.004, 0.08), mat=1)   # keyhole plate
        for z in (0.25, h - 0.25):
            b.box((0.0, 0.0, z), (0.012, DOOR_THICK + 0.01, 0.12), mat=1)                          # hinge leaves

    kit.mesh_object("Leaf", leaf, [leaf_mat, metal], parent=hinge)
    return {"animations": False, "target": (0, 0, 1.05), "distance": 3.6, "height": 0.5, "azimuth": 35.0,
            "setup": lambda: setattr(hinge, "rotation_euler", (0, 0, math.radians(-35)))}


# ---- the deer -----------------------------------------------------------------------

DEER_BONES = [
    ("Hips", (0, 0.42, 0.98), (0, 0.12, 1.0), None),
    ("Spine", (0, 0.12, 1.0), (0, -0.16, 1.02), "Hips"),
    ("Chest", (0, -0.16, 1.02), (0, -0.36, 1.06), "Spine"),
    ("Neck", (0, -0.36, 1.1), (0, -0.5, 1.38), "Chest"),
    ("Head", (0, -0.5, 1.38), (0, -0.78, 1.3), "Neck"),
    ("Jaw", (0, -0.58, 1.33), (0, -0.78, 1.26), "Head"),
    ("Ear.L", (0.06, -0.5, 1.47), (0.17, -0.48, 1.53), "Head"),
    ("Ear.R", (-0.06, -0.5, 1.47), (-0.17, -0.48, 1.53), "Head"),
    ("Tail", (0, 0.5, 1.0), (0, 0.6, 0.9), "Hips"),
]
for _side, _s in (("L", 1), ("R", -1)):
    DEER_BONES += [
        (f"FrontLeg.{_side}", (0.11 * _s, -0.3, 0.92), (0.11 * _s, -0.32, 0.52), "Chest"),
        (f"FrontShin.{_side}", (0.11 * _s, -0.32, 0.52), (0.11 * _s, -0.3, 0.08), f"FrontLeg.{_side}"),
        (f"FrontHoof.{_side}", (0.11 * _s, -0.3, 0.08), (0.11 * _s, -0.34, 0.0), f"FrontShin.{_side}"),
        (f"HindLeg.{_side}", (0.11 * _s, 0.4, 0.9), (0.11 * _s, 0.3, 0.5), "Hips"),
        (f"HindShin.{_side}", (0.11 * _s, 0.3, 0.5), (0.11 * _s, 0.42, 0.08), f"HindLeg.{_side}"),
        (f"HindHoof.{_side}", (0.11 * _s, 0.42, 0.08), (0.11 * _s, 0.38, 0.0), f"HindShin.{_side}"),
    ]

# Atlas regions of the deer's 128x128 texture, in pixels (x, y, w, h) from the top left.
DEER_ATLAS = {"fur": (0, 0, 64, 64), "belly": (64, 0, 32, 32), "dark": (96, 0, 32, 32), "eye": (64, 32, 32, 32),
              "antler": (96, 32, 32, 32), "ear": (64, 64, 32, 32)}


def atlas_rect(name, size=128):
    x, y, w, h = DEER_ATLAS[name]
    x, y, w, h = x + 3, y + 3, w - 6, h - 6  # kept off the edges, so filtering never reads the next region
    return (x / size, 1.0 - (y + h) / size, (x + w) / size, 1.0 - y / size)


def deer_texture(evil):
    import numpy as np
    rng = np.random.default_rng(31 if evil else 30)
    img = np.zeros((128, 128, 3))
    glow = np.zeros((128, 128, 3))
    colours = {
        "fur": (0.42, 0.27, 0.15), "belly": (0.72, 0.6, 0.45), "dark": (0.08, 0.06, 0.05), "eye": (0.05, 0.03, 0.02),
        "antler": (0.62, 0.55, 0.42), "ear": (0.55, 0.38, 0.3)}
    if evil:
        colours.update({"fur": (0.09, 0.07, 0.07), "belly": (0.16, 0.12, 0.11),
                        "eye": (1.0, 0.05, 0.02), "antler": (0.2, 0.16, 0.14), "ear": (0.2, 0.08, 0.08)})
    for name, (x, y, w, h) in DEER_ATLAS.items():
        fur = 1.0 + 0.12 * rng.normal(size=(h, w, 1))
        img[y:y + h, x:x + w] = np.array(colours[name]) * (fur if name in ("fur", "belly", "ear") else 1.0)
    if evil:
        x, y, w, h = DEER_ATLAS["eye"]
        glow[y:y + h, x:x + w] = (1.0, 0.08, 0.03)
    return img, glow


def deer_mesh(b):
    def part(region, fn, *args, **kw):
        start = len(b.faces)
        fn(*args, **kw)
        kit.remap_uvs(b, start, atlas_rect(region))

    bones = {n: (h, t, p) for n, h, t, p in DEER_BONES}
    part("fur", b.tube, (0, 0.56, 0.98), (0, 0.12, 1.0), 0.15, 0.17, sides=10, rings=3, bone="Hips", squash=(0.9, 1.1))
    part("fur", b.tube, (0, 0.14, 1.0), (0, -0.18, 1.02), 0.17, 0.18, sides=10, rings=3, bone="Spine", parent="Hips",
         squash=(0.9, 1.1))
    part("fur", b.tube, (0, -0.16, 1.02), (0, -0.42, 1.06), 0.18, 0.15, sides=10, rings=3, bone="Chest", parent="Spine",
         squash=(0.85, 1.15))
    part("belly", b.ellipsoid, (0, 0.0, 0.9), (0.13, 0.35, 0.08), segs=8, rings=5, bone="Spine")
    part("fur", b.tube, (0, -0.34, 1.04), (0, -0.52, 1.4), 0.1, 0.065, sides=8, rings=3, bone="Neck", parent="Chest")
    part("fur", b.ellipsoid, (0, -0.56, 1.4), (0.075, 0.1, 0.075), segs=9, rings=6, bone="Head")
    part("fur", b.tube, (0, -0.6, 1.38), (0, -0.8, 1.31), 0.058, 0.035, sides=8, rings=2, bone="Head")
    part("dark", b.ellipsoid, (0, -0.805, 1.31), (0.03, 0.02, 0.025), segs=6, rings=4, bone="Head")
    part("belly", b.tube, (0, -0.6, 1.33), (0, -0.78, 1.28), 0.035, 0.022, sides=6, rings=2, bone="Jaw", parent="Head")
    for s, side in ((1, "L"), (-1, "R")):
        part("eye", b.ellipsoid, (0.062 * s, -0.61, 1.42), (0.016, 0.022, 0.018), segs=6, rings=4, bone="Head")
        head, tail, _ = bones[f"Ear.{side}"]
        part("ear", b.tube, head, tail, 0.03, 0.008, sides=6, rings=2, bone=f"Ear.{side}", squash=(1.0, 0.4))
        # Antlers: a beam back and up, three tines.
        base = (0.04 * s, -0.53, 1.47)
        beam = [(0.08 * s, -0.5, 1.6), (0.14 * s, -0.44, 1.74), (0.17 * s, -0.42, 1.86)]
        pts = [base] + beam
        for a, c in zip(pts, pts[1:]):
            part("antler", b.tube, a, c, 0.016, 0.012, sides=5, rings=1, bone="Head")
        for a, tip in ((beam[0], (0.1 * s, -0.62, 1.68)), (beam[1], (0.2 * s, -0.55, 1.84)),
                       (beam[1], (0.09 * s, -0.5, 1.88))):
            part("antler", b.tube, a, tip, 0.011, 0.004, sides=5, rings=1, bone="Head")
        for leg, (r0, r1, r2) in (("Front", (0.05, 0.03, 0.026)), ("Hind", (0.07, 0.035, 0.028))):
            h0, t0, p0 = bones[f"{leg}Leg.{side}"]
            part("fur", b.tube, h0, t0, r0, r1, sides=7, rings=3, bone=f"{leg}Leg.{side}", parent=p0)
            h1, t1, _ = bones[f"{leg}Shin.{side}"]
            part("fur", b.tube, h1, t1, r1, r2, sides=6, rings=3, bone=f"{leg}Shin.{side}", parent=f"{leg}Leg.{side}")
            h2, t2, _ = bones[f"{leg}Hoof.{side}"]
            part("dark", b.tube, h2, (t2[0], t2[1], 0.0), 0.028, 0.032, sides=6, rings=1, bone=f"{leg}Hoof.{side}",
                 parent=f"{leg}Shin.{side}")
    part("belly", b.tube, bones["Tail"][0], bones["Tail"][1], 0.04, 0.015, sides=6, rings=2, bone="Tail", parent="Hips")


def deer_idle(t):
    look = math.sin(2 * math.pi * t / 4.0)
    flick = hump(t, 1.4, 0.06)
    breath = math.sin(2 * math.pi * t / 2.0)
    return {
        "Chest": ([(Y, 1.0 * breath)], None),
        "Neck": ([(X, -4 + 3 * math.sin(2 * math.pi * t / 4.0 + 1.0))], None),
        "Head": ([(Z, 18 * look), (X, 6 * hump(t, 3.0, 0.4))], None),
        "Ear.L": ([(X, -30 * flick)], None),
        "Ear.R": ([(X, -20 * hump(t, 2.6, 0.06))], None),
        "Tail": ([(Z, 25 * hump(t, 0.6, 0.08) - 25 * hump(t, 0.75, 0.08))], None),
        "Hips": ([], (0, 0, 0.004 * breath)),
    }


# The laugh's syllables, as in sfx/deer_laugh.ogg: the jaw opens on each.
LAUGH_SYLLABLES = [0.05, 0.3, 0.53, 0.74, 0.94, 1.13, 1.34, 1.6]


def deer_laugh(t):
    rear = smoothstep(0.0, 0.35, t) * (1.0 - smoothstep(2.4, 3.0, t))
    jaw = sum(hump(t, s + 0.09, 0.07) for s in LAUGH_SYLLABLES) + 0.8 * hump(t, 1.75, 0.2)
    shake = sum(hump(t, s + 0.05, 0.05) for s in LAUGH_SYLLABLES)
    out = {
        "Hips": ([(X, 4 * rear)], (0, 0, -0.04 * rear)),
        "Chest": ([(X, -10 * rear - 3 * shake)], (0, 0, 0.03 * rear)),
        "Neck": ([(X, -30 * rear - 6 * shake)], None),
        "Head": ([(X, -25 * rear - 8 * shake), (Y, 10 * rear * math.sin(2 * math.pi * 3.0 * t))], None),
        "Jaw": ([(X, 35 * min(jaw, 1.0))], None),
        "Ear.L": ([(X, 30 * rear)], None),
        "Ear.R": ([(X, 30 * rear)], None),
        "Tail": ([(X, -30 * rear)], None),
    }
    for side in ("L", "R"):
        out[f"HindLeg.{side}"] = ([(X, -12 * rear)], None)
        out[f"HindShin.{side}"] = ([(X, 18 * rear)], None)
        out[f"FrontLeg.{side}"] = ([(X, -8 * rear)], None)
    return out


def deer_stare(t):
    """Head up and square to whoever it watches; nothing moves but the breath."""
    breath = math.sin(2 * math.pi * t / 3.0)
    return {
        "Neck": ([(X, -14)], None),
        "Head": ([(X, 12), (Y, 8)], None),
        "Chest": ([(Y, 0.6 * breath)], None),
        "Ear.L": ([(X, -25)], None),
        "Ear.R": ([(X, -25)], None),
        "Hips": ([], (0, 0, 0.003 * breath)),
    }


def build_deer(out_dir):
    good, _ = deer_texture(False)
    evil, glow = deer_texture(True)
    scratch = bpy.app.tempdir or "/tmp"
    image = kit.image_from_png("DeerGood", kit.png_bytes(good), scratch)
    mat = kit.material("DeerGood", (1.0, 1.0, 1.0), roughness=0.85, image=image)
    rig = kit.armature("Deer", DEER_BONES)
    b = kit.Builder()
    deer_mesh(b)
    body = b.build("DeerBody", [mat])
    b.skin(body, rig)
    kit.bake_clips([
        kit.Clip(rig, "idle", 4.0, deer_idle, True),
        kit.Clip(rig, "laugh", 3.0, deer_laugh, False),
        kit.Clip(rig, "stare", 3.0, deer_stare, True),
    ])

    def evil_look(path):
        kit.add_material(path, "DeerEvil", 0, {"baseColorTexture": kit.png_bytes(evil),
                                               "emissiveTexture": kit.png_bytes(glow)}, emissive=(1.0, 1.0, 1.0))

    def show_evil():
        mat.node_tree.nodes["Image Texture"].image = kit.image_from_png("DeerEvilPreview", kit.png_bytes(evil), scratch)

    return {"animations": True, "target": (0, -0.1, 0.9), "distance": 3.2, "height": 0.4, "after": evil_look,
            "clips": [("laugh", 15), ("stare", 10)], "setup_last": show_evil}


# ---- the statue, the lamp ---------------------------------------------------------------

STATUE_NECK = 1.5


def build_statue(out_dir):
    stone_img = kit.load_image(os.path.join(TEXTURES, "plaster.png"), 256, "plaster")
    stone = kit.material("StatueStone", (0.75, 0.74, 0.7), roughness=0.9, image=stone_img)
    shadow = kit.material("StatueShadow", (0.04, 0.04, 0.04), roughness=1.0)

    def body(b):
        b.box((0, 0, 0.05), (0.62, 0.62, 0.1), uv_scale=1.5)
        b.box((0, 0, 0.55), (0.46, 0.46, 0.9), uv_scale=1.5, taper=0.88)
        b.box((0, 0, 1.03), (0.56, 0.56, 0.06), uv_scale=1.5)
        # The bust: a chest that widens to square shoulders, cut off flat above the plinth.
        b.tube((0, 0, 1.07), (0, 0, 1.36), 0.15, 0.22, sides=12, rings=2, squash=(1.0, 0.6))
        b.ellipsoid((0, 0.0, 1.37), (0.26, 0.13, 0.07), segs=12, rings=6)
        b.tube((0, 0, 1.36), (0, 0, STATUE_NECK + 0.02), 0.055, 0.05, sides=10, rings=1)

    kit.mesh_object("Body", body, [stone])

    def head(b):
        b.tube((0, 0, -0.02), (0, -0.01, 0.1), 0.055, 0.05, sides=10, rings=1)
        b.ellipsoid((0, -0.01, 0.18), (0.095, 0.115, 0.13), segs=12, rings=8)
        b.ellipsoid((0, -0.035, 0.12), (0.075, 0.085, 0.075), segs=10, rings=6)  # jaw and chin
        b.tube((0, -0.118, 0.2), (0, -0.15, 0.14), 0.014, 0.022, sides=6, rings=1)  # nose
        for s in (1, -1):
            b.ellipsoid((0.038 * s, -0.112, 0.2), (0.024, 0.014, 0.017), segs=8, rings=5, mat=1)   # hollow eyes
            b.tube((0.0, -0.124, 0.224), (0.065 * s, -0.108, 0.226), 0.01, 0.008, sides=5, rings=1)  # brow
        b.box((0, -0.117, 0.1), (0.05, 0.012, 0.007), mat=1)                        # mouth

    kit.mesh_object("Head", head, [stone, shadow], location=(0, 0, STATUE_NECK))
    return {"animations": False, "target": (0, 0, 1.2), "distance": 2.6, "height": 0.4, "azimuth": -20.0}


def build_lamp(out_dir):
    metal = kit.material("LampMetal", (0.18, 0.18, 0.17), roughness=0.45, metallic=1.0)
    glass = kit.material("LampGlass", (1.0, 0.8, 0.5), roughness=0.1, emission=(1.0, 0.72, 0.38), strength=2.0)

    def lamp(b):
        b.box((0, 0, 0.015), (0.14, 0.14, 0.03), mat=0)
        b.box((0, 0, 0.035), (0.12, 0.12, 0.012), mat=0)
        b.box((0, 0, 0.12), (0.1, 0.1, 0.16), mat=1)
        for x in (-0.055, 0.055):
            for y in (-0.055, 0.055):
                b.tube((x, y, 0.03), (x, y, 0.2), 0.006, 0.006, sides=5, rings=1, mat=0)
        for z in (0.07, 0.14):
            b.box((0, 0, z), (0.115, 0.115, 0.006), mat=0)
        b.box((0, 0, 0.21), (0.13, 0.13, 0.025), mat=0, taper=0.55)
        b.tube((0, 0, 0.222), (0, 0, 0.25), 0.022, 0.012, sides=8, rings=1, mat=0)
        pts = [(0.06 * math.cos(math.pi * k / 8), 0, 0.25 + 0.07 * math.sin(math.pi * k / 8)) for k in range(9)]
        for a, c in zip(pts, pts[1:]):
            b.tube(a, c, 0.005, 0.005, sides=5, rings=1, mat=0)

    kit.mesh_object("Lamp", lamp, [metal, glass])
    kit.empty("Flame", (0, 0, 0.12))
    return {"animations": False, "target": (0, 0, 0.15), "distance": 0.9, "height": 0.3}


# ---- furniture ----------------------------------------------------------------------------

def wood_material(name, tint=(0.55, 0.42, 0.32)):
    return kit.material(name, tint, roughness=0.8, image=wood_image())


def build_table(out_dir):
    wood = wood_material("TableWood")

    def table(b):
        b.box((0, 0, 0.735), (1.4, 0.8, 0.05))
        for x in (-0.63, 0.63):
            for y in (-0.33, 0.33):
                b.box((x, y, 0.355), (0.07, 0.07, 0.71), taper=1.15, uv_swap=True)
        for y in (-0.33, 0.33):
            b.box((0, y, 0.65), (1.2, 0.03, 0.12))
        for x in (-0.63, 0.63):
            b.box((x, 0, 0.65), (0.03, 0.6, 0.12))

    kit.mesh_object("Table", table, [wood])
    return {"animations": False, "target": (0, 0, 0.4), "distance": 2.6, "height": 1.0}


def build_chair(out_dir):
    wood = wood_material("ChairWood")

    def chair(b):
        b.box((0, 0, 0.45), (0.44, 0.42, 0.04))
        for x in (-0.19, 0.19):
            b.box((x, -0.18, 0.215), (0.04, 0.04, 0.43), uv_swap=True)
            b.box((x, 0.185, 0.48), (0.04, 0.04, 0.96), uv_swap=True)
            b.box((x, 0.0, 0.14), (0.025, 0.34, 0.025))
        for z in (0.7, 0.9):
            b.box((0, 0.185, z), (0.36, 0.025, 0.07))
        for x in (-0.09, 0.0, 0.09):
            b.box((x, 0.185, 0.58), (0.025, 0.02, 0.22), uv_swap=True)

    kit.mesh_object("Chair", chair, [wood])
    return {"animations": False, "target": (0, 0, 0.45), "distance": 1.9, "height": 0.6}


def build_bed(out_dir):
    wood = wood_material("BedWood")
    sheet = kit.material("BedSheet", (0.5, 0.47, 0.4), roughness=1.0)
    blanket = kit.material("BedBlanket", (0.26, 0.07, 0.06), roughness=1.0)

    def bed(b):
        for x in (-0.7, 0.7):
            b.box((x, 0, 0.32), (0.05, 2.0, 0.16))
            for y, top in ((0.98, 1.1), (-0.98, 0.7)):
                b.box((x, y, top / 2), (0.07, 0.07, top), uv_swap=True)
        b.box((0, 0.98, 0.78), (1.35, 0.04, 0.56), uv_swap=True)       # headboard
        b.box((0, -0.98, 0.5), (1.35, 0.04, 0.3), uv_swap=True)        # footboard
        b.box((0, 0, 0.27), (1.35, 1.9, 0.04))                          # slats
        b.box((0, 0.02, 0.38), (1.3, 1.86, 0.18), mat=1, smooth=False)  # mattress
        b.ellipsoid((0, 0.72, 0.5), (0.45, 0.16, 0.07), segs=10, rings=5, mat=1)
        b.box((0, -0.28, 0.4), (1.38, 1.3, 0.2), mat=2)                # blanket, hanging over the sides
        b.box((0, 0.0, 0.235), (0.04, 1.9, 0.04))

    kit.mesh_object("Bed", bed, [wood, sheet, blanket])
    return {"animations": False, "target": (0, 0, 0.4), "distance": 3.6, "height": 1.8}


def build_wardrobe(out_dir):
    wood = wood_material("WardrobeWood", (0.42, 0.3, 0.22))
    metal = kit.material("WardrobeMetal", (0.5, 0.42, 0.28), roughness=0.4, metallic=1.0)

    def wardrobe(b):
        b.box((0, 0, 1.03), (1.0, 0.6, 1.9), uv_swap=True)
        b.box((0, 0, 2.0), (1.08, 0.66, 0.06))
        b.box((0, 0, 2.05), (1.02, 0.62, 0.04))
        for x in (-0.46, 0.46):
            for y in (-0.26, 0.26):
                b.box((x, y, 0.04), (0.06, 0.06, 0.08))
        for x in (-0.245, 0.245):
            b.box((x, -0.305, 1.05), (0.45, 0.012, 1.78), uv_swap=True)
            for z in (0.55, 1.45):
                b.box((x, -0.313, z), (0.34, 0.008, 0.7), uv_swap=True)
            b.box((x * 0.12, -0.325, 1.05), (0.02, 0.03, 0.1), mat=1)
        b.box((0, -0.304, 0.2), (0.95, 0.014, 0.22))                    # the drawer at the foot

    kit.mesh_object("Wardrobe", wardrobe, [wood, metal])
    return {"animations": False, "target": (0, 0, 1.0), "distance": 3.6, "height": 0.4}


def build_bookshelf(out_dir):
    import random
    wood = wood_material("BookshelfWood", (0.45, 0.33, 0.24))
    books = [kit.material(f"Books{n}", c, roughness=0.9) for n, c in (
        ("Red", (0.3, 0.06, 0.05)), ("Green", (0.1, 0.18, 0.1)), ("Brown", (0.3, 0.2, 0.12)), ("Black", (0.05, 0.05, 0.05)))]
    rng = random.Random(77)

    def shelf(b):
        w, d, h = 0.9, 0.3, 1.9
        for x in (-w / 2 + 0.01, w / 2 - 0.01):
            b.box((x, 0, h / 2), (0.02, d, h), uv_swap=True)
        b.box((0, d / 2 - 0.005, h / 2), (w, 0.01, h), uv_swap=True)
        levels = [0.06, 0.44, 0.82, 1.2, 1.58, 1.88]
        for z in levels:
            b.box((0, 0, z), (w - 0.02, d, 0.025))
        for z0, z1 in zip(levels, levels[1:]):
            x = -w / 2 + 0.03
            while x < w / 2 - 0.08:
                bw = rng.uniform(0.02, 0.05)
                bh = min(rng.uniform(0.18, 0.3), z1 - z0 - 0.04)
                if rng.random() < 0.1:
                    x += rng.uniform(0.04, 0.12)   # a gap where a book was taken
                    continue
                lean = rng.random() < 0.08
                b.box((x + bw / 2, -0.01, z0 + 0.0125 + bh / 2), (bw, 0.2 + rng.uniform(-0.02, 0.03), bh),
                      mat=1 + rng.randrange(4), taper=0.9 if lean else 1.0)
                x += bw + 0.002

    kit.mesh_object("Bookshelf", shelf, [wood] + books)
    return {"animations": False, "target": (0, 0, 0.95), "distance": 3.4, "height": 0.4}


def build_counter(out_dir):
    paint = kit.material("CounterPaint", (0.1, 0.12, 0.09), roughness=0.8)
    top_img = kit.load_image(os.path.join(TEXTURES, "concrete.png"), 256, "concrete")
    top = kit.material("CounterTop", (0.6, 0.6, 0.58), roughness=0.7, image=top_img)
    metal = kit.material("CounterMetal", (0.6, 0.6, 0.6), roughness=0.3, metallic=1.0)

    def counter(b):
        b.box((0, 0.01, 0.46), (1.8, 0.56, 0.84))
        b.box((0, 0.0, 0.04), (1.76, 0.5, 0.08))                        # the recessed kick plate
        b.box((0, 0, 0.9), (1.84, 0.62, 0.04), mat=1, uv_scale=1.0)
        for k, x in enumerate((-0.675, -0.225, 0.225, 0.675)):
            b.box((x, -0.275, 0.4), (0.42, 0.02, 0.56))
            b.box((x, -0.275, 0.78), (0.42, 0.02, 0.14))
            b.box((x, -0.292, 0.78), (0.12, 0.015, 0.015), mat=2)
            b.box((x + (0.16 if k % 2 else -0.16), -0.292, 0.6), (0.015, 0.015, 0.1), mat=2)
        b.box((0.4, 0, 0.925), (0.55, 0.42, 0.012), mat=2)              # the sink's rim
        b.box((0.4, 0, 0.93), (0.47, 0.34, 0.004), mat=0)               # and its dark basin
        b.tube((0.4, 0.24, 0.92), (0.4, 0.24, 1.12), 0.015, 0.013, sides=8, rings=1, mat=2)
        b.tube((0.4, 0.24, 1.12), (0.4, 0.08, 1.09), 0.013, 0.011, sides=8, rings=1, mat=2)

    kit.mesh_object("KitchenCounter", counter, [paint, top, metal])
    return {"animations": False, "target": (0, 0, 0.6), "distance": 3.0, "height": 1.0}


STEPS, RUN, RISE = 10, 3.0, 2.0


def build_stairs(out_dir):
    wood = wood_material("StairsWood", (0.45, 0.34, 0.25))
    rail = wood_material("StairsRail", (0.3, 0.2, 0.14))
    tread, riser = RUN / STEPS, RISE / STEPS

    def stairs(b):
        for i in range(STEPS):
            # Each step is solid down to the floor, so the flight is one block from below and the side.
            b.box((0, -(i + 0.5) * tread, (i + 1) * riser / 2), (1.0, tread, (i + 1) * riser))
            b.box((0, -(i + 0.5) * tread - 0.02, (i + 1) * riser + 0.012), (1.0, tread + 0.04, 0.024))
        for i in range(0, STEPS + 1, 3):
            y = -min(i + 0.5, STEPS - 0.5) * tread
            z = min(i + 1, STEPS) * riser
            b.box((0.46, y, z + 0.45), (0.05, 0.05, 0.9), mat=1, uv_swap=True)
        b.tube((0.46, -0.5 * tread, riser + 0.9), (0.46, -(STEPS - 0.5) * tread, RISE + 0.9), 0.03, 0.03,
               sides=8, rings=1, mat=1)

    kit.mesh_object("Stairs", stairs, [wood, rail])
    return {"animations": False, "target": (0, -1.5, 1.0), "distance": 5.5, "height": 1.5, "azimuth": -60.0}


def build_box(out_dir):
    wood = wood_material("BoxWood", (0.6, 0.48, 0.34))
    dark = wood_material("BoxBatten", (0.4, 0.3, 0.2))

    def crate(b):
        b.box((0, 0, 0.25), (0.46, 0.46, 0.46), uv_scale=1.5)
        for ax in range(3):
            for s1 in (-1, 1):
                for s2 in (-1, 1):
                    c = [0.0, 0.0, 0.25]
                    size = [0.05, 0.05, 0.05]
                    size[ax] = 0.5
                    o = [k for k in range(3) if k != ax]
                    c[o[0]] += s1 * 0.23
                    c[o[1]] += s2 * 0.23
                    b.box(tuple(c), tuple(size), mat=1)

    kit.mesh_object("Box", crate, [wood, dark])
    return {"animations": False, "target": (0, 0, 0.25), "distance": 1.6, "height": 0.8}


def portrait():
    """A small, dark portrait: a pale face with empty eyes over black clothes, cracked varnish."""
    import numpy as np
    rng = np.random.default_rng(5)
    h, w = 128, 96
    y, x = np.mgrid[0:h, 0:w] / np.array([h, w])[:, None, None]
    img = np.zeros((h, w, 3)) + np.array([0.12, 0.08, 0.05]) * (1.0 - 0.6 * np.hypot(x - 0.5, y - 0.4))[..., None]
    body = ((x - 0.5) / 0.42) ** 2 + ((y - 1.05) / 0.42) ** 2 < 1.0
    img[body] = (0.03, 0.025, 0.03)
    face = ((x - 0.5) / 0.17) ** 2 + ((y - 0.4) / 0.24) ** 2 < 1.0
    shade = np.clip(1.0 - 0.8 * np.hypot(x - 0.45, y - 0.35), 0.3, 1.0)
    img[face] = (np.array([0.62, 0.56, 0.48]) * shade[..., None])[face]
    for ex in (0.43, 0.57):
        eye = ((x - ex) / 0.04) ** 2 + ((y - 0.37) / 0.03) ** 2 < 1.0
        img[eye] = (0.0, 0.0, 0.0)
    mouth = (np.abs(x - 0.5) < 0.05) & (np.abs(y - 0.52) < 0.006)
    img[mouth] = (0.1, 0.05, 0.04)
    cracks = rng.random((h, w)) < 0.015
    img[cracks] *= 0.5
    img *= (0.9 + 0.1 * rng.random((h, w, 1)))
    varnish = np.array([0.95, 0.85, 0.6])
    return np.clip(img * varnish, 0.0, 1.0)


def build_picture_frame(out_dir):
    gilt = kit.material("FrameGilt", (0.42, 0.32, 0.14), roughness=0.45, metallic=0.8)
    image = kit.image_from_png("Portrait", kit.png_bytes(portrait()), bpy.app.tempdir or "/tmp")
    canvas = kit.material("Portrait", (1.0, 1.0, 1.0), roughness=0.6, image=image)
    w, h, t, d = 0.5, 0.65, 0.06, 0.04

    def frame(b):
        for z in (t / 2, h - t / 2):
            b.box((0, -d / 2, z), (w, d, t))
        for x in (-w / 2 + t / 2, w / 2 - t / 2):
            b.box((x, -d / 2, h / 2), (t, d, h - 2 * t))
        b.box((0, -0.004, h / 2), (w - 0.02, 0.008, h - 0.02))           # the backing board
        # The canvas: one quad facing out (-Y), the portrait's full image on it.
        cw, ch, y = w - 2 * t + 0.01, h - 2 * t + 0.01, -0.012
        corners = [(-cw / 2, y, h / 2 - ch / 2), (cw / 2, y, h / 2 - ch / 2), (cw / 2, y, h / 2 + ch / 2),
                   (-cw / 2, y, h / 2 + ch / 2)]
        b.face([b.vert(c) for c in corners], [(0, 0), (1, 0), (1, 1), (0, 1)], mat=1, smooth=False)

    kit.mesh_object("PictureFrame", frame, [gilt, canvas])
    return {"animations": False, "target": (0, 0, 0.33), "distance": 1.4, "height": 0.1, "azimuth": -15.0}


MODELS = {
    "Nodreth": build_nodreth,
    "Door": build_door,
    "Deer": build_deer,
    "Statue": build_statue,
    "Lamp": build_lamp,
    "Table": build_table,
    "Chair": build_chair,
    "Bed": build_bed,
    "Wardrobe": build_wardrobe,
    "Bookshelf": build_bookshelf,
    "KitchenCounter": build_counter,
    "Stairs": build_stairs,
    "Box": build_box,
    "PictureFrame": build_picture_frame,
}


def main(argv):
    parser = argparse.ArgumentParser(prog="gen_models.py")
    parser.add_argument("--preview", help="folder for preview pictures (not committed)")
    parser.add_argument("names", nargs="*")
    args = scenekit.art_options(parser, os.path.join(ROOT, "assets", "models"), argv)
    os.makedirs(args.out, exist_ok=True)
    for name in args.names or list(MODELS):
        kit.reset()
        info = MODELS[name](args.out)
        path = os.path.join(args.out, name + ".glb")
        kit.export(path, animations=info["animations"])
        if "after" in info:
            info["after"](path)
        print(f"{name}.glb: {os.path.getsize(path) // 1024} KB")
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            if "setup" in info:
                info["setup"]()
            view = dict(target=info["target"], distance=info["distance"], height=info["height"],
                        azimuth=info.get("azimuth", -35.0))
            kit.preview(os.path.join(args.preview, name + ".png"), **view)
            for clip, frame in info.get("clips", []):
                kit.preview(os.path.join(args.preview, f"{name}_{clip}_{frame}.png"), clip=clip, frame=frame, **view)
            if "setup_last" in info:
                info["setup_last"]()
                kit.preview(os.path.join(args.preview, name + "_alt.png"), **view)
    return scenekit.art_finish(args)


if __name__ == "__main__":
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    sys.exit(main(argv))
