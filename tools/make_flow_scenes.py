#!/usr/bin/env python3
"""Writes the game-flow scenes and their texts.

  tools/make_flow_scenes.py

- assets/scenes/Start.json: the boot scene, the scene manager on a kept
  object with its fade overlay above every other canvas.
- assets/scenes/MainMenu.json: a dark corner of the house under a failing
  bulb, the title, the buttons and the menu's panels.
- the level set-up (death screen, escape, HUD settings button through the
  HUD manager) spliced into assets/scenes/PlayerSandbox.json, where the
  level generator (tools/levels/gen_levels.py) takes it for Interior-1.
- assets/texts/flow/*.json: every caption in English and Spanish.

Run it again after changing anything here; it rewrites the same bytes.
It takes --out DIR and --check like every generator (tools/levels/scenekit.py);
tools/gen_all.sh runs it first, since the level and the interaction sandbox
copy the sandbox it splices.
"""
import copy
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels"))
import scenekit  # noqa: E402
from scenekit import call, show  # noqa: E402
from scenekit import wrapped as dump  # noqa: E402

# Designer settings: where the two link buttons send the player.
WEBSITE_URL = "https://nodreth.example/"
FEEDBACK_URL = "https://nodreth.example/feedback"

# ---- Looks -------------------------------------------------------------------
BONE = [0.86, 0.83, 0.76, 1]
DIM = [0.62, 0.6, 0.56, 1]
BLOOD = [0.62, 0.06, 0.05, 1]
BUTTON = [0.07, 0.065, 0.065, 0.86]
PANEL = [0.025, 0.022, 0.022, 0.94]

TEXTS = {
    "Title": ("NODRETH", "NODRETH"),
    "Tagline": ("Something lives in this house.", "Algo vive en esta casa."),
    "Play": ("Play", "Jugar"),
    "Settings": ("Settings", "Ajustes"),
    "Characters": ("Characters", "Personajes"),
    "Donors": ("Donors", "Donantes"),
    "Quit": ("Quit", "Salir"),
    "Website": ("Website", "Sitio web"),
    "Feedback": ("Feedback", "Opiniones"),
    "Close": ("Close", "Cerrar"),
    "WelcomeTitle": ("Welcome", "Bienvenido"),
    "WelcomeBody": (
        "Thank you for playing. Turn the lights off and put your headphones on.",
        "Gracias por jugar. Apaga las luces y ponte los auriculares.",
    ),
    "ImproveTitle": ("Help us improve", "Ayúdanos a mejorar"),
    "ImproveBody": (
        "Tell us what scared you and what did not.",
        "Cuéntanos qué te dio miedo y qué no.",
    ),
    "DonorsTitle": ("Donors", "Donantes"),
    "DonorsUnavailable": (
        "The donors list is unavailable right now.",
        "La lista de donantes no está disponible ahora.",
    ),
    "Dead": ("YOU ARE DEAD", "ESTÁS MUERTO"),
    "DeadBody": ("Nodreth has caught you.", "Nodreth te ha atrapado."),
    "Continue": ("Continue", "Continuar"),
    "TryAgain": ("Try again", "Reintentar"),
    "MainMenu": ("Main menu", "Menú principal"),
    "Escape": ("RUN. Get out before the song ends.", "CORRE. Sal antes de que acabe la canción."),
    "SongOver": ("The song is over.", "La canción ha terminado."),
    "SongOverBody": ("You never left the house.", "Nunca saliste de la casa."),
    "Escaped": ("You got out.", "Has salido."),
    "Paused": ("PAUSED", "EN PAUSA"),
    "Resume": ("Resume", "Reanudar"),
    "PauseButton": ("II", "II"),
    "SoundAndScreen": ("Sound and screen", "Sonido y pantalla"),
    "MasterVolume": ("Volume", "Volumen"),
    "MusicVolume": ("Music", "Música"),
    "EffectsVolume": ("Effects", "Efectos"),
    "CaptionsSetting": ("Captions for sounds", "Subtítulos de sonidos"),
    "BrightnessButton": ("Brightness", "Brillo"),
    "BrightnessTitle": ("Brightness", "Brillo"),
    "BrightnessHint": (
        "Move the slider until the symbol is barely visible.",
        "Mueve el control hasta que el símbolo apenas se vea.",
    ),
    "Done": ("Done", "Hecho"),
    # Captions for what the player hears but may not see.
    "CaptionNodrethSteps": ("[Heavy footsteps]", "[Pasos pesados]"),
    "CaptionNodrethGrowl": ("[A deep growl]", "[Un gruñido profundo]"),
    "CaptionDeerLaugh": ("[Laughter]", "[Risas]"),
    "CaptionDoorSlam": ("[A door slams]", "[Un portazo]"),
    "CaptionCrateFall": ("[Something heavy falls]", "[Algo pesado cae]"),
    "CaptionBreathCalm": ("[Breathing]", "[Respiración]"),
    "CaptionBreathCough": ("[Coughing]", "[Tos]"),
    "CaptionBreathPant": ("[Panting]", "[Jadeos]"),
    "CaptionBreathScared": ("[A frightened gasp]", "[Un jadeo de miedo]"),
    "CaptionFinalSong": ("[The song begins]", "[Empieza la canción]"),
}

