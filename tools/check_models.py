#!/usr/bin/env python3
"""Checks the generated models: each .glb parses and holds the names the game relies on.

  tools/check_models.py [DIR]      (default assets/models)

Standard library only. Reads each file's JSON chunk and checks the node
names, joint counts, clip names and materials listed in EXPECT, that every
accessor fits its buffer view, and that clip key times are finite and rising.
Prints a line per model and exits 1 on the first list of problems.
"""
import json
import math
import os
import struct
import sys

EXPECT = {
    "Nodreth": {"joints": (20, 40), "nodes": ["Head"], "clips": ["idle", "walk", "run", "attack", "dance"]},
    "Deer": {"joints": (8, 64), "nodes": ["Head"], "clips": ["idle", "laugh", "stare"],
             "materials": ["DeerGood", "DeerEvil"]},
    "Statue": {"nodes": ["Head"]},
    "Door": {"nodes": ["Hinge", "Leaf", "Frame"]},
    "Lamp": {},
    "Table": {}, "Chair": {}, "Bed": {}, "Wardrobe": {}, "Bookshelf": {}, "KitchenCounter": {}, "Stairs": {},
    "Box": {}, "PictureFrame": {},
}

COMPONENTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
SIZES = {5120: 1, 5121: 1, 5122: 2, 5123: 2, 5125: 4, 5126: 4}


def read_glb(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, version, length = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF" or version != 2 or length != len(data):
        raise ValueError("not a glTF 2 binary of the length it states")
    doc, binary, off = None, b"", 12
    while off < len(data):
        size, kind = struct.unpack_from("<II", data, off)
        chunk = data[off + 8:off + 8 + size]
        if kind == 0x4E4F534A:
            doc = json.loads(chunk)
        elif kind == 0x004E4942:
            binary = chunk
        off += 8 + size
    if doc is None:
        raise ValueError("no JSON chunk")
    return doc, binary


def floats(doc, binary, index):
    acc = doc["accessors"][index]
    view = doc["bufferViews"][acc["bufferView"]]
    start = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
    n = acc["count"] * COMPONENTS[acc["type"]]
    return struct.unpack_from(f"<{n}f", binary, start)


def check(path, expect):
    doc, binary = read_glb(path)
    problems = []
    names = [n.get("name", "") for n in doc.get("nodes", [])]
    for want in expect.get("nodes", []):
        if want not in names:
            problems.append(f"no node named {want!r}")
    for i, acc in enumerate(doc.get("accessors", [])):
        view = doc["bufferViews"][acc["bufferView"]]
        end = view.get("byteOffset", 0) + view["byteLength"]
        need = acc.get("byteOffset", 0) + acc["count"] * COMPONENTS[acc["type"]] * SIZES[acc["componentType"]]
        if need > view["byteLength"] or end > len(binary):
            problems.append(f"/accessors/{i} runs past its buffer")
        if acc["componentType"] == 5126 and any(not math.isfinite(v) for v in floats(doc, binary, i)):
            problems.append(f"/accessors/{i} holds a non-finite number")
    joints = sum(len(s["joints"]) for s in doc.get("skins", []))
    if "joints" in expect:
        lo, hi = expect["joints"]
        if not lo <= joints <= hi:
            problems.append(f"{joints} joints, want {lo}..{hi}")
        joint_names = {names[j] for s in doc.get("skins", []) for j in s["joints"]}
        for want in expect.get("nodes", []):
            if want not in joint_names:
                problems.append(f"{want!r} is not a joint")
    clips = {}
    for anim in doc.get("animations", []):
        end = 0.0
        for sampler in anim["samplers"]:
            keys = floats(doc, binary, sampler["input"])
            if any(b < a for a, b in zip(keys, keys[1:])):
                problems.append(f"clip {anim.get('name')!r} has key times that go back")
            end = max(end, keys[-1])
        clips[anim.get("name", "")] = end
    for want in expect.get("clips", []):
        if want not in clips:
            problems.append(f"no clip named {want!r} (has {sorted(clips)})")
    materials = [m.get("name", "") for m in doc.get("materials", [])]
    for want in expect.get("materials", []):
        if want not in materials:
            problems.append(f"no material named {want!r} (has {materials})")
    size = os.path.getsize(path)
    summary = (f"{os.path.basename(path)}: {size // 1024} KB, {len(names)} nodes, {joints} joints, "
               f"{len(doc.get('meshes', []))} meshes, materials {materials}, "
               + ("clips " + ", ".join(f"{k} {v:.2f}s" for k, v in clips.items()) if clips else "no clips"))
    return summary, problems


def main() -> int:
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "models")
    failed = False
    for name, expect in EXPECT.items():
        path = os.path.join(folder, name + ".glb")
        if not os.path.exists(path):
            print(f"{name}.glb: missing")
            failed = True
            continue
        try:
            summary, problems = check(path, expect)
        except (ValueError, KeyError, IndexError, struct.error) as e:
            summary, problems = f"{name}.glb: unreadable", [str(e)]
        print(summary)
        for p in problems:
            print("  " + p)
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
