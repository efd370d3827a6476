# A scene like the house of Interior-1 built from boxes, drawn by Godot 3's
# GLES3 renderer as a measuring stick for bench_level: six room shells, 200
# textured boxes, four bulbs at the level's positions and ranges, a shadowed
# spot lamp on a camera that sways half a degree a frame (so that its shadow
# is drawn again every frame) and fog. Run:
#   godot3 --path bench/peer -s level.gd
# It prints the mean frame time of 120 frames after 30 warm-up frames.
extends SceneTree

const WARM_UP := 30
const TIMED := 120

var frame := 0
var started := 0
var camera: Camera


func box(parent: Node, centre: Vector3, size: Vector3, material: Material) -> void:
	var m := MeshInstance.new()
	var cube := CubeMesh.new()
	cube.size = size
	m.mesh = cube
	m.material_override = material
	m.translation = centre
	parent.add_child(m)


# A room of floor, ceiling and four walls, each a box 0.12 m thick.
func room(parent: Node, x0: float, z0: float, x1: float, z1: float, y: float, height: float, material: Material) -> void:
	var cx := (x0 + x1) / 2.0
	var cz := (z0 + z1) / 2.0
	var w := x1 - x0
	var d := z1 - z0
	box(parent, Vector3(cx, y - 0.1, cz), Vector3(w, 0.2, d), material)
	box(parent, Vector3(cx, y + height + 0.1, cz), Vector3(w, 0.2, d), material)
	box(parent, Vector3(cx, y + height / 2.0, z0 + 0.06), Vector3(w, height, 0.12), material)
	box(parent, Vector3(cx, y + height / 2.0, z1 - 0.06), Vector3(w, height, 0.12), material)
	box(parent, Vector3(x0 + 0.06, y + height / 2.0, cz), Vector3(0.12, height, d), material)
	box(parent, Vector3(x1 - 0.06, y + height / 2.0, cz), Vector3(0.12, height, d), material)


func picture(seed_value: int) -> ImageTexture:
	var image := Image.new()
	image.create(256, 256, true, Image.FORMAT_RGBA8)
	image.lock()
	var rng := RandomNumberGenerator.new()
	rng.seed = seed_value
	for y in range(256):
		for x in range(256):
			var v := 0.35 + 0.3 * float(((x / 32) + (y / 32)) % 2) + rng.randf() * 0.2
			image.set_pixel(x, y, Color(v, v * 0.85, v * 0.7))
	image.unlock()
	image.generate_mipmaps()
	var texture := ImageTexture.new()
	texture.create_from_image(image)
	return texture


func textured(seed_value: int) -> SpatialMaterial:
	var material := SpatialMaterial.new()
	material.albedo_texture = picture(seed_value)
	material.roughness = 0.9
	return material


func bulb(parent: Node, position: Vector3, color: Color, energy: float, range_units: float) -> void:
	var light := OmniLight.new()
	light.translation = position
	light.light_color = color
	light.light_energy = energy
	light.omni_range = range_units
	light.shadow_enabled = false
	parent.add_child(light)


func _init() -> void:
	var world := Spatial.new()
	var walls := textured(1)
	# The ground floor's rooms of Interior-1 and its cellar (x0, z0, x1, z1, floor y, height).
	for r in [[-3, 0, 3, 6, 0.0, 3.0], [-1, 6, 1, 18, 0.0, 3.0], [-7, 8, -1, 14, 0.0, 3.0],
			[1, 8, 7, 14, 0.0, 3.0], [-3, 18, 3, 24, 0.0, 3.0], [-20, 5, -12, 17, -2.6, 2.6]]:
		room(world, r[0], r[1], r[2], r[3], r[4], r[5], walls)
	var crates := [textured(2), textured(3), textured(4), textured(5)]
	var rng := RandomNumberGenerator.new()
	rng.seed = 7
	for i in range(200):
		var s := rng.randf_range(0.3, 0.8)
		var p := Vector3(rng.randf_range(-6.5, 6.5), s / 2.0, rng.randf_range(0.5, 23.5))
		box(world, p, Vector3(s, s, s), crates[i % crates.size()])
	bulb(world, Vector3(0, 2.7, 3.0), Color(1.0, 0.78, 0.5), 0.35, 5.5)
	bulb(world, Vector3(-4, 2.6, 11), Color(0.75, 0.85, 1.0), 0.3, 5.5)
	bulb(world, Vector3(5.8, 1.2, 12.9), Color(1.0, 0.6, 0.3), 0.5, 4.0)
	bulb(world, Vector3(0, 2.6, 21), Color(1.0, 0.78, 0.5), 0.25, 5.5)

	camera = Camera.new()
	camera.fov = 50.0
	camera.far = 120.0
	camera.translation = Vector3(0, 1.8, 1.6)
	camera.rotation_degrees = Vector3(0, 180, 0) # looks down the corridor (+z)
	world.add_child(camera)
	var lamp := SpotLight.new()
	lamp.translation = Vector3(0.12, -0.15, -0.1)
	lamp.light_color = Color(1.0, 0.93, 0.8)
	lamp.light_energy = 4.0
	lamp.spot_range = 14.0
	lamp.spot_angle = 31.0 # half the lamp's full cone
	lamp.shadow_enabled = true
	camera.add_child(lamp)

	var environment := Environment.new()
	environment.background_mode = Environment.BG_COLOR
	environment.background_color = Color(0, 0, 0)
	environment.ambient_light_color = Color(0.012, 0.012, 0.016)
	environment.fog_enabled = true
	environment.fog_color = Color(0.004, 0.004, 0.005)
	environment.fog_depth_begin = 0.0
	environment.fog_depth_end = 20.0
	var surroundings := WorldEnvironment.new()
	surroundings.environment = environment
	world.add_child(surroundings)
	root.add_child(world)


func _idle(_delta: float) -> bool:
	frame += 1
	# Half a degree a frame, back and forth, so that the lamp's shadow changes.
	camera.rotate_y(deg2rad(0.5 if (frame / 20) % 2 == 0 else -0.5))
	if frame == WARM_UP:
		started = OS.get_ticks_usec()
	elif frame == WARM_UP + TIMED:
		var ms := float(OS.get_ticks_usec() - started) / 1000.0 / TIMED
		print("godot3_frame_ms %.2f" % ms)
		return true
	return false