# What each caption stands for: the clips that show it, and the group whose
# captions show only when they change (the breathing, not every breath).
CAPTIONS = [
    ("NodrethSteps", "CaptionNodrethSteps", ["audio/sfx/monster_step_left.wav", "audio/sfx/monster_step_right.wav"], ""),
    ("NodrethGrowl", "CaptionNodrethGrowl", ["audio/sfx/monster_growl.ogg"], ""),
    ("DeerLaugh", "CaptionDeerLaugh", ["audio/sfx/deer_laugh.ogg"], ""),
    ("DoorSlam", "CaptionDoorSlam", ["audio/sfx/door_slam.wav"], ""),
    ("CrateFall", "CaptionCrateFall", ["audio/sfx/box_thud.wav"], ""),
    ("BreathCalm", "CaptionBreathCalm", ["audio/breathing/breath_short.wav", "audio/breathing/breath_slow.wav"], "breathing"),
    ("BreathCough", "CaptionBreathCough", ["audio/breathing/cough_single.wav", "audio/breathing/cough_double.wav"], "breathing"),
    ("BreathPant", "CaptionBreathPant", ["audio/breathing/endrun_catch.wav", "audio/breathing/endrun_pant.wav"], "breathing"),
    ("BreathScared", "CaptionBreathScared", ["audio/breathing/scared_gasp.wav", "audio/breathing/scared_shiver.wav"], "breathing"),
    ("FinalSong", "CaptionFinalSong", ["audio/music/final_song.ogg"], ""),
]


def text_asset(key):
    return f"texts/flow/{key}.json"


def write_texts():
    for key, (en, es) in TEXTS.items():
        doc = {"type": "Scripts::Language::LanguageText", "fields": {"m_textEn": en, "m_textSp": es}}
        scenekit.write_text(f"assets/texts/flow/{key}.json", dump(doc) + "\n")


# ---- Building blocks ---------------------------------------------------------
def rect(anchor_min, anchor_max, pivot, position, size):
    return {
        "type": "Engine::RectTransform",
        "fields": {
            "anchorMin": anchor_min,
            "anchorMax": anchor_max,
            "pivot": pivot,
            "anchoredPosition": position,
            "sizeDelta": size,
        },
    }


def fill_rect():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def at(anchor, position, size, pivot=None):
    return rect(anchor, anchor, pivot or anchor, position, size)


def label(name, key, size, color=BONE, alignment="MiddleCenter", place=None):
    return {
        "name": name,
        "components": [
            place or fill_rect(),
            {"type": "Engine::Text", "fields": {"fontSize": size, "color": color, "alignment": alignment, "raycastTarget": False}},
            {"type": "Systems::Language::TexboxUpdate", "fields": {"m_languageText": text_asset(key)}},
        ],
    }


def image(color, raycast=True):
    fields = {"color": color}
    if not raycast:
        fields["raycastTarget"] = False
    return {"type": "Engine::Image", "fields": fields}


def button(name, key, place, on_click, font=24, color=BUTTON, alignment="MiddleCenter"):
    return {
        "name": name,
        "components": [place, image(color), {"type": "Engine::Button", "fields": {"onClick": on_click}}],
        "children": [label("Label", key, font, BONE, alignment)],
    }


def box(name, position, scale, material=None, color=None, emission=None, shape=None, rotation=None, collider=False):
    fields = {}
    if shape:
        fields["m_shape"] = shape
    if material:
        fields["m_material"] = material
    if color:
        fields["m_color"] = color
    if emission:
        fields["m_emission"] = emission
    transform = {"position": position, "scale": scale}
    if rotation:
        transform["rotation"] = rotation
    components = [{"type": "Engine::MeshRenderer", "fields": fields}]
    if collider:
        components.insert(0, {"type": "Engine::BoxCollider"})
    return {"name": name, "transform": transform, "components": components}


def panel(name, place, children, color=PANEL, active=False):
    return {"name": name, "active": active, "components": [place, image(color)], "children": children}


def canvas(name, sort_order, children, components=()):
    return {
        "name": name,
        "components": [
            {
                "type": "Engine::Canvas",
                "fields": {"sortOrder": sort_order, "referenceResolution": [1280, 720], "scaleWithScreenSize": True, "matchWidthOrHeight": 0.5},
            },
            *components,
        ],
        "children": children,
    }


# ---- Start ---------------------------------------------------------------------
def start_scene():
    # The manager's object is the overlay's canvas: a canvas lays itself over
    # the screen only as a root object, and the whole of it must be kept.
    overlay_canvas = canvas("SceneManager", 1000, [
        {
            # Its image swallows taps while a change runs.
            "name": "Overlay",
            "active": False,
            "components": [fill_rect()],
            "children": [{"name": "Fade", "components": [fill_rect(), image([0, 0, 0, 0])]}],
        }
    ], components=[
        {"type": "Systems::SceneManager::DDOL"},
        {
            "type": "Systems::SceneManager::SceneManager",
            "fields": {
                "m_startingScene": "MainMenu",
                "m_background": "SceneManager/Overlay",
                "m_imageToChangecolor": "SceneManager/Overlay/Fade",
                "m_transparentColor": [0, 0, 0, 0],
                "m_solidColor": [0, 0, 0, 1],
                "m_transitionTime": 2.0,
            },
        },
    ])
    return {"objects": [overlay_canvas, ads_object()]}


