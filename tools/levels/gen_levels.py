#!/usr/bin/env python3
"""Writes the generated scenes under assets/scenes/ and their meshes under
assets/levels/:

  tools/levels/gen_levels.py            writes every scene
  tools/levels/gen_levels.py --check    exits 1 when a committed file differs
  tools/levels/gen_levels.py --out DIR  writes under DIR instead

It grafts the player, the HUD and the level flow from
assets/scenes/PlayerSandbox.json, so tools/make_flow_scenes.py runs before it
(tools/gen_all.sh keeps the order).

The house's layout is in interior.py (rooms, doorways, stairs); what happens
in it is wired below. Edit those, run this, commit the result. docs/level.md
tells the walkthrough and how to change the level.
"""
import sys

import interior
import pieces
import ui
from creatures import DEER_BODY, DEER_HEAD, NODRETH_BODY, NODRETH_HEAD, deer_body, monster_body
import scenekit
from scenekit import call, comp, graft, obj, show, write_json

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


def bulb(name, position, intensity=0.7, colour=(1.0, 0.78, 0.5, 1), reach=5.5, lit=True):
    light = comp("Engine::Light", m_type="Point", m_color=list(colour), m_intensity=intensity, m_range=reach)
    if not lit:
        light["enabled"] = False
    return obj(name, position=position, components=[light])


def furniture(name, position, size, look="materials/WoodDark.json", yaw=0.0):
    """A solid piece of furniture: a box the player bumps into and the look ray hits."""
    return obj(name, position=position, rotation=[0, yaw, 0], components=[
        comp("Engine::BoxCollider", m_size=list(size)),
        comp("Engine::MeshRenderer", m_material=look)], scale=None) | {
        "children": [obj("Body", scale=list(size), components=[comp("Engine::MeshRenderer", m_material=look)])]}


def level_texts():
    def t(key, en, es):
        return ui.text_asset("texts/level/%s.json" % key, en, es)
    return {
        "locked": t("Locked", "It's locked", "Está cerrada con llave"),
        "dark": t("TooDark", "Too dark to see", "Está demasiado oscuro para ver"),
        "close": "texts/Close.json",
        "use": t("Use", "Use", "Usar"),
        "equip": t("Equip", "Equip", "Equipar"),
        "bag": t("Inventory", "Inventory", "Inventario"),
        "opening": t("Opening", "The door shut behind me. The lights are dead. Find the lamp.",
                     "La puerta se cerró detrás de mí. Las luces no funcionan. Busca la lámpara."),
        "note_hall": t("NoteHall", "If you are reading this, leave. Not by the front door: it will not open again. "
                       "The cellar has a way out, past the kitchen.",
                       "Si estás leyendo esto, vete. No por la puerta principal: no volverá a abrirse. "
                       "El sótano tiene una salida, pasando la cocina."),
        "note_kitchen": t("NoteKitchen", "The deer laughs when someone comes in. Don't look at it for long. "
                          "I left the key to the study on the table.",
                          "El ciervo se ríe cuando alguien entra. No lo mires mucho tiempo. "
                          "Dejé la llave del estudio en la mesa."),
        "note_study": t("NoteStudy", "The head on the plinth watches whoever stares at it. "
                        "When it turns, he wakes. Run for the cellar.",
                        "La cabeza del pedestal vigila a quien la mira fijamente. "
                        "Cuando se gira, él despierta. Corre al sótano."),
        "note_bedroom": t("NoteBedroom", "He sleeps here in the day. He is tall, and he is not fast, "
                          "but he does not stop.",
                          "Él duerme aquí de día. Es alto y no es rápido, pero no se detiene."),
        "key_name": t("KeyName", "Study key", "Llave del estudio"),
        "key_text": t("KeyText", "A small brass key. Use it on the study door.",
                      "Una pequeña llave de latón. Úsala en la puerta del estudio."),
        "lamp_name": t("LampName", "Oil lamp", "Lámpara de aceite"),
        "lamp_text": t("LampText", "Equip it to light the way.", "Equípala para iluminar el camino."),
        "matches_name": t("MatchesName", "Matches", "Cerillas"),
        "matches_text": t("MatchesText", "A box of matches. Damp, mostly.", "Una caja de cerillas. Húmedas, casi todas."),
        "wrong_item": t("WrongItem", "That does not work here", "Eso no sirve aquí"),
        "run": t("Run", "Run!", "¡Corre!"),
    }


