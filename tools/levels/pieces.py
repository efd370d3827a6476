"""Interactive pieces of a level: doors, notes, items, triggers, the HUD
panels they use. Each returns plain scene objects; `gen_levels.py` places
them."""
from props import prop
from scenekit import call, comp, obj, show
import ui

INTERACT = "Systems::Interaction::Interactables::InteractableNormal"
NEEDS_ITEM = "Systems::Interaction::Interactables::InteractableRequiredItem"
ON_TRIGGER = "Systems::Interaction::Interactables::InteractableOnTrigger"
DOOR = "Systems::Others::Door::DoorController"
FEEDBACK = "Systems::Feedback::FeedbackManager"
NOTES = "Systems::Notes::NotesManager"
INVENTORY = "Systems::Inventory::Inventory"
CLIP = "Systems::Interaction::Reactions::ReactionClip"


def sound(path, clip, volume=1.0):
    """A wired call that plays a one-shot sound through the shared pool."""
    return call(path, CLIP, "React")


def clip_player(name, clip, volume=1.0, delay=0.0):
    """An object whose ReactionClip plays `clip` its delay after React."""
    return obj(name, components=[comp(CLIP, m_clip=clip, m_delay=delay, m_targetVolume=volume)])


def message(name, text, sounded=False, delay=0.0):
    return obj(name, components=[comp("Systems::Feedback::SendFeedback", m_languageText=text, m_delay=delay,
                                      m_sounded=sounded)])


def say(path):
    return call(path, "Systems::Feedback::SendFeedback", "React")


def door(name, position, yaw, path, starts_open=False, on_open=(), on_close=(), interact=True):
    """A swinging door in a 1.3 m doorway. Closed, its leaf's box blocks the way;
    open, only the look ray's handle volume is left, so a tap closes it again."""
    controller = "animation/door/Door%s.json" % ("Open" if starts_open else "Shut")
    solid = path + "/Leaf"
    handle = [comp("Engine::BoxCollider", m_size=[1.3, 2.1, 0.3], m_isTrigger=True)]
    if interact:
        handle.append(comp(INTERACT, m_onInteract=[call(path, DOOR, "DoorWasInteracted")]))
    d = prop(name, "Door", position, yaw, solid=False, scale=(1.25, 1.0, 1.0), components=[
        comp("Engine::Animator", controller=controller),
        comp(DOOR, m_aniamtorDoor=path,
             m_onDoorOpen=[call(solid, "Engine::BoxCollider", "SetEnabled", False),
                           call(path + "/Sounds/Open", CLIP, "React")] + list(on_open),
             m_onDoorClose=[call(solid, "Engine::BoxCollider", "SetEnabled", True),
                            call(path + "/Sounds/Close", CLIP, "React")] + list(on_close))],
        children=[
            obj("Leaf", position=(0, 1.05, 0), components=[
                comp("Engine::BoxCollider", m_size=[1.04, 2.1, 0.12], enabled=not starts_open)]),
        ] + ([obj("Handle", position=(0, 1.05, 0), components=handle)] if interact else []) + [
            obj("Sounds", children=[clip_player("Open", "audio/sfx/door_open.wav", 0.8),
                                    clip_player("Close", "audio/sfx/door_close.wav", 0.8)]),
        ])
    return d


def note_on(name, model_or_none, position, yaw, text, path, extra=()):
    """A sheet of paper (a small flat box) that opens the note panel when tapped."""
    return obj(name, position=position, rotation=(0, yaw, 0), children=[
        obj("Paper", position=(0, 0.005, 0), scale=(0.21, 0.01, 0.28), components=[
            comp("Engine::MeshRenderer", m_color=[0.85, 0.82, 0.7, 1], m_emission=[0.06, 0.055, 0.045, 1]),
            comp("Engine::BoxCollider", m_size=[1.6, 12.0, 1.4]),
            comp(INTERACT, m_onInteract=[call(path + "/Read", "Systems::Interaction::Reactions::ReactionNote",
                                              "React"),
                                         call(path + "/Rustle", CLIP, "React")] + list(extra))]),
        obj("Read", components=[comp("Systems::Interaction::Reactions::ReactionNote", m_textOfnote=text)]),
        clip_player("Rustle", "audio/sfx/paper.wav", 0.9),
    ])


