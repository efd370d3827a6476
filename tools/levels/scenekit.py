"""Small building blocks for writing scene files from Python.

A scene is plain data (see docs/scene-format.md); these helpers only save
typing and keep the generated files tidy and repeatable: the same input gives
the same bytes, so a regenerated scene shows in a diff only where it changed.
"""
import copy
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")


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
    with open(os.path.join(ASSETS, "scenes", name + ".json")) as f:
        return json.load(f)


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


def write_json(relative, document, compact=False):
    path = os.path.join(ASSETS, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = (json.dumps(document, separators=(",", ":")) if compact else json.dumps(document, indent=1, ensure_ascii=False)) + "\n"
    with open(path, "w") as f:
        f.write(text)
    return path


def yaw_to(frm, to):
    """Degrees about y that turn +z towards `to` (left-handed, y up)."""
    return math.degrees(math.atan2(to[0] - frm[0], to[2] - frm[2]))
