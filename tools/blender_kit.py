"""Building blocks for the model generators that run inside Blender (background mode).

Meshes are assembled from simple parts (tapered tubes, boxes, ellipsoids) with
their own texture coordinates and, for characters, per-vertex bone weights, so
nothing depends on Blender's automatic unwrapping or weighting: the same script
gives the same file.

Characters face -Y in Blender, which the glTF exporter turns into +Z; their
right side is at -X, so bones ending in ".R" sit at negative X.
"""
import math

import bpy
from mathutils import Quaternion, Vector

FPS = 30


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    return scene


# ---- materials ----------------------------------------------------------------

def material(name, colour, roughness=0.8, metallic=0.0, emission=None, strength=1.0, image=None, alpha=None):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    nodes = mat.node_tree.nodes
    bsdf = nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*colour, 1.0)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Metallic"].default_value = metallic
    if emission is not None:
        bsdf.inputs["Emission"].default_value = (*emission, 1.0)
        bsdf.inputs["Emission Strength"].default_value = strength
    if alpha is not None:
        bsdf.inputs["Alpha"].default_value = alpha
        mat.blend_method = "BLEND"
    if image is not None:
        tex = nodes.new("ShaderNodeTexImage")
        tex.image = image
        mat.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    mat.diffuse_color = (*colour, 1.0)
    return mat


def load_image(path, size=None, name=None):
    """Loads one of our own textures, optionally scaled down, and packs it so the .glb carries it."""
    img = bpy.data.images.load(path)
    if name:
        img.name = name
    if size and img.size[0] > size:
        img.scale(size, size)
    img.pack()
    return img


# ---- mesh assembly -------------------------------------------------------------

