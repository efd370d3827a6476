#!/usr/bin/env python3
"""Writes the headless runs of the encounter sandbox under tests/scenarios/:

  encounter_nodreth.json         woken by the corridor's trigger, it glides to
                                 its post, is seen at the corner, follows the
                                 player round it and catches them
  encounter_nodreth_escape.json  seen at the corner, the player runs; eight
                                 seconds into the pursuit it disappears
  encounter_scares.json          the deer laughs and leaves the key changed;
                                 the statue head, armed by the note, turns
                                 only after four unbroken seconds of close gaze

  tools/levels/gen_encounter_scenarios.py

The scene is assets/scenes/EncounterSandbox.json (gen_levels.py). Every move
goes through the touch controls (autoplay.py). The frames written in the
expectations below were measured on these routes: a run whose timing moves
fails on them, which is the point.
"""
import os
import sys

import scenekit
from autoplay import FRAME, LOOK, Route, write

OUT = "tests/scenarios"

SCENE = "EncounterSandbox"
START = (0.0, 1.1, 1.2)
CORNER = (0.0, 0, 12.9)          # where the corridor turns into the bend
NODRETH = "NodrethPost/Nodreth"
BODY = NODRETH + "/Nodreth/NodrethBody"
SPAWNER = "Systems::Nodreth::NodrethSpawner"
POST = (7.0, 0, 13.0)
# The trigger at z = 8 wakes it as the walk to the corner crosses it (frame 113).
WAKE_FRAME = 113
GLIDE_FRAMES = 112               # (1.2 - 0.09) / 0.3 s, to the first frame closer than 0.09


def spawner(r, **expected):
    for field, value in expected.items():
        r.expect(object=NODRETH, type=SPAWNER, field=field, value=value)
    return r


def raised(field, obj=NODRETH):
    return {"event": "sceneEvent", "object": obj, "field": field}


def sight_probes(r):
    r.at({"step": "probe", "object": BODY, "type": "SkinnedMeshRenderer", "field": "isVisible"})
    r.at({"step": "probe", "object": NODRETH, "type": SPAWNER, "field": "m_alreadyStartfollow"})


def to_the_corner(r):
    """Up the corridor through the wake trigger; the glide is checked on the way."""
    r.go(CORNER)
    # Half way through the glide and just before its end it is still on its way and not yet watching.
    r.at({"step": "expect", "trace": raised("m_onAwake"), "count": 1}, frame=WAKE_FRAME + 1)
    r.at({"step": "expect", "object": NODRETH, "position": [7.6, 0, 13.0], "tolerance": 0.011},
         frame=WAKE_FRAME + 60)
    r.at({"step": "expect", "object": NODRETH, "type": SPAWNER, "field": "m_isWaching", "value": False},
         frame=WAKE_FRAME + GLIDE_FRAMES - 6)
    # Within 0.09 of the post, not on it: the glide stops on the first frame closer than that.
    r.frame = max(r.frame, WAKE_FRAME + GLIDE_FRAMES + 3)
    r.expect(object=NODRETH, position=[7.045, 0, 13.0], tolerance=0.045)
    r.expect(trace=raised("m_endNodrethAwake"), count=1)
    spawner(r, m_isWaching=True, m_alreadyStartfollow=False)
    r.wait(0.5)
    r.expect(object=NODRETH, position=[7.045, 0, 13.0], tolerance=0.045)  # still: only the pursuit moves it now
    return r


def seen_at_the_corner(r):
    """Turns right, one 30-degree drag at a time, probing every frame: the body
    comes into view on the second drag and the pursuit starts on the next frame."""
    r.expect(object=BODY, type="SkinnedMeshRenderer", field="isVisible", value=False)
    dx = round(30 / (20 * FRAME))
    seen = None
    for i in range(3):
        for phase in ("pointerDown", "drag", "pointerUp"):
            sight_probes(r)
            x = LOOK[0] + (dx if phase != "pointerDown" else 0)
            r.at({"step": phase, "position": [x, LOOK[1]], "id": 2})
            if i == 1 and phase == "drag":
                seen = r.frame + 1   # the frame whose visibility pass first finds the body
            r.frame += 1
    r.yaw += 90
    for _ in range(2):
        sight_probes(r)
        r.frame += 1
    r.at({"step": "expect", "object": BODY, "type": "SkinnedMeshRenderer", "field": "isVisible", "value": True},
         frame=seen)
    r.at({"step": "expect", "object": NODRETH, "type": SPAWNER, "field": "m_alreadyStartfollow", "value": False},
         frame=seen)
    r.at({"step": "expect", "object": NODRETH, "type": SPAWNER, "field": "m_alreadyStartfollow", "value": True},
         frame=seen + 1)
    r.at({"step": "expect", "trace": raised("m_onStartFollowPlayer"), "count": 1}, frame=seen + 1)
    # The catch sleeps with the monster and wakes with the hunt.
    r.at({"step": "expect", "object": NODRETH + "/Catch", "activeSelf": False}, frame=seen)
    r.at({"step": "expect", "object": NODRETH + "/Catch", "activeSelf": True}, frame=seen + 1)
    r.frame = max(r.frame, seen + 2)
    spawner(r, m_isFollowing=True)
    r.expect(object=NODRETH, type="Animator", field="parameters", value={"walking": True})
    return seen


