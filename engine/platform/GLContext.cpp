/*
 * Creates OpenGL contexts for existing windows through SDL and reports what their frame buffers
 * hold. Creation turns the request into SDL attributes, makes the context, then asks the live
 * context what it got before handing it to the caller. Failures in creating, binding or releasing
 * a context leave their text in one shared string, which the next such failure overwrites. Several
 * calls act on whichever context is current on the calling thread, so the right one must be bound
 * first.
 */
#include "engine/platform/GLContext.h"

#include <string>

#include <SDL.h>

#include "engine/platform/Window.h"

namespace ketra::platform
{
namespace
{
std::string g_glError;

void setGLError(const char* what)
{
    // The fixed text goes in first, so the message still says which step failed when SDL has no
    // detail to add.
    g_glError = what;
    const char* detail = SDL_GetError();
    if (detail && *detail)
    {
        g_glError += ": ";
        g_glError += detail;
    }
}
} // namespace

const char* getGLError()
{
    // The pointer leads into the shared string, so copy the text if it must outlive the next
    // failure.
    return g_glError.c_str();
}

void setGLWindowAttributes(const SGLContextRequest& request)
{
    // 16 colour bits ask for 5 per channel and no alpha, 24 for 8 per channel without alpha, and
    // 32 for 8 of each.
    const bool deep = request.colorBits >= 24;
    // SDL keeps these attributes globally, so the reset stops values from an earlier request
    // leaking into this one.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, request.colorBits >= 32 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, static_cast<int>(request.depthBits));
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, static_cast<int>(request.stencilBits));
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, request.doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, request.samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.samples > 1 ? static_cast<int>(request.samples) : 0);
}

std::unique_ptr<CGLContext> CGLContext::create(CWindow* window, const SGLContextRequest& request)
{
    if (!window || !window->getBackendWindow())
    {
        g_glError = "No window for the OpenGL context";
        return nullptr;
    }
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window->getBackendWindow());

    setGLWindowAttributes(request);
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context)
    {
        setGLError("Cannot create the OpenGL context");
        return nullptr;
    }
    // Ask the context itself what it has, so that a request it could not
    // honour is refused here rather than discovered while drawing.
    int stencil = 0;
    int samples = 0;
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    // Asking for 4 samples and getting 2 is refused, while getting 8 passes. Colour and depth
    // sizes are not compared here.
    if ((request.stencilBits && stencil <= 0) || (request.samples > 1 && samples < static_cast<int>(request.samples)))
    {
        SDL_GL_DeleteContext(context);
        g_glError = "The OpenGL context lacks the requested buffers";
        return nullptr;
    }

    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<CGLContext> result(new CGLContext());
    result->m_context = context;
    result->m_window = sdlWindow;
    return result;
}

CGLContext::~CGLContext()
{
    if (m_context)
    {
        // Only a context current on this thread is unbound before deletion. The window is used
        // here, so it must outlive the context.
        if (SDL_GL_GetCurrentContext() == m_context)
            SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    }
}

bool CGLContext::makeCurrent()
{
    if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_context)) != 0)
    {
        setGLError("Cannot make the OpenGL context current");
        return false;
    }
    return true;
}

bool CGLContext::releaseCurrent()
{
    if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), nullptr) != 0)
    {
        setGLError("Cannot release the OpenGL context");
        return false;
    }
    return true;
}

bool CGLContext::swapBuffers()
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
    return true;
}

bool CGLContext::setSwapInterval(int interval)
{
    // SDL applies the interval to the current context, and a refusal shows only in the result, not
    // in getGLError.
    return SDL_GL_SetSwapInterval(interval) == 0;
}

SGLFrameBufferFormat CGLContext::getFrameBufferFormat() const
{
    // SDL answers for the current context, so bind this one first. An attribute that cannot be
    // read keeps its default of 0 or false.
    SGLFrameBufferFormat format;
    int value = 0;
    if (SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &value) == 0)
        format.redBits = value;
    if (SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &value) == 0)
        format.greenBits = value;
    if (SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &value) == 0)
        format.blueBits = value;
    if (SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &value) == 0)
        format.alphaBits = value;
    if (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &value) == 0)
        format.depthBits = value;
    if (SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &value) == 0)
        format.stencilBits = value;
    if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &value) == 0)
        format.samples = value;
    if (SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &value) == 0)
        format.doubleBuffer = value != 0;
    return format;
}

void* CGLContext::getProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}
} // namespace ketra::platform
