"""Writes scenarios that play a level with the touch controls, as a person
would: a finger on the left half holds the joystick forward to walk, drags
on the right half turn the view, taps press on-screen buttons.

A route is a list of moves from a known start. The compiler keeps the
player's expected position and heading (the walk is exact: speed x time,
no acceleration) and turns each move into timed pointer steps, so routes are
written as places to go ("walk to the kitchen door") rather than as pixels.

The numbers below are the game's own: walk speed 1.0 x stride rate 1.95 =
1.95 m/s; a camera drag turns dx x sensitivity x frame time degrees.
"""
import json
import math

import scenekit

FRAME = 1.0 / 30.0
WALK = 1.0 * 1.95          # metres per second
RUN = 1.8 * 1.95
SENSITIVITY = 20           # the stored default
STICK = (320, 300)         # where the thumb goes down (left half, screen pixels, origin bottom left)
STICK_FULL = 260           # pixels above the press: past the background's 220, full forward
LOOK = (960, 360)          # where the looking finger goes down (right half)


class Route:
    EYE = 1.1 + 0.7 - 0.12  # the camera above the floor: the body's centre, the camera's offset, less the mover's rest

    def __init__(self, position, yaw, first_frame=15, floor=0.0):
        self.x, self.z = position[0], position[2]
        self.floor = floor
        self.yaw = yaw
        self.pitch = 0.0  # degrees, positive looks down
        self.speed = WALK
        self.frame = first_frame
        self.steps = []

    # ---- primitives --------------------------------------------------------
    def at(self, step, frame=None):
        step = dict(step)
        step["frame"] = self.frame if frame is None else frame
        self.steps.append(step)
        return step

    def wait(self, seconds):
        self.frame += max(1, round(seconds / FRAME))
        return self

    def turn(self, degrees):
        """Turns the view by `degrees` (positive to the right) with one drag per 30 degrees."""
        self.yaw += self._drag(degrees, 1, 0)
        return self

    def tilt(self, degrees):
        """Tilts the view down by `degrees` (negative looks up): vertical drags on the right half."""
        self.pitch += self._drag(degrees, 0, -1)
        return self

    def _drag(self, degrees, across, down):
        """Camera drags of at most 30 degrees each, `across`/`down` pixels per
        pixel of the move; gives the degrees the drags turn."""
        per_pixel = SENSITIVITY * FRAME
        left, done = degrees, 0.0
        while abs(left) > 1e-6:
            part = max(-30.0, min(30.0, left))
            pixels = round(part / per_pixel)
            if pixels == 0:
                break
            end = [LOOK[0] + across * pixels, LOOK[1] + down * pixels]
            self.at({"step": "pointerDown", "position": list(LOOK), "id": 2})
            self.frame += 1
            self.at({"step": "drag", "position": end, "id": 2})
            self.frame += 1
            self.at({"step": "pointerUp", "position": end, "id": 2})
            self.frame += 1
            left -= pixels * per_pixel
            done += pixels * per_pixel
        return done

    def look_at(self, point):
        """Turns and tilts so the middle of the view rests on `point`."""
        self.face(point)
        distance = math.hypot(point[0] - self.x, point[2] - self.z)
        want = math.degrees(math.atan2(self.floor + self.EYE - point[1], distance))
        return self.tilt(want - self.pitch)

    def level(self):
        return self.tilt(-self.pitch)

    def face(self, point):
        want = math.degrees(math.atan2(point[0] - self.x, point[2] - self.z))
        delta = (want - self.yaw + 180.0) % 360.0 - 180.0
        return self.turn(delta)

    def walk(self, metres):
        """Holds the joystick fully forward for as many frames as `metres` takes."""
        frames = max(1, round(metres / (self.speed * FRAME)))
        self.at({"step": "pointerDown", "position": list(STICK), "id": 1})
        self.frame += 1
        self.at({"step": "drag", "position": [STICK[0], STICK[1] + STICK_FULL], "id": 1})
        self.frame += frames
        self.at({"step": "pointerUp", "position": [STICK[0], STICK[1] + STICK_FULL], "id": 1})
        self.frame += 2
        walked = frames * self.speed * FRAME
        self.x += math.sin(math.radians(self.yaw)) * walked
        self.z += math.cos(math.radians(self.yaw)) * walked
        return self

    def go(self, point):
        self.face(point)
        return self.walk(math.hypot(point[0] - self.x, point[2] - self.z))

    def path(self, *points):
        for p in points:
            self.go(p)
        return self

    def run(self):
        self.tap("Hud/PaceButtons/Run")
        self.speed = RUN
        return self

    def stroll(self):
        self.tap("Hud/PaceButtons/Walk")
        self.speed = WALK
        return self

    def tap(self, path):
        self.at({"step": "tap", "object": path})
        self.frame += 3
        return self

    def call(self, obj, type_name, method, argument=None):
        step = {"step": "call", "object": obj, "type": type_name, "method": method}
        if argument is not None:
            step["argument"] = argument
        self.at(step)
        self.frame += 1
        return self

    def expect(self, **kwargs):
        kwargs["step"] = "expect"
        self.at(kwargs)
        return self

    def step(self, **kwargs):
        self.at(kwargs)
        return self

    def scenario(self, description, scene, device=None):
        return {"description": description, "scene": scene,
                "device": device or {"language": "en", "seed": 7, "frameTime": FRAME,
                                     "prefs": {"CameraSensX": SENSITIVITY, "CameraSensY": SENSITIVITY}},
                "steps": self.steps + [{"frame": self.frame + 1, "step": "stop"}]}


def write(path, document):
    """One step per line, as the hand-written scenarios are."""
    scenekit.write_text(path, scenekit.one_step_a_line(document))
