// Writes what the current GL framebuffer shows to a PNG file (the windowed
// runtime's --screenshot, and how window tests look at the game).
#pragma once

#include <string>

namespace Engine {

// Reads back the `width` x `height` pixels of the bound framebuffer (the
// back buffer, before it is swapped). False with `error` set when the file
// cannot be written.
bool WriteScreenshot(const std::string& path, int width, int height, std::string& error);

} // namespace Engine