# Designer setting: where the remote settings are fetched from. Empty: the
# game answers from its cache or defaults (--remote-settings URL overrides).
REMOTE_SETTINGS_URL = ""


def ads_object():
    """The ads router, its mediation, the timed-ad timer and the remote settings,
    kept across loads from the boot scene on, so every scene change and the
    inventory find one router, and the timer keeps counting across scenes."""
    return {
        "name": "Ads",
        "components": [
            {"type": "Systems::SceneManager::DDOL"},
            {"type": "Engine::RemoteSettingsProjectSettings", "fields": {"m_url": REMOTE_SETTINGS_URL}},
            {"type": "Systems::RemoteConfig::RemoteConfigManager"},
            {"type": "AdMediation", "fields": {"isTesting": True}},
            {"type": "Systems::Ads::AdsManager", "fields": {"m_adMediation": "Ads"}},
            {"type": "Systems::Ads::ShowAdEvery", "fields": {"m_minMinutes": 5, "m_maxMinutes": 10}},
        ],
    }


# ---- Main menu -----------------------------------------------------------------
def house_corner():
    wallpaper = [0.16, 0.17, 0.12, 1]
    skirting = [0.12, 0.08, 0.05, 1]
    room = {
        "name": "Corner",
        "children": [
            box("Floor", [0, -0.05, 2], [8, 0.1, 8], "materials/Wood.json"),
            box("Ceiling", [0, 3.05, 2], [8, 0.1, 8], color=[0.3, 0.29, 0.27, 1]),
            box("BackWall", [0, 1.5, 4.05], [8, 3, 0.1], color=wallpaper),
            box("LeftWall", [-2.05, 1.5, 2], [0.1, 3, 8], color=wallpaper),
            box("BackSkirting", [0, 0.08, 3.98], [8, 0.16, 0.04], color=skirting),
            box("LeftSkirting", [-1.98, 0.08, 2], [0.04, 0.16, 8], color=skirting),
            # A doorway into the dark, half way along the back wall.
            box("Doorway", [1.6, 1.05, 3.99], [1.0, 2.1, 0.04], color=[0.0, 0.0, 0.0, 1]),
            box("DoorFrameLeft", [1.05, 1.08, 3.97], [0.1, 2.16, 0.08], color=skirting),
            box("DoorFrameRight", [2.15, 1.08, 3.97], [0.1, 2.16, 0.08], color=skirting),
            box("DoorFrameTop", [1.6, 2.18, 3.97], [1.2, 0.1, 0.08], color=skirting),
            # A chair turned towards the corner, and a small table with a frame on the wall above.
            {
                "name": "Chair",
                "transform": {"position": [-0.9, 0, 2.6], "rotation": [0, 35, 0]},
                "children": [
                    box("Seat", [0, 0.45, 0], [0.5, 0.05, 0.5], "materials/Wood.json"),
                    box("Back", [0, 0.8, 0.23], [0.5, 0.65, 0.05], "materials/Wood.json"),
                    box("LegFL", [-0.22, 0.22, -0.22], [0.05, 0.45, 0.05], "materials/Wood.json"),
                    box("LegFR", [0.22, 0.22, -0.22], [0.05, 0.45, 0.05], "materials/Wood.json"),
                    box("LegBL", [-0.22, 0.22, 0.22], [0.05, 0.45, 0.05], "materials/Wood.json"),
                    box("LegBR", [0.22, 0.22, 0.22], [0.05, 0.45, 0.05], "materials/Wood.json"),
                ],
            },
            {
                "name": "Table",
                "transform": {"position": [-1.55, 0, 3.45]},
                "children": [
                    box("Top", [0, 0.72, 0], [0.7, 0.05, 0.6], "materials/Wood.json"),
                    box("LegA", [-0.3, 0.36, -0.25], [0.05, 0.72, 0.05], "materials/Wood.json"),
                    box("LegB", [0.3, 0.36, -0.25], [0.05, 0.72, 0.05], "materials/Wood.json"),
                    box("LegC", [-0.3, 0.36, 0.25], [0.05, 0.72, 0.05], "materials/Wood.json"),
                    box("LegD", [0.3, 0.36, 0.25], [0.05, 0.72, 0.05], "materials/Wood.json"),
                    box("Candle", [0.12, 0.83, 0.05], [0.05, 0.16, 0.05], color=[0.8, 0.76, 0.66, 1], shape="Cylinder"),
                ],
            },
            box("PictureFrame", [-0.9, 1.7, 3.98], [0.6, 0.75, 0.04], color=[0.1, 0.07, 0.04, 1]),
            box("Picture", [-0.9, 1.7, 3.955], [0.48, 0.62, 0.02], color=[0.05, 0.05, 0.06, 1]),
        ],
    }
    bulb = {
        "name": "Bulb",
        "transform": {"position": [-0.6, 2.35, 2.6]},
        "components": [
            {"type": "Engine::Light", "fields": {"m_type": "Point", "m_color": [1.0, 0.72, 0.42, 1], "m_intensity": 1.1, "m_range": 5.0}},
            {
                "type": "FlickeringLight",
                "fields": {"m_light": "Bulb", "m_steadyIntensity": 1.1, "m_minSteadyTime": 0.8, "m_maxSteadyTime": 3.5, "m_outChancePercent": 20},
            },
        ],
        "children": [
            box("Glass", [0, 0, 0], [0.09, 0.12, 0.09], color=[1.0, 0.85, 0.6, 1], emission=[1.0, 0.8, 0.5], shape="Sphere"),
            box("Cord", [0, 0.35, 0], [0.012, 0.6, 0.012], color=[0.05, 0.05, 0.05, 1], shape="Cylinder"),
        ],
    }
    camera = {
        "name": "Camera",
        "tag": "MainCamera",
        "transform": {"position": [2.6, 1.45, -1.2], "rotation": [6, -28, 0]},
        "components": [
            {"type": "Engine::Camera", "fields": {"m_fieldOfView": 55.0, "m_nearClipPlane": 0.05, "m_farClipPlane": 30.0, "m_backgroundColor": [0, 0, 0, 1]}}
        ],
    }
    return [room, bulb, camera]