def track(r, seconds, every=0.25):
    """Probes the monster (and the player) while the route waits."""
    for _ in range(round(seconds / every)):
        r.step(step="probe", object=NODRETH)
        r.step(step="probe", object="Player")
        r.wait(every)
    return r


def nodreth_caught():
    r = Route(START, 0.0)
    to_the_corner(r)
    seen = seen_at_the_corner(r)
    # Away from it, down the corridor: it follows round the corner.
    r.face((0, 0, 7.5))
    r.expect(object=BODY, type="SkinnedMeshRenderer", field="isVisible", value=False)
    r.step(step="probe", object=NODRETH)
    r.walk(4.4)
    track(r, 1.0)
    # Round the corner and in the corridor behind the player.
    r.expect(object=NODRETH, position=[0.0, 0.1, 10.6], tolerance=0.6)
    # Facing it again puts it back on screen: sight does not start a second pursuit.
    r.face((0, 0, 14))
    r.expect(object=BODY, type="SkinnedMeshRenderer", field="isVisible", value=True)
    track(r, 1.5)
    r.expect(trace=raised("m_onStartFollowPlayer"), count=1)
    # Caught: the level's death screen.
    r.expect(trace=raised("m_onDead", "LevelFlow"), count=1)
    r.expect(object="LevelHud/DeathScreen", activeSelf=True)
    r.expect(object="Player", type="PlayerControll", field="m_playerCanBeContolling", value=False)
    # Its footsteps while it came, right foot first.
    r.expect(trace={"event": "sound", "object": NODRETH, "clip": "monster_step_right"}, count=5)
    r.expect(trace={"event": "sound", "object": NODRETH, "clip": "monster_step_left"}, count=4)
    # The catch came first: eight seconds into the pursuit nothing disappears.
    r.frame = max(r.frame, seen + round(9.0 / FRAME))
    r.expect(trace=raised("m_onNodrethDisappears"), count=0)
    r.expect(object=NODRETH, activeSelf=True)
    return r.scenario("Nodreth, woken by the corridor's trigger, glides 1.2 units to its post in about 3.7 s and "
                      "stops within 0.09 of it; seen at the corner, it pursues from the next frame and sight never "
                      "starts it again; it follows the player round the corner, footsteps right then left, and "
                      "catches them: the death screen; the disappearance the catch came before never happens.",
                      SCENE)


def nodreth_escape():
    r = Route(START, 0.0)
    to_the_corner(r)
    r.run()
    seen = seen_at_the_corner(r)
    # Down the corridor and into the far corner of the first room, clear of the deer's trigger.
    r.path((0, 0, 6.6), (0.3, 0, 1.2), (-2.45, 0, 0.5))
    track(r, 3.0)
    # Just before and just after eight seconds of pursuit.
    r.at({"step": "expect", "object": NODRETH, "activeSelf": True}, frame=seen + 1 + round(8.0 / FRAME) - 2)
    r.at({"step": "expect", "trace": raised("m_onNodrethDisappears"), "count": 0},
         frame=seen + 1 + round(8.0 / FRAME) - 2)
    r.at({"step": "expect", "object": NODRETH, "activeSelf": False}, frame=seen + 1 + round(8.0 / FRAME) + 1)
    r.at({"step": "expect", "trace": raised("m_onNodrethDisappears"), "count": 1},
         frame=seen + 1 + round(8.0 / FRAME) + 1)
    r.frame = max(r.frame, seen + round(10.0 / FRAME))
    r.expect(trace=raised("m_onDead", "LevelFlow"), count=0)
    r.expect(trace=raised("m_onNodrethDisappears"), count=1)
    return r.scenario("Seen at the corner, Nodreth pursues; the player runs back to the first room and keeps away; "
                      "eight seconds into the pursuit it disappears.", SCENE)