def write_items(texts):
    def item(name, kind, label, about, icon, **extra):
        fields = {"m_itemName": label, "m_itemDescription": about, "m_itemSprite": icon}
        fields.update(extra)
        write_json("items/level/%s.json" % name, {"type": "Systems::Inventory::Scriptable::" + kind, "fields": fields})
        return "items/level/%s.json" % name
    return {
        "lamp": item("Lamp", "ItemEquippable", texts["lamp_name"], texts["lamp_text"], "textures/icons/lamp.png"),
        "key": item("StudyKey", "Item", texts["key_name"], texts["key_text"], "textures/icons/key.png"),
        "matches": item("Matches", "ItemCollectable", texts["matches_name"], texts["matches_text"],
                        "textures/icons/matches.png", m_numOfItem=2),
    }


def interior_1():
    import pieces
    from pieces import INTERACT, NEEDS_ITEM, clip_player, door, message, note_on, pickup, say, trigger
    from props import prop, top_of

    texts = level_texts()
    items = write_items(texts)
    house = interior.build_house()
    structure = house.objects("Interior-1")
    ramp_centre, ramp_size, ramp_rotation = interior.stair_ramp()
    cy = interior.CELLAR_Y

    systems = graft("PlayerSandbox", "Systems")
    for c in systems["components"]:
        if c["type"] == "Engine::RenderSettings":
            c["fields"] = {"m_ambientLight": [0.022, 0.02, 0.024], "m_fog": True,
                           "m_fogColor": [0.003, 0.003, 0.004], "m_fogDensity": 0.11}
    # Headroom a little under the monster's height, so that the 2.2 doorways
    # stay well clear of the mesh builder's rounding and the rooms stay joined.
    systems["components"].append(comp("Engine::NavigationSettings", m_agentRadius=0.35, m_agentHeight=1.8))

    player = graft("PlayerSandbox", "Player")
    player["transform"]["position"] = [0, 1.1, 1.6]
    camera = player["children"][0]
    camera["components"].append(comp("Systems::Interaction::RayToInteract", m_distanceTointeract=2.0,
                                     m_rayOrigin="Player/Camera"))
    lamp = camera["children"][0]
    for c in lamp["components"]:
        if c["type"] == "Engine::Light":
            c["enabled"] = False   # dark until the lamp is equipped
            # The house's main light: brighter and wider than the sandbox's torch.
            c["fields"].update({"m_intensity": 4.0, "m_range": 14.0, "m_spotAngle": 62.0})
    lamp["components"].append(comp("Systems::Others::EquippableItem::EquipableItemInvoke", m_itemEquippable=items["lamp"],
                                   m_onEquipp=[call("Player/Camera/Lamp", "Engine::Light", "SetEnabled", True),
                                               call("Player/Camera/Lamp/Click", pieces.CLIP, "React")],
                                   m_onUnequipp=[call("Player/Camera/Lamp", "Engine::Light", "SetEnabled", False),
                                                 call("Player/Camera/Lamp/Click", pieces.CLIP, "React")]))
    lamp["children"] = [clip_player("Click", "audio/sfx/lamp_click.wav", 0.7)]

    P = "House"  # the root of everything placed below
    spawner = "Systems::Nodreth::NodrethSpawner"

    hall = [
        door("FrontDoor", (0, 0, 0.08), 0, P + "/Hall/FrontDoor", interact=False),
        obj("FrontDoorLock", position=(0, 1.05, 0.2), components=[
            comp("Engine::BoxCollider", m_size=[1.3, 2.1, 0.2]),
            comp(INTERACT, m_onInteract=[say(P + "/Hall/FrontDoorLock/Locked"),
                                         call(P + "/Hall/FrontDoorLock/Rattle", pieces.CLIP, "React")])],
            children=[message("Locked", texts["locked"]), clip_player("Rattle", "audio/sfx/door_locked.wav")]),
        prop("Table", "Table", (2.0, 0, 4.4), 90),
        pickup("Lamp", "Lamp", (2.0, top_of("Table"), 4.1), 0, items["lamp"], P + "/Hall/Lamp"),
        note_on("Note", None, (2.0, top_of("Table"), 4.75), 15, texts["note_hall"], P + "/Hall/Note"),
        prop("Chair", "Chair", (2.0, 0, 5.55), 180),
        prop("Wardrobe", "Wardrobe", (-2.5, 0, 3.4), 90),
        prop("Portrait", "PictureFrame", (0.9, 1.5, 5.87), 180, solid=False),
        # The hall door stands open; once the player has seen it and looked away, it slams.
        door("HallDoor", (0, 0, 6.0), 0, P + "/Hall/HallDoor", starts_open=True),
        # The door slams behind the player: a small box hidden in the wall beside
        # the doorway is armed as the player walks up to it (so it is seen), and
        # once it is out of sight, a moment later, the door shuts.
        trigger("ArmSlam", (0, 1.0, 5.2), (1.3, 2.0, 0.4), [show(P + "/Hall/HallDoorWatcher")]),
        obj("HallDoorWatcher", active=False, position=(-0.9, 1.5, 5.95), scale=(0.1, 0.1, 0.05), components=[
            comp("Engine::MeshRenderer", m_material="materials/Wallpaper.json"),
            comp("Systems::Others::InvokeOnOutOfSight", m_onBecameInvisible=[show(P + "/Hall/SlamTimer")])]),
        obj("SlamTimer", active=False, components=[comp("Engine::SceneTimer", m_delay=1.2, m_onElapsed=[
            call(P + "/Hall/HallDoor", pieces.DOOR, "DoorWasInteracted"),
            call(P + "/Hall/SlamTimer/Slam", pieces.CLIP, "React")])],
            children=[clip_player("Slam", "audio/sfx/door_slam.wav")]),
    ]
    corridor = [
        prop("Bookshelf", "Bookshelf", (0.7, 0, 15.5), -90),
        obj("DarkPainting", position=(-0.88, 1.6, 8.5), rotation=(0, 90, 0), components=[
            comp("Engine::BoxCollider", m_size=[0.9, 0.7, 0.1]),
            comp(INTERACT, m_onInteract=[say(P + "/Corridor/DarkPainting/Hint")])],
            children=[obj("Canvas", scale=(0.9, 0.7, 0.04), components=[
                comp("Engine::MeshRenderer", m_color=[0.08, 0.06, 0.05, 1])]),
                message("Hint", texts["dark"])]),
        # The study's door is locked until the key is used on it.
        door("StudyDoor", (1.0, 0, 11.0), 90, P + "/Corridor/StudyDoor", interact=False),
        obj("StudyLock", position=(0.95, 1.05, 11.0), rotation=(0, 90, 0), components=[
            comp("Engine::BoxCollider", m_size=[1.3, 2.1, 0.2]),
            comp(NEEDS_ITEM, m_requireditem=items["key"],
                 m_onInteract=[say(P + "/Corridor/StudyLock/Locked"),
                               call(P + "/Corridor/StudyLock/Rattle", pieces.CLIP, "React")],
                 m_onCorrectItem=[call(P + "/Corridor/StudyLock/UseKey", "Systems::Interaction::Reactions::ReactionItemRemove",
                                       "React"),
                                  call(P + "/Corridor/StudyDoor", pieces.DOOR, "DoorWasInteracted"),
                                  show(P + "/Corridor/StudyLock", False)],
                 m_onWrongItem=[say(P + "/Corridor/StudyLock/Wrong")])],
            children=[message("Locked", texts["locked"]), message("Wrong", texts["wrong_item"]),
                      clip_player("Rattle", "audio/sfx/door_locked.wav"),
                      obj("UseKey", components=[comp("Systems::Interaction::Reactions::ReactionItemRemove",
                                                     m_abstractItem=items["key"])])]),
    ]
    kitchen_key = P + "/Kitchen/Key"
    kitchen = [
        # Once in the kitchen, the first look towards the cellar door brings a
        # growl up the stairs (walking in wakes the watcher).
        obj("CellarWatcher", active=False, position=(-9.8, -0.3, 11.0), scale=(0.05, 0.05, 0.05), components=[
            comp("Engine::MeshRenderer", m_material="materials/Wallpaper.json"),
            comp("Systems::Others::InvokeOnOutOfSight", m_onBecameVisible=[
                call(P + "/Kitchen/CellarWatcher/Growl", pieces.CLIP, "React")])],
            children=[clip_player("Growl", "audio/sfx/monster_growl.ogg", 0.5, delay=0.6)]),
        prop("Counter", "KitchenCounter", (-6.6, 0, 10.0), 90),
        prop("Counter2", "KitchenCounter", (-6.6, 0, 12.6), 90),
        prop("Table", "Table", (-3.6, 0, 12.2), 0),
        pickup("Key", "Box", (-3.4, top_of("Table"), 12.3), 20, items["key"], kitchen_key, scale=(0.3, 0.08, 0.3)),
        note_on("Note", None, (-3.9, top_of("Table"), 12.0), -10, texts["note_kitchen"], P + "/Kitchen/Note"),
        pickup("Matches", "Box", (-6.6, top_of("KitchenCounter"), 9.6), 0, items["matches"], P + "/Kitchen/Matches",
               scale=(0.25, 0.12, 0.35)),
        # The crate on the counter tips off when the player walks in.
        # Once down, the crate scrapes whenever the player walks into it.
        obj("Crate", position=(-6.5, top_of("KitchenCounter") + 0.26, 12.6), components=[
            comp("Engine::BoxCollider", m_size=[0.5, 0.5, 0.5]),
            comp("Engine::Rigidbody", m_mass=4.0),
            comp("Engine::AudioSource", clip="audio/sfx/box_thud.wav", volume=0.5),
            comp("Systems::Interaction::Reactions::ReactionAudiosource", m_audioSource=P + "/Kitchen/Crate"),
            comp("Systems::Interaction::Interactables::InteractableOnCollision", m_onCollision=[
                call(P + "/Kitchen/Crate", "Systems::Interaction::Reactions::ReactionAudiosource", "React")])],
            children=[prop("Look", "Box", (0, -0.25, 0), 0, solid=False)]),
        trigger("CrateFall", (-2.0, 1.0, 11.0), (0.6, 2.0, 1.6), [
            call(P + "/Kitchen/CrateFall/Push", "Systems::Interaction::Reactions::ReactionAddForceRb", "React"),
            call(P + "/Kitchen/CrateFall/Thud", pieces.CLIP, "React"),
            call(P + "/Kitchen/Deer", "Systems::Others::Deer::DeerController", "StartLaughtAndMove"),
            # The bulb dies while the deer laughs and comes back when it stops.
            call("Lights/KitchenBulb", "Engine::Light", "SetEnabled", False),
            show(P + "/Kitchen/CellarWatcher")]),
        deer_body("Deer", (-5.4, 0, 8.8), yaw=30, extra=[
            comp("Systems::Others::Deer::DeerController", m_deerLaught=P + "/Kitchen/Deer/Laugh",
                 m_terrorclip=P + "/Kitchen/Deer/Sting", m_animator=P + "/Kitchen/Deer",
                 m_boneToFollow=DEER_HEAD % (P + "/Kitchen/Deer"), m_timeLaughting=8,
                 m_unlitMaterial="materials/KeyCold.json", m_keyrenderer=kitchen_key + "/Look/Box",
                 m_onStopLaug=[call("Lights/KitchenBulb", "Engine::Light", "SetEnabled", True)])]),
    ]
    kitchen[-2]["children"] = [
        obj("Push", components=[comp("Systems::Interaction::Reactions::ReactionAddForceRb",
                                     m_targetVector=[18.0, 6.0, 0.0], m_targetRigidbody=P + "/Kitchen/Crate",
                                     m_delay=0.3)]),
        clip_player("Thud", "audio/sfx/box_thud.wav", 1.0, delay=0.9)]
    kitchen[-1].setdefault("children", []).extend([
        obj("Laugh", components=[comp("Engine::AudioSource", clip="audio/sfx/deer_laugh.ogg", loop=True, volume=0.9)]),
        obj("Sting", components=[comp("Engine::AudioSource", clip="audio/sfx/scare_sting.ogg", volume=0.8)])])
    nodreth_path = P + "/Bedroom/NodrethPost/Nodreth"
    study = [
        prop("Desk", "Table", (5.8, 0, 12.4), 0),
        prop("Chair", "Chair", (5.8, 0, 11.6), 180),
        prop("Shelf", "Bookshelf", (6.7, 0, 9.5), -90),
        note_on("Note", None, (5.6, top_of("Table"), 12.5), 5, texts["note_study"], P + "/Study/Note",
                extra=[call(P + "/Study/Statue", "Systems::Others::HeadStatueDisapearWall", "HasReadNote")]),
        prop("Statue", "Statue", (3.5, 0, 13.2), 30, components=[
            comp("Systems::Others::HeadStatueDisapearWall", m_onReadNoteFirstTime=[
                call(P + "/Study/Statue", "Systems::Others::HeadStatueController", "SetIsChecking", True)]),
            # The model's head turns under a pivot of ours that carries the collider the gaze must hit.
            comp("Systems::Others::ParentChanger", m_target=P + "/Study/Statue/Head",
                 m_fathe=P + "/Study/Statue/HeadPivot", m_changeAtStart=True),
            comp("Systems::Others::HeadStatueController", m_head=P + "/Study/Statue/HeadPivot", m_timeToReact=4.0,
                 m_onInvokeReact=[call(P + "/Study/Statue/Sting", pieces.CLIP, "React"),
                                  call(P + "/Study/FramePicker", "Systems::Others::ParentChanger", "ChangeParent"),
                                  call(nodreth_path, spawner, "AwakeNodreth")])],
            children=[clip_player("Sting", "audio/sfx/scare_sting.ogg"),
                      obj("HeadPivot", position=(0, 1.62, 0), components=[
                          comp("Engine::SphereCollider", m_radius=0.25)])]),
        prop("Portrait", "PictureFrame", (6.85, 1.5, 11.0), -90, solid=False),
        obj("Floorboard", position=(6.2, 0.02, 11.0)),
        obj("FramePicker", components=[comp("Systems::Others::ParentChanger", m_target=P + "/Study/Portrait",
                                             m_fathe=P + "/Study/Floorboard", m_changeAtStart=False)]),
    ]
    bedroom = [
        prop("Bed", "Bed", (-1.8, 0, 22.6), 0),
        prop("Wardrobe", "Wardrobe", (2.5, 0, 21.0), -90),
        note_on("Note", None, (-1.8, 1.1, 21.7), 30, texts["note_bedroom"], P + "/Bedroom/Note"),
        obj("NodrethPost", position=(0.0, 0, 19.2), children=[
            nodreth("Nodreth", P + "/Bedroom/NodrethPost", (0, 0, 1.2), disappear=12.0)]),
    ]
    cellar = [
        # The cellar stays dark until its switch, beside the way in, is used.
        obj("LightSwitch", position=(-12.2, cy + 1.3, 12.2), rotation=(0, 90, 0), components=[
            comp("Engine::BoxCollider", m_size=[0.4, 0.45, 0.1]),  # a touch-sized target
            comp(INTERACT, m_onInteract=[call("Lights/CellarBulb", "Engine::Light", "SetEnabled", True),
                                         call(P + "/Cellar/LightSwitch/Click", pieces.CLIP, "React")])],
            children=[obj("Plate", scale=(0.1, 0.16, 0.03), components=[
                comp("Engine::MeshRenderer", m_color=[0.55, 0.5, 0.42, 1])]),
                clip_player("Click", "audio/sfx/lamp_click.wav")]),
        prop("Crate1", "Box", (-14.0, cy, 14.5), 10),
        prop("Crate2", "Box", (-14.6, cy, 14.2), 40),
        prop("Crate3", "Box", (-17.5, cy, 9.0), 0),
        prop("Shelf", "Bookshelf", (-19.7, cy, 12.0), 90),
        trigger("SongStart", (-12.8, cy + 1.0, 11.0), (0.6, 2.0, 1.6), [
            call("LevelFlow", "Systems::ExitManager::ExitManager", "StartEscape")]),
        # The gate holds until the escape begins (the exit manager's delay into the song).
        obj("Gate", position=(-19.7, cy + 1.1, 6.5), components=[
            comp("Engine::BoxCollider", m_size=[0.2, 2.2, 1.3])], children=[
            obj("Bar%d" % i, position=(0, 0, -0.55 + i * 0.22), scale=(0.05, 2.2, 0.05), components=[
                comp("Engine::MeshRenderer", m_color=[0.15, 0.14, 0.13, 1])]) for i in range(6)]),
        trigger("WayOut", (-21.0, cy + 1.0, 6.5), (0.6, 2.0, 1.3), [
            call("LevelFlow", "Systems::ExitManager::ExitManager", "HasScape"),
            call("LevelFlow/ExitDoor", "SendPlayerPreferences", "SetPlayerPrefFinisGame"),
            show("LevelHud/EscapeBanner", False),
            show("LevelHud/Escaped", True),
            call(P + "/Cellar/WayOut", "Systems::Interaction::Reactions::ReactionScene", "React")]),
    ]
    for o in cellar:
        if o["name"] == "WayOut":
            o["components"].append(comp("Systems::Interaction::Reactions::ReactionScene", m_sceneToLoad="MainMenu",
                                        m_dealy=4.0))
    house_objects = obj(P, children=[obj("Hall", children=hall), obj("Corridor", children=corridor),
                                     obj("Kitchen", children=kitchen), obj("Study", children=study),
                                     obj("Bedroom", children=bedroom), obj("Cellar", children=cellar)])
    write_json("materials/KeyCold.json", {"type": "Engine::Material", "fields": {
        "m_color": [0.25, 0.2, 0.12, 1], "m_unlit": False}})
    # The level flow and the interaction HUD come to life before the player:
    # the player controller and the lamp subscribe to their managers as they
    # are enabled.
    objects = [systems, level_flow(texts)] + structure + [
        obj("StairRamp", position=ramp_centre, rotation=ramp_rotation,
            components=[comp("Engine::BoxCollider", m_size=list(ramp_size)),
                        comp("Systems::Surface::SurfaceMaterial", m_scriptableSurfaceMaterial="surfaces/Wood.json")]),
        obj("Lights", children=[
            bulb("HallBulb", (0, 2.7, 3.0), 0.35),
            bulb("KitchenBulb", (-4, 2.6, 11), 0.3, (0.75, 0.85, 1.0, 1)),
            bulb("StudyLamp", (5.8, 1.2, 12.9), 0.5, (1.0, 0.6, 0.3, 1), 4.0),
            bulb("BedroomBulb", (0, 2.6, 21), 0.25),
            bulb("CellarBulb", (-18.5, 2.2 + cy, 6.5), 0.8, (0.6, 0.9, 0.6, 1), 6.0, lit=False),
        ]),
        house_objects,
        # Before the player: the lamp's equip hook listens to this inventory when it is enabled.
        pieces.interaction_hud(texts["close"], texts["use"], texts["equip"], texts["bag"], texts["opening"]),
        player,
        level_hud(),
        graft("PlayerSandbox", "LevelHud"),
    ]
    return {"objects": objects}


