#!/usr/bin/env python3
"""Writes assets/scenes/InteractionSandbox.json and its texts, items and door
controller: the player's sandbox grown into two rooms joined by a door, with
a note, a typewriter sign, messages, an inventory of four slots, a key for a
locked door, a lamp to equip, matches and a one-shot trigger that knocks a
box over. The player, the touch HUD and the systems come from
PlayerSandbox.json, so the two sandboxes stay one player.

Run from the repository root: tools/gen_interaction_sandbox.py [--out DIR | --check]
(after tools/make_flow_scenes.py: tools/gen_all.sh keeps the order).
"""
import copy
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels"))
import scenekit  # noqa: E402
from scenekit import call, comp  # noqa: E402

scenekit.options(__doc__)
INK = [0.92, 0.92, 0.88, 1]
PANEL = [0.03, 0.03, 0.035, 0.92]
BUTTON = [0.12, 0.12, 0.13, 0.8]
# Buttons on the inventory screen: opaque, lighter than the panel they sit on,
# and covering the HUD button under them.
SCREEN_BUTTON = [0.2, 0.19, 0.18, 1]


def write(path, value):
    scenekit.write_json(path, value, style="indent2")


def text(path, en, es):
    write(path, {"type": "Scripts::Language::LanguageText", "fields": {"m_textEn": en, "m_textSp": es}})
    return path


def obj(name, position=None, components=None, children=None, scale=None, rotation=None, active=True, tag=None, layer=None):
    # This sandbox writes "active" only for objects that start hidden.
    return scenekit.obj(name, position, rotation, scale, components, children, tag, layer, None if active else False)


def block(name, center, size, material, more=None):
    """A box that is seen and bumped into: unit cube scaled to `size`."""
    return obj(name, center, [comp("Engine::BoxCollider"), comp("Engine::MeshRenderer", m_material=material)] + (more or []),
               scale=size)


def rect(anchor_min, anchor_max, pivot, position, size):
    return comp("Engine::RectTransform", anchorMin=anchor_min, anchorMax=anchor_max, pivot=pivot,
                anchoredPosition=position, sizeDelta=size)


def fill():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def label(name, words, size=22, align="MiddleCenter"):
    return obj(name, components=[fill(), comp("Engine::Text", fontSize=size, color=INK, alignment=align, raycastTarget=False),
                                 comp("Systems::Language::TexboxUpdate", m_languageText=words)])


def button(name, place, on_click, caption=None, active=True, color=BUTTON):
    children = [label("Label", caption)] if caption else []
    return obj(name, components=[place, comp("Engine::Image", color=color), comp("Engine::Button", onClick=on_click)],
               children=children, active=active)


# ---- Data assets ---------------------------------------------------------------

T = "texts/interaction/"
texts = {
    "note": text(T + "Note.json", "The door at the back is locked.\nI hid the key by the window, to the left of the way in.\nDo not turn the light off.",
                 "La puerta del fondo está cerrada.\nEscondí la llave junto a la ventana, a la izquierda de la entrada.\nNo apagues la luz."),
    "sign": text(T + "Sign.json", "Nobody has lived here for years.", "Nadie ha vivido aquí en años."),
    "locked": text(T + "Locked.json", "It is locked.", "Está cerrada."),
    "unlocked": text(T + "Unlocked.json", "The key turns. The door opens.", "La llave gira. La puerta se abre."),
    "wrong": text(T + "Wrong.json", "That does not fit.", "Eso no encaja."),
    "nothing": text(T + "Nothing.json", "There is nothing to use it on.", "No hay nada en que usarlo."),
    "gotKey": text(T + "GotKey.json", "You took a small key.", "Cogiste una llave pequeña."),
    "gotLamp": text(T + "GotLamp.json", "You took the lamp.", "Cogiste la lámpara."),
    "gotMatches": text(T + "GotMatches.json", "You took a box of matches.", "Cogiste una caja de cerillas."),
    "keyName": text(T + "KeyName.json", "Small key", "Llave pequeña"),
    "keyAbout": text(T + "KeyAbout.json", "Cold brass. It fits a door lock.", "Latón frío. Encaja en una cerradura."),
    "lampName": text(T + "LampName.json", "Lamp", "Lámpara"),
    "lampAbout": text(T + "LampAbout.json", "A small electric lamp. The battery is almost new.",
                      "Una pequeña lámpara eléctrica. La pila está casi nueva."),
    "matchesName": text(T + "MatchesName.json", "Matches", "Cerillas"),
    "matchesAbout": text(T + "MatchesAbout.json", "A box of dry matches.", "Una caja de cerillas secas."),
    "inventory": text(T + "Inventory.json", "Items", "Objetos"),
    "use": text(T + "Use.json", "Use", "Usar"),
    "interact": text(T + "Interact.json", "Use", "Usar"),
    "close": "texts/Close.json",
    "label": text(T + "Label.json", "Look at things and tap Use. Items holds what you carry.",
                  "Mira las cosas y toca Usar. Objetos guarda lo que llevas."),
}

