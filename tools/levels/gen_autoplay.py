#!/usr/bin/env python3
"""Writes the headless playthroughs of "Interior-1" under tests/scenarios/:

  level_escape.json     boot, menu, Play; the lamp, a note, the key, the deer,
                        the study door, the statue, Nodreth woken and seen; the
                        cellar, the song, the gate, out; back in the menu with
                        the finished game stored
  level_deaths.json     caught, continue, caught again, try again (a fresh
                        level), caught, main menu
  level_song_over.json  the player waits in the cellar until the song ends

  tools/levels/gen_autoplay.py

Every move goes through the touch controls (autoplay.py). The level's
geometry is in interior.py; the points below are places in it.
"""
import os
import sys

import scenekit
from autoplay import FRAME, Route, write

OUT = "tests/scenarios"

# Frames from the boot to the menu being usable, and from the Play tap to the
# level shown (fades of 2 s each way, a load); the overlay takes the touches
# until it has faded out, so the route starts after it.
MENU_FRAME = 150
LEVEL_FRAME = MENU_FRAME + 70
START = (0.0, 1.1, 1.6)
LAMP, HALL_NOTE = (2.0, 0.86, 4.1), (2.0, 0.77, 4.75)
KEY, KITCHEN_NOTE, MATCHES = (-3.4, 0.86, 12.3), (-3.9, 0.77, 12.0), (-6.6, 1.23, 9.6)
STUDY_LOCK, STUDY_NOTE, STATUE_HEAD = (1.0, 1.2, 11.0), (5.6, 0.77, 12.5), (3.5, 1.62, 13.2)
CELLAR_FLOOR, CELLAR_SWITCH = -2.6, (-12.2, -1.3, 12.2)
NODRETH = "House/Bedroom/NodrethPost/Nodreth"
SPAWNER = "Systems::Nodreth::NodrethSpawner"


def boot(r):
    """From the boot scene through the menu into the level."""
    r.at({"step": "expect", "scene": "MainMenu"}, frame=MENU_FRAME - 5)
    r.at({"step": "tap", "object": "Menu/Buttons/Play"}, frame=MENU_FRAME)
    r.at({"step": "expect", "scene": "Interior-1"}, frame=LEVEL_FRAME - 5)
    r.at({"step": "expect", "scene": "MainMenu", "loaded": False}, frame=LEVEL_FRAME - 5)


def read(r, where):
    r.look_at(where).wait(0.3).tap("Play/Prompt").wait(0.4)
    r.expect(object="Play/Note", activeSelf=True)
    return r.tap("Play/Note/Close")


def take(r, where):
    return r.look_at(where).wait(0.3).tap("Play/Prompt")


def to_the_statue(r, everything=True):
    """The hall, the kitchen, the study door and the statue's stare; Nodreth wakes."""
    r.go((1.0, 0, 4.1))
    take(r, LAMP)
    r.expect(object="House/Hall/Lamp", activeSelf=False)
    if everything:
        read(r, HALL_NOTE)
        r.tap("Play/Bag").tap("Play/Inventory/Slots/Slot0").tap("Play/Inventory/Info/Equip")
        r.expect(object="Player/Camera/Lamp", type="Light", enabled=True)
    r.level().path((0, 0, 5.0), (0, 0, 11.0))
    if everything:
        r.expect(object="House/Hall/HallDoor", type="Animator", field="parameters", value={"IsOpen": False})
    r.go((-3.5, 0, 11.0))
    r.expect(object="House/Kitchen/Deer", type="Animator", field="parameters", value={"laught": True})
    r.expect(object="Lights/KitchenBulb", type="Light", enabled=False)
    if everything:
        r.expect(trace={"event": "sound", "clip": "monster_growl"}, count=1)
    take(r, KEY)
    key_slot = "Play/Inventory/Slots/Slot1"
    if everything:
        read(r, KITCHEN_NOTE)
        r.level().go((-5.3, 0, 10.2))
        take(r, MATCHES)
    r.level().path((-1.5, 0, 11.0), (0, 0, 11.0))
    r.look_at(STUDY_LOCK).wait(0.3)
    r.tap("Play/Bag").tap(key_slot).tap("Play/Inventory/Info/Use").wait(1.0)
    r.expect(object="House/Corridor/StudyDoor", type="Animator", field="parameters", value={"IsOpen": True})
    r.level().path((3.0, 0, 11.0), (4.6, 0, 11.9))
    read(r, STUDY_NOTE)
    r.level().go((3.5, 0, 11.5))
    r.look_at(STATUE_HEAD).wait(4.3)
    r.expect(object="House/Study/Statue", type="Systems::Others::HeadStatueController", field="m_alreadyReact",
             value=True)
    return r.level()


def face_nodreth(r, seconds=2.0):
    r.path((1.5, 0, 11.0), (0, 0, 11.0))
    return r.face((0, 0, 19)).wait(seconds)


def to_the_cellar(r, lights=False):
    r.run().path((-4, 0, 11.0), (-7.6, 0, 11.0), (-12.5, 0, 11.0))
    if lights:
        # A moment at the foot of the stairs for the cellar's light switch.
        r.floor = CELLAR_FLOOR
        r.go((-13.6, 0, 11.0)).look_at(CELLAR_SWITCH).wait(0.2).tap("Play/Prompt")
        r.expect(object="Lights/CellarBulb", type="Light", enabled=True)
    r.run().path((-16, 0, 8), (-19.2, 0, 6.5))
    return r.expect(trace={"event": "sceneEvent", "object": "House/Cellar/SongStart", "field": "m_onTrigger"}, count=1)


