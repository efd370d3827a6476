"""The house of "Interior-1": rooms, doorways, stairs.

Ground floor (y = 0, ceilings at 3 m), +z is north:
  Hall      x -3..3,    z 0..6      the way in; the front door is locked
  Corridor  x -1..1,    z 6..18     the kitchen to the west, the study to the east
  Kitchen   x -7..-1,   z 8..14     tiled; the cellar door in its west wall
  Study     x 1..7,     z 8..14     behind a locked door
  Bedroom   x -3..3,    z 18..24    where Nodreth sleeps
  Stairwell x -12..-7,  z 9.5..12.5 a flight down to the cellar (2.6 m)
  Cellar    x -20..-12, z 5..17     at y = -2.6; a gate in its west wall
  Passage   x -23..-20, z 5.6..7.4  the way out, once the gate is up
"""
from house import House, Room

CELLAR_Y = -2.6

LOOKS = {
    # look: (material, surface kind the feet hear, or None)
    "Floorboards": ("materials/Floorboards.json", "surfaces/Wood.json"),
    "Tiles": ("materials/ConcreteFloor.json", "surfaces/Concrete.json"),
    "Concrete": ("materials/ConcreteFloor.json", "surfaces/Concrete.json"),
    "Wallpaper": ("materials/Wallpaper.json", None),
    "Plaster": ("materials/PlasterWall.json", None),
    "CellarWall": ("materials/CellarWall.json", None),
    "Ceiling": ("materials/Ceiling.json", None),
    "Stairs": ("materials/WoodDark.json", "surfaces/Wood.json"),
}


DOOR_W = 1.3  # the house's doorways: wide enough for a hurried player and the monster


def rooms():
    hall = Room("Hall", -3, 0, 3, 6, floor="Floorboards", wall="Wallpaper")
    hall.opening("n", 0.0, DOOR_W).opening("s", 0.0, DOOR_W)   # the corridor; the locked front door
    corridor = Room("Corridor", -1, 6, 1, 18, floor="Floorboards", wall="Plaster")
    corridor.opening("s", 0.0, DOOR_W).opening("n", 0.0, DOOR_W).opening("w", 11.0, DOOR_W).opening("e", 11.0, DOOR_W)
    kitchen = Room("Kitchen", -7, 8, -1, 14, floor="Tiles", wall="Plaster")
    kitchen.opening("e", 11.0, DOOR_W).opening("w", 11.0, DOOR_W)
    study = Room("Study", 1, 8, 7, 14, floor="Floorboards", wall="Wallpaper")
    study.opening("w", 11.0, DOOR_W)
    bedroom = Room("Bedroom", -3, 18, 3, 24, floor="Floorboards", wall="Wallpaper")
    bedroom.opening("s", 0.0, DOOR_W)
    # The stairwell runs from the cellar floor to the ground floor's ceiling;
    # the flight is its floor, apart from the bottom landing.
    stairwell = Room("Stairwell", -12, 9.5, -7, 12.5, floor="Concrete", wall="Plaster", y=CELLAR_Y,
                     height=3.0 - CELLAR_Y)
    stairwell.opening("e", 11.0, DOOR_W, bottom=-CELLAR_Y).opening("w", 11.0, 1.6)
    cellar = Room("Cellar", -20, 5, -12, 17, floor="Concrete", wall="CellarWall", y=CELLAR_Y, height=2.6)
    cellar.opening("e", 11.0, 1.6).opening("w", 6.5, DOOR_W)
    # The way out: a short passage behind the cellar's gate.
    outside = Room("Passage", -23, 5.6, -20, 7.4, floor="Concrete", wall="CellarWall", y=CELLAR_Y, height=2.4)
    outside.opening("e", 6.5, DOOR_W)
    return {r.name: r for r in (hall, corridor, kitchen, study, bedroom, stairwell, cellar, outside)}


STAIR_TOP, STAIR_BOTTOM = -8.0, -11.5  # x of the flight's ends


def build_house():
    house = House(LOOKS)
    for room in rooms().values():
        house.add_room(room)
    # The top landing and the flight: steps for the eye, a ramp for the feet
    # and the navigation mesh (36 degrees, under the climbable limit).
    house.box("StairLanding", "Stairs", (STAIR_TOP, -0.2, 9.62), (-7.0, 0.0, 12.38))
    steps = 10
    for i in range(steps):
        x0 = STAIR_TOP + (STAIR_BOTTOM - STAIR_TOP) * i / steps
        x1 = STAIR_TOP + (STAIR_BOTTOM - STAIR_TOP) * (i + 1) / steps
        top = CELLAR_Y * (i + 1) / steps
        house.box("Step%d" % i, "Stairs", (x1, CELLAR_Y, 10.1), (x0, top, 11.9), collide=False)
    return house


def stair_ramp():
    """The invisible slope the player and the monster walk on."""
    import math
    dx, dy = STAIR_BOTTOM - STAIR_TOP, CELLAR_Y
    length = math.hypot(dx, dy)
    angle = math.degrees(math.atan2(-dy, -dx))  # rises towards +x
    centre = ((STAIR_TOP + STAIR_BOTTOM) / 2, CELLAR_Y / 2 - 0.05, 11.0)
    return centre, (length, 0.1, 1.8), (0.0, 0.0, angle)