def level_hud():
    """The player's controls from the sandbox, without the sandbox's guide line."""
    hud = graft("PlayerSandbox", "Hud")
    hud["children"] = [c for c in hud["children"] if c["name"] != "Label"]
    return hud


def level_flow(texts):
    """The game manager and the escape, from the sandbox, set for this house:
    the song starts at the foot of the cellar stairs; 25 s in, the gate lifts
    and the way out glows; the song ends 88 s in."""
    flow = graft("PlayerSandbox", "LevelFlow")
    for c in flow["components"]:
        if c["type"] == "Systems::ExitManager::ExitManager":
            c["fields"]["m_delay"] = 25.0
            c["fields"]["m_onStartScape"] = [show("LevelHud/EscapeBanner"), show("LevelFlow/ExitDoor"),
                                             show("House/Cellar/Gate", False),
                                             call("LevelFlow/GateSound", pieces_clip(), "React")]
    for child in flow["children"]:
        if child["name"] == "ExitDoor":
            child["transform"] = {"position": [-22.9, interior.CELLAR_Y + 1.1, 6.5], "rotation": [0, 90, 0],
                                  "scale": [1.1, 2.2, 0.06]}
    flow["children"].append(obj("GateSound", components=[comp(pieces_clip(), m_clip="audio/sfx/door_open.wav",
                                                              m_targetVolume=1.0)]))
    return flow