def escape():
    r = Route(START, 0.0, first_frame=LEVEL_FRAME + 70)
    boot(r)
    to_the_statue(r)
    face_nodreth(r)
    r.expect(object=NODRETH, type=SPAWNER, field="m_isFollowing", value=True)
    to_the_cellar(r, lights=True)
    r.wait(24.0)
    r.expect(object="House/Cellar/Gate", activeSelf=False)
    r.stroll().go((-21.8, 0, 6.5))
    r.expect(object="LevelHud/Escaped", activeSelf=True)
    r.expect(pref="HasFinishGame", value=1)
    # "You got out." stays in view, uncovered, for the 4 s before the fade.
    r.wait(3.0)
    r.expect(object="SceneManager/Overlay", activeSelf=False)
    r.wait(4.0)
    r.expect(scene="MainMenu")
    r.expect(pref="HasFinishGame", value=1)
    return r.scenario("The whole level played with the touch controls: boot, menu, Play; the lamp taken and equipped, "
                      "notes read, the key, the deer, the study door, the statue's stare waking Nodreth, who is seen "
                      "and hunts; the cellar, the song, the gate, out before the song ends; back in the menu with "
                      "the finished game stored.", "Start")


def deaths():
    r = Route(START, 0.0, first_frame=LEVEL_FRAME + 70)
    boot(r)
    to_the_statue(r, everything=False)
    face_nodreth(r, seconds=6.0)
    r.expect(object="LevelHud/DeathScreen", activeSelf=True)
    r.expect(object="Player", type="PlayerControll", field="m_playerCanBeContolling", value=False)
    r.tap("LevelHud/DeathScreen/Continue").wait(0.5)
    r.expect(object="LevelHud/DeathScreen", activeSelf=False)
    r.expect(object="Player", type="PlayerControll", field="m_playerCanBeContolling", value=True)
    # Run a few steps clear of its reach and stand: it follows and catches the player again.
    r.turn(180).run().walk(3.0).stroll().wait(4.0)
    r.expect(object="LevelHud/DeathScreen", activeSelf=True)
    r.expect(trace={"event": "sceneEvent", "object": "LevelFlow", "field": "m_onDead"}, count=2)
    r.tap("LevelHud/DeathScreen/TryAgain")
    r.wait(6.0)
    r.expect(trace={"event": "sceneLoaded", "scene": "Interior-1"}, count=2)
    r.expect(object="House/Hall/Lamp", activeSelf=True)
    # A fresh level: the player stands at the start again.
    again = Route(START, 0.0, first_frame=r.frame)
    again.steps = r.steps
    to_the_statue(again, everything=False)
    face_nodreth(again, seconds=6.0)
    again.expect(object="LevelHud/DeathScreen", activeSelf=True)
    again.tap("LevelHud/DeathScreen/MainMenu").wait(6.0)
    again.expect(scene="MainMenu")
    return again.scenario("Caught by Nodreth, continue in place, caught again; try again loads a fresh level; caught; "
                          "back to the main menu.", "Start")


def song_over():
    r = Route(START, 0.0, first_frame=LEVEL_FRAME + 70)
    boot(r)
    to_the_statue(r, everything=False)
    r.path((1.5, 0, 11.0), (0, 0, 11.0))
    to_the_cellar(r)
    r.wait(92.0)
    r.expect(object="LevelHud/SongOver", activeSelf=True)
    r.expect(trace={"event": "log", "text": "Song end: game over!"}, count=1)
    r.expect(pref="HasFinishGame", value=None)
    return r.scenario("The song ends before the player is out: game over.", "Start")


def pictures():
    """A windowed run: the screenshots a player would remember, checked by a test."""
    r = Route(START, 0.0, first_frame=10)
    r.call("Player/Camera/Lamp", "Engine::Light", "SetEnabled", True).wait(0.3)
    r.step(step="screenshot", file="level-hall.png").wait(0.2)
    r.path((0, 0, 5.0), (0, 0, 11.0), (-2.6, 0, 11.0))
    r.face((-5.4, 0, 8.8)).wait(1.2)
    r.step(step="screenshot", file="level-deer.png").wait(0.2)
    r.path((-1.0, 0, 11.0), (0, 0, 11.0))
    r.face((0, 0, 19.2))
    r.call(NODRETH, SPAWNER, "AwakeNodreth")
    r.wait(3.8 + 1.4)  # it glides to its post, starts watching, is seen and comes
    r.step(step="screenshot", file="level-nodreth.png").wait(0.2)
    r.call("LevelFlow", "Systems::GameManager::GameManager", "PlayerDead").wait(0.3)
    r.step(step="screenshot", file="level-death.png").wait(0.2)
    r.call("LevelFlow", "Systems::GameManager::GameManager", "ShowRewardAd")
    r.call("LevelHud/Escaped", "SceneObject", "SetActive", True).wait(0.3)
    r.step(step="screenshot", file="level-escape.png").wait(0.2)
    return r.scenario("Pictures of the level in a window: the hall under the lamp, the deer laughing in the kitchen, "
                      "Nodreth at the end of the corridor, the death screen, the escape.", "Interior-1")


def menu_picture():
    r = Route(START, 0.0, first_frame=150)
    r.step(step="screenshot", file="level-menu.png").wait(0.2)
    return r.scenario("The main menu after the boot's fades, in a window.", "Start")


def main():
    scenekit.options(__doc__)
    write(os.path.join(OUT, "window_level_pictures.json"), pictures())
    write(os.path.join(OUT, "window_menu_picture.json"), menu_picture())
    write(os.path.join(OUT, "level_escape.json"), escape())
    write(os.path.join(OUT, "level_deaths.json"), deaths())
    write(os.path.join(OUT, "level_song_over.json"), song_over())
    return scenekit.finish()


if __name__ == "__main__":
    sys.exit(main())
