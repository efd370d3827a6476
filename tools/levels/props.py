"""Furniture and props from the generated models, each with a box the
player bumps into, sized from the model's own bounds."""
import json
import os
import struct

from scenekit import ASSETS, comp, obj

_bounds = {}


def model_bounds(name):
    """(min, max) of every mesh of assets/models/<name>.glb, in the model's frame."""
    if name not in _bounds:
        with open(os.path.join(ASSETS, "models", name + ".glb"), "rb") as f:
            data = f.read()
        length = struct.unpack("<I", data[12:16])[0]
        gltf = json.loads(data[20:20 + length])
        lo, hi = [1e9] * 3, [-1e9] * 3
        for mesh in gltf["meshes"]:
            for primitive in mesh["primitives"]:
                accessor = gltf["accessors"][primitive["attributes"]["POSITION"]]
                lo = [min(a, b) for a, b in zip(lo, accessor["min"])]
                hi = [max(a, b) for a, b in zip(hi, accessor["max"])]
        _bounds[name] = (lo, hi)
    return _bounds[name]


def prop(name, model, position, yaw=0.0, solid=True, components=None, children=None, scale=None):
    lo, hi = model_bounds(model)
    kids = list(children or [])
    if solid:
        centre = [(a + b) / 2 for a, b in zip(lo, hi)]
        size = [max(0.05, b - a) for a, b in zip(lo, hi)]
        kids.insert(0, obj("Solid", position=centre, components=[comp("Engine::BoxCollider", m_size=size)]))
    o = obj(name, position=position, rotation=(0, yaw, 0), scale=scale, components=components, children=kids or None)
    o["model"] = "models/%s.glb" % model
    return o


def top_of(model):
    """Height of a model's top surface: where things placed on it stand."""
    return model_bounds(model)[1][1]
