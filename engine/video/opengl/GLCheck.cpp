/*
 * Reports OpenGL errors in two ways: checkGLError polls the error state after a call, and in debug
 * builds the driver can also call back as an error happens. CGLExpectedErrors objects silence the
 * callback through a per-thread count, but polling ignores that count. enableGLDebugOutput needs a
 * current context, as it queries it and changes its state.
 */
#include "engine/video/opengl/GLCheck.h"

#include <cstring>

#include "engine/core/CallCheck.h"
#include "engine/core/Logger.h"
#include "engine/platform/GLContext.h"
#include "engine/video/opengl/GLCommon.h"

namespace ketra::video
{
namespace
{
// A context that was lost may report an error on every read; a bounded
// number of reads never spins.
constexpr u32 kMaxErrorsPerCheck = 8;

// A count and not a flag, so that leaving an inner scope does not end the outer one.
thread_local u32 t_expectedErrorScopes = 0;

#ifndef NDEBUG
void APIENTRY logDriverError(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*)
{
    if (type != GL_DEBUG_TYPE_ERROR || t_expectedErrorScopes > 0)
        return;
    core::stringc text("OpenGL error reported by the driver: ");
    text += message ? message : "";
    logLine(text, LOG_ERROR);
}

bool offersDebugOutput()
{
    // A core profile context returns null here, which is why the version is checked as well.
    const auto* extensions = reinterpret_cast<const c8*>(glGetString(GL_EXTENSIONS));
    if (extensions)
    {
        // A whole name of the list, not the start of a longer one.
        const c8* found = std::strstr(extensions, "GL_KHR_debug");
        for (; found; found = std::strstr(found + 1, "GL_KHR_debug"))
        {
            // A longer name such as GL_KHR_debug_x fails because '_' follows the match. The
            // character before is read only when the match is not at the start of the list.
            const c8 next = found[std::strlen("GL_KHR_debug")];
            if ((found == extensions || found[-1] == ' ') && (next == ' ' || next == 0))
                return true;
        }
    }
    const auto* version = reinterpret_cast<const c8*>(glGetString(GL_VERSION));
    // Debug output is core since 4.3, so "4.6" passes while "4.2" and "3.3" do not.
    return version && (version[0] > '4' || (version[0] == '4' && version[1] == '.' && version[2] >= '3'));
}
#endif
} // namespace

CGLExpectedErrors::CGLExpectedErrors()
{
    // The object must end on the thread that made it, or two threads' counts go wrong.
    ++t_expectedErrorScopes;
}

CGLExpectedErrors::~CGLExpectedErrors()
{
    --t_expectedErrorScopes;
}

bool enableGLDebugOutput()
{
#ifndef NDEBUG
    if (!offersDebugOutput())
        return false;
    auto callback =
        reinterpret_cast<PFNGLDEBUGMESSAGECALLBACKPROC>(platform::CGLContext::getProcAddress("glDebugMessageCallback"));
    auto control =
        reinterpret_cast<PFNGLDEBUGMESSAGECONTROLPROC>(platform::CGLContext::getProcAddress("glDebugMessageControl"));
    // Both entry points are needed before any state is touched, so a failure leaves the context's
    // debug settings as they were.
    if (!callback || !control)
        return false;
    // Errors only, each reported inside the call that failed.
    control(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    // Has to follow the call that turns everything off, which would otherwise silence errors too.
    control(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    callback(&logDriverError, nullptr);
    // Makes the callback run on the calling thread before the failing call returns, so it sees the
    // right t_expectedErrorScopes.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glEnable(GL_DEBUG_OUTPUT);
    return true;
#else
    return false;
#endif
}

const c8* getGLErrorName(u32 code)
{
    switch (code)
    {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default:
        return "unknown";
    }
}

// Reads until no error is left, since several can be pending: with two, both are logged and the
// third read ends the loop. Errors left by earlier unchecked calls are logged under this call too.
bool checkGLError(const c8* call, const c8* file, s32 line)
{
    bool clean = true;
    for (u32 i = 0; i < kMaxErrorsPerCheck; ++i)
    {
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR)
            break;
        clean = false;
        core::logCallError("OpenGL", getGLErrorName(code), code, call, file, line);
    }
    return clean;
}
} // namespace ketra::video
