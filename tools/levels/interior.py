"""The house of "Interior-1": rooms, doorways, stairs, furniture and lights.

Ground floor (y = 0, ceilings at 3 m), +z is north:
  Hall      x -3..3,   z 0..6     the way in; the front door is locked
  Corridor  x -1..1,   z 6..18    kitchen to the west, study to the east
  Kitchen   x -7..-1,  z 8..14    tiled floor
  Study     x 1..7,    z 8..14
  Bedroom   x -3..3,   z 18..24
  Stairwell x -6..-1,  z 15..18   a flight down to the cellar (2.6 m)
  Cellar    x -12..-6, z 12..22   at y = -2.6; the way out at its west end
"""
from house import DOOR_H, House, Room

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


def rooms():
    hall = Room("Hall", -3, 0, 3, 6, floor="Floorboards", wall="Wallpaper")
    hall.opening("n", 0.0).opening("s", 0.0)   # the corridor; the locked front door
    corridor = Room("Corridor", -1, 6, 1, 18, floor="Floorboards", wall="Plaster")
    corridor.opening("s", 0.0).opening("n", 0.0).opening("w", 11.0).opening("e", 11.0).opening("w", 16.5)
    kitchen = Room("Kitchen", -7, 8, -1, 14, floor="Tiles", wall="Plaster")
    kitchen.opening("e", 11.0)
    study = Room("Study", 1, 8, 7, 14, floor="Floorboards", wall="Wallpaper")
    study.opening("w", 11.0)
    bedroom = Room("Bedroom", -3, 18, 3, 24, floor="Floorboards", wall="Wallpaper")
    bedroom.opening("s", 0.0)
    # The stairwell runs from the cellar floor to the ground floor's ceiling;
    # the ramp is its floor, so it has none of its own apart from the bottom landing.
    stairwell = Room("Stairwell", -6, 15, -1, 18, floor="Concrete", wall="Plaster", y=CELLAR_Y,
                     height=3.0 - CELLAR_Y)
    stairwell.opening("e", 16.5, bottom=-CELLAR_Y).opening("w", 16.5, width=1.6)
    cellar = Room("Cellar", -12, 12, -6, 22, floor="Concrete", wall="CellarWall", y=CELLAR_Y, height=2.6)
    cellar.opening("e", 16.5, width=1.6).opening("w", 17.0)
    return {r.name: r for r in (hall, corridor, kitchen, study, bedroom, stairwell, cellar)}


def build_house():
    house = House(LOOKS)
    for room in rooms().values():
        house.add_room(room)
    # The top landing and the flight: steps for the eye, a ramp for the feet
    # and the navigation mesh (36 degrees, under the climbable limit).
    house.box("StairLanding", "Stairs", (-2.0, -0.2, 15.12), (-1.0, 0.0, 17.88))
    steps = 10
    run_from, run_to = -2.0, -5.5
    for i in range(steps):
        x0 = run_from + (run_to - run_from) * i / steps
        x1 = run_from + (run_to - run_from) * (i + 1) / steps
        top = CELLAR_Y * (i + 1) / steps
        house.box("Step%d" % i, "Stairs", (x1, CELLAR_Y, 15.6), (x0, top, 17.4), collide=False)
    return house


def stair_ramp():
    """The invisible slope the player and the monster walk on."""
    import math
    dx, dy = -5.5 - -2.0, CELLAR_Y
    length = math.hypot(dx, dy)
    angle = math.degrees(math.atan2(-dy, -dx))  # rises towards +x
    centre = ((-2.0 + -5.5) / 2, CELLAR_Y / 2 - 0.05, 16.5)
    return centre, (length, 0.1, 1.8), (0.0, 0.0, angle)
