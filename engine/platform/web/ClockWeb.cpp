/*
 * Turns the browser's millisecond clock into seconds for the engine.
 */
#include "engine/platform/Clock.h"

#include <emscripten.h>

namespace Engine::Platform {

double Now() { return emscripten_get_now() / 1000.0; }

} // namespace Engine::Platform
