#pragma once

#include <cstdint>
#include <memory>

// OpenGL rendering contexts on our windows (through the window backend),
// behind plain C++ types.  Contexts are compatibility contexts: the
// fixed-function pipeline stays available.
namespace ketra::platform
{
class CWindow;

// What a context is asked for.
struct SGLContextRequest
{
    std::uint32_t colorBits = 32;
    std::uint32_t depthBits = 24;
    std::uint32_t stencilBits = 0;
    // Multisampling: 0 or 1 for none.
    std::uint32_t samples = 0;
    bool doubleBuffer = true;
};

// What the context's frame buffer actually has.
struct SGLFrameBufferFormat
{
    std::int32_t redBits = 0;
    std::int32_t greenBits = 0;
    std::int32_t blueBits = 0;
    std::int32_t alphaBits = 0;
    std::int32_t depthBits = 0;
    std::int32_t stencilBits = 0;
    std::int32_t samples = 0;
    bool doubleBuffer = false;
};

// Asks for the frame buffer of windows made from now on.  On X11 a window's
// visual is fixed when it is made, so a window for OpenGL should be made
// after this call with the request its context will use.
void setGLWindowAttributes(const SGLContextRequest& request);

class CGLContext
{
public:
    // A context for the window with the requested frame buffer, made
    // current; null when the window system refuses (see getGLError).
    static std::unique_ptr<CGLContext> create(CWindow* window, const SGLContextRequest& request);
    ~CGLContext();
    CGLContext(const CGLContext&) = delete;
    CGLContext& operator=(const CGLContext&) = delete;

    bool makeCurrent();
    // Leaves no context current on this thread.
    bool releaseCurrent();
    // Shows the back buffer.
    bool swapBuffers();
    // 1 waits for the vertical retrace, 0 does not; false when refused.
    bool setSwapInterval(int interval);
    SGLFrameBufferFormat getFrameBufferFormat() const;
    // The backend's context object and window (for the exposed video data).
    void* getNativeContext() const { return m_context; }
    void* getNativeWindow() const { return m_window; }

    // Address of an OpenGL entry point of the current context, or null.
    static void* getProcAddress(const char* name);

private:
    CGLContext() = default;
    void* m_context = nullptr;
    void* m_window = nullptr;
};

// The text of the last failure of the context functions.
const char* getGLError();
} // namespace ketra::platform
