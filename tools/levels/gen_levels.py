#!/usr/bin/env python3
"""Writes the generated scenes under assets/scenes/ and their meshes under
assets/levels/:

  tools/levels/gen_levels.py            writes every scene
  tools/levels/gen_levels.py --check    exits 1 when a committed file differs

The house's layout is in interior.py (rooms, doorways, stairs); what happens
in it is wired below. Edit those, run this, commit the result. docs/level.md
tells the walkthrough and how to change the level.
"""
import argparse
import os
import subprocess
import sys

import interior
import ui
from creatures import DEER_BODY, NODRETH_BODY, NODRETH_HEAD, deer_body, monster_body
from scenekit import ASSETS, call, comp, graft, obj, show, write_json

MATERIALS = {
    "Floorboards": {"m_color": [0.8, 0.7, 0.62, 1], "m_texture": "textures/floorboards.png"},
    "ConcreteFloor": {"m_color": [0.75, 0.75, 0.72, 1], "m_texture": "textures/concrete.png"},
    "Wallpaper": {"m_color": [0.85, 0.8, 0.72, 1], "m_texture": "textures/wallpaper.png"},
    "PlasterWall": {"m_color": [0.7, 0.66, 0.6, 1], "m_texture": "textures/plaster.png"},
    "CellarWall": {"m_color": [0.5, 0.5, 0.48, 1], "m_texture": "textures/concrete.png"},
    "Ceiling": {"m_color": [0.45, 0.43, 0.4, 1], "m_texture": "textures/plaster.png"},
    "WoodDark": {"m_color": [0.55, 0.45, 0.38, 1], "m_texture": "textures/wood.png"},
}


def write_materials():
    for name, fields in MATERIALS.items():
        write_json("materials/%s.json" % name, {"type": "Engine::Material", "fields": fields})


def bulb(name, position, intensity=0.7, colour=(1.0, 0.78, 0.5, 1), reach=5.5):
    return obj(name, position=position, components=[
        comp("Engine::Light", m_type="Point", m_color=list(colour), m_intensity=intensity, m_range=reach)])


def furniture(name, position, size, look="materials/WoodDark.json", yaw=0.0):
    """A solid piece of furniture: a box the player bumps into and the look ray hits."""
    return obj(name, position=position, rotation=[0, yaw, 0], components=[
        comp("Engine::BoxCollider", m_size=list(size)),
        comp("Engine::MeshRenderer", m_material=look)], scale=None) | {
        "children": [obj("Body", scale=list(size), components=[comp("Engine::MeshRenderer", m_material=look)])]}


def interior_1():
    house = interior.build_house()
    structure = house.objects("Interior-1")
    ramp_centre, ramp_size, ramp_rotation = interior.stair_ramp()
    systems = graft("PlayerSandbox", "Systems")
    for c in systems["components"]:
        if c["type"] == "Engine::RenderSettings":
            c["fields"] = {"m_ambientLight": [0.018, 0.017, 0.02], "m_fog": True,
                           "m_fogColor": [0.003, 0.003, 0.004], "m_fogDensity": 0.11}
    systems["components"].append(comp("Engine::NavigationSettings", m_agentRadius=0.35))
    player = graft("PlayerSandbox", "Player")
    player["transform"]["position"] = [0, 1.1, 1.2]
    objects = [systems] + structure + [
        obj("StairRamp", position=ramp_centre, rotation=ramp_rotation,
            components=[comp("Engine::BoxCollider", m_size=list(ramp_size)),
                        comp("Systems::Surface::SurfaceMaterial", m_scriptableSurfaceMaterial="surfaces/Wood.json")]),
        obj("Lights", children=[
            bulb("HallBulb", (0, 2.7, 3.0), 0.55),
            bulb("KitchenBulb", (-4, 2.6, 11), 0.45, (0.75, 0.85, 1.0, 1)),
            bulb("StudyLamp", (5.8, 1.2, 12.9), 0.6, (1.0, 0.6, 0.3, 1), 4.0),
            bulb("BedroomBulb", (0, 2.6, 21), 0.35),
            bulb("CellarBulb", (-18.5, 2.2 + interior.CELLAR_Y, 6.5), 0.8, (0.6, 0.9, 0.6, 1), 6.0),
        ]),
        player,
        graft("PlayerSandbox", "Hud"),
    ]
    return {"objects": objects}


