/*
 * Reads the frame back as tightly packed RGBA, turns it upright in a second buffer and hands that
 * to stb_image_write, reporting failure through `error`.
 */
#include "engine/gl/Screenshot.h"

#include <epoxy/gl.h>

#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Engine {

bool WriteScreenshot(const std::string& path, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the window has no pixels";
        return false;
    }
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    // Rows must follow each other without padding to fit `pixels`: under an alignment of 8, a row
    // 3 pixels wide (12 bytes) would take 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one; PNG's is the top. Opaque, whatever alpha the frame left.
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * row], &pixels[static_cast<size_t>(height - 1 - y) * row], row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    // Cleared so that a stale code from an earlier call isn't reported as the reason; if it stays
    // 0, the message gives none.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        error = "cannot write '" + path + "'" + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

} // namespace Engine