def settings_panel_from_sandbox(sandbox, new_root):
    """The sandbox's settings panel, bound the same way, under `new_root`."""
    hud = next(o for o in sandbox["objects"] if o["name"] == "Hud")
    settings = copy.deepcopy(next(c for c in hud["children"] if c["name"] == "Settings"))
    text = json.dumps(settings).replace('"Hud/Settings', f'"{new_root}/Settings')
    settings = json.loads(text)
    for component in settings["components"]:
        if component["type"] == "Preferences::ComfortSettings":
            component["fields"]["m_calibrateOnFirstStart"] = True  # the first start opens the game in the menu
    return settings


def main_menu_scene(sandbox):
    systems = {
        "name": "Systems",
        "components": [
            {
                "type": "Engine::RenderSettings",
                "fields": {"m_ambientLight": [0.012, 0.011, 0.012], "m_fog": True, "m_fogColor": [0.0, 0.0, 0.0], "m_fogDensity": 0.16},
            },
            {"type": "Scripts::Language::LanguageManager", "fields": {"m_autodetecLanguage": True}},
            {"type": "LevelLoader"},
            {
                "type": "Systems::MainMenu::MainMenuManager",
                "fields": {
                    "m_onLoadCharactersScene": [call("Systems", "LevelLoader", "LoadLevelAsync", "Characters")],
                    "m_onLeaderContact": [show("Menu/Welcome")],
                    "m_showImproveGameFromSecondTimeMainMenu": [show("Menu/Improve")],
                },
            },
        ],
    }
    menu_button = lambda i, name, key, on_click: button(
        name, key, at([0, 1], [90, -300 - 64 * i], [300, 52], pivot=[0, 0.5]), on_click, font=26, color=[0.05, 0.045, 0.045, 0.7],
    )
    buttons = {
        "name": "Buttons",
        "components": [fill_rect()],
        "children": [
            menu_button(0, "Play", "Play", [call("Systems", "LevelLoader", "LoadLevelAsync", "Interior-1")]),
            menu_button(1, "Settings", "Settings", [call("Systems", "MainMenuManager", "OpenPreferences")]),
            menu_button(2, "Characters", "Characters", [call("Systems", "MainMenuManager", "TryOpenCharactersScene")]),
            menu_button(3, "Donors", "Donors", [show("Menu/DonorsPanel"), call("Menu/DonorsPanel", "DonorsListManager", "GetAllDonors")]),
            menu_button(4, "Quit", "Quit", [call("Systems", "MainMenuManager", "QuitGame")]),
        ],
    }
    links = {
        "name": "Links",
        "components": [fill_rect()],
        "children": [
            button("Website", "Website", at([0, 0], [90, 40], [170, 40], pivot=[0, 0]),
                   [call("Systems", "MainMenuManager", "OpenLink", WEBSITE_URL)], font=18, color=[0.04, 0.04, 0.04, 0.55]),
            button("Feedback", "Feedback", at([0, 0], [275, 40], [170, 40], pivot=[0, 0]),
                   [call("Systems", "MainMenuManager", "OpenLink", FEEDBACK_URL)], font=18, color=[0.04, 0.04, 0.04, 0.55]),
        ],
    }
    # A thin dark band behind the column keeps the captions readable over the bulb's glow.
    # Stacked bands fade it out towards the middle of the screen.
    shade = {
        "name": "Shade",
        "components": [fill_rect()],
        "children": [
            {"name": f"Band{i}", "components": [rect([0, 0], [0, 1], [0, 0.5], [0, 0], [width, 0]), image([0, 0, 0, alpha], raycast=False)]}
            for i, (width, alpha) in enumerate([(380, 0.2), (440, 0.12), (500, 0.1), (560, 0.08), (620, 0.06), (680, 0.04)])
        ],
    }
    title = label("Title", "Title", 84, [0.78, 0.74, 0.66, 1], "MiddleLeft", at([0, 1], [86, -110], [700, 110], pivot=[0, 0.5]))
    tagline = label("Tagline", "Tagline", 22, [0.55, 0.12, 0.1, 1], "MiddleLeft", at([0, 1], [92, -178], [700, 34], pivot=[0, 0.5]))

    def card(name, title_key, body_key, place, extra=(), body_lift=8):
        return panel(name, place, [
            label("Title", title_key, 30, BONE, "MiddleCenter", at([0.5, 1], [0, -22], [500, 44], pivot=[0.5, 1])),
            label("Body", body_key, 20, DIM, "MiddleCenter", at([0.5, 0.5], [0, body_lift], [500, 90])),
            *extra,
            button("Close", "Close", at([0.5, 0], [0, 20], [180, 48], pivot=[0.5, 0]), [show(f"Menu/{name}", False)], font=22),
        ])

    welcome = card("Welcome", "WelcomeTitle", "WelcomeBody", at([0.5, 0.5], [120, 30], [560, 260]))
    # Low in the corner, clear of the welcome card when both show; its text
    # sits above its own link button.
    improve = card("Improve", "ImproveTitle", "ImproveBody", at([1, 0], [-30, 16], [440, 240], pivot=[1, 0]), body_lift=30, extra=[
        button("Feedback", "Feedback", at([0.5, 0], [0, 78], [220, 44], pivot=[0.5, 0]),
               [call("Systems", "MainMenuManager", "OpenLink", FEEDBACK_URL)], font=20),
    ])
    # The remote donors list, asked for afresh each time the panel opens;
    # until it comes, or when it cannot, the panel says it is unavailable.
    donors_list = {
        "name": "List",
        "active": False,
        "components": [
            at([0.5, 1], [0, -70], [540, 220], pivot=[0.5, 1]),
            # However many names arrive, they stay above the close button.
            {"type": "Engine::Text", "fields": {"fontSize": 20, "color": BONE, "alignment": "UpperCenter", "raycastTarget": False,
                                                "bestFit": True, "minFontSize": 11}},
        ],
    }
    donors = card("DonorsPanel", "DonorsTitle", "DonorsUnavailable", at([0.5, 0.5], [120, 0], [600, 380]), extra=[donors_list])
    donors["components"].append({
        "type": "DataBase::DonorsListManager",
        "fields": {
            "m_donorsText": "Menu/DonorsPanel/List",
            "m_onGetList": [show("Menu/DonorsPanel/Body", False), show("Menu/DonorsPanel/List")],
            "m_onError": [show("Menu/DonorsPanel/List", False), show("Menu/DonorsPanel/Body")],
        },
    })
    menu = canvas("Menu", 0, [shade, title, tagline, buttons, links, improve, welcome, donors,
                             settings_panel_from_sandbox(sandbox, "Menu")])
    return {"objects": [systems, *house_corner(), menu]}