def pickup(name, model, position, yaw, item, path, extra=(), scale=None):
    """An item lying about: a tap puts it in the inventory and takes it away.
    The model is drawn by the "Look" child (scaled as asked); the box the look
    ray hits keeps its size whatever the model's scale."""
    return obj(name, position=position, rotation=(0, yaw, 0), children=[
        prop("Look", model, (0, 0, 0), 0, solid=False, scale=scale),
        obj("Grab", position=(0, 0.1, 0), components=[
            comp("Engine::BoxCollider", m_size=[0.4, 0.4, 0.4]),
            comp(INTERACT, m_onInteract=[
                call(path + "/Take", "Systems::Interaction::Reactions::ReactionItemAdd", "React"),
                call(path + "/Sound", CLIP, "React"),
                show(path, False)] + list(extra))]),
        obj("Take", components=[comp("Systems::Interaction::Reactions::ReactionItemAdd", m_abstractItem=item)]),
        clip_player("Sound", "audio/sfx/pickup.wav", 0.8),
    ])


def trigger(name, position, size, on_enter, once=True):
    """A volume the player walks into (the look ray passes it by)."""
    return obj(name, position=position, layer=2, components=[
        comp("Engine::BoxCollider", m_size=list(size), m_isTrigger=True),
        comp(ON_TRIGGER, m_onTrigger=list(on_enter), m_isLoopeable=not once)])