class Builder:
    """Collects vertices, faces (with a material slot and corner UVs) and bone weights."""

    def __init__(self):
        self.verts = []
        self.weights = []
        self.faces = []
        self.face_mats = []
        self.face_uvs = []
        self.smooth = []

    def vert(self, p, weights=None):
        self.verts.append(tuple(p))
        self.weights.append(weights or {})
        return len(self.verts) - 1

    def face(self, idx, uvs, mat=0, smooth=True):
        self.faces.append(tuple(idx))
        self.face_uvs.append(uvs)
        self.face_mats.append(mat)
        self.smooth.append(smooth)

    def tube(self, p0, p1, r0, r1, sides=8, rings=3, mat=0, bone=None, parent=None, blend=0.3, cap=True,
             squash=(1.0, 1.0), smooth=True, twist=0.0):
        """A tapered tube from p0 to p1; radii may be pairs (x, y) for oval sections.

        Vertices near p0 share their weight with `parent`, so the joint bends softly."""
        p0, p1 = Vector(p0), Vector(p1)
        axis = (p1 - p0)
        length = axis.length
        axis.normalize()
        ref = Vector((0, 0, 1)) if abs(axis.z) < 0.9 else Vector((0, 1, 0))
        side = axis.cross(ref).normalized()
        up = side.cross(axis).normalized()
        rows = []
        for r in range(rings + 1):
            v = r / rings
            rad = r0 + (r1 - r0) * v
            centre = p0 + axis * (length * v)
            w = {}
            if bone:
                b = 0.5 * max(0.0, 1.0 - v / blend) if parent else 0.0
                w = {bone: 1.0 - b}
                if b > 0.0:
                    w[parent] = b
            row = []
            for s in range(sides):
                a = 2 * math.pi * s / sides + twist
                off = side * (math.cos(a) * rad * squash[0]) + up * (math.sin(a) * rad * squash[1])
                row.append(self.vert(centre + off, dict(w)))
            rows.append(row)
        for r in range(rings):
            for s in range(sides):
                s2 = (s + 1) % sides
                u0, u1 = s / sides, (s + 1) / sides
                v0, v1 = r / rings, (r + 1) / rings
                self.face((rows[r][s], rows[r][s2], rows[r + 1][s2], rows[r + 1][s]),
                          [(u0, v0), (u1, v0), (u1, v1), (u0, v1)], mat, smooth)
        if cap:
            for row, flip in ((rows[0], True), (rows[-1], False)):
                idx = list(reversed(row)) if flip else row
                uvs = [(0.5 + 0.5 * math.cos(2 * math.pi * k / sides), 0.5 + 0.5 * math.sin(2 * math.pi * k / sides))
                       for k in range(sides)]
                self.face(idx, uvs, mat, smooth)

    def ellipsoid(self, centre, radii, segs=8, rings=6, mat=0, bone=None, smooth=True):
        c = Vector(centre)
        w = {bone: 1.0} if bone else {}
        top = self.vert(c + Vector((0, 0, radii[2])), dict(w))
        bottom = self.vert(c - Vector((0, 0, radii[2])), dict(w))
        grid = []
        for r in range(1, rings):
            th = math.pi * r / rings
            row = []
            for s in range(segs):
                ph = 2 * math.pi * s / segs
                p = c + Vector((radii[0] * math.sin(th) * math.cos(ph), radii[1] * math.sin(th) * math.sin(ph),
                                radii[2] * math.cos(th)))
                row.append(self.vert(p, dict(w)))
            grid.append(row)
        for s in range(segs):
            s2 = (s + 1) % segs
            u0, u1 = s / segs, (s + 1) / segs
            self.face((top, grid[0][s], grid[0][s2]), [(u0, 1.0), (u0, 1 - 1 / rings), (u1, 1 - 1 / rings)], mat, smooth)
            self.face((bottom, grid[-1][s2], grid[-1][s]), [(u0, 0.0), (u1, 1 / rings), (u0, 1 / rings)], mat, smooth)
            for r in range(len(grid) - 1):
                v0, v1 = 1 - (r + 1) / rings, 1 - (r + 2) / rings
                self.face((grid[r][s], grid[r + 1][s], grid[r + 1][s2], grid[r][s2]),
                          [(u0, v0), (u0, v1), (u1, v1), (u1, v0)], mat, smooth)

    def box(self, centre, size, mat=0, bone=None, uv_scale=1.0, smooth=False, taper=1.0, uv_swap=False):
        """An axis-aligned box; UVs are planar per face in metres x uv_scale, so textures keep their scale.

        taper < 1 narrows the top face (for legs and the plinth); uv_swap turns the grain of a wood
        texture from along the width to along the height."""
        cx, cy, cz = centre
        hx, hy, hz = (s / 2 for s in size)
        w = {bone: 1.0} if bone else {}

        def corner(sx, sy, sz):
            k = taper if sz > 0 else 1.0
            return (cx + sx * hx * k, cy + sy * hy * k, cz + sz * hz)

        quads = [
            ((-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1), (0, 2)),   # front (-Y)
            ((1, 1, -1), (-1, 1, -1), (-1, 1, 1), (1, 1, 1), (0, 2)),       # back
            ((1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1), (1, 2)),       # +X
            ((-1, 1, -1), (-1, -1, -1), (-1, -1, 1), (-1, 1, 1), (1, 2)),   # -X
            ((-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1), (0, 1)),       # top
            ((-1, 1, -1), (1, 1, -1), (1, -1, -1), (-1, -1, -1), (0, 1)),   # bottom
        ]
        for *cs, (a, b) in quads:
            pts = [corner(*c) for c in cs]
            idx = [self.vert(p, dict(w)) for p in pts]
            if uv_swap:
                a, b = b, a
            uvs = [(p[a] * uv_scale, p[b] * uv_scale) for p in pts]
            self.face(idx, uvs, mat, smooth)

    def build(self, name, materials):
        mesh = bpy.data.meshes.new(name)
        mesh.from_pydata(self.verts, [], self.faces)
        for m in materials:
            mesh.materials.append(m)
        uv = mesh.uv_layers.new(name="UVMap")
        k = 0
        for poly, uvs, mi, sm in zip(mesh.polygons, self.face_uvs, self.face_mats, self.smooth):
            poly.material_index = mi
            poly.use_smooth = sm
            for corner in uvs:
                uv.data[k].uv = corner
                k += 1
        mesh.validate()
        mesh.update()
        obj = bpy.data.objects.new(name, mesh)
        bpy.context.scene.collection.objects.link(obj)
        return obj

    def skin(self, obj, armature):
        groups = {}
        for i, w in enumerate(self.weights):
            for bone, value in w.items():
                if bone not in groups:
                    groups[bone] = obj.vertex_groups.new(name=bone)
                groups[bone].add([i], value, "REPLACE")
        obj.parent = armature
        mod = obj.modifiers.new("Armature", "ARMATURE")
        mod.object = armature


def mesh_object(name, build, materials, parent=None, location=(0, 0, 0)):
    b = Builder()
    build(b)
    obj = b.build(name, materials)
    obj.location = location
    if parent is not None:
        obj.parent = parent
    return obj