DEER = "RoomA/Deer"
DEER_TYPE = "Systems::Others::Deer::DeerController"
KEY = "RoomA/Table/Key"
STATUE = "RoomA/Statue"
STATUE_TYPE = "Systems::Others::HeadStatueController"
HEAD = (2.3, 1.62, 4.4)
NOTE = (2.3, 0.77, 1.6)
# The walk towards the deer enters its trigger on this frame.
DEER_FRAME = 42


def statue(r, **expected):
    for field, value in expected.items():
        step = {"object": STATUE, "type": STATUE_TYPE, "field": field, "value": value}
        if isinstance(value, float):
            step["tolerance"] = 0.05
        r.expect(**step)
    return r


def scares():
    r = Route(START, 0.0)
    # The monster sleeps through this run: nothing here crosses its trigger.
    r.expect(object="RoomA/Table/Key", type="MeshRenderer", field="m_material", value=None)
    r.step(step="probe", object=STATUE + "/HeadPivot")
    r.go((-1.6, 0, 3.0))
    r.expect(trace=raised("m_onTrigger", "RoomA/DeerTrigger"), count=1)
    r.expect(trace=raised("m_onStartLaught", DEER), count=1)
    r.expect(object=DEER, type="Animator", field="parameters", value={"laught": True})
    r.expect(trace={"event": "sound", "object": DEER + "/Laugh", "clip": "deer_laugh"}, count=1)
    r.face((-2.3, 1.5, 4.7)).wait(0.5)
    r.step(step="probe", object=DEER + "/Deer/Hips/Spine/Chest/Neck/Head")
    # Eight seconds of laughter, then silence and the key gone cold.
    r.at({"step": "expect", "object": DEER, "type": "Animator", "field": "parameters", "value": {"laught": True}},
         frame=DEER_FRAME + round(8.0 / FRAME) - 2)
    r.at({"step": "expect", "object": KEY, "type": "MeshRenderer", "field": "m_material", "value": None},
         frame=DEER_FRAME + round(8.0 / FRAME) - 2)
    r.at({"step": "expect", "object": DEER, "type": "Animator", "field": "parameters", "value": {"laught": False}},
         frame=DEER_FRAME + round(8.0 / FRAME) + 1)
    r.at({"step": "expect", "object": KEY, "type": "MeshRenderer", "field": "m_material",
          "value": "materials/KeyCold.json"}, frame=DEER_FRAME + round(8.0 / FRAME) + 1)
    r.at({"step": "expect", "trace": raised("m_onStopLaug", DEER), "count": 1},
         frame=DEER_FRAME + round(8.0 / FRAME) + 1)

    # The statue counts nothing until the note is read.
    r.level().go((1.0, 0, 3.6))
    r.look_at(HEAD).wait(1.0)
    statue(r, IsChecking=False, m_currentTimeSeing=0.0)
    r.level().go((1.1, 0, 1.6))
    r.look_at(NOTE).wait(0.3).tap("Play/Prompt").wait(0.4)
    r.expect(object="Play/Note", activeSelf=True)
    r.tap("Play/Note/Close")
    statue(r, IsChecking=True)
    r.expect(trace=raised("m_onReadNoteFirstTime", STATUE), count=1)
    # From 3.5 units away the gaze never reaches it.
    r.level().go((-1.2, 0, 4.4))
    r.look_at(HEAD).wait(5.0)
    statue(r, m_currentTimeSeing=0.0, m_alreadyReact=False)
    # Close by: a level look at the head (the ray from the eye passes 0.06
    # above its centre, well inside it), away to the left and back with one
    # drag, so that the gaze starts on a known frame: the one after that drag.
    r.level().path((0.3, 0, 3.0), (0.3, 0, 4.4))
    r.face(HEAD).turn(-25)
    statue(r, m_currentTimeSeing=0.0)
    r.turn(25)
    on = r.frame - 1
    # 3.9 s of gaze, a glance away and 3.9 s more: nothing.
    r.frame = on + round(3.9 / FRAME)
    statue(r, m_currentTimeSeing=3.9, m_alreadyReact=False)
    r.turn(20)
    statue(r, m_currentTimeSeing=0.0)
    r.turn(-20)
    on = r.frame - 1
    for _ in range(3):
        r.step(step="probe", object=STATUE, type=STATUE_TYPE, field="m_currentTimeSeing")
        r.wait(FRAME)
    r.frame = on + round(3.9 / FRAME)
    statue(r, m_currentTimeSeing=3.9, m_alreadyReact=False)
    r.expect(trace=raised("m_onInvokeReact", STATUE), count=0)
    # Unbroken, it reacts once the summed steps reach four seconds, and turns its head to the player.
    r.frame = on + round(4.1 / FRAME)
    statue(r, m_alreadyReact=True)
    r.expect(trace=raised("m_onInvokeReact", STATUE), count=1)
    r.wait(0.6)
    r.step(step="probe", object=STATUE + "/HeadPivot")
    r.step(step="probe", object="Player")
    r.level().go((0.3, 0, 3.2))
    r.step(step="probe", object=STATUE + "/HeadPivot")
    r.expect(trace=raised("m_onInvokeReact", STATUE), count=1)
    r.expect(trace={"event": "sceneEvent", "object": "NodrethPost/Nodreth", "field": "m_onAwake"}, count=0)
    return r.scenario("The deer laughs when the player steps near: eight seconds, then silence and the key on its "
                      "table shows the cold material. The statue head counts nothing until the note is read; from "
                      "3.5 units it never reacts; 3.9 s of close gaze, a glance away and 3.9 s more do nothing; "
                      "four unbroken seconds make it react once and turn its head to the player.", SCENE)