# ---- The level's flow (sandbox and stand-in level) ------------------------------
def level_flow():
    death_button = lambda i, name, key, method: button(
        name, key, at([0.5, 0.5], [0, -40 - 66 * i], [320, 54]), [call("LevelFlow", "GameManager", method)], font=26)
    flow = {
        "name": "LevelFlow",
        "components": [
            {
                "type": "Systems::GameManager::GameManager",
                "fields": {
                    "m_onDead": [show("LevelHud/DeathScreen")],
                    "m_onContinueSuccess": [show("LevelHud/DeathScreen", False)],
                    "m_onTryAgain": [],
                    "m_onBackToMenu": [],
                },
            },
            {"type": "SecondsCounter"},
            {
                # Never over what waits for the player already: the death, the song's end, the way out.
                "type": "Systems::GameFlow::PauseMenu",
                "fields": {
                    "m_pausePanel": "LevelHud/Pause",
                    "m_blockers": ["LevelHud/DeathScreen", "LevelHud/SongOver", "LevelHud/Escaped"],
                },
            },
            {
                "type": "Systems::ExitManager::ExitManager",
                "fields": {
                    "m_delay": 8.0,
                    "m_finalClip": "LevelFlow/FinalSong",
                    "m_onStartScape": [show("LevelHud/EscapeBanner"), show("LevelFlow/ExitDoor")],
                    "m_onGameOver": [
                        show("LevelHud/EscapeBanner", False),
                        call("Player", "PlayerControll", "PlayerCanBeContolling", False),
                        show("LevelHud/SongOver"),
                    ],
                },
            },
        ],
        "children": [
            {"name": "FinalSong", "components": [{"type": "Engine::AudioSource", "fields": {"clip": "audio/music/final_song.ogg", "volume": 0.9, "music": True}}]},
            {
                # The way out, lit once the escape begins; reaching it records the finished game.
                **box("ExitDoor", [1.5, 1.1, 10.97], [1.1, 2.2, 0.06], color=[0.5, 0.55, 0.6, 1], emission=[0.35, 0.4, 0.45]),
                "active": False,
            },
        ],
    }
    flow["children"][1]["components"].append({"type": "SendPlayerPreferences"})
    flow["children"].append({
        "name": "Captions",
        "components": [{"type": "Systems::Captions::Captions",
                        "fields": {"m_panel": "LevelHud/Caption", "m_text": "LevelHud/Caption/Text", "m_seconds": 3.0}}],
        "children": [
            {"name": name, "components": [{"type": "Systems::Captions::SoundCaption",
                                           "fields": {"m_clips": clips, "m_text": text_asset(key), "m_group": group}}]}
            for name, key, clips, group in CAPTIONS
        ],
    })
    pause_button = lambda i, name, key, method: button(
        name, key, at([0.5, 0.5], [0, -10 - 66 * i], [320, 54]), [call("LevelFlow", "PauseMenu", method)], font=26)
    hud = canvas("LevelHud", 10, [
        # Phones without a Back button pause here; under every panel below.
        button("PauseButton", "PauseButton", at([1, 1], [-226, -30], [64, 56], pivot=[1, 1]),
               [call("LevelFlow", "PauseMenu", "Pause")], font=24, color=[0.12, 0.12, 0.13, 0.8]),
        panel("DeathScreen", fill_rect(), [
            label("Title", "Dead", 72, BLOOD, "MiddleCenter", at([0.5, 0.5], [0, 170], [900, 100])),
            label("Body", "DeadBody", 24, DIM, "MiddleCenter", at([0.5, 0.5], [0, 100], [900, 40])),
            death_button(0, "Continue", "Continue", "ShowRewardAd"),
            death_button(1, "TryAgain", "TryAgain", "TryAgain"),
            death_button(2, "MainMenu", "MainMenu", "ExitToMainMenu"),
        ], color=[0.07, 0.0, 0.0, 0.88]),
        {
            "name": "EscapeBanner",
            "active": False,
            "components": [at([0.5, 1], [0, -90], [900, 60], pivot=[0.5, 1]), image([0, 0, 0, 0.5], raycast=False)],
            "children": [label("Label", "Escape", 30, BLOOD)],
        },
        panel("SongOver", fill_rect(), [
            label("Title", "SongOver", 60, BONE, "MiddleCenter", at([0.5, 0.5], [0, 150], [900, 90])),
            label("Body", "SongOverBody", 24, DIM, "MiddleCenter", at([0.5, 0.5], [0, 85], [900, 40])),
            button("TryAgain", "TryAgain", at([0.5, 0.5], [0, -40], [320, 54]), [call("LevelFlow", "GameManager", "TryAgain")], font=26),
            button("MainMenu", "MainMenu", at([0.5, 0.5], [0, -106], [320, 54]), [call("LevelFlow", "GameManager", "ExitToMainMenu")], font=26),
        ], color=[0.0, 0.0, 0.0, 0.93]),
        panel("Escaped", fill_rect(), [
            label("Title", "Escaped", 60, BONE, "MiddleCenter", at([0.5, 0.5], [0, 120], [900, 90])),
            button("MainMenu", "MainMenu", at([0.5, 0.5], [0, -40], [320, 54]), [call("LevelFlow", "GameManager", "ExitToMainMenu")], font=26),
        ], color=[0.0, 0.0, 0.0, 0.9]),
        # Above the joystick's corner and left of the prompt and the messages, so
        # neither a thumb nor the prompt hides it; taps go through it.
        {
            "name": "Caption",
            "active": False,
            "components": [at([0, 0], [40, 250], [480, 44], pivot=[0, 0]), image([0, 0, 0, 0.6], raycast=False)],
            "children": [{
                "name": "Text",
                "components": [
                    rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-24, 0]),
                    {"type": "Engine::Text", "fields": {"fontSize": 22, "color": BONE, "alignment": "MiddleLeft", "raycastTarget": False}},
                ],
            }],
        },
        panel("Pause", fill_rect(), [
            label("Title", "Paused", 60, BONE, "MiddleCenter", at([0.5, 0.5], [0, 130], [900, 90])),
            pause_button(0, "Resume", "Resume", "Resume"),
            pause_button(1, "Settings", "Settings", "OpenSettings"),
            pause_button(2, "MainMenu", "MainMenu", "ExitToMainMenu"),
        ], color=[0.0, 0.0, 0.0, 0.8]),
    ])
    return [flow, hud]