def pieces_clip():
    import pieces
    return pieces.CLIP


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
             m_onStartFollowPlayer=[show(post + "/" + name + "/Catch")],
             m_onNodrethDisappears=[show(post + "/" + name, False)])],
        # The catch volume stays upright and unturned whatever the body does;
        # it wakes with the hunt, so brushing past the sleeping monster is safe.
        parent_children=[obj("Catch", position=(0, 1.0, 0), layer=2, active=False, components=[
            comp("Engine::SphereCollider", m_radius=0.7, m_isTrigger=True),
            comp("Characters::LookAt"),
            comp("Systems::Interaction::Interactables::InteractableOnTrigger",
                 m_onTrigger=[call(post + "/" + name, spawner, "PlayerDead")])])] + (extra_children or []))
    return monster


def encounter_sandbox():
    """A room, a corridor that turns a corner and a second room: the monster and the scares."""
    from house import House, Room
    # Doorways 2.4 high: the navigation mesh is voxelised conservatively, and
    # a lintel only 0.2 above the agent's 2.0 cuts the rooms apart.
    door = {"height": 2.4}
    a = Room("RoomA", -3, 0, 3, 6, floor="Floorboards", wall="Wallpaper").opening("n", 0.0, width=1.4, **door)
    corridor = Room("Corridor", -1, 6, 1, 14, floor="Floorboards", wall="Plaster").opening("s", 0.0, width=1.4, **door)
    corridor.opening("e", 13.0, width=1.76, **door)
    bend = Room("Bend", 1, 12, 10, 14, floor="Floorboards", wall="Plaster", walls="nse")
    bend.opening("e", 13.0, width=1.76, **door)
    b = Room("RoomB", 10, 8, 16, 18, floor="Tiles", wall="Wallpaper").opening("w", 13.0, width=1.76, **door)
    house = House(interior.LOOKS)
    for room in (a, corridor, bend, b):
        house.add_room(room)
    structure = house.objects("EncounterSandbox")
    systems = graft("PlayerSandbox", "Systems")
    systems["components"].append(comp("Engine::NavigationSettings", m_agentRadius=0.35))
    player = graft("PlayerSandbox", "Player")
    player["transform"]["position"] = [0, 1.1, 1.2]
    camera = player["children"][0]
    camera["components"].append(comp("Systems::Interaction::RayToInteract", m_distanceTointeract=2.0,
                                     m_rayOrigin="Player/Camera"))
    texts = level_texts()
    note = ui.text_asset("texts/encounter/StatueNote.json",
                         "The head in the corner watches whoever stares at it. Don't.",
                         "La cabeza del rincón vigila a quien la mira fijamente. No lo hagas.")
    opening = ui.text_asset("texts/encounter/Opening.json", "Something sleeps past the corridor.",
                            "Algo duerme más allá del pasillo.")
    # The level flow and the interaction HUD come to life before the player:
    # the player controller and the lamp subscribe to their managers as they
    # are enabled.
    objects = [systems, graft("PlayerSandbox", "LevelFlow")] + structure + [
        obj("Lights", children=[bulb("BulbA", (0, 2.7, 3)), bulb("BulbBend", (5, 2.7, 13), 0.5),
                                bulb("BulbB", (13, 2.7, 13), 0.6)]),
        obj("NodrethPost", position=(7.0, 0, 13.0), children=[nodreth("Nodreth", "NodrethPost", (1.2, 0, 0))]),
        trigger("WakeTrigger", (0, 1, 8), (2, 2, 0.5), [call("NodrethPost/Nodreth", "Systems::Nodreth::NodrethSpawner",
                                                                "AwakeNodreth")]),
        obj("RoomA", children=sandbox_room_a(note)),
        obj("RoomB", children=sandbox_room_b()),
        pieces.interaction_hud(texts["close"], texts["use"], texts["equip"], texts["bag"], opening),
        player,
        level_hud(),
        graft("PlayerSandbox", "LevelHud"),
    ]
    return {"objects": objects}


