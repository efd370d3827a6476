// An OpenGL 3.3 core context with no window on screen (SDL's offscreen video
// driver over EGL), for tests that look at what the renderer draws.
#pragma once

#include <epoxy/gl.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Testing {

// Mesa's drivers (shader compiler included) keep a few small blocks for the
// life of the process and are unloaded before the leak check can name them:
// while a context lives, allocations are not leak-checked. The headless
// tests check the engine's own.
struct SystemAllocations {
#if defined(__SANITIZE_ADDRESS__)
    SystemAllocations() { __lsan_disable(); }
    ~SystemAllocations() { __lsan_enable(); }
#endif
};

class OffscreenGL {
public:
    OffscreenGL(int width, int height) : m_width(width), m_height(height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            m_why = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        m_window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (m_window) m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) m_why = SDL_GetError();
        else if (epoxy_gl_version() < 33) m_why = "OpenGL 3.3 is not available";
    }
    ~OffscreenGL() {
        if (m_context) SDL_GL_DeleteContext(m_context);
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        unsetenv("SDL_VIDEODRIVER");
    }
    bool Ready() const { return m_why.empty(); }
    const std::string& Why() const { return m_why; }

    // RGB bytes, bottom row first.
    std::vector<unsigned char> Pixels() const {
        std::vector<unsigned char> out(static_cast<size_t>(m_width) * m_height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_width, m_height, GL_RGB, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
    // Mean brightness 0..255 of a region given in fractions of the frame.
    double Brightness(const std::vector<unsigned char>& pixels, float x0, float y0, float x1, float y1) const {
        double sum = 0.0;
        long count = 0;
        for (int y = static_cast<int>(y0 * m_height); y < static_cast<int>(y1 * m_height); ++y)
            for (int x = static_cast<int>(x0 * m_width); x < static_cast<int>(x1 * m_width); ++x) {
                const unsigned char* p = &pixels[(static_cast<size_t>(y) * m_width + x) * 3];
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++count;
            }
        return count ? sum / count : 0.0;
    }

private:
    SystemAllocations m_notChecked; // first: lives longest
    int m_width, m_height;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::string m_why;
};

} // namespace Testing