ITEMS = "items/"
write(ITEMS + "Key.json", {"type": "Systems::Inventory::Scriptable::Item", "fields": {
    "m_itemName": texts["keyName"], "m_itemDescription": texts["keyAbout"], "m_itemSprite": "textures/icons/key.png"}})
write(ITEMS + "Lamp.json", {"type": "Systems::Inventory::Scriptable::ItemEquippable", "fields": {
    "m_itemName": texts["lampName"], "m_itemDescription": texts["lampAbout"], "m_itemSprite": "textures/icons/lamp.png"}})
write(ITEMS + "Matches.json", {"type": "Systems::Inventory::Scriptable::ItemCollectable", "fields": {
    "m_itemName": texts["matchesName"], "m_itemDescription": texts["matchesAbout"], "m_itemSprite": "textures/icons/matches.png",
    "m_numOfItem": 0}})

# The hinge swings the leaf a little past a quarter round, away from the side
# the door is seen from, while "IsOpen" holds.
SWING = -100
DOOR_CLIPS = "animation/interaction/"


def hinge_clip(name, length, start, end):
    write(DOOR_CLIPS + name + ".json", {"type": "Engine::AnimationClip", "length": length, "channels": [
        {"target": "Hinge", "path": "rotation", "times": [0, length], "values": [[0, start, 0], [0, end, 0]]}]})
    return DOOR_CLIPS + name + ".json"


write("animation/Door.json", {
    "type": "Engine::AnimatorController",
    "parameters": [{"name": "IsOpen", "type": "Bool", "default": False}],
    "defaultState": "Closed",
    "states": [
        {"name": "Closed", "clip": hinge_clip("DoorClosed", 1.0, 0, 0), "length": 1.0, "loop": True},
        {"name": "Opening", "clip": hinge_clip("DoorOpening", 0.8, 0, SWING), "length": 0.8},
        {"name": "Open", "clip": hinge_clip("DoorOpen", 1.0, SWING, SWING), "length": 1.0, "loop": True},
        {"name": "Closing", "clip": hinge_clip("DoorClosing", 0.8, SWING, 0), "length": 0.8},
    ],
    "transitions": [
        {"from": "Closed", "to": "Opening", "conditions": [{"parameter": "IsOpen", "mode": "If"}]},
        {"from": "Opening", "to": "Open", "exitTime": 1.0},
        {"from": "Open", "to": "Closing", "conditions": [{"parameter": "IsOpen", "mode": "IfNot"}]},
        {"from": "Opening", "to": "Closing", "conditions": [{"parameter": "IsOpen", "mode": "IfNot"}]},
        {"from": "Closing", "to": "Closed", "exitTime": 1.0},
        {"from": "Closing", "to": "Opening", "conditions": [{"parameter": "IsOpen", "mode": "If"}]},
    ],
})

SFX = "audio/sfx/"


def clip(name, sound, delay=0.0, volume=1.0):
    return obj(name, components=[comp("Systems::Interaction::Reactions::ReactionClip", m_clip=SFX + sound, m_delay=delay,
                                      m_targetVolume=volume)])


def say(name, words, delay=0.0):
    return obj(name, components=[comp("Systems::Feedback::SendFeedback", m_languageText=words, m_delay=delay)])