def sandbox_room_a(note_text):
    """The first room's scares: the deer and its key on the west side, laughing
    when the player steps near; the statue head on the east side, armed by the
    note on the table before it."""
    from props import prop, top_of
    deer_path, key_path, statue = "RoomA/Deer", "RoomA/Table/Key", "RoomA/Statue"
    deer = deer_body("Deer", (-2.3, 0, 4.7), yaw=150, extra=[
        comp("Systems::Others::Deer::DeerController", m_deerLaught=deer_path + "/Laugh",
             m_terrorclip=deer_path + "/Sting", m_animator=deer_path, m_boneToFollow=DEER_HEAD % deer_path,
             m_timeLaughting=8, m_unlitMaterial="materials/KeyCold.json", m_keyrenderer=key_path)])
    deer.setdefault("children", []).extend([
        obj("Laugh", components=[comp("Engine::AudioSource", clip="audio/sfx/deer_laugh.ogg", loop=True, volume=0.9)]),
        obj("Sting", components=[comp("Engine::AudioSource", clip="audio/sfx/scare_sting.ogg", volume=0.8)])])
    # The key glows warm on the table until the deer falls silent.
    key = obj("Key", position=(0.1, top_of("Table") + 0.02, 0), rotation=(0, 20, 0), scale=(0.18, 0.04, 0.07),
              components=[comp("Engine::MeshRenderer", m_color=[0.85, 0.62, 0.2, 1], m_emission=[0.3, 0.2, 0.05, 1])])
    table = prop("Table", "Table", (-2.3, 0, 2.2), 90, children=[key])
    return [
        deer, table,
        trigger("DeerTrigger", (-1.6, 1.0, 3.0), (1.0, 2.0, 1.6), [
            call(deer_path, "Systems::Others::Deer::DeerController", "StartLaughtAndMove")]),
        prop("NoteTable", "Table", (2.3, 0, 1.6), 90),
        pieces.note_on("Note", None, (2.3, top_of("Table"), 1.6), -10, note_text, "RoomA/Note",
                       extra=[call(statue, "Systems::Others::HeadStatueDisapearWall", "HasReadNote")]),
        # Its turn is the look at the player times the head's starting turn times
        # 30 degrees back: set 30 degrees round, the head ends facing the player.
        prop("Statue", "Statue", (2.3, 0, 4.4), 30, components=[
            comp("Systems::Others::HeadStatueDisapearWall", m_onReadNoteFirstTime=[
                call(statue, "Systems::Others::HeadStatueController", "SetIsChecking", True)]),
            # The model's head turns under a pivot of ours that carries the collider the gaze must hit.
            comp("Systems::Others::ParentChanger", m_target=statue + "/Head", m_fathe=statue + "/HeadPivot",
                 m_changeAtStart=True),
            comp("Systems::Others::HeadStatueController", m_head=statue + "/HeadPivot", m_timeToReact=4.0,
                 m_onInvokeReact=[call(statue + "/Sting", pieces.CLIP, "React")])],
            children=[pieces.clip_player("Sting", "audio/sfx/scare_sting.ogg"),
                      obj("HeadPivot", position=(0, 1.62, 0), components=[comp("Engine::SphereCollider", m_radius=0.25)])]),
    ]