def characters():
    """The character viewer: the monster and the deer on a turntable under a light."""
    def t(key, en, es):
        return ui.text_asset("texts/characters/%s.json" % key, en, es)

    viewer = "Viewer"
    buttons = [
        ("Idle", t("Idle", "Idle", "Reposo"), "AnimationIdle"),
        ("Walk", t("Walk", "Walk", "Caminar"), "AnimationWalk"),
        ("Run", t("Run", "Run", "Correr"), "AnimationRunTwo"),
        ("Attack", t("Attack", "Attack", "Atacar"), "AnimationAttack"),
        ("Dance", t("Dance", "Dance", "Bailar"), "AnimationDance"),
        ("HeadLook", t("HeadLook", "Look around", "Mirar"), "HeadLookRandom"),
    ]
    column = []
    for i, (name, text, method) in enumerate(buttons):
        column.append(ui.button(name, (0, 1), (0, 1), (40, -110 - i * 62), (240, 50), text,
                                [call(viewer, "CharactersManager", method)]))
    deer = [
        ui.button("DeerGood", (1, 1), (1, 1), (-40, -110), (240, 50), t("DeerGood", "Deer: calm", "Ciervo: tranquilo"),
                  [call(viewer, "CharactersManager", "ChangeMeshDeer", True)]),
        ui.button("DeerEvil", (1, 1), (1, 1), (-40, -172), (240, 50), t("DeerEvil", "Deer: evil", "Ciervo: malvado"),
                  [call(viewer, "CharactersManager", "ChangeMeshDeer", False)]),
        ui.button("HideAll", (1, 1), (1, 1), (-40, -234), (240, 50), t("HideAll", "Hide all", "Ocultar todo"),
                  [call(viewer, "CharactersManager", "HideAllParents")]),
        ui.button("ShowAll", (1, 1), (1, 1), (-40, -296), (240, 50), t("ShowAll", "Show all", "Mostrar todo"),
                  [show("Monster"), show("Deer")]),
        ui.button("Back", (1, 0), (1, 0), (-40, 40), (240, 56), "texts/flow/MainMenu.json",
                  [call("Systems", "LevelLoader", "LoadLevelAsync", "MainMenu")]),
    ]
    title = obj("Title", components=[ui.rect((0.5, 1), (0.5, 1), (0, -24), (700, 60)),
                                     comp("Engine::Text", fontSize=34, color=[0.85, 0.8, 0.72, 1],
                                          alignment="UpperCenter", raycastTarget=False),
                                     comp("Systems::Language::TexboxUpdate",
                                          m_languageText=t("Title", "The inhabitants", "Los habitantes"))])
    points = [obj("LookPoint%d" % i, position=p) for i, p in
              enumerate([(3.0, 2.6, 2.0), (-3.0, 1.8, 1.5), (0.5, 3.5, -2.5), (-1.5, 1.0, -3.0)])]
    objects = [
        obj("Systems", components=[
            comp("Engine::RenderSettings", m_ambientLight=[0.03, 0.028, 0.03], m_fog=True,
                 m_fogColor=[0.0, 0.0, 0.0], m_fogDensity=0.06),
            comp("Scripts::Language::LanguageManager", m_autodetecLanguage=True),
            comp("LevelLoader")]),
        obj("Camera", tag="MainCamera", position=(0.0, 1.7, -5.2), rotation=(6, 0, 0), components=[
            comp("Engine::Camera", m_fieldOfView=50.0, m_farClipPlane=120.0, m_backgroundColor=[0, 0, 0, 1])]),
        obj("Turntable", position=(0, -0.05, 0), scale=(7, 0.05, 7), components=[
            comp("Engine::MeshRenderer", m_shape="Cylinder", m_material="materials/Floorboards.json")]),
        obj("KeyLight", position=(0.5, 5.0, -1.5), rotation=(70, 0, 0), components=[
            comp("Engine::Light", m_type="Spot", m_color=[1.0, 0.9, 0.78, 1], m_intensity=2.4, m_range=12.0,
                 m_spotAngle=70.0)]),
        obj("RimLight", position=(-3.0, 2.5, 3.0), components=[
            comp("Engine::Light", m_type="Point", m_color=[0.55, 0.6, 1.0, 1], m_intensity=0.8, m_range=7.0)]),
        monster_body("Monster", (0, 0, 0), root_motion=True),
        deer_body("Deer", (2.2, 0, 1.2), yaw=-30),
        obj("LookPoints", children=points),
        obj(viewer, components=[comp("CharactersManager",
            m_nodrethAnimator="Monster", m_deerAnimator="Deer", m_nodrethTransform="Monster",
            m_headTransform=NODRETH_HEAD % "Monster", m_deerMesh=DEER_BODY % "Deer",
            m_deerMaterialEvil="materials/DeerEvil.json", m_deerMaterialGood="materials/DeerGood.json",
            m_transformToHeadLook=["LookPoints/" + p["name"] for p in points],
            m_onHideAll=[show("Monster", False), show("Deer", False)])]),
        ui.canvas("Hud", [title] + column + deer),
    ]
    return {"objects": objects}