def door(name, x, z, interactable, open_sound="door_open.wav", extra_children=None, yaw=0):
    """A door in a wall along x: the frame object holds the animator and the
    controller; its Hinge sits at the left jamb with the leaf under it, and
    the leaf swings to the frame's far side (+z before `yaw`). The look ray
    finds the door by a thin volume filling the doorway, which stays put
    while the leaf swings, so the prompt stays up to close it again."""
    path = "Rooms/" + name
    return obj(name, [x, 0, z], [
        comp("Engine::Animator", controller="animation/Door.json"),
        comp("Systems::Others::Door::DoorController", m_aniamtorDoor=path,
             m_onDoorOpen=[call(path + "/Sounds/Open", "ReactionClip", "React")],
             m_onDoorClose=[call(path + "/Sounds/Close", "ReactionClip", "React")]),
    ], rotation=[0, yaw, 0] if yaw else None, children=[
        obj("Hinge", [-0.6, 0, 0], children=[
            obj("Leaf", [0.6, 1.05, 0], [comp("Engine::BoxCollider"), comp("Engine::MeshRenderer", m_material="materials/Wood.json")],
                scale=[1.16, 2.1, 0.08]),
        ]),
        obj("Handle", [0, 1.05, 0], [comp("Engine::BoxCollider", m_isTrigger=True, m_size=[1.16, 2.1, 0.14]), interactable]),
        obj("Sounds", children=[clip("Open", open_sound), clip("Close", "door_close.wav", 0.6)]),
    ] + (extra_children or []))


# ---- The scene -----------------------------------------------------------------

sandbox = scenekit.load_scene("PlayerSandbox")
by_name = {o["name"]: o for o in sandbox["objects"]}
systems = copy.deepcopy(by_name["Systems"])
player = copy.deepcopy(by_name["Player"])
hud = copy.deepcopy(by_name["Hud"])
lights = copy.deepcopy(by_name["Lights"])

# Messages, notes and the inventory live on Systems, before the player in the
# scene, so the lamp's equip listener finds the inventory when it wakes.
systems["components"] += [
    comp("Systems::Feedback::FeedbackManager", m_backgoundText="Hud/Messages/Panel", m_message="Hud/Messages/Panel/Text",
         m_onShowMessage=[call("Systems/UiSounds/Message", "ReactionClip", "React")]),
    comp("Systems::Notes::NotesManager", m_background="Hud/Note", m_noteTextBox="Hud/Note/Text",
         m_onShowNote=[call("Systems/UiSounds/Paper", "ReactionClip", "React")]),
    comp("Systems::Inventory::Inventory",
         m_abstractItems=[None, None, None, None], m_fatherOfItems="Hud/Inventory/Screen/Slots",
         m_blockImage="Hud/Inventory/Screen", m_infoPanel="Hud/Inventory/Screen/Info",
         m_itemName="Hud/Inventory/Screen/Info/Name", m_itemDescription="Hud/Inventory/Screen/Info/Description",
         m_itemImage="Hud/Inventory/Screen/Info/Picture", m_useItemButton="Hud/Inventory/Screen/Info/Use",
         m_equippItemButton="Hud/Inventory/Screen/Info/Equip",
         m_onNothingRayToInteract=[call("Systems/Nothing", "SendFeedback", "React")],
         m_onAdditem=[call("Systems/UiSounds/Pickup", "ReactionClip", "React")]),
]
systems["children"] += [
    obj("UiSounds", children=[clip("Message", "ui_click.wav", volume=0.6), clip("Paper", "paper.wav"), clip("Pickup", "pickup.wav")]),
    say("Nothing", texts["nothing"]),
]