def interaction_hud(close_text, use_text, equip_text, inventory_text, opening_text):
    """The prompt, the message panel, the note panel, the typewriter's line
    and the inventory (four slots, the item panel, the button that opens it).
    Paths start at "Play", the canvas these sit on."""
    root = "Play"
    dark = [0.03, 0.03, 0.03, 0.82]

    def text(name, anchor, pivot, position, size, font=22, align="MiddleCenter", colour=ui.LABEL):
        return obj(name, components=[ui.rect(anchor, pivot, position, size),
                                     comp("Engine::Text", fontSize=font, color=list(colour), alignment=align,
                                          raycastTarget=False)])

    prompt = obj("Prompt", active=False, components=[
        ui.rect((0.5, 0.5), (0.5, 0.5), (0, -90), (84, 84)),
        comp("Engine::Image", color=[0.9, 0.88, 0.8, 0.22]),
        comp("Engine::Button", onClick=[]),
        # A gamepad's South button taps the prompt (the interactable wires it).
        comp("Engine::ButtonShortcut", command="Interact")], children=[
        obj("Ring", components=[ui.rect((0.5, 0.5), (0.5, 0.5), (0, 0), (30, 30)),
                                comp("Engine::Image", color=[0.95, 0.92, 0.85, 0.85], raycastTarget=False)])])
    messages = obj("Messages", active=False, components=[
        ui.rect((0.5, 0), (0.5, 0), (0, 150), (720, 56)), comp("Engine::Image", color=dark)],
        children=[text("Text", (0, 0), (0, 0), (0, 0), (720, 56), 22)])
    for c in messages["children"][0]["components"]:
        if c["type"] == "Engine::RectTransform":
            c["fields"].update({"anchorMax": [1, 1], "sizeDelta": [0, 0]})
    note = obj("Note", active=False, components=[
        ui.rect((0.5, 0.5), (0.5, 0.5), (0, 0), (620, 560)),
        comp("Engine::Image", color=[0.78, 0.74, 0.62, 0.97])], children=[
        text("Text", (0.5, 1), (0.5, 1), (0, -40), (540, 420), 22, "UpperLeft", [0.12, 0.1, 0.08, 1]),
        ui.button("Close", (0.5, 0), (0.5, 0), (0, 26), (200, 50), close_text, [show(root + "/Note", False)])])
    # The opening line, typed letter by letter as the level opens, gone a few seconds after.
    typed = text("Typed", (0.5, 1), (0.5, 1), (0, -92), (900, 90), 24, "UpperCenter", [0.9, 0.86, 0.76, 1])
    typed["components"].append(comp("Systems::Typewritter::Typewritter", m_textBox=root + "/Typed",
                                    m_languageText=opening_text, m_timeBetweenCharacters=0.045,
                                    m_onEndWrite=[call(root + "/Typed", "Systems::Interaction::Reactions::ReactionActiveSceneObject",
                                                       "React")]))
    typed["components"].append(comp("Systems::Interaction::Reactions::ReactionActiveSceneObject",
                                    m_targetSceneObject=root + "/Typed", m_targetState=False, m_delayedTime=4.0))
    slots = []
    for i in range(4):
        slots.append(obj("Slot%d" % i, components=[
            ui.rect((0, 0.5), (0, 0.5), (40 + i * 150, 40), (130, 130)),
            comp("Engine::Image", color=[0.12, 0.11, 0.1, 0.9], preserveAspect=True),
            comp("Engine::Button", onClick=[])]))
    screen = obj("Inventory", active=False, components=[
        ui.rect((0.5, 0.5), (0.5, 0.5), (0, 0), (700, 420)), comp("Engine::Image", color=dark)], children=[
        text("Title", (0.5, 1), (0.5, 1), (0, -16), (600, 44), 28),
        obj("Slots", components=[ui.rect((0, 1), (0, 1), (0, -40), (640, 200))], children=slots),
        obj("Info", active=False, components=[ui.rect((0, 0), (0, 0), (30, 20), (640, 150))], children=[
            obj("Picture", components=[ui.rect((0, 0.5), (0, 0.5), (10, 0), (110, 110)),
                                       comp("Engine::Image", preserveAspect=True, raycastTarget=False)]),
            text("Name", (0, 1), (0, 1), (140, -6), (300, 34), 24, "UpperLeft"),
            text("Description", (0, 1), (0, 1), (140, -44), (300, 90), 18, "UpperLeft"),
            ui.button("Use", (1, 1), (1, 1), (-10, -10), (160, 50), use_text, []),
            ui.button("Equip", (1, 1), (1, 1), (-10, -72), (160, 50), equip_text, [])]),
        ui.button("Close", (1, 1), (1, 1), (-12, -12), (120, 44), close_text, [show(root + "/Inventory", False)])])
    screen["children"][0]["components"].append(comp("Systems::Language::TexboxUpdate", m_languageText=inventory_text))
    bag = ui.button("Bag", (1, 1), (1, 1), (-30, -100), (190, 56), inventory_text,
                    [call(root, INVENTORY, "OpenInventory")])
    bag["components"].append(comp("Engine::ButtonShortcut", command="Inventory"))
    managers = [
        comp("Systems::Interaction::Ui::InteractableHud", m_interactionButton=root + "/Prompt"),
        comp(FEEDBACK, m_backgoundText=root + "/Messages", m_message=root + "/Messages/Text"),
        comp(NOTES, m_background=root + "/Note", m_noteTextBox=root + "/Note/Text"),
        comp(INVENTORY, m_abstractItems=[None, None, None, None], m_fatherOfItems=root + "/Inventory/Slots",
             m_blockImage=root + "/Inventory", m_infoPanel=root + "/Inventory/Info",
             m_itemName=root + "/Inventory/Info/Name", m_itemDescription=root + "/Inventory/Info/Description",
             m_itemImage=root + "/Inventory/Info/Picture", m_useItemButton=root + "/Inventory/Info/Use",
             m_equippItemButton=root + "/Inventory/Info/Equip"),
    ]
    canvas = ui.canvas(root, [prompt, typed, messages, bag, note, screen], sort=5)
    canvas["components"] += managers
    return canvas
