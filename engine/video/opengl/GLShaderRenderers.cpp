/*
 * Turns shader source into OpenGL programs and switches them on and off as materials change. One
 * renderer handles ARB assembly programs and the other GLSL, along the same path: the constructor
 * loads the source and registers a material type only if each step worked, OnSetMaterial binds,
 * OnRender lets the callback send constants, and OnUnsetMaterial goes back to fixed-function
 * drawing. An optional base renderer sets up further state at the same moments. The GLSL renderer
 * is also a services object, so that constants set by name reach the uniforms it listed at link
 * time.
 */
#include "engine/video/opengl/GLShaderRenderers.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/platform/GLContext.h"
#include "engine/video/opengl/GLCheck.h"
#include "engine/video/opengl/GLDriver.h"
#include "engine/video/opengl/GLProgramPadding.h"

namespace ketra::video
{
CGLAssemblerShaderRenderer::CGLAssemblerShaderRenderer(CGLDriver* driver, const c8* vertexProgram,
                                                       const c8* pixelProgram, IShaderCallback* callback,
                                                       IMaterialRenderer* baseRenderer, s32 userData)
    : m_driver(driver), m_callback(callback), m_baseRenderer(baseRenderer), m_userData(userData)
{
    // A failed load leaves the constructor early with m_materialType still -1, so
    // getMaterialType() tells the creator that nothing was registered. The destructor still frees
    // the names generated up to then.
    if (!loadProgram(GL_VERTEX_PROGRAM_ARB, vertexProgram, m_vertexProgram,
                     "Vertex shader compilation failed at position %d:\n%s"))
        return;
    if (!loadProgram(GL_FRAGMENT_PROGRAM_ARB, pixelProgram, m_fragmentProgram,
                     "Pixel shader compilation failed at position %d:\n%s"))
        return;
    // A new entry after the last one of the renderer table.
    m_materialType = driver->setMaterialRenderer(-1, this);
}

// Deletes the programs through the driver's extension table, so the driver must still exist here.
// A name of 0 marks a program that was not given or not generated.
CGLAssemblerShaderRenderer::~CGLAssemblerShaderRenderer()
{
    auto deletePrograms = m_driver->getExtensions().entry<PFNGLDELETEPROGRAMSARBPROC>(GLEP_DeleteProgramsARB);
    if (deletePrograms)
    {
        if (m_vertexProgram)
            deletePrograms(1, &m_vertexProgram);
        if (m_fragmentProgram)
            deletePrograms(1, &m_fragmentProgram);
    }
}

// Loads the text under a new program name and leaves that name bound. Null text counts as success
// and keeps the name at 0, so a material may have only one of the two programs. When OpenGL
// refuses the text, the name stays set for the destructor to delete.
bool CGLAssemblerShaderRenderer::loadProgram(GLenum target, const c8* text, GLuint& name, const c8* failureFormat)
{
    if (!text)
        return true;
    const CGLExtensionSet& ext = m_driver->getExtensions();
    auto genPrograms = ext.entry<PFNGLGENPROGRAMSARBPROC>(GLEP_GenProgramsARB);
    auto bindProgram = ext.entry<PFNGLBINDPROGRAMARBPROC>(GLEP_BindProgramARB);
    auto programString = ext.entry<PFNGLPROGRAMSTRINGARBPROC>(GLEP_ProgramStringARB);
    if (!genPrograms || !bindProgram || !programString)
        return false;

    genPrograms(1, &name);
    // glProgramStringARB works on whatever is bound to the target, so the bind has to come first.
    bindProgram(target, name);
    const CGLExpectedErrors expected;
    // Empties the error queue, since an error left by an earlier call would otherwise be taken for
    // a failure of this program below.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    // The length leaves out the closing zero, as glProgramStringARB takes a counted string.
    GLsizei length = 0;
    while (text[length])
        ++length;
    programString(target, GL_PROGRAM_FORMAT_ASCII_ARB, length, text);
    if (glGetError() != GL_NO_ERROR)
    {
        GLint position = -1;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        const c8* message = reinterpret_cast<const c8*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
        c8 line[1024];
        // The failure format must take an integer and then a string, in that order. A message that
        // does not fit is cut at 1023 characters and still ends in a zero.
        std::snprintf(line, sizeof line, failureFormat, position, message ? message : "");
        logLine(line, LOG_INFO);
        return false;
    }
    // A short fragment program goes in again padded (see
    // padFragmentProgram); it draws the same.  Should the padded text be
    // refused, the program as given stays.
    auto getProgramiv =
        reinterpret_cast<PFNGLGETPROGRAMIVARBPROC>(platform::CGLContext::getProcAddress("glGetProgramivARB"));
    // Without glGetProgramivARB the instruction count is unknown and the program stays as first
    // loaded. Vertex programs are not padded.
    if (target == GL_FRAGMENT_PROGRAM_ARB && getProgramiv)
    {
        GLint instructions = 0;
        getProgramiv(target, GL_PROGRAM_INSTRUCTIONS_ARB, &instructions);
        const std::string given(text, static_cast<size_t>(length));
        const std::string padded = padFragmentProgram(given, instructions);
        // Text that needed no padding comes back unchanged, so this comparison saves a second
        // load: a program counted at 3 instructions goes in again, one counted at 8 does not.
        if (padded != given)
        {
            programString(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(padded.size()), padded.data());
            if (glGetError() != GL_NO_ERROR)
                programString(target, GL_PROGRAM_FORMAT_ASCII_ARB, length, text);
        }
    }
    return true;
}

// Programs are bound only when the material type changes or on a reset. The callback, the four
// layer textures and the basic states are handled on each call, because two materials of one type
// can still differ in those.
void CGLAssemblerShaderRenderer::OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last,
                                               bool reset, IMaterialRendererServices* services)
{
    if (material.materialType != last.materialType || reset)
    {
        auto bindProgram = m_driver->getExtensions().entry<PFNGLBINDPROGRAMARBPROC>(GLEP_BindProgramARB);
        if (m_vertexProgram && bindProgram)
        {
            // Binding alone does not replace the fixed-function stage; the target has to be
            // enabled too.
            glEnable(GL_VERTEX_PROGRAM_ARB);
            bindProgram(GL_VERTEX_PROGRAM_ARB, m_vertexProgram);
        }
        if (m_fragmentProgram && bindProgram)
        {
            glEnable(GL_FRAGMENT_PROGRAM_ARB);
            bindProgram(GL_FRAGMENT_PROGRAM_ARB, m_fragmentProgram);
        }
        // The material is passed as its own predecessor, so the base renderer sees no change of
        // type. The reset flag is therefore true, to make it set its state in full.
        if (m_baseRenderer)
            m_baseRenderer->OnSetMaterial(material, material, true, services);
    }
    if (m_callback)
        m_callback->OnSetMaterial(material);
    for (u32 layer = 0; layer < 4; ++layer)
        m_driver->setLayerTexture(layer, material, layer);
    services->setBasicRenderStates(material, last, reset);
}