def trigger(name, position, size, on_enter, active=True):
    """A one-shot volume the player walks into; the look ray passes it by."""
    return {
        "name": name,
        "active": active,
        "layer": 2,
        "transform": {"position": position},
        "components": [
            {"type": "Engine::BoxCollider", "fields": {"m_size": size, "m_isTrigger": True}},
            {"type": "Systems::Interaction::Interactables::InteractableOnTrigger",
             "fields": {"m_onTrigger": on_enter, "m_isLoopeable": False}},
        ],
    }


def sandbox_escape():
    """The sandbox's own way through the escape (the level lays out its own,
    and the level flow above goes into other scenes as it stands): the song
    starts behind the player's start, off the way the walks go, and opens
    the far wall as the way out. Reached before the escape has begun, it
    ends the watch and the escape never begins."""
    return {
        "name": "EscapeWay",
        "children": [
            trigger("SongStart", [0, 1, -1.6], [8, 2, 0.5], [call("LevelFlow", "Systems::ExitManager::ExitManager", "StartEscape"),
                                                            show("EscapeWay/WayOut")]),
            trigger("WayOut", [0, 1, 10.3], [8, 2, 0.8], [
                call("LevelFlow", "Systems::ExitManager::ExitManager", "HasScape"),
                call("LevelFlow/ExitDoor", "SendPlayerPreferences", "SetPlayerPrefFinisGame"),
                show("LevelHud/EscapeBanner", False),
                show("LevelHud/Escaped"),
            ], active=False),
        ],
    }


# ---- The settings beside the panel's own: sound, captions, brightness ----------
SETTINGS_ROOT = "Hud/Settings"
LIGHT = [0.92, 0.92, 0.88, 1]


def settings_label(name, key, position, size, font=20, alignment="MiddleLeft", anchor=(0.5, 1), pivot=(0.5, 0.5)):
    return label(name, key, font, LIGHT, alignment, rect(list(anchor), list(anchor), list(pivot), position, size))