def sandbox_room_b():
    """The far room: a cupboard door standing open that slams once the player
    has seen it and looked away, and a picture hung on its leaf (moved under
    the hinge when the scene starts, so it swings with the door)."""
    from props import prop
    door_path = "RoomB/SlamDoor"
    return [
        pieces.door("SlamDoor", (15.85, 0, 15.0), -90, door_path, starts_open=True),
        prop("Picture", "PictureFrame", (15.72, 1.3, 15.0), -90, solid=False),
        obj("Hanger", components=[comp("Systems::Others::ParentChanger", m_target="RoomB/Picture",
                                       m_fathe=door_path + "/Hinge", m_changeAtStart=True)]),
        trigger("ArmSlam", (11.0, 1.0, 13.0), (0.6, 2.0, 1.7), [show("RoomB/DoorWatcher")]),
        obj("DoorWatcher", active=False, position=(15.9, 2.4, 15.0), scale=(0.05, 0.1, 0.1), components=[
            comp("Engine::MeshRenderer", m_material="materials/Wallpaper.json"),
            comp("Systems::Others::InvokeOnOutOfSight", m_onBecameInvisible=[show("RoomB/SlamTimer")])]),
        obj("SlamTimer", active=False, components=[comp("Engine::SceneTimer", m_delay=0.8, m_onElapsed=[
            call(door_path, pieces.DOOR, "DoorWasInteracted"),
            call("RoomB/SlamTimer/Slam", pieces.CLIP, "React")])],
            children=[pieces.clip_player("Slam", "audio/sfx/door_slam.wav")]),
    ]


def main():
    scenekit.options(__doc__)
    write_materials()
    write_json("scenes/Interior-1.json", interior_1())
    write_json("scenes/Characters.json", characters())
    write_json("scenes/EncounterSandbox.json", encounter_sandbox())
    return scenekit.finish()


if __name__ == "__main__":
    sys.exit(main())