def empty(name, location=(0, 0, 0), parent=None):
    obj = bpy.data.objects.new(name, None)
    obj.location = location
    if parent is not None:
        obj.parent = parent
    bpy.context.scene.collection.objects.link(obj)
    return obj


# ---- skeletons and clips ---------------------------------------------------------

def armature(name, bones):
    """bones: list of (name, head, tail, parent or None). Each bone's roll turns its Z to face -Y
    (forward), so its X axis lies across the body."""
    arm = bpy.data.armatures.new(name)
    obj = bpy.data.objects.new(name, arm)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode="EDIT")
    made = {}
    for bname, head, tail, parent in bones:
        eb = arm.edit_bones.new(bname)
        eb.head, eb.tail = Vector(head), Vector(tail)
        d = (eb.tail - eb.head).normalized()
        eb.align_roll(Vector((0, -1, 0)) if abs(d.y) < 0.9 else Vector((0, 0, 1)))
        if parent:
            eb.parent = made[parent]
            eb.use_connect = False
        made[bname] = eb
    bpy.ops.object.mode_set(mode="OBJECT")
    return obj


class Clip:
    """Keys an action from a pose function: pose(t) -> {bone: (rotations, offset)} where rotations is a
    list of (world axis, degrees) applied in the bone's rest frame and offset a world-space move."""

    def __init__(self, rig, name, seconds, pose, loop):
        self.rig, self.name, self.seconds, self.pose, self.loop = rig, name, seconds, pose, loop

    def bake(self):
        rig = self.rig
        action = bpy.data.actions.new(self.name)
        rig.animation_data_create()
        rig.animation_data.action = action
        count = int(round(self.seconds * FPS))
        rest = {b.name: b.matrix_local.to_quaternion() for b in rig.data.bones}
        for pb in rig.pose.bones:
            pb.rotation_mode = "QUATERNION"
        for f in range(count + 1):
            t = (f % count if self.loop else f) / FPS
            posed = self.pose(t)
            for pb in rig.pose.bones:
                rots, offset = posed.get(pb.name, ([], None))
                q = Quaternion()
                for axis, deg in rots:
                    q = Quaternion(Vector(axis), math.radians(deg)) @ q
                r = rest[pb.name]
                pb.rotation_quaternion = r.inverted() @ q @ r
                pb.location = (r.inverted() @ Vector(offset)) if offset is not None else Vector()
                pb.keyframe_insert("rotation_quaternion", frame=f)
                pb.keyframe_insert("location", frame=f)
        track = rig.animation_data.nla_tracks.new()
        track.name = self.name
        strip = track.strips.new(self.name, 0, action)
        strip.name = self.name
        rig.animation_data.action = None
        return action


def bake_clips(clips):
    for clip in clips:
        clip.bake()


# ---- export, preview -------------------------------------------------------------

def export(path, animations=False):
    bpy.ops.export_scene.gltf(filepath=path, export_format="GLB", export_yup=True, export_apply=True,
                              export_animations=animations, export_nla_strips=True, export_force_sampling=True,
                              export_skins=True, export_texcoords=True, export_normals=True,
                              export_materials="EXPORT", export_cameras=False, export_lights=False,
                              export_extras=False, export_reset_pose_bones=True,
                              export_optimize_animation_size=False)