// Disabling the targets is enough to return to fixed-function processing. The programs stay bound
// without effect until the next OnSetMaterial enables them.
void CGLAssemblerShaderRenderer::OnUnsetMaterial()
{
    if (m_vertexProgram)
        glDisable(GL_VERTEX_PROGRAM_ARB);
    if (m_fragmentProgram)
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
    if (m_baseRenderer)
        m_baseRenderer->OnUnsetMaterial();
}

// Constants go through the caller's services. With neither program loaded nothing could receive
// them, so the callback is not asked.
bool CGLAssemblerShaderRenderer::OnRender(IMaterialRendererServices* services, u32)
{
    if (m_callback && (m_vertexProgram || m_fragmentProgram))
        m_callback->OnSetConstants(services, m_userData);
    return true;
}

// Builds one program object from up to two shaders: each is compiled and attached, then the whole
// is linked. A failing step returns early with the material type at -1 and leaves the program
// object to the destructor. A null source skips its stage, which then stays fixed-function.
CGLSLShaderRenderer::CGLSLShaderRenderer(CGLDriver* driver, const c8* vertexProgram, const c8* pixelProgram,
                                         IShaderCallback* callback, IMaterialRenderer* baseRenderer, s32 userData)
    : m_driver(driver), m_callback(callback), m_baseRenderer(baseRenderer), m_userData(userData)
{
    if (!driver->queryFeature(EVDF_ARB_GLSL))
        return;
    auto createProgram = driver->getExtensions().entry<PFNGLCREATEPROGRAMOBJECTARBPROC>(GLEP_CreateProgramObjectARB);
    if (!createProgram)
        return;
    m_program = createProgram();
    if (vertexProgram && !compileShader(GL_VERTEX_SHADER_ARB, vertexProgram))
        return;
    if (pixelProgram && !compileShader(GL_FRAGMENT_SHADER_ARB, pixelProgram))
        return;
    if (!linkProgram())
        return;
    // Registration comes last, so the driver's table gets no renderer whose program failed to
    // link.
    m_materialType = driver->setMaterialRenderer(-1, this);
}

