"""Turns rooms with doorways into a house: textured meshes for the eye and
box colliders for the body and the navigation mesh.

Every wall, floor and ceiling is a box. A room's boxes that share a look
are merged into one mesh asset (one draw), with texture coordinates in world
metres so wallpaper and floorboards keep their size on every wall. Merging
room by room rather than across the house keeps each draw's bounds small:
the renderer lights a draw only with the lights whose range meets them. Each box also gets
a collider object; floors carry the surface kind the player's feet read.
"""
from scenekit import comp, obj, r, write_json

WALL = 0.12        # metres, each room's own wall thickness (two meet at a shared wall)
HEIGHT = 3.0       # floor to ceiling
DOOR_W = 1.1
DOOR_H = 2.2
TILE = 1.6         # metres of surface one texture repeat covers


class Room:
    def __init__(self, name, x0, z0, x1, z1, floor="Wood", wall="Wallpaper", y=0.0, height=HEIGHT,
                 ceiling=True, walls="nsew"):
        self.name, self.x0, self.z0, self.x1, self.z1 = name, x0, z0, x1, z1
        self.floor, self.wall, self.y, self.height = floor, wall, y, height
        self.ceiling = ceiling
        self.walls = walls          # which sides have a wall at all
        self.openings = {"n": [], "s": [], "e": [], "w": []}  # (centre along the side, width, height)

    def opening(self, side, centre, width=DOOR_W, height=DOOR_H, bottom=0.0):
        """A doorway in one wall: `centre` along the wall, `bottom` above this room's floor."""
        self.openings[side].append((centre, width, height, bottom))
        return self

    @property
    def centre(self):
        return ((self.x0 + self.x1) / 2, self.y, (self.z0 + self.z1) / 2)


class House:
    def __init__(self, looks):
        # look name -> (material asset path, surface asset path or None)
        self.looks = looks
        self.boxes = {}       # (group, look) -> [(lo, hi)]; a group is a room, or a name of its own
        self.colliders = []   # (name, centre, size, look)

    def box(self, name, look, lo, hi, collide=True, group=None):
        lo, hi = [min(a, b) for a, b in zip(lo, hi)], [max(a, b) for a, b in zip(lo, hi)]
        if any(h - l <= 1e-4 for l, h in zip(lo, hi)):
            return
        self.boxes.setdefault((group or look, look), []).append((lo, hi))
        if collide:
            centre = [(l + h) / 2 for l, h in zip(lo, hi)]
            size = [h - l for l, h in zip(lo, hi)]
            self.colliders.append((name, centre, size, look))

    def add_room(self, room):
        y0, y1 = room.y, room.y + room.height
        self.box(room.name + "Floor", room.floor, (room.x0, y0 - 0.2, room.z0), (room.x1, y0, room.z1), group=room.name)
        if room.ceiling:
            self.box(room.name + "Ceiling", "Ceiling", (room.x0, y1, room.z0), (room.x1, y1 + 0.2, room.z1), group=room.name)
        sides = {
            # side: (fixed coordinate, inward sign, along axis range, axis index along)
            "s": (room.z0, +1, (room.x0, room.x1)),
            "n": (room.z1, -1, (room.x0, room.x1)),
            "w": (room.x0, +1, (room.z0, room.z1)),
            "e": (room.x1, -1, (room.z0, room.z1)),
        }
        for side, (fixed, inward, (a0, a1)) in sides.items():
            if side not in room.walls:
                continue
            cuts = sorted(room.openings[side])
            pieces, at = [], a0  # (from, to along the wall, bottom, top)
            for centre, width, height, bottom in cuts:
                pieces.append((at, centre - width / 2, y0, y1))
                pieces.append((centre - width / 2, centre + width / 2, y0 + bottom + height, y1))  # lintel
                pieces.append((centre - width / 2, centre + width / 2, y0, y0 + bottom))  # sill
                at = centre + width / 2
            pieces.append((at, a1, y0, y1))
            for i, (b0, b1, lo_y, hi_y) in enumerate(pieces):
                t0, t1 = (fixed, fixed + inward * WALL)
                name = "%sWall%s%d" % (room.name, side.upper(), i)
                if side in "sn":
                    self.box(name, room.wall, (b0, lo_y, t0), (b1, hi_y, t1), group=room.name)
                else:
                    self.box(name, room.wall, (t0, lo_y, b0), (t1, hi_y, b1), group=room.name)

    def mesh(self, group, look):
        """One mesh of a group's boxes of a look, texture coordinates in world metres."""
        vertices, normals, uvs, indices = [], [], [], []
        for lo, hi in self.boxes[(group, look)]:
            # Six faces: (normal, the two in-face axes for u and v, the fixed axis and its value)
            for axis in range(3):
                for sign in (-1, 1):
                    n = [0.0, 0.0, 0.0]
                    n[axis] = float(sign)
                    ua, va = [(2, 1), (0, 2), (0, 1)][axis]
                    value = hi[axis] if sign > 0 else lo[axis]
                    corners = []
                    for cu, cv in ((0, 0), (1, 0), (1, 1), (0, 1)):
                        p = [0.0, 0.0, 0.0]
                        p[axis] = value
                        p[ua] = hi[ua] if cu else lo[ua]
                        p[va] = hi[va] if cv else lo[va]
                        corners.append(p)
                    base = len(vertices)
                    for p in corners:
                        vertices.append(r(p))
                        normals.append(n)
                        uvs.append(r([p[ua] / TILE, p[va] / TILE]))
                    # Counter-clockwise seen from outside the box: the renderer culls back faces.
                    e1 = [corners[1][k] - corners[0][k] for k in range(3)]
                    e2 = [corners[2][k] - corners[0][k] for k in range(3)]
                    facing = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
                    if sum(f * m for f, m in zip(facing, n)) > 0:
                        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
                    else:
                        indices += [base, base + 2, base + 1, base, base + 3, base + 2]
        return {"type": "Engine::Mesh", "vertices": vertices, "normals": normals, "uvs": uvs, "indices": indices}

    def objects(self, level):
        """Writes the mesh assets under assets/levels/<level>/ and returns the scene objects."""
        drawn, bodies = [], []
        groups = []
        for group, _look in self.boxes:
            if group not in groups:
                groups.append(group)
        for group in groups:
            parts = []
            for look, (material, _surface) in self.looks.items():
                if (group, look) not in self.boxes:
                    continue
                name = look if group == look else group + look
                path = "levels/%s/%s.json" % (level, name)
                write_json(path, self.mesh(group, look), compact=True)
                parts.append(obj(look, components=[comp("Engine::MeshRenderer", m_mesh=path, m_material=material)]))
            drawn.append(parts[0] if group in self.looks and len(parts) == 1 else obj(group, children=parts))
        for name, centre, size, look in self.colliders:
            surface = self.looks[look][1]
            components = [comp("Engine::BoxCollider", m_size=size)]
            if surface:
                components.append(comp("Systems::Surface::SurfaceMaterial", m_scriptableSurfaceMaterial=surface))
            bodies.append(obj(name, position=centre, components=components))
        return [obj("Structure", children=drawn), obj("Walls", children=bodies)]