def preview(path, target=(0, 0, 1), distance=4.0, height=1.5, size=480, clip=None, frame=0, azimuth=-35.0):
    """Renders a small Eevee picture of the scene from the front-left, with a key and a rim light."""
    scene = bpy.context.scene
    for obj in [o for o in scene.objects if o.type in ("CAMERA", "LIGHT")]:
        bpy.data.objects.remove(obj)
    tgt = Vector(target)
    a = math.radians(azimuth)
    cam_loc = tgt + Vector((distance * math.sin(a), -distance * math.cos(a), height))
    cam = bpy.data.objects.new("PreviewCamera", bpy.data.cameras.new("PreviewCamera"))
    scene.collection.objects.link(cam)
    cam.location = cam_loc
    cam.rotation_euler = (tgt - cam_loc).to_track_quat("-Z", "Y").to_euler()
    scene.camera = cam
    for name, loc, power in (("Key", (3, -4, 5), 800.0), ("Rim", (-3, 4, 3), 400.0), ("Fill", (-4, -2, 1), 150.0)):
        light = bpy.data.objects.new(name, bpy.data.lights.new(name, "POINT"))
        light.data.energy = power
        light.location = tgt + Vector(loc)
        scene.collection.objects.link(light)
    world = bpy.data.worlds.new("PreviewWorld")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.05, 0.05, 0.06, 1.0)
    scene.world = world
    scene.render.engine = "BLENDER_EEVEE"
    scene.render.resolution_x = scene.render.resolution_y = size
    scene.render.filepath = path
    if clip is not None:
        rig = next(o for o in scene.objects if o.type == "ARMATURE")
        rig.animation_data.action = bpy.data.actions[clip]
        for t in rig.animation_data.nla_tracks:
            t.mute = True
    rig = next((o for o in scene.objects if o.type == "ARMATURE"), None)
    if clip is None and rig is not None and rig.animation_data:
        for t in rig.animation_data.nla_tracks:
            t.mute = True
    scene.frame_set(frame)
    bpy.ops.render.render(write_still=True)
    if clip is None and rig is not None and rig.animation_data:
        for t in rig.animation_data.nla_tracks:
            t.mute = False
    if clip is not None:
        rig.animation_data.action = None
        for t in rig.animation_data.nla_tracks:
            t.mute = False


def remap_uvs(builder, first_face, rect):
    """Squeezes the UVs of the faces made since first_face into rect (u0, v0, u1, v1) of an atlas."""
    u0, v0, u1, v1 = rect
    for i in range(first_face, len(builder.face_uvs)):
        builder.face_uvs[i] = [(u0 + (u1 - u0) * min(max(u, 0.0), 1.0), v0 + (v1 - v0) * min(max(v, 0.0), 1.0))
                               for u, v in builder.face_uvs[i]]


def add_material(path, name, like, textures, emissive=None):
    """Appends a material to a written .glb: a copy of material `like` (an index) with new textures.

    textures: {"baseColorTexture" or "emissiveTexture": PNG bytes}. The exporter only writes the
    materials meshes use; this gives a model a second look that code can swap in."""
    import copy
    import json
    import struct
    with open(path, "rb") as f:
        data = f.read()
    off, doc, binary = 12, None, b""
    while off < len(data):
        size, kind = struct.unpack_from("<II", data, off)
        chunk = data[off + 8:off + 8 + size]
        if kind == 0x4E4F534A:
            doc = json.loads(chunk)
        else:
            binary = chunk
        off += 8 + size
    binary = bytearray(binary)
    mat = copy.deepcopy(doc["materials"][like])
    mat["name"] = name
    for slot, png in textures.items():
        binary += b"\0" * (-len(binary) % 4)
        doc["bufferViews"].append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(png)})
        binary += png
        doc.setdefault("images", []).append({"bufferView": len(doc["bufferViews"]) - 1, "mimeType": "image/png",
                                             "name": f"{name}_{slot}"})
        tex = {"source": len(doc["images"]) - 1}
        if doc.get("samplers"):
            tex["sampler"] = 0
        doc.setdefault("textures", []).append(tex)
        ref = {"index": len(doc["textures"]) - 1}
        if slot == "baseColorTexture":
            mat.setdefault("pbrMetallicRoughness", {})[slot] = ref
        else:
            mat[slot] = ref
    if emissive is not None:
        mat["emissiveFactor"] = list(emissive)
    doc["materials"].append(mat)
    binary += b"\0" * (-len(binary) % 4)
    doc["buffers"][0]["byteLength"] = len(binary)
    text = json.dumps(doc, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    out = struct.pack("<4sII", b"glTF", 2, 12 + 8 + len(text) + 8 + len(binary))
    out += struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(binary), 0x004E4942) + binary
    with open(path, "wb") as f:
        f.write(out)


def png_bytes(rgb):
    """PNG bytes of a numpy (h, w, 3 or 4) array of floats 0..1."""
    import io

    import numpy as np
    from PIL import Image
    arr = np.clip(rgb * 255.0 + 0.5, 0, 255).astype(np.uint8)
    buf = io.BytesIO()
    Image.fromarray(arr).save(buf, format="PNG", optimize=True)
    return buf.getvalue()


def image_from_png(name, data, folder):
    """A packed Blender image from PNG bytes (written to `folder` first: Blender loads from files)."""
    import os
    path = os.path.join(folder, name + ".png")
    with open(path, "wb") as f:
        f.write(data)
    img = bpy.data.images.load(path)
    img.name = name
    img.pack()
    return img