def settings_slider(name, path, place, value):
    """A 0..100 slider built like the camera's."""
    return {
        "name": name,
        "components": [
            place,
            image([0.08, 0.08, 0.09, 1]),
            {"type": "Engine::Slider", "fields": {"minValue": 0.0, "maxValue": 100.0, "wholeNumbers": True, "value": value,
                                                  "fillRect": f"{path}/Fill", "handleRect": f"{path}/Handle"}},
        ],
        "children": [
            {"name": "Fill", "components": [rect([0, 0], [value / 100, 1], [0.5, 0.5], [0, 0], [0, 0]), image([0.45, 0.42, 0.35, 1], raycast=False)]},
            {"name": "Handle", "components": [rect([value / 100, 0], [value / 100, 1], [0.5, 0.5], [0, 0], [18, 12]), image(LIGHT, raycast=False)]},
        ],
    }


def settings_toggle(name, key, path, position):
    return {
        "name": name,
        "components": [rect([0.5, 1], [0.5, 1], [0.5, 0.5], position, [260, 40]),
                       {"type": "Engine::Toggle", "fields": {"isOn": False, "graphic": f"{path}/Box/Check"}}],
        "children": [
            {"name": "Box", "components": [rect([0, 0.5], [0, 0.5], [0, 0.5], [0, 0], [36, 36]), image([0.08, 0.08, 0.09, 1])],
             "children": [{"name": "Check", "components": [at([0.5, 0.5], [0, 0], [22, 22]), image(LIGHT, raycast=False)]}]},
            label("Label", key, 20, LIGHT, "MiddleLeft", rect([0, 0], [1, 1], [0, 0.5], [52, 0], [-52, 0])),
        ],
    }


def comfort_column():
    """A second column of the settings panel, beside it on the right (the
    panel stays where players and tests know it): the three volumes,
    captions, and the brightness card."""
    root = f"{SETTINGS_ROOT}/Panel/More"
    rows = [("Master", "MasterVolume", -70), ("Music", "MusicVolume", -150), ("Effects", "EffectsVolume", -230)]
    children = [settings_label("Title", "SoundAndScreen", [0, -20], [280, 40], 24, "MiddleCenter", pivot=(0.5, 1))]
    for name, key, y in rows:
        children.append(settings_label(f"{name}Label", key, [0, y], [260, 30]))
        children.append(settings_slider(f"{name}Volume", f"{root}/{name}Volume", rect([0.5, 1], [0.5, 1], [0.5, 0.5], [0, y - 32], [260, 28]), 100.0))
    children.append(settings_toggle("Captions", "CaptionsSetting", f"{root}/Captions", [0, -316]))
    children.append(button("Brightness", "BrightnessButton", at([0.5, 0], [0, 24], [220, 56], pivot=[0.5, 0]),
                           [call(SETTINGS_ROOT, "ComfortSettings", "OpenCalibration")], font=22, color=[0.12, 0.12, 0.13, 0.8]))
    return {"name": "More", "components": [rect([1, 1], [1, 1], [0, 1], [10, 0], [300, 440]), image([0.03, 0.03, 0.035, 0.92])],
            "children": children}


def calibration_card():
    """The brightness card: a symbol printed near black on black, both taking
    the exposure, and the slider that sets it. Opened by itself on the first
    start (in the menu, clear of the menu's buttons and welcome card) and
    from the settings."""
    root = f"{SETTINGS_ROOT}/Calibration"
    return {
        "name": "Calibration",
        "active": False,
        "components": [at([1, 1], [-24, -12], [460, 180], pivot=[1, 1]),
                       {"type": "Engine::Image", "fields": {"color": [0, 0, 0, 1], "exposed": True}}],
        "children": [
            {"name": "Symbol", "components": [
                at([0, 0.5], [16, 0], [130, 130], pivot=[0, 0.5]),
                {"type": "Engine::Image", "fields": {"sprite": "textures/ui/calibration_symbol.png", "color": [0.05, 0.05, 0.05, 1],
                                                     "preserveAspect": True, "raycastTarget": False, "exposed": True}}]},
            label("Hint", "BrightnessHint", 18, LIGHT, "UpperLeft", at([0, 1], [162, -14], [284, 60], pivot=[0, 1])),
            settings_slider("Slider", f"{root}/Slider", at([0, 0], [162, 76], [284, 26], pivot=[0, 0.5]), 50.0),
            button("Done", "Done", at([1, 0], [-14, 12], [120, 40], pivot=[1, 0]),
                   [call(SETTINGS_ROOT, "ComfortSettings", "CloseCalibration")], font=20, color=[0.12, 0.12, 0.13, 0.9]),
        ],
    }


def comfort_settings(calibrate_on_first_start=False):
    return {
        "type": "Preferences::ComfortSettings",
        "fields": {
            "m_masterVolumeSlider": f"{SETTINGS_ROOT}/Panel/More/MasterVolume",
            "m_musicVolumeSlider": f"{SETTINGS_ROOT}/Panel/More/MusicVolume",
            "m_effectsVolumeSlider": f"{SETTINGS_ROOT}/Panel/More/EffectsVolume",
            "m_captionsToggle": f"{SETTINGS_ROOT}/Panel/More/Captions",
            "m_brightnessSlider": f"{SETTINGS_ROOT}/Calibration/Slider",
            "m_calibrationPanel": f"{SETTINGS_ROOT}/Calibration",
            "m_calibrateOnFirstStart": calibrate_on_first_start,
        },
    }


