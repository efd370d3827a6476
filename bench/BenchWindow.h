// A window (1280x720 unless asked) with an OpenGL 3.3 core context for the drawing
// benchmarks: the X display when there is one (Xvfb and Mesa's software
// renderer on a test machine), SDL's offscreen driver otherwise.
#pragma once

#include <epoxy/gl.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

class BenchWindow {
public:
    explicit BenchWindow(int width = 1280, int height = 720) {
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            m_why = "no video driver for a GL context";
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        m_window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL);
        m_context = m_window ? SDL_GL_CreateContext(m_window) : nullptr;
        if (!m_context) m_why = "no OpenGL 3.3 context";
        else SDL_GL_SetSwapInterval(0);
    }
    ~BenchWindow() {
        if (m_context) SDL_GL_DeleteContext(m_context);
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    // Empty when the window and context are ready.
    const std::string& Why() const { return m_why; }
    void Present() const { SDL_GL_SwapWindow(m_window); }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::string m_why;
};
