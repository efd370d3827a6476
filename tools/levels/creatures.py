"""The monster and the deer as scene objects, with the object paths that
designer fields point at (the body's renderer, the head bone).

The bodies come from the generated models (assets/models/); until the model
loader is in the engine, stand-in shapes with the same object paths keep
every reference valid.
"""
import os

from scenekit import ASSETS, comp, obj

NODRETH_BODY = "%s/Nodreth/NodrethBody"
NODRETH_HEAD = "%s/Nodreth/Hips/Spine/Spine1/Chest/Neck/Head"
DEER_BODY = "%s/Deer/DeerBody"
DEER_HEAD = "%s/Deer/Hips/Spine/Chest/Neck/Head"

USE_MODELS = os.environ.get("NODRETH_LEVEL_MODELS", "1") == "1"


def _chain(names, leaf=None):
    """Nested empty objects a/b/c, the last holding `leaf`'s children."""
    node = obj(names[-1], children=leaf)
    for name in reversed(names[:-1]):
        node = obj(name, children=[node])
    return node


def monster_body(name, position, yaw=0.0, root_motion=False, extra=None, parent_children=None, path=None):
    """Nodreth: an animator on the object that carries the model, its feet on an audio source.
    `path` is the object's path in the scene when it is not a root object."""
    components = [
        comp("Engine::Animator", controller="animation/Nodreth.json", applyRootMotion=root_motion),
        comp("Engine::AudioSource", volume=0.9),
        comp("Characters::Nodreth", m_feets=path or name, m_leftFeetCollection="audio/creatures/NodrethLeft.json",
             m_rightFeetCollection="audio/creatures/NodrethRight.json"),
    ] + (extra or [])
    o = obj(name, position=position, rotation=(0, yaw, 0), components=components, children=parent_children)
    if USE_MODELS:
        o["model"] = "models/Nodreth.glb"
    else:
        o.setdefault("children", []).append(obj("Nodreth", children=[
            obj("NodrethBody", position=(0, 1.25, 0), scale=(0.5, 1.25, 0.5),
                components=[comp("Engine::SkinnedMeshRenderer", m_color=[0.08, 0.07, 0.07, 1])]),
            _chain(["Hips", "Spine", "Spine1", "Chest", "Neck"], [obj("Head", position=(0, 2.4, 0))])]))
    return o


def deer_body(name, position, yaw=0.0, extra=None):
    components = [comp("Engine::Animator", controller="animation/Deer.json")] + (extra or [])
    o = obj(name, position=position, rotation=(0, yaw, 0), components=components)
    if USE_MODELS and os.path.exists(os.path.join(ASSETS, "models", "Deer.glb")):
        o["model"] = "models/Deer.glb"
    else:
        o["children"] = [obj("Deer", children=[
            obj("DeerBody", position=(0, 1.0, 0), scale=(0.5, 0.6, 1.2),
                components=[comp("Engine::SkinnedMeshRenderer", m_color=[0.35, 0.22, 0.12, 1])]),
            _chain(["Spine", "Neck"], [obj("Head", position=(0, 1.6, 0.7))])])]
    return o