def cut(text, start, end):
    """`text` without what runs from `start` up to (not including) `end`, if `start` is there."""
    if start not in text:
        return text
    a = text.index(start)
    return text[:a] + text[text.index(end, a):]


PANEL_CENTRED = '"anchoredPosition": [0, 0],\n                    "sizeDelta": [640, 440]'
PANEL_LEFT = '"anchoredPosition": [-226, 0],\n                    "sizeDelta": [640, 440]'
CLOSE_CHILD = '{\n                  "name": "Close",'
MORE_CHILD = '{\n                  "name": "More",'
SETTINGS_COMPONENTS_END = '\n          ],\n          "children": [\n            {\n              "name": "Panel",'
COMFORT_COMPONENT = ',\n            {\n              "type": "Preferences::ComfortSettings"'
SETTINGS_CHILDREN_END = '\n          ]\n        }\n      ]\n    },\n    {\n      "name": "EscapeWay"'
CALIBRATION_CHILD = ',\n            {\n              "name": "Calibration",'


def splice_comforts(text):
    """Adds the settings beside the panel's own to the sandbox's settings, by
    text like the rest of the splice, replacing what an earlier run added."""
    text = text.replace(PANEL_LEFT, PANEL_CENTRED)
    text = cut(text, MORE_CHILD, CLOSE_CHILD)
    at_close = text.index(CLOSE_CHILD)
    text = text[:at_close] + dump(comfort_column(), 16) + ",\n                " + text[at_close:]
    text = cut(text, COMFORT_COMPONENT, SETTINGS_COMPONENTS_END)
    end = text.index(SETTINGS_COMPONENTS_END)
    text = text[:end] + ",\n            " + dump(comfort_settings(), 12) + text[end:]
    text = cut(text, CALIBRATION_CHILD, SETTINGS_CHILDREN_END)
    end = text.index(SETTINGS_CHILDREN_END)
    return text[:end] + ",\n            " + dump(calibration_card(), 12) + text[end:]


HUD_SETTINGS_OLD = '{ "object": "Hud/Settings", "type": "PreferencesManager", "method": "OpenConfiguration" }'
HUD_SETTINGS_NEW = '{ "object": "Hud", "type": "HudManager", "method": "OpenPreferences" }'
HUD_CANVAS_LINE = '"fields": { "referenceResolution": [1280, 720], "scaleWithScreenSize": true, "matchWidthOrHeight": 0.5 }\n        }\n      ],'
HUD_CANVAS_WITH_MANAGER = ('"fields": { "referenceResolution": [1280, 720], "scaleWithScreenSize": true, "matchWidthOrHeight": 0.5 }\n'
                           '        },\n        { "type": "HudManager::HudManager" }\n      ],')


def splice_sandbox():
    """Adds the level flow to the sandbox by text, so the rest of the file keeps its layout.

    The game manager goes first: the player's controller looks for it when
    it comes to life, and a scene comes to life in the order of its objects.
    """
    path = "assets/scenes/PlayerSandbox.json"
    text = scenekit.read_text(path)
    text = text.replace(HUD_SETTINGS_OLD, HUD_SETTINGS_NEW)
    if "HudManager::HudManager" not in text:
        assert HUD_CANVAS_LINE in text, "the sandbox's Hud canvas moved: update the splice"
        text = text.replace(HUD_CANVAS_LINE, HUD_CANVAS_WITH_MANAGER, 1)
    flow, hud = level_flow()
    head = '{\n  "objects": [\n'
    assert text.startswith(head), "the sandbox no longer starts with its object list"
    first = "    " + dump(flow, 4) + ",\n"
    if text.startswith(head + '    {\n      "name": "LevelFlow"'):
        rest = text[len(head):]
        text = head + rest[rest.index('\n    {\n      "name": "Systems"') + 1:]
    text = head + first + text[len(head):]
    for name in ("EscapeWay", "LevelHud"):
        marker = '\n    {\n      "name": "%s"' % name
        if marker in text:
            text = text[: text.index(marker)] + "\n  ]\n}\n"
            text = text.replace("\n    },\n  ]\n}\n", "\n    }\n  ]\n}\n")
            break
    assert text.endswith("\n    }\n  ]\n}\n"), "the sandbox no longer ends with its last root object"
    text = text[: -len("\n  ]\n}\n")] + ",\n    " + dump(sandbox_escape(), 4) + ",\n    " + dump(hud, 4) + "\n  ]\n}\n"
    text = splice_comforts(text)
    json.loads(text)
    scenekit.write_text(path, text)
    return json.loads(text)


# ---- Writing -------------------------------------------------------------------
def write_scene(name, scene):
    scenekit.write_text(f"assets/scenes/{name}.json", dump(scene) + "\n")


def main():
    scenekit.options(__doc__)
    write_texts()
    sandbox = splice_sandbox()
    write_scene("Start", start_scene())
    write_scene("MainMenu", main_menu_scene(sandbox))
    # The level itself is written by tools/levels/gen_levels.py, which takes
    # the level set-up spliced into the sandbox above.
    return scenekit.finish()


if __name__ == "__main__":
    sys.exit(main())