PICTURE = "RoomB/SlamDoor/Hinge/Picture"
PICTURE_AT = [15.72, 1.3, 15.0]   # where the scene places it, in front of the shut leaf


def slam():
    r = Route(START, 0.0)
    # The monster is not part of this run (dormant in the bend, it would bar the way).
    for sleeper in ("NodrethPost", "WakeTrigger"):
        r.at({"step": "call", "object": sleeper, "type": "SceneObject", "method": "SetActive", "argument": False},
             frame=2)
    # Hung on the door's hinge as the scene starts, it swung open with the leaf.
    r.at({"step": "probe", "object": PICTURE}, frame=3)
    r.expect(object="RoomB/SlamDoor", type="Animator", field="parameters", value={"IsOpen": True})
    r.path(CORNER, (11.6, 0, 13.0))
    # Through the doorway the watcher in the wall by the door was armed and seen.
    r.expect(trace=raised("m_onTrigger", "RoomB/ArmSlam"), count=1)
    r.expect(object="RoomB/DoorWatcher", activeSelf=True)
    r.expect(trace=raised("m_onBecameVisible", "RoomB/DoorWatcher"), count=1)
    r.expect(object="RoomB/SlamTimer", activeSelf=False)
    r.wait(0.5)
    # Turned back to the doorway: out of sight, and a moment later the door slams.
    r.face((8, 0, 13.0))
    r.expect(trace=raised("m_onBecameInvisible", "RoomB/DoorWatcher"), count=1)
    r.wait(1.2)
    r.expect(trace=raised("m_onElapsed", "RoomB/SlamTimer"), count=1)
    r.expect(trace={"event": "sound", "clip": "door_slam"}, count=1)
    r.expect(object="RoomB/SlamDoor", type="Animator", field="parameters", value={"IsOpen": False})
    # Shut, the leaf brings the picture back where the scene placed it.
    r.expect(object=PICTURE, position=PICTURE_AT, tolerance=0.001)
    # Looked at and away again: the door stays shut.
    r.face((15, 0, 15)).wait(0.5).face((8, 0, 13.0)).wait(1.5)
    r.expect(trace=raised("m_onBecameInvisible", "RoomB/DoorWatcher"), count=1)
    r.expect(trace=raised("m_onElapsed", "RoomB/SlamTimer"), count=1)
    return r.scenario("The far room's cupboard door stands open with a picture hung on its leaf (moved under the "
                      "hinge as the scene starts); once the player has walked in and seen it, turning away slams "
                      "it, once, and the shut leaf brings the picture back where the scene placed it.", SCENE)


def ordered(document):
    """Steps run in file order, each once due: expectations placed at earlier
    frames than the move written before them go back where they belong."""
    document["steps"].sort(key=lambda step: step["frame"])
    return document


def main():
    scenekit.options(__doc__)
    write(os.path.join(OUT, "encounter_nodreth.json"), ordered(nodreth_caught()))
    write(os.path.join(OUT, "encounter_nodreth_escape.json"), ordered(nodreth_escape()))
    write(os.path.join(OUT, "encounter_scares.json"), ordered(scares()))
    write(os.path.join(OUT, "encounter_slam.json"), ordered(slam()))
    return scenekit.finish()


if __name__ == "__main__":
    sys.exit(main())
