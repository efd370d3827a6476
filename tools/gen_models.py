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
    b.ellipsoid((0, -0.145, 2.335), (0.035, 0.01, 0.006), segs=8, rings=4, mat=1, bone="Jaw")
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
        "Spine": ([(X, 8)], None),
        "Spine1": ([(X, 4 + 1.5 * breath)], None),
        "Chest": ([(X, 3 + 1.5 * breath)], None),
        "Neck": ([(X, -8)], None),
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


def build_nodreth(out_dir):
    skin = kit.material("NodrethSkin", (0.42, 0.42, 0.38), roughness=0.65)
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


MODELS = {
    "Nodreth": build_nodreth,
    "Door": build_door,
}


def main(argv):
    parser = argparse.ArgumentParser(prog="gen_models.py")
    parser.add_argument("--out", default=os.path.join(ROOT, "assets", "models"))
    parser.add_argument("--preview", help="folder for preview pictures (not committed)")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    for name in args.names or list(MODELS):
        kit.reset()
        info = MODELS[name](args.out)
        path = os.path.join(args.out, name + ".glb")
        kit.export(path, animations=info["animations"])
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
    return 0


if __name__ == "__main__":
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    sys.exit(main(argv))