CGLSLShaderRenderer::~CGLSLShaderRenderer()
{
    auto deleteObject = m_driver->getExtensions().entry<PFNGLDELETEOBJECTARBPROC>(GLEP_DeleteObjectARB);
    if (m_program && deleteObject)
        deleteObject(m_program);
}

// Compiles one shader and attaches it to m_program, which must exist by then. A failure is logged
// with the compiler's own text.
bool CGLSLShaderRenderer::compileShader(GLenum type, const c8* text)
{
    const CGLExtensionSet& ext = m_driver->getExtensions();
    auto createShader = ext.entry<PFNGLCREATESHADEROBJECTARBPROC>(GLEP_CreateShaderObjectARB);
    auto shaderSource = ext.entry<PFNGLSHADERSOURCEARBPROC>(GLEP_ShaderSourceARB);
    auto compile = ext.entry<PFNGLCOMPILESHADERARBPROC>(GLEP_CompileShaderARB);
    auto getParameter = ext.entry<PFNGLGETOBJECTPARAMETERIVARBPROC>(GLEP_GetObjectParameterivARB);
    auto getInfoLog = ext.entry<PFNGLGETINFOLOGARBPROC>(GLEP_GetInfoLogARB);
    auto attach = ext.entry<PFNGLATTACHOBJECTARBPROC>(GLEP_AttachObjectARB);
    auto deleteObject = ext.entry<PFNGLDELETEOBJECTARBPROC>(GLEP_DeleteObjectARB);
    // deleteObject is not part of this test because compiling works without it; both uses below
    // check it themselves.
    if (!createShader || !shaderSource || !compile || !getParameter || !getInfoLog || !attach)
        return false;

    GLhandleARB shader = createShader(type);
    // The null length array tells OpenGL that the source ends at its zero character.
    shaderSource(shader, 1, &text, nullptr);
    compile(shader);
    GLint status = 0;
    getParameter(shader, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    if (!status)
    {
        logLine("GLSL shader failed to compile", LOG_INFO);
        GLint length = 0;
        getParameter(shader, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
        if (length > 0)
        {
            // OpenGL's length includes the closing zero. The extra zeroed byte keeps the log
            // terminated in any case: a length of 120 gives a buffer of 121.
            std::vector<c8> log(static_cast<size_t>(length) + 1, 0);
            getInfoLog(shader, length, &length, log.data());
            logLine(log.data(), LOG_INFO);
        }
        if (deleteObject)
            deleteObject(shader);
        return false;
    }
    attach(m_program, shader);
    // The program keeps the attached shader alive.
    if (deleteObject)
        deleteObject(shader);
    return true;
}

// Links the program and fills m_uniforms, the list that setUniform searches. A uniform the linker
// dropped as unused is not active, so it is missing from the list and setting it later returns
// false.
bool CGLSLShaderRenderer::linkProgram()
{
    const CGLExtensionSet& ext = m_driver->getExtensions();
    auto link = ext.entry<PFNGLLINKPROGRAMARBPROC>(GLEP_LinkProgramARB);
    auto getParameter = ext.entry<PFNGLGETOBJECTPARAMETERIVARBPROC>(GLEP_GetObjectParameterivARB);
    auto getInfoLog = ext.entry<PFNGLGETINFOLOGARBPROC>(GLEP_GetInfoLogARB);
    auto getActiveUniform = ext.entry<PFNGLGETACTIVEUNIFORMARBPROC>(GLEP_GetActiveUniformARB);
    if (!link || !getParameter || !getInfoLog || !getActiveUniform)
        return false;

    link(m_program);
    GLint status = 0;
    getParameter(m_program, GL_OBJECT_LINK_STATUS_ARB, &status);
    if (!status)
    {
        logLine("GLSL shader program failed to link", LOG_INFO);
        GLint length = 0;
        getParameter(m_program, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
        if (length > 0)
        {
            std::vector<c8> log(static_cast<size_t>(length) + 1, 0);
            getInfoLog(m_program, length, &length, log.data());
            logLine(log.data(), LOG_INFO);
        }
        return false;
    }

    GLint count = 0;
    getParameter(m_program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
    // A program without active uniforms is a normal result, not an error.
    if (count <= 0)
        return true;
    GLint maxLength = 0;
    getParameter(m_program, GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB, &maxLength);
    if (maxLength <= 0)
    {
        logLine("GLSL: failed to retrieve uniform information", LOG_INFO);
        return false;
    }
    std::vector<c8> name(static_cast<size_t>(maxLength) + 1, 0);
    for (GLint i = 0; i < count; ++i)
    {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        getActiveUniform(m_program, static_cast<GLuint>(i), maxLength, &length, &size, &type, name.data());
        // The length excludes the closing zero. Ending the name here also hides the tail of a
        // longer name that an earlier pass left in the shared buffer.
        name[static_cast<size_t>(length)] = 0;
        SUniform uniform;
        uniform.name = name.data();
        uniform.type = type;
        m_uniforms.push_back(uniform);
    }
    return true;
}

void CGLSLShaderRenderer::OnSetMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset,
                                        IMaterialRendererServices* services)
{
    if (material.materialType != last.materialType || reset)
    {
        // The program has to be in use before the base renderer or the callback sets a constant,
        // since the glUniform calls act on the program in use, not on m_program.
        auto useProgram = m_driver->getExtensions().entry<PFNGLUSEPROGRAMOBJECTARBPROC>(GLEP_UseProgramObjectARB);
        if (m_program && useProgram)
            useProgram(m_program);
        // The base renderer gets this object as its services, so constants it sets by name go to
        // this program's uniforms.
        if (m_baseRenderer)
            m_baseRenderer->OnSetMaterial(material, material, true, this);
    }
    if (m_callback)
        m_callback->OnSetMaterial(material);
    for (u32 layer = 0; layer < 4; ++layer)
        m_driver->setLayerTexture(layer, material, layer);
    services->setBasicRenderStates(material, last, reset);
}

// Program 0 brings back fixed-function processing.
void CGLSLShaderRenderer::OnUnsetMaterial()
{
    auto useProgram = m_driver->getExtensions().entry<PFNGLUSEPROGRAMOBJECTARBPROC>(GLEP_UseProgramObjectARB);
    if (useProgram)
        useProgram(0);
    if (m_baseRenderer)
        m_baseRenderer->OnUnsetMaterial();
}

// The caller's services are ignored: the callback gets this renderer, whose calls by name reach
// the uniforms.
bool CGLSLShaderRenderer::OnRender(IMaterialRendererServices*, u32)
{
    if (m_callback && m_program)
        m_callback->OnSetConstants(this, m_userData);
    return true;
}

void CGLSLShaderRenderer::setBasicRenderStates(const CRenderMaterial& material, const CRenderMaterial& last,
                                               bool reset)
{
    m_driver->setBasicRenderStates(material, last, reset);
}

// Uniforms are reached by name here, not by register number, so this form only logs and changes
// nothing.
void CGLSLShaderRenderer::setVertexShaderConstant(const f32*, s32, s32)
{
    logLine("Cannot set constant, please use high level shader call instead.", LOG_INFO);
}

// Vertex and pixel constants take the same path, because a linked program has a single set of
// uniforms for both stages.
bool CGLSLShaderRenderer::setVertexShaderConstant(const c8* name, const f32* floats, s32 count)
{
    return setUniform(name, floats, count);
}

void CGLSLShaderRenderer::setPixelShaderConstant(const f32*, s32, s32)
{
    logLine("Cannot set constant, use high level shader call.", LOG_INFO);
}

bool CGLSLShaderRenderer::setPixelShaderConstant(const c8* name, const f32* floats, s32 count)
{
    return setUniform(name, floats, count);
}

IVideoDriver* CGLSLShaderRenderer::getVideoDriver()
{
    return m_driver;
}

// Here count is the number of floats, which the uniform's type turns into a number of elements.
// For a mat4, 32 floats give 32 / 16 = 2 matrices; for a vec3, 7 floats give 7 / 3 = 2 vectors and
// the last float is not sent.
bool CGLSLShaderRenderer::setUniform(const c8* name, const f32* floats, s32 count)
{
    if (!name || !floats || count < 0)
        return false;
    const SUniform* uniform = nullptr;
    // The name must equal the one OpenGL reported at link time, character for character.
    for (const SUniform& candidate : m_uniforms)
        if (candidate.name == name)
        {
            uniform = &candidate;
            break;
        }
    if (!uniform)
        return false;

    const CGLExtensionSet& ext = m_driver->getExtensions();
    auto location = ext.entry<PFNGLGETUNIFORMLOCATIONARBPROC>(GLEP_GetUniformLocationARB);
    if (!location)
        return false;
    // Built-in uniforms, whose names start with gl_, can be active and still have location -1.
    // OpenGL silently ignores values sent to that location.
    const GLint where = location(m_program, name);
    switch (uniform->type)
    {
    case GL_FLOAT:
        if (auto f = ext.entry<PFNGLUNIFORM1FVARBPROC>(GLEP_Uniform1fvARB))
            f(where, count, floats);
        break;
    case GL_FLOAT_VEC2_ARB:
        if (auto f = ext.entry<PFNGLUNIFORM2FVARBPROC>(GLEP_Uniform2fvARB))
            f(where, count / 2, floats);
        break;
    case GL_FLOAT_VEC3_ARB:
        if (auto f = ext.entry<PFNGLUNIFORM3FVARBPROC>(GLEP_Uniform3fvARB))
            f(where, count / 3, floats);
        break;
    case GL_FLOAT_VEC4_ARB:
        if (auto f = ext.entry<PFNGLUNIFORM4FVARBPROC>(GLEP_Uniform4fvARB))
            f(where, count / 4, floats);
        break;
    // GL_FALSE means no transposing: the floats are read column by column, so the first two form
    // the first column of a mat2.
    case GL_FLOAT_MAT2_ARB:
        if (auto f = ext.entry<PFNGLUNIFORMMATRIX2FVARBPROC>(GLEP_UniformMatrix2fvARB))
            f(where, count / 4, GL_FALSE, floats);
        break;
    case GL_FLOAT_MAT3_ARB:
        if (auto f = ext.entry<PFNGLUNIFORMMATRIX3FVARBPROC>(GLEP_UniformMatrix3fvARB))
            f(where, count / 9, GL_FALSE, floats);
        break;
    case GL_FLOAT_MAT4_ARB:
        if (auto f = ext.entry<PFNGLUNIFORMMATRIX4FVARBPROC>(GLEP_UniformMatrix4fvARB))
            f(where, count / 16, GL_FALSE, floats);
        break;
    default:
        // Integers, booleans and samplers: the caller stores integer bit
        // patterns in the array.
        if (auto f = ext.entry<PFNGLUNIFORM1IVARBPROC>(GLEP_Uniform1ivARB))
            f(where, count, reinterpret_cast<const GLint*>(floats));
        break;
    }
    return true;
}
} // namespace ketra::video