# The player's own lamp is dark until the lamp item is equipped.
camera = next(c for c in player["children"] if c["name"] == "Camera")
camera["components"].append(comp("Systems::Interaction::RayToInteract", m_distanceTointeract=2.0, m_rayOrigin="Player/Camera"))
lamp = next(c for c in camera["children"] if c["name"] == "Lamp")
beam = obj("Beam", components=lamp.pop("components"), active=False)
lamp["components"] = [comp("Systems::Others::EquippableItem::EquipableItemInvoke", m_itemEquippable=ITEMS + "Lamp.json",
                           m_onEquipp=[call("Player/Camera/Lamp/Beam", "SceneObject", "SetActive", True),
                                       call("Player/Camera/Lamp/Click", "ReactionClip", "React")],
                           m_onUnequipp=[call("Player/Camera/Lamp/Beam", "SceneObject", "SetActive", False),
                                         call("Player/Camera/Lamp/Click", "ReactionClip", "React")])]
lamp["children"] = [beam, clip("Click", "lamp_click.wav")]

for child in hud["children"]:
    if child["name"] == "Label":
        for c in child["components"]:
            if c["type"].endswith("TexboxUpdate"):
                c["fields"]["m_languageText"] = texts["label"]
hud["components"].append(comp("Systems::Interaction::Ui::InteractableHud", m_interactionButton="Hud/Interact"))
hud["children"] += [
    # The prompt: just above the pace buttons, under the right thumb.
    button("Interact", rect([1, 0], [1, 0], [1, 0], [-30, 130], [190, 70]), [call("Systems/UiSounds/Message", "ReactionClip", "React")],
           texts["interact"], active=False, color=[0.35, 0.3, 0.18, 0.9]),
    # The words of the sign over the middle door, typed out once the player
    # walks up to it (the HUD carries them: text lives on the screen).
    obj("Sign", active=False, components=[rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -90], [800, 40]),
                            comp("Engine::Text", fontSize=22, color=[0.8, 0.78, 0.7, 1], alignment="MiddleCenter", raycastTarget=False),
                            comp("Systems::Typewritter::Typewritter", m_textBox="Hud/Sign", m_languageText=texts["sign"],
                                 m_timeBetweenCharacters=0.05,
                                 m_onEndWrite=[call("Systems/UiSounds/Message", "ReactionClip", "React")])]),
    obj("Messages", components=[rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 130], [640, 60])], children=[
        obj("Panel", active=False, components=[fill(), comp("Engine::Image", color=PANEL, raycastTarget=False)], children=[
            obj("Text", components=[fill(), comp("Engine::Text", fontSize=22, color=INK, alignment="MiddleCenter", raycastTarget=False)])])]),
    button("InventoryButton", rect([1, 1], [1, 1], [1, 1], [-30, -100], [180, 56]),
           [call("Systems", "Inventory", "OpenInventory")], texts["inventory"]),
    obj("Note", active=False, components=[rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [700, 420]),
                                          comp("Engine::Image", color=[0.82, 0.78, 0.66, 0.97])], children=[
        obj("Text", components=[rect([0, 0], [1, 1], [0.5, 0.5], [0, 30], [-80, -120]),
                                comp("Engine::Text", fontSize=24, color=[0.1, 0.08, 0.06, 1], alignment="UpperLeft", raycastTarget=False)]),
        button("Close", rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 24], [200, 56]), [call("Hud/Note", "SceneObject", "SetActive", False)],
               texts["close"]),
    ]),
    obj("Inventory", components=[fill()], children=[
        obj("Screen", active=False, components=[fill(), comp("Engine::Image", color=[0, 0, 0, 0.82])], children=[
            # Faint frames behind the slots, so empty slots still read as places to fill.
            obj("Frames", components=[rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 120], [4 * 150, 140])], children=[
                obj("Frame%d" % i, components=[rect([0, 0.5], [0, 0.5], [0.5, 0.5], [75 + 150 * i, 0], [140, 140]),
                                               comp("Engine::Image", color=[1, 1, 1, 0.07], raycastTarget=False)])
                for i in range(4)]),
            obj("Slots", components=[rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 120], [4 * 150, 140])], children=[
                obj("Slot%d" % i, components=[rect([0, 0.5], [0, 0.5], [0.5, 0.5], [75 + 150 * i, 0], [130, 130]),
                                              comp("Engine::Image", color=[1, 1, 1, 0], preserveAspect=True),
                                              comp("Engine::Button")]) for i in range(4)]),
            obj("Info", active=False, components=[rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -150], [700, 220]),
                                                  comp("Engine::Image", color=[0.1, 0.1, 0.11, 0.96])], children=[
                obj("Picture", components=[rect([0, 0.5], [0, 0.5], [0, 0.5], [20, 0], [150, 150]),
                                           comp("Engine::Image", preserveAspect=True, raycastTarget=False)]),
                obj("Name", components=[rect([0, 1], [1, 1], [0, 1], [190, -20], [-210, 36]),
                                        comp("Engine::Text", fontSize=26, color=INK, raycastTarget=False)]),
                obj("Description", components=[rect([0, 1], [1, 1], [0, 1], [190, -64], [-210, 80]),
                                               comp("Engine::Text", fontSize=20, color=[0.75, 0.74, 0.7, 1], raycastTarget=False)]),
                button("Use", rect([1, 0], [1, 0], [1, 0], [-20, 16], [170, 52]), [], texts["use"], active=False,
                       color=SCREEN_BUTTON),
                # Its label is set by the inventory ("Equipp" / "Unequipp").
                obj("Equip", active=False, components=[rect([1, 0], [1, 0], [1, 0], [-20, 16], [170, 52]),
                                                       comp("Engine::Image", color=SCREEN_BUTTON), comp("Engine::Button")], children=[
                    obj("Label", components=[fill(), comp("Engine::Text", fontSize=22, color=INK, alignment="MiddleCenter",
                                                          raycastTarget=False)])]),
            ]),
            button("Close", rect([1, 1], [1, 1], [1, 1], [-30, -30], [180, 56]),
                   [call("Hud/Inventory/Screen/Info", "SceneObject", "SetActive", False),
                    call("Hud/Inventory/Screen", "SceneObject", "SetActive", False)], texts["close"], color=SCREEN_BUTTON),
        ]),
    ]),
]