def trigger(name, position, size, on_enter, once=True):
    """A volume the player walks into (the look ray passes it by)."""
    return obj(name, position=position, layer=2, components=[
        comp("Engine::BoxCollider", m_size=list(size), m_isTrigger=True),
        comp("Systems::Interaction::Interactables::InteractableOnTrigger", m_onTrigger=on_enter,
             m_isLoopeable=not once)])


def nodreth(name, post, offset, disappear=8.0, extra_children=None):
    """Nodreth dormant beside its post (its parent), hunting when told, catching through a trigger."""
    spawner = "Systems::Nodreth::NodrethSpawner"
    monster = monster_body(name, offset, yaw=-90, path=post + "/" + name, extra=[
        comp("Engine::NavigationAgent", enabled=False, m_speed=2.2, m_acceleration=6.0, m_angularSpeed=240.0,
             m_stoppingDistance=0.2),
        comp(spawner, m_meshRenderer=NODRETH_BODY % (post + "/" + name), m_agent=post + "/" + name,
             m_animator=post + "/" + name, m_timeToDisappear=disappear,
             m_endNodrethAwake=[call(post + "/" + name, spawner, "StartWaching")],
             m_onNodrethDisappears=[show(post + "/" + name, False)])],
        parent_children=[obj("Catch", position=(0, 1.0, 0), layer=2, components=[
            comp("Engine::SphereCollider", m_radius=0.7, m_isTrigger=True),
            comp("Systems::Interaction::Interactables::InteractableOnTrigger",
                 m_onTrigger=[call(post + "/" + name, spawner, "PlayerDead")])])] + (extra_children or []))
    return monster


def encounter_sandbox():
    """A room, a corridor that turns a corner and a second room: the monster and the scares."""
    from house import House, Room
    a = Room("RoomA", -3, 0, 3, 6, floor="Floorboards", wall="Wallpaper").opening("n", 0.0)
    corridor = Room("Corridor", -1, 6, 1, 14, floor="Floorboards", wall="Plaster").opening("s", 0.0)
    corridor.opening("e", 13.0, width=1.76)
    bend = Room("Bend", 1, 12, 10, 14, floor="Floorboards", wall="Plaster", walls="nse")
    bend.opening("e", 13.0, width=1.76)
    b = Room("RoomB", 10, 8, 16, 18, floor="Tiles", wall="Wallpaper").opening("w", 13.0, width=1.76)
    house = House(interior.LOOKS)
    for room in (a, corridor, bend, b):
        house.add_room(room)
    structure = house.objects("EncounterSandbox")
    systems = graft("PlayerSandbox", "Systems")
    systems["components"].append(comp("Engine::NavigationSettings", m_agentRadius=0.35))
    player = graft("PlayerSandbox", "Player")
    player["transform"]["position"] = [0, 1.1, 1.2]
    objects = [systems] + structure + [
        obj("Lights", children=[bulb("BulbA", (0, 2.7, 3)), bulb("BulbBend", (5, 2.7, 13), 0.5),
                                bulb("BulbB", (13, 2.7, 13), 0.6)]),
        player,
        obj("NodrethPost", position=(7.0, 0, 13.0), children=[nodreth("Nodreth", "NodrethPost", (1.2, 0, 0))]),
        trigger("WakeTrigger", (0, 1, 8), (2, 2, 0.5), [call("NodrethPost/Nodreth", "Systems::Nodreth::NodrethSpawner",
                                                                "AwakeNodreth")]),
        graft("PlayerSandbox", "Hud"),
        graft("PlayerSandbox", "LevelFlow"),
        graft("PlayerSandbox", "LevelHud"),
    ]
    return {"objects": objects}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="fail when the committed files differ")
    args = parser.parse_args()
    write_materials()
    # Until the whole level is wired, the house is written beside the placeholder level.
    write_json("scenes/House.json", interior_1())
    write_json("scenes/Characters.json", characters())
    write_json("scenes/EncounterSandbox.json", encounter_sandbox())
    if args.check:
        changed = subprocess.run(["git", "status", "--porcelain", "--", "scenes", "levels", "materials"],
                                 cwd=ASSETS, capture_output=True, text=True).stdout
        if changed.strip():
            print("generated scenes differ from the committed ones:\n" + changed, file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
