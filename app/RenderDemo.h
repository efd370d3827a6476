// A small dark room built in code: floor, walls, a step, a few props, a
// flickering bulb and a lamp on the camera. Shown by `nodreth --scene
// RenderDemo`; window tests take their screenshots of it.
#pragma once

namespace Engine {
class World;
}

namespace App {

inline constexpr const char* kRenderDemoScene = "RenderDemo";
void BuildRenderDemo(Engine::World& world);

} // namespace App
