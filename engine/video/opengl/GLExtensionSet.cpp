/*
 * Takes stock of the current OpenGL context and keeps the answers in plain members. load reads the
 * version, turns the extension text into one flag per known name, fetches the entry points by name
 * and then queries the limits. Some limits are only asked for when the version or a flag allows
 * it, so both must be filled in first. Multitexturing is settled last, from the entry points and
 * the unit count together. load needs a current context; the two parsing methods work on plain
 * text and need none.
 */
#include "engine/video/opengl/GLExtensionSet.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/platform/GLContext.h"
#include "engine/video/opengl/GLCheck.h"

namespace ketra::video
{
namespace
{
// Indexed by EGLExtension, so both lists must keep the same order and length. A name left out
// would shift the ones after it and leave a null in the last slot, which strlen in
// setExtensionsFromText would then read.
const c8* const EXTENSION_NAMES[KGL_EXTENSION_COUNT] = {
    "GL_ARB_fragment_program",
    "GL_ARB_multisample",
    "GL_ARB_multitexture",
    "GL_ARB_point_sprite",
    "GL_ARB_shading_language_100",
    "GL_ARB_texture_border_clamp",
    "GL_ARB_texture_compression",
    "GL_ARB_texture_env_combine",
    "GL_ARB_texture_mirrored_repeat",
    "GL_ARB_texture_non_power_of_two",
    "GL_ARB_vertex_array_bgra",
    "GL_ARB_vertex_buffer_object",
    "GL_ARB_vertex_program",
    "GL_EXT_fog_coord",
    "GL_EXT_framebuffer_object",
    "GL_EXT_packed_depth_stencil",
    "GL_EXT_separate_specular_color",
    "GL_EXT_stencil_wrap",
    "GL_EXT_texture_filter_anisotropic",
    "GL_EXT_vertex_array_bgra",
    "GL_MESA_pack_invert",
    "GL_NV_multisample_filter_hint",
    "GL_SGIS_generate_mipmap",
    "GL_SGIS_texture_border_clamp",
    "GL_SGIS_texture_edge_clamp",
};

// Indexed by EGLEntryPoint in the same order. A name in the wrong place would store a function
// under another one's index, where entry would cast it to the wrong type.
const c8* const ENTRY_POINT_NAMES[GLEP_COUNT] = {
    "glActiveTextureARB",
    "glClientActiveTextureARB",
    "glGenProgramsARB",
    "glBindProgramARB",
    "glProgramStringARB",
    "glDeleteProgramsARB",
    "glProgramLocalParameter4fvARB",
    "glCreateShaderObjectARB",
    "glShaderSourceARB",
    "glCompileShaderARB",
    "glCreateProgramObjectARB",
    "glAttachObjectARB",
    "glLinkProgramARB",
    "glUseProgramObjectARB",
    "glDeleteObjectARB",
    "glGetInfoLogARB",
    "glGetObjectParameterivARB",
    "glGetUniformLocationARB",
    "glUniform4fvARB",
    "glUniform1ivARB",
    "glUniform1fvARB",
    "glUniform2fvARB",
    "glUniform3fvARB",
    "glUniformMatrix2fvARB",
    "glUniformMatrix3fvARB",
    "glUniformMatrix4fvARB",
    "glGetActiveUniformARB",
    "glPointParameterfARB",
    "glPointParameterfvARB",
    "glStencilFuncSeparate",
    "glStencilOpSeparate",
    "glStencilFuncSeparateATI",
    "glStencilOpSeparateATI",
    "glCompressedTexImage2D",
    "glBindFramebufferEXT",
    "glDeleteFramebuffersEXT",
    "glGenFramebuffersEXT",
    "glCheckFramebufferStatusEXT",
    "glFramebufferTexture2DEXT",
    "glBindRenderbufferEXT",
    "glDeleteRenderbuffersEXT",
    "glGenRenderbuffersEXT",
    "glRenderbufferStorageEXT",
    "glFramebufferRenderbufferEXT",
    "glDrawBuffersARB",
    "glDrawBuffersATI",
    "glGenBuffersARB",
    "glBindBufferARB",
    "glBufferDataARB",
    "glDeleteBuffersARB",
    "glBufferSubDataARB",
    "glGetBufferSubDataARB",
    "glMapBufferARB",
    "glUnmapBufferARB",
    "glIsBufferARB",
    "glGetBufferParameterivARB",
    "glGetBufferPointervARB",
    "glProvokingVertex",
    "glProvokingVertexEXT",
};

// Saturates instead of wrapping, since a plain cast would turn 256 into 0. Here 8 stays 8, 16384
// becomes 255 and -1 becomes 0.
u8 clampToByte(GLint value)
{
    return static_cast<u8>(value < 0 ? 0 : (value > 255 ? 255 : value));
}
} // namespace

const c8* getGLExtensionName(u32 extension)
{
    return extension < KGL_EXTENSION_COUNT ? EXTENSION_NAMES[extension] : nullptr;
}

// The two arrays have no initialisers in the class. Clearing them here makes has answer false and
// getEntryPoint null on a new object.
CGLExtensionSet::CGLExtensionSet()
{
    std::memset(m_flags, 0, sizeof m_flags);
    for (void*& entryPoint : m_entryPoints)
        entryPoint = nullptr;
}

// Null, or text that doesn't start with a digit, gives 0. "4.60" gives 4 * 100 plus 0.6 * 10
// rounded, so 406, and whatever follows a second dot or a space is ignored.
u16 CGLExtensionSet::parseVersion(const c8* text)
{
    if (!text)
        return 0;
    // Major number, then the first fraction digits as tenths, rounded.
    u32 major = 0;
    const c8* p = text;
    while (*p >= '0' && *p <= '9')
        major = major * 10 + static_cast<u32>(*p++ - '0');
    f32 fraction = 0.0f;
    if (*p == '.')
    {
        ++p;
        f32 scale = 0.1f;
        while (*p >= '0' && *p <= '9')
        {
            fraction += static_cast<f32>(*p++ - '0') * scale;
            scale *= 0.1f;
        }
    }
    return static_cast<u16>(major * 100 + static_cast<u32>(fraction * 10.0f + 0.5f));
}

// Starts from cleared flags, so a new text replaces the earlier result instead of adding to it,
// and null leaves no extension set.
void CGLExtensionSet::setExtensionsFromText(const c8* text)
{
    std::memset(m_flags, 0, sizeof m_flags);
    if (!text)
        return;
    const c8* p = text;
    while (*p)
    {
        while (*p == ' ')
            ++p;
        const c8* start = p;
        while (*p && *p != ' ')
            ++p;
        const size_t length = static_cast<size_t>(p - start);
        // Trailing spaces end in an empty word at the terminator; going on lets the outer loop see
        // the end of the text.
        if (!length)
            continue;
        // The word isn't null-terminated, so it is compared by length and bytes. Equal length is
        // required, or a longer name that merely begins with a known one would count as a match.
        for (u32 i = 0; i < KGL_EXTENSION_COUNT; ++i)
            if (std::strlen(EXTENSION_NAMES[i]) == length && std::memcmp(EXTENSION_NAMES[i], start, length) == 0)
            {
                m_flags[i] = 1;
                break;
            }
    }
}

void CGLExtensionSet::load(bool stencil)
{
    version = parseVersion(reinterpret_cast<const c8*>(glGetString(GL_VERSION)));
    if (version < 102)
        logLine("OpenGL driver version is not 1.2 or better.", LOG_WARNING);
    else
        logLine("OpenGL driver version is 1.2 or better.", LOG_INFO);

    // Core contexts from 3.0 on may answer the whole list one name at a
    // time; compatibility contexts still answer the single text.
    setExtensionsFromText(reinterpret_cast<const c8*>(glGetString(GL_EXTENSIONS)));

    stencilBuffer = stencil ? 1 : 0;
    multiTexture = has(KGL_ARB_multitexture) ? 1 : 0;
    textureCompression = has(KGL_ARB_texture_compression) ? 1 : 0;

    // Looked up whether or not the matching extension is listed, so a pointer found here doesn't
    // replace a test with has.
    for (u32 i = 0; i < GLEP_COUNT; ++i)
        m_entryPoints[i] = platform::CGLContext::getProcAddress(ENTRY_POINT_NAMES[i]);

    GLint value = 0;
    // The unit count can only be queried from 1.3 on or with the multitexture extension. Otherwise
    // textureUnits keeps its value, which is 1 on a new object.
    if (version >= 103 || multiTexture)
    {
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &value);
        textureUnits = clampToByte(value);
    }
    glGetIntegerv(GL_MAX_LIGHTS, &value);
    hardwareLights = clampToByte(value);
    if (has(KGL_EXT_texture_filter_anisotropic))
    {
        GLfloat anisotropy = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        maxAnisotropy = clampToByte(static_cast<GLint>(anisotropy));
    }
    if (version >= 102)
    {
        // Preset to the largest value the u16 can hold, so a query that writes nothing leaves the
        // limit at 65535. Larger answers are cut to the same number.
        value = 0xFFFF;
        glGetIntegerv(GL_MAX_ELEMENTS_INDICES, &value);
        maxIndices = static_cast<u16>(value < 0 ? 0 : (value > 0xFFFF ? 0xFFFF : value));
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    // An answer of zero or less becomes 1, so the stored size is never zero.
    maxTextureSize = value > 0 ? static_cast<u32>(value) : 1;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &value);
    clipPlanes = clampToByte(value);
    glGetIntegerv(GL_AUX_BUFFERS, &value);
    auxBuffers = clampToByte(value);
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, lineWidth);
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSize);
    glGetFloatv(GL_SMOOTH_LINE_WIDTH_RANGE, smoothLineWidth);
    glGetFloatv(GL_SMOOTH_POINT_SIZE_RANGE, smoothPointSize);

    if (has(KGL_ARB_shading_language_100) || version >= 200)
    {
        const CGLExpectedErrors expected;
        // Takes a pending error off first, so that the check below sees the one raised by the
        // version query.
        glGetError();
        const GLubyte* text = glGetString(GL_SHADING_LANGUAGE_VERSION);
        // A context that doesn't know the query, or gives no text, is taken as language version
        // 1.00.
        if (glGetError() == GL_INVALID_ENUM || !text)
            shaderLanguageVersion = 100;
        else
            shaderLanguageVersion = parseVersion(reinterpret_cast<const c8*>(text));
    }

    // The flag came from the extension list alone. It is withdrawn when either function is null or
    // when there are fewer than two units, so code that tests multiTexture may select unit 1.
    if (!m_entryPoints[GLEP_ActiveTextureARB] || !m_entryPoints[GLEP_ClientActiveTextureARB])
    {
        multiTexture = 0;
        logLine("Failed to load OpenGL's multitexture extension, proceeding without.", LOG_WARNING);
    }
    else if (textureUnits < 2)
    {
        multiTexture = 0;
        logLine("Warning: OpenGL device only has one texture unit. Disabling multitexturing.", LOG_WARNING);
    }
    // Caps the count after the test above; a device with 8 units is reported as having 4.
    if (textureUnits > 4)
        textureUnits = 4;
}
} // namespace ketra::video
