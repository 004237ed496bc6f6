#include "engine/video/opengl/GLCheck.h"

#include "engine/core/CallCheck.h"
#include "engine/video/opengl/GLCommon.h"

namespace ketra::video
{
namespace
{
// A context that was lost may report an error on every read; a bounded
// number of reads never spins.
constexpr u32 kMaxErrorsPerCheck = 8;
} // namespace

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