def pickup(name, position, size, item, words, material="materials/Wood.json"):
    """Something on a shelf at eye height that goes into the bag when tapped."""
    path = "Rooms/" + name
    return obj(name, position, [comp("Engine::BoxCollider"), comp("Engine::MeshRenderer", m_material=material),
                                comp("Systems::Interaction::Interactables::InteractableNormal",
                                     m_onInteract=[call(path + "/Take", "ReactionReactChildrens", "ReactChildrens")])],
               scale=size, children=[
        obj("Take", components=[comp("Systems::Interaction::Reactions::ReactionReactChildrens")], children=[
            obj("Add", components=[comp("Systems::Interaction::Reactions::ReactionItemAdd", m_abstractItem=item)]),
            say("Say", words),
            obj("Hide", components=[comp("Systems::Interaction::Reactions::ReactionActiveSceneObject", m_targetSceneObject=path,
                                         m_targetState=False)]),
        ]),
    ])


# World units: y up, z forward. The player starts at the origin facing +z, in
# the first room (x -4..4, z -1.5..6); the door at z = 6 opens on the second
# (z 6..14). The back wall at z = -1.5 holds the locked door to a closet.
rooms = obj("Rooms", children=[
    block("FloorFirst", [0, -0.25, 2.25], [8, 0.5, 7.5], "materials/Concrete.json",
          [comp("Systems::Surface::SurfaceMaterial", m_scriptableSurfaceMaterial="surfaces/Concrete.json")]),
    block("FloorSecond", [0, -0.25, 10], [8, 0.5, 8], "materials/Wood.json",
          [comp("Systems::Surface::SurfaceMaterial", m_scriptableSurfaceMaterial="surfaces/Wood.json")]),
    block("FloorCloset", [0, -0.25, -2.5], [3, 0.5, 2], "materials/Wood.json",
          [comp("Systems::Surface::SurfaceMaterial", m_scriptableSurfaceMaterial="surfaces/Wood.json")]),
    block("Ceiling", [0, 3.05, 6], [8, 0.1, 17], "materials/Plaster.json"),
    block("WallLeft", [-4.1, 1.5, 6], [0.2, 3, 17], "materials/Plaster.json"),
    block("WallRight", [4.1, 1.5, 6], [0.2, 3, 17], "materials/Plaster.json"),
    block("WallFar", [0, 1.5, 14.1], [8, 3, 0.2], "materials/Plaster.json"),
    # The middle wall and the back wall each leave a doorway 1.2 wide and 2.1 high.
    block("WallMiddleLeft", [-2.3, 1.5, 6], [3.4, 3, 0.2], "materials/Plaster.json"),
    block("WallMiddleRight", [2.3, 1.5, 6], [3.4, 3, 0.2], "materials/Plaster.json"),
    block("WallMiddleTop", [0, 2.55, 6], [1.2, 0.9, 0.2], "materials/Plaster.json"),
    block("WallBackLeft", [-2.3, 1.5, -1.6], [3.4, 3, 0.2], "materials/Plaster.json"),
    block("WallBackRight", [2.3, 1.5, -1.6], [3.4, 3, 0.2], "materials/Plaster.json"),
    block("WallBackTop", [0, 2.55, -1.6], [1.2, 0.9, 0.2], "materials/Plaster.json"),
    block("ClosetBack", [0, 1.5, -3.6], [3, 3, 0.2], "materials/Plaster.json"),
    door("Door", 0, 5.9, comp("Systems::Interaction::Interactables::InteractableNormal",
                              m_onInteract=[call("Rooms/Door", "DoorController", "DoorWasInteracted")])),
    # Locked: the lock sits just in front of the doorway's volume until the key turns it.
    # Turned round so that it swings into the closet, away from the player.
    door("ClosetDoor", 0, -1.5, comp("Systems::Interaction::Interactables::InteractableNormal",
                                     m_onInteract=[call("Rooms/ClosetDoor", "DoorController", "DoorWasInteracted")]),
         yaw=180, extra_children=[
             obj("Lock", [0, 1.05, -0.09], [
                 comp("Engine::BoxCollider", m_size=[1.16, 2.1, 0.04]),
                 comp("Systems::Interaction::Interactables::InteractableRequiredItem", m_requireditem=ITEMS + "Key.json",
                      m_onInteract=[call("Rooms/ClosetDoor/Lock/Locked", "ReactionReactChildrens", "ReactChildrens")],
                      # The key turns: it leaves the bag, the door swings open and the lock goes.
                      m_onCorrectItem=[call("Rooms/ClosetDoor/Lock/Unlock", "ReactionReactChildrens", "ReactChildrens"),
                                       call("Rooms/ClosetDoor", "DoorController", "DoorWasInteracted")],
                      m_onWrongItem=[call("Rooms/ClosetDoor/Lock/Wrong", "SendFeedback", "React")])], children=[
                 obj("Locked", components=[comp("Systems::Interaction::Reactions::ReactionReactChildrens")], children=[
                     clip("Rattle", "door_locked.wav"), say("Say", texts["locked"])]),
                 obj("Unlock", components=[comp("Systems::Interaction::Reactions::ReactionReactChildrens")], children=[
                     obj("TakeKey", components=[comp("Systems::Interaction::Reactions::ReactionItemRemove", m_abstractItem=ITEMS + "Key.json")]),
                     say("Say", texts["unlocked"]),
                     obj("Open", components=[comp("Systems::Interaction::Reactions::ReactionActiveSceneObject",
                                                  m_targetSceneObject="Rooms/ClosetDoor/Lock", m_targetState=False, m_delayedTime=0.3)]),
                 ]),
                 say("Wrong", texts["wrong"]),
             ]),
         ]),
    # The lectern left of the way to the door holds the note, upright at eye height.
    block("Lectern", [-1.8, 0.7, 4.5], [0.4, 1.4, 0.6], "materials/Wood.json"),
    obj("NoteCard", [-1.58, 1.62, 4.5], [comp("Engine::BoxCollider"),
                                         comp("Engine::MeshRenderer", m_material="materials/Plaster.json"),
                                         comp("Systems::Interaction::Interactables::InteractableNormal",
                                              m_onInteract=[call("Rooms/NoteCard", "ReactionNote", "React")]),
                                         comp("Systems::Interaction::Reactions::ReactionNote", m_textOfnote=texts["note"])],
        scale=[0.04, 0.34, 0.5]),
    # Shelves at eye height: the key on the left of the start, the lamp on the right.
    # (The eye is 1.68 above the floor.)
    block("ShelfLeft", [-1.8, 1.55, 0], [0.4, 0.06, 0.8], "materials/Wood.json"),
    pickup("Key", [-1.7, 1.67, 0], [0.12, 0.18, 0.3], ITEMS + "Key.json", texts["gotKey"], "materials/Concrete.json"),
    block("ShelfRight", [1.8, 1.55, 0], [0.4, 0.06, 0.8], "materials/Wood.json"),
    pickup("Lamp", [1.7, 1.76, 0], [0.2, 0.36, 0.2], ITEMS + "Lamp.json", texts["gotLamp"], "materials/Concrete.json"),
    # Matches in both rooms: two boxes make one stack.
    block("ShelfMatches", [1.8, 1.55, 3.2], [0.4, 0.06, 0.8], "materials/Wood.json"),
    pickup("Matches", [1.7, 1.67, 3.2], [0.14, 0.18, 0.24], ITEMS + "Matches.json", texts["gotMatches"]),
    pickup("MatchesSecond", [3.6, 1.0, 12], [0.14, 0.1, 0.24], ITEMS + "Matches.json", texts["gotMatches"]),
    block("TableSecond", [3.6, 0.45, 12], [0.6, 0.9, 1.0], "materials/Wood.json"),
    # Crossing z = 2 knocks the box off the table on the right; the box sits
    # in the volume from the start and never sets it off.
    block("BoxTable", [3.2, 0.4, 2.4], [0.8, 0.8, 0.8], "materials/Wood.json"),
    obj("Box", [3.2, 1.0, 2.4], [comp("Engine::BoxCollider"), comp("Engine::MeshRenderer", m_material="materials/Wood.json"),
                                 comp("Engine::Rigidbody", m_mass=2.0)], scale=[0.4, 0.4, 0.4]),
    # The sign over the middle door; crossing z = 3.6 on the way to it types its words out, once.
    block("Sign", [0, 2.3, 5.69], [1.0, 0.3, 0.02], "materials/Wood.json"),
    obj("SignTrigger", [0, 1.2, 3.6], [
        comp("Engine::BoxCollider", m_isTrigger=True, m_size=[8, 2.4, 0.4]),
        comp("Systems::Interaction::Interactables::InteractableOnTrigger", m_isLoopeable=False,
             m_onTrigger=[call("Hud/Sign", "SceneObject", "SetActive", True)])], layer=2),
    obj("KnockTrigger", [0, 1.2, 2.4], [
        comp("Engine::BoxCollider", m_isTrigger=True, m_size=[8, 2.4, 0.6]),
        comp("Systems::Interaction::Interactables::InteractableOnTrigger", m_isLoopeable=False,
             m_onTrigger=[call("Rooms/KnockTrigger/Knock", "ReactionReactChildrens", "ReactChildrens")])],
        layer=2, children=[
        obj("Knock", components=[comp("Systems::Interaction::Reactions::ReactionReactChildrens")], children=[
            obj("Push", components=[comp("Systems::Interaction::Reactions::ReactionAddForceRb", m_targetRigidbody="Rooms/Box",
                                         m_targetVector=[-3.0, 1.0, 0.0])]),
            clip("Thud", "box_thud.wav", 0.45),
        ]),
    ]),
])

lights["children"] = [
    obj("BulbFirst", [0, 2.7, 2.5], [comp("Engine::Light", m_type="Point", m_color=[1.0, 0.85, 0.6, 1], m_intensity=1.3, m_range=7.0)]),
    obj("BulbSecond", [0, 2.7, 10], [comp("Engine::Light", m_type="Point", m_color=[0.7, 0.75, 1.0, 1], m_intensity=0.6, m_range=6.0)]),
    obj("BulbCloset", [0, 2.6, -2.5], [comp("Engine::Light", m_type="Point", m_color=[1.0, 0.6, 0.4, 1], m_intensity=0.5, m_range=3.0)]),
]

write("scenes/InteractionSandbox.json", {"objects": [systems, rooms, lights, player, hud]})
sys.exit(scenekit.finish())
