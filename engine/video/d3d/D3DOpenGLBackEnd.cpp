/*
 * Runs Direct3D style calls on an OpenGL context. getOpenGLBackEnd gives the back end, which makes
 * a runtime, which makes devices that own a context each. Most set calls on a device only store
 * values; a draw picks the shader programs, turns the stored values into OpenGL state, uploads
 * texture levels that changed and then sends the vertices one by one. Shader text is translated
 * when it is assembled and travels inside a code buffer, from which the device later takes the
 * OpenGL program text. OpenGL objects are made and deleted with the device's context current.
 */
#include "engine/video/d3d/D3DOpenGLBackEnd.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComPtr.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"
#include "engine/video/d3d/D3DMemorySurface.h"
#include "engine/video/d3d/D3DShaderTranslator.h"
#include "engine/video/opengl/GLCheck.h"
#include "engine/video/opengl/GLCommon.h"
#include "engine/video/opengl/GLProgramPadding.h"

// The OpenGL back end of the Direct3D layer: devices draw through an OpenGL
// compatibility context on the window they are made for.  States are kept
// as given and turned into OpenGL state at each draw; the texture stages
// become texture units with the combine environment.  Pixel centres follow
// Direct3D 9 (at whole screen coordinates).
namespace ketra::video::d3d
{
namespace
{
using PFNActiveTexture = void (*)(GLenum);
using PFNMultiTexCoord2f = void (*)(GLenum, GLfloat, GLfloat);

using PFNGenPrograms = void (*)(GLsizei, GLuint*);
using PFNDeletePrograms = void (*)(GLsizei, const GLuint*);
using PFNBindProgram = void (*)(GLenum, GLuint);
using PFNProgramString = void (*)(GLenum, GLenum, GLsizei, const void*);
using PFNProgramEnvParameter4fv = void (*)(GLenum, GLuint, const GLfloat*);
using PFNGetProgramiv = void (*)(GLenum, GLenum, GLint*);

// The OpenGL functions found at run time, held by the device and borrowed by its shader objects.
// The two flags at the end are the test to make before a program is made or its parameters are
// set: they are true only when the functions needed for that were found.
struct SEntryPoints
{
    PFNActiveTexture activeTexture = nullptr;
    PFNMultiTexCoord2f multiTexCoord2f = nullptr;
    // OpenGL assembly programs, which run the translated shaders.
    PFNGenPrograms genPrograms = nullptr;
    PFNDeletePrograms deletePrograms = nullptr;
    PFNBindProgram bindProgram = nullptr;
    PFNProgramString programString = nullptr;
    PFNProgramEnvParameter4fv programEnvParameter4fv = nullptr;
    PFNGetProgramiv getProgramiv = nullptr;
    bool vertexPrograms = false;
    bool fragmentPrograms = false;

    // Has to run with the device's context current, since glGetString answers for the current
    // context. A null extension string leaves both program flags false, and the device then offers
    // no shaders.
    void load()
    {
        activeTexture = reinterpret_cast<PFNActiveTexture>(platform::CGLContext::getProcAddress("glActiveTexture"));
        multiTexCoord2f =
            reinterpret_cast<PFNMultiTexCoord2f>(platform::CGLContext::getProcAddress("glMultiTexCoord2f"));
        genPrograms = reinterpret_cast<PFNGenPrograms>(platform::CGLContext::getProcAddress("glGenProgramsARB"));
        deletePrograms =
            reinterpret_cast<PFNDeletePrograms>(platform::CGLContext::getProcAddress("glDeleteProgramsARB"));
        bindProgram = reinterpret_cast<PFNBindProgram>(platform::CGLContext::getProcAddress("glBindProgramARB"));
        programString =
            reinterpret_cast<PFNProgramString>(platform::CGLContext::getProcAddress("glProgramStringARB"));
        programEnvParameter4fv = reinterpret_cast<PFNProgramEnvParameter4fv>(
            platform::CGLContext::getProcAddress("glProgramEnvParameter4fvARB"));
        getProgramiv = reinterpret_cast<PFNGetProgramiv>(platform::CGLContext::getProcAddress("glGetProgramivARB"));
        const auto* extensions = reinterpret_cast<const c8*>(glGetString(GL_EXTENSIONS));
        // getProgramiv is left out of this test because it is optional: without it makeProgram
        // just skips the padding step.
        const bool programs = genPrograms && deletePrograms && bindProgram && programString && programEnvParameter4fv;
        vertexPrograms = programs && extensions && std::strstr(extensions, "GL_ARB_vertex_program");
        fragmentPrograms = programs && extensions && std::strstr(extensions, "GL_ARB_fragment_program");
    }

    // A program of the target made from its text; 0 when OpenGL refuses it.
    GLuint makeProgram(GLenum target, const std::string& text) const
    {
        // A true flag also means that the function pointers called below are not null, so no
        // further test of them is needed.
        if (!(target == GL_VERTEX_PROGRAM_ARB ? vertexPrograms : fragmentPrograms))
            return 0;
        const CGLExpectedErrors expected;
        // load judges a program by glGetError. An error left over from an earlier call would make
        // a good program look refused, so old errors are drained first.
        while (glGetError() != GL_NO_ERROR)
        {
        }
        GLuint program = 0;
        genPrograms(1, &program);
        bindProgram(target, program);
        bool refused = !load(target, text);
        // A short fragment program goes in again padded (see
        // padFragmentProgram); it draws the same.
        if (!refused && target == GL_FRAGMENT_PROGRAM_ARB && getProgramiv)
        {
            GLint instructions = 0;
            getProgramiv(target, GL_PROGRAM_INSTRUCTIONS_ARB, &instructions);
            const std::string padded = padFragmentProgram(text, instructions);
            // Loading the padded text replaces what the program held. If OpenGL refuses it, the
            // plain text, which was accepted before, is loaded again, and the program counts as
            // refused only when that fails too.
            if (padded != text && !load(target, padded))
                refused = !load(target, text);
        }
        // Leaves no program bound on the target, whether the load worked or not. A draw binds the
        // program it wants by itself.
        bindProgram(target, 0);
        if (refused)
        {
            deletePrograms(1, &program);
            return 0;
        }
        return program;
    }

    // The text into the program bound to the target; false when refused.
    bool load(GLenum target, const std::string& text) const
    {
        // The length is passed along with the text, so the text needs no zero at its end.
        programString(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()), text.data());
        GLint errorPosition = -1;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
        // OpenGL sets the error position to -1 for a program it accepts and to a byte offset in
        // the text for one it cannot parse. A program can also fail with an error and no position,
        // so both are looked at.
        return glGetError() == GL_NO_ERROR && errorPosition == -1;
    }
};

// Assembled code of this back end: the version token, the byte length of
// the translated OpenGL program, its text, the end token.
class CCodeBuffer : public IBuffer
{
public:
    // The count starts at one, and that reference belongs to whoever receives the new buffer.
    // Giving it out without another addRef is therefore right.
    explicit CCodeBuffer(std::vector<u8> bytes) : m_bytes(std::move(bytes)) {}
    u32 addRef() override { return ++m_references; }
    u32 release() override
    {
        const u32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    const void* getBufferPointer() override { return m_bytes.data(); }
    u32 getBufferSize() override { return static_cast<u32>(m_bytes.size()); }

private:
    // Private, so that the buffer can only end through release and can be neither put on the stack
    // nor deleted from outside.
    ~CCodeBuffer() override = default;
    u32 m_references = 1;
    std::vector<u8> m_bytes;
};

// A zero byte is added so that the message can be read as a C string. The buffer size counts that
// byte as well.
IBuffer* textBuffer(const std::string& text)
{
    std::vector<u8> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return new CCodeBuffer(std::move(bytes));
}

// Lays the code out in whole 32 bit words, as shader code is. A text of 10 bytes gives 3 + (10 +
// 3) / 4 = 6 words: the token at byte 0, the length at 4, the text from 8 to 17, two zero bytes of
// padding and the end token at 20. programOfCode reads the same layout back, so the two must
// change together.
IBuffer* codeBuffer(const STranslatedShader& shader)
{
    const u32 length = static_cast<u32>(shader.program.size());
    const u32 words = 3 + (length + 3) / 4;
    std::vector<u8> bytes(words * 4, 0);
    std::memcpy(bytes.data(), &shader.versionToken, 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    std::memcpy(bytes.data() + 8, shader.program.data(), length);
    const u32 end = END_TOKEN;
    std::memcpy(bytes.data() + (words - 1) * 4, &end, 4);
    return new CCodeBuffer(std::move(bytes));
}

// The OpenGL program text carried by code of the kind; false for other code.
bool programOfCode(const u32* code, bool pixel, std::string& text)
{
    // Only the upper half of the token is compared. It tells vertex from pixel code, while the
    // lower half carries the version and may differ.
    if (!code || (code[0] & 0xFFFF0000u) != (pixel ? PS_VERSION_TOKEN : VS_VERSION_TOKEN))
        return false;
    // This is the byte count that codeBuffer wrote, without the padding. Zero or more than 1048576
    // bytes is taken as a sign that the code did not come from this back end.
    const u32 length = code[1];
    if (length == 0 || length > (1u << 20))
        return false;
    text.assign(reinterpret_cast<const c8*>(code + 2), length);
    return true;
}

// The shader library's assembler: programs are translated as they are
// assembled, so that a program this back end cannot run is reported then.
HResult assembleShader(const c8* text, u32 length, const void*, void*, u32, IBuffer** code, IBuffer** errors)
{
    // Both results are cleared before anything can fail, so a caller that releases whatever is not
    // null can do so after any outcome.
    if (code)
        *code = nullptr;
    if (errors)
        *errors = nullptr;
    if (!text)
        return ERR_INVALIDCALL;
    STranslatedShader shader;
    std::string message;
    // The text ends at the first zero byte or after length bytes, whichever comes first, so it may
    // be given with or without a terminator.
    if (!translateShader(std::string(text, strnlen(text, length)), shader, message))
    {
        if (errors)
            *errors = textBuffer(message);
        return E_FAILED;
    }
    // The translation has run by now even if the caller wants no code back, so the call can also
    // serve as a plain check of a shader.
    if (code)
        *code = codeBuffer(shader);
    return OK;
}

// A translated shader on the device's context.
template <class Base>
class CGLShader : public Base
{
public:
    // Takes over the program name, which the destructor deletes. The context and the entry points
    // are only borrowed from the device, so the shader has to be released before the device goes
    // away.
    CGLShader(platform::CGLContext* context, const SEntryPoints& entry, GLuint program)
        : m_context(context), m_entry(entry), m_program(program)
    {
    }
    u32 addRef() override { return ++m_references; }
    u32 release() override
    {
        const u32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    GLuint program() const { return m_program; }

private:
    ~CGLShader() override
    {
        // A program name means something only in its own context. If that context cannot be made
        // current, the name is left alone rather than deleted from whichever context happens to be
        // current.
        if (m_context->makeCurrent())
            m_entry.deletePrograms(1, &m_program);
    }
    u32 m_references = 1;
    platform::CGLContext* m_context;
    const SEntryPoints& m_entry;
    GLuint m_program;
};
using CGLVertexShader = CGLShader<IVertexShader>;
using CGLPixelShader = CGLShader<IPixelShader>;

// A vertex format equal to a version 8 declaration (0 when there is none).
u32 fvfOfDeclaration(const u32* declaration)
{
    u32 fvf = 0;
    u32 sets = 0;
    // Stops at the end token or after 16 tokens, whichever comes first, which bounds the walk over
    // a declaration that has no end token. A null declaration gives 0.
    for (u32 i = 0; declaration && i < 16 && declaration[i] != VSD_END; ++i)
    {
        // Only tokens with the value 2 in their top four bits are read as naming a register in
        // their low five bits. The others add nothing to the format.
        if ((declaration[i] & 0xF0000000u) != 0x20000000u)
            continue;
        switch (declaration[i] & 0x1F)
        {
        case VSDE_POSITION:
            fvf |= FVF_XYZ;
            break;
        case VSDE_NORMAL:
            fvf |= FVF_NORMAL;
            break;
        case VSDE_DIFFUSE:
            fvf |= FVF_DIFFUSE;
            break;
        case VSDE_TEXCOORD0:
        case VSDE_TEXCOORD1:
            ++sets;
            break;
        default:
            break;
        }
    }
    // The number of coordinate sets goes where the vertex format keeps it, from bit 8 up.
    // Position, diffuse and two sets give FVF_XYZ | FVF_DIFFUSE | 0x200, from which draw later
    // gets 2 back by masking and shifting.
    return fvf | (sets << 8);
}

// The number of texture units a draw sets up and sends coordinates for. It is used as an index
// limit for m_textureMatrices, which has four entries, and for the stage arrays, so it cannot be
// raised without making those large enough.
constexpr u32 GL_STAGES = 4;

// The three format arguments glTexImage2D needs: how OpenGL stores the level, which components the
// memory holds, and how they are packed.
struct SUpload
{
    GLenum internal;
    GLenum format;
    GLenum type;
};

// This is also the list of formats createTexture accepts, so a format added here can be created at
// once and must be right for upload. For other formats the result is false and the argument is
// left as it was.
bool uploadFormatOf(EFormat format, SUpload& upload)
{
    switch (format)
    {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
        // The pixel is one 32 bit word with alpha in the top byte and blue in the lowest. BGRA
        // with the reversed packed type describes that word itself, so it holds on any byte order.
        upload = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
        return true;
    case FMT_R8G8B8:
        upload = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
        return true;
    case FMT_R5G6B5:
        // In this packed type the first component named takes the top bits, so RGB puts red in the
        // upper five. The reversed types below start from the lowest bits instead, which is why
        // they go with BGRA.
        upload = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        return true;
    case FMT_A1R5G5B5:
    case FMT_X1R5G5B5:
        upload = {GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        return true;
    case FMT_A4R4G4B4:
        upload = {GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
        return true;
    default:
        return false;
    }
}

class CGLDevice;
class CGLBackTexture;

// A plain surface in memory, or a level of a texture (a level changed
// through a lock is uploaded when the texture is next drawn with).
class CGLSurface : public CMemorySurface
{
public:
    CGLSurface(u32 width, u32 height, EFormat format, EPool pool, u32 usage, CGLBackTexture* owner, u32 level);

    HResult lockRect(SLockedRect* locked, const SRect* rect, u32 flags) override
    {
        const HResult result = lockPixels(locked, rect);
        // The flag changes only when the lock was granted. A second lock that is refused while the
        // first is held must not alter what the first one was opened for, because unlockRect still
        // has to decide about the upload.
        if (!failed(result))
            m_readOnly = (flags & LOCK_READONLY) != 0;
        return result;
    }
    HResult unlockRect() override;

private:
    // Null for a surface of its own. For a level it points back to the texture without a
    // reference, since the texture owns the level and outlives it.
    CGLBackTexture* m_texture;
    u32 m_level;
    bool m_readOnly = false;
};

// One OpenGL texture name together with a copy of its levels in memory. Locks change the memory
// copy and mark the level stale, and bind sends stale levels on. The levels are owned here through
// unique pointers, and their references are passed on to this object's count, so a level is never
// deleted on its own.
class CGLBackTexture : public ITextureObject
{
public:
    CGLBackTexture(u32 width, u32 height, u32 levels, u32 usage, EFormat format, EPool pool)
    {
        // Needs the device's context to be current, as the name is made in whichever context that
        // is.
        glGenTextures(1, &m_name);
        u32 w = std::max(1u, width);
        u32 h = std::max(1u, height);
        for (;;)
        {
            // The size of the list before the push is the new level's number, so the first level
            // gets 0, the next 1 and so on.
            m_levels.push_back(
                std::make_unique<CGLSurface>(w, h, format, pool, usage, this, static_cast<u32>(m_levels.size())));
            // With levels given as 0 the chain runs down to 1 by 1. A 64 by 16 texture gets 64x16,
            // 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1, seven levels in all. A count larger than the full
            // chain is cut short there as well.
            if ((levels != 0 && m_levels.size() >= levels) || (w == 1 && h == 1))
                break;
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
        // Every level goes to OpenGL as it then stands the first time the
        // texture is drawn with: the levels a new texture is filled in with
        // are uploaded once, not first blank and again for each lock.
        m_stale.assign(m_levels.size(), true);
        m_specified.assign(m_levels.size(), false);
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, m_name);
        // OpenGL otherwise expects a chain down to 1 by 1 as soon as a mipmap filter is used.
        // Without this limit a texture with fewer levels would be incomplete and would not be
        // sampled. The binding found before is put back afterwards, so making a texture does not
        // disturb the active unit.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels.size() - 1));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    // False when a level's memory could not be had.
    bool complete() const
    {
        // The constructor cannot report a failed allocation, so createTexture asks here before it
        // hands the texture out.
        return std::all_of(m_levels.begin(), m_levels.end(), [](const auto& level) { return level->hasPixels(); });
    }
    ~CGLBackTexture() override
    {
        m_levels.clear();
        glDeleteTextures(1, &m_name);
    }

    u32 addRef() override { return ++m_references; }
    u32 release() override
    {
        const u32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    u32 getLevelCount() override { return static_cast<u32>(m_levels.size()); }
    HResult getLevelDesc(u32 level, SSurfaceDesc* desc) override
    {
        return level < m_levels.size() ? m_levels[level]->getDesc(desc) : ERR_INVALIDCALL;
    }
    HResult getSurfaceLevel(u32 level, ISurface** surface) override
    {
        if (level >= m_levels.size() || !surface)
            return ERR_INVALIDCALL;
        // The level passes this reference on to the texture, so a caller that holds only the level
        // still keeps the texture and its other levels alive.
        m_levels[level]->addRef();
        *surface = m_levels[level].get();
        return OK;
    }
    HResult lockRect(u32 level, SLockedRect* locked, const SRect* rect, u32 flags) override
    {
        return level < m_levels.size() ? m_levels[level]->lockRect(locked, rect, flags) : ERR_INVALIDCALL;
    }
    HResult unlockRect(u32 level) override
    {
        return level < m_levels.size() ? m_levels[level]->unlockRect() : ERR_INVALIDCALL;
    }

    // A level written through a lock is sent again at the next bind.
    void markStale(u32 level) { m_stale[level] = true; }
    // Binds the texture to the active unit with its stale levels uploaded.
    void bind()
    {
        // The binding has to come first: upload works on whatever texture is bound to the active
        // unit.
        glBindTexture(GL_TEXTURE_2D, m_name);
        for (u32 level = 0; level < m_levels.size(); ++level)
            if (m_stale[level])
                upload(level);
    }
    GLuint name() const { return m_name; }
    bool hasMipLevels() const { return m_levels.size() > 1; }

private:
    // The bound texture's level: its storage is made the first time and
    // filled in place after that.
    void upload(u32 level)
    {
        // Cleared before the format is looked up, so that a level with a format OpenGL cannot take
        // is not tried again at every bind.
        m_stale[level] = false;
        CGLSurface* surface = m_levels[level].get();
        SUpload format;
        if (!uploadFormatOf(surface->desc().format, format))
            return;
        const auto width = static_cast<GLsizei>(surface->desc().width);
        const auto height = static_cast<GLsizei>(surface->desc().height);
        // Rows lie pitch bytes apart without padding. With OpenGL's usual alignment of 4, a level
        // 5 pixels wide at 3 bytes a pixel would be read with rows of 16 bytes instead of 15 and
        // come out slanted. The row length that follows is given in pixels, here 15 / 3 = 5.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH,
                      static_cast<GLint>(surface->pitch() / std::max(1u, getFormatBytes(surface->desc().format))));
        // The whole level is sent even if only a rectangle of it was locked. Filling existing
        // storage spares OpenGL a new allocation, which matters for textures that are rewritten
        // often.
        if (m_specified[level])
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, width, height, format.format,
                            format.type, surface->pixels());
        else
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(format.internal), width,
                         height, 0, format.format, format.type, surface->pixels());
        m_specified[level] = true;
        // Back to zero, which means rows as wide as the picture. Left set, it would skew later
        // uploads that do not set a row length.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }

    u32 m_references = 1;
    std::vector<std::unique_ptr<CGLSurface>> m_levels;
    std::vector<bool> m_stale;
    std::vector<bool> m_specified;
    GLuint m_name = 0;
};

// Defined after the texture class because the conversion of the owner to IObject needs that class
// complete. The texture passes itself in while it is still being built, so the pointer may only be
// stored here and not used.
CGLSurface::CGLSurface(u32 width, u32 height, EFormat format, EPool pool, u32 usage, CGLBackTexture* owner,
                       u32 level)
    : CMemorySurface(width, height, format, pool, usage, owner), m_texture(owner), m_level(level)
{
}

HResult CGLSurface::unlockRect()
{
    const HResult result = unlockPixels();
    if (failed(result))
        return result;
    // A surface without a texture has nothing to upload, and a level locked for reading only was
    // not changed. Nothing is sent here; the next bind does it, so several locks between two draws
    // cost one upload.
    if (m_texture && !m_readOnly)
        m_texture->markStale(m_level);
    return OK;
}

// BLEND_ONE has no case of its own and comes out of the default, together with any value that is
// not listed.
GLenum blendOf(u32 factor)
{
    switch (factor)
    {
    case BLEND_ZERO:
        return GL_ZERO;
    case BLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

// CMP_ALWAYS is covered by the default, so an unknown function lets the test pass rather than hide
// the drawing.
GLenum compareOf(u32 function)
{
    switch (function)
    {
    case CMP_NEVER:
        return GL_NEVER;
    case CMP_LESS:
        return GL_LESS;
    case CMP_EQUAL:
        return GL_EQUAL;
    case CMP_LESSEQUAL:
        return GL_LEQUAL;
    case CMP_GREATER:
        return GL_GREATER;
    case CMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case CMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// Only the low four bits choose the source. Whatever is neither texture nor diffuse becomes the
// result of the unit before. In unit 0 OpenGL takes that to be the vertex colour, which is also
// what Direct3D means by the current colour in its first stage.
GLenum sourceOf(u32 argument)
{
    switch (argument & 0xF)
    {
    case TA_TEXTURE:
        return GL_TEXTURE;
    case TA_DIFFUSE:
        return GL_PRIMARY_COLOR;
    default:
        return GL_PREVIOUS;
    }
}

// Border addressing is drawn as clamping to the edge, so no border colour is used. Wrapping and
// unknown modes repeat.
GLint addressOf(u32 mode)
{
    switch (mode)
    {
    case TADDRESS_CLAMP:
    case TADDRESS_BORDER:
        return GL_CLAMP_TO_EDGE;
    case TADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    default:
        return GL_REPEAT;
    }
}

// The device keeps the Direct3D state as plain values and owns the context it draws with. Its set
// calls can come in any order between draws, because draw reads the stored values afresh each
// time. The exceptions are the view port and the shader constants, which go to OpenGL at once.
class CGLDevice : public IDevice
{
public:
    CGLDevice(std::unique_ptr<platform::CGLContext> context, platform::CWindow* window,
              const SPresentParameters& parameters)
        : m_context(std::move(context)), m_window(window), m_parameters(parameters)
    {
        // Comes before everything else that uses OpenGL in this class, since shader support and
        // the calls for programs depend on it.
        m_entry.load();
        m_driverReportsErrors = enableGLDebugOutput();
        s32 width = 0;
        s32 height = 0;
        window->getClientSize(width, height);
        // A size of zero asks for the window's own size. A window without any client area counts
        // as one pixel, so the size is never zero.
        m_width = parameters.backBufferWidth ? parameters.backBufferWidth : static_cast<u32>(std::max(width, 1));
        m_height = parameters.backBufferHeight ? parameters.backBufferHeight : static_cast<u32>(std::max(height, 1));
        // This surface only identifies the back buffer: setRenderTarget compares its address, and
        // getBackBuffer hands it out. The picture itself lives in the context, which is why one
        // pixel is enough and why getFrontBufferData reads from OpenGL instead.
        m_backBuffer = core::com_ptr<CGLSurface>::adopt(
            new CGLSurface(1, 1, FMT_X8R8G8B8, POOL_DEFAULT, USAGE_RENDERTARGET, nullptr, 0));
        m_viewport.width = m_width;
        m_viewport.height = m_height;
        defaults();
        glViewport(0, 0, static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
    }
    ~CGLDevice() override
    {
        // Released while the context that holds their names is alive.
        for (core::com_ptr<ITextureObject>& texture : m_textures)
            texture = nullptr;
        m_vertexShader = nullptr;
        m_pixelShader = nullptr;
        // Handles have no object that would delete their programs, so the programs still in the
        // map are deleted here. Shader objects delete their own.
        if (m_context->makeCurrent())
            for (const auto& [handle, shader] : m_shaderHandles)
                m_entry.deletePrograms(1, &shader.program);
        m_backBuffer = nullptr;
        // Goes last on purpose: the releases and deletions above still need the context.
        m_context = nullptr;
    }

    u32 addRef() override { return ++m_references; }
    u32 release() override
    {
        const u32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HResult testCooperativeLevel() override { return OK; }
    // The context stays as it is. Only the recorded size, the textures set and the stored states
    // change; textures that a caller still holds keep their contents and can be set again
    // afterwards.
    HResult reset(SPresentParameters* parameters) override
    {
        if (!parameters)
            return ERR_INVALIDCALL;
        m_parameters = *parameters;
        s32 width = 0;
        s32 height = 0;
        m_window->getClientSize(width, height);
        m_width = parameters->backBufferWidth ? parameters->backBufferWidth : static_cast<u32>(std::max(width, 1));
        m_height = parameters->backBufferHeight ? parameters->backBufferHeight : static_cast<u32>(std::max(height, 1));
        for (core::com_ptr<ITextureObject>& texture : m_textures)
            texture = nullptr;
        defaults();
        return OK;
    }
    HResult getDeviceCaps(SCaps* caps) override
    {
        if (!caps)
            return ERR_INVALIDCALL;
        *caps = SCaps();
        caps->devCaps = DEVCAPS_HWTRANSFORMANDLIGHT;
        caps->primitiveMiscCaps = PMISCCAPS_COLORWRITEENABLE;
        caps->textureCaps = PTEXTURECAPS_MIPMAP;
        caps->stencilCaps = STENCILCAPS_KEEP | STENCILCAPS_INCRSAT | STENCILCAPS_DECRSAT;
        // The value given here remains if OpenGL does not answer the query, so the limits are
        // never left without a number.
        GLint maximum = 2048;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
        caps->maxTextureWidth = caps->maxTextureHeight = static_cast<u32>(maximum);
        // One means no anisotropic filtering. This agrees with applyStates, which treats a filter
        // of TEXF_LINEAR or above as plain linear.
        caps->maxAnisotropy = 1;
        caps->maxActiveLights = 8;
        caps->maxUserClipPlanes = 6;
        caps->maxPrimitiveCount = 0xFFFFF;
        // Shaders of the assembly subset run as OpenGL assembly programs.
        if (m_entry.vertexPrograms)
            caps->vertexShaderVersion = shaderVersion(2, 0);
        // Without fragment programs the field keeps the value a fresh SCaps has. The flags come
        // from SEntryPoints::load, so what is promised here matches what makeProgram will accept.
        if (m_entry.fragmentPrograms)
            caps->pixelShaderVersion = shaderVersion(2, 0);
        return OK;
    }
    HResult getDisplayMode(u32, SDisplayMode* mode) override
    {
        if (!mode)
            return ERR_INVALIDCALL;
        mode->width = m_width;
        mode->height = m_height;
        mode->format = FMT_X8R8G8B8;
        return OK;
    }

    // Makes this device's context current for the calls that follow. With several devices each one
    // has its own context, and failure to switch is reported as a lost device.
    HResult beginScene() override { return m_context->makeCurrent() ? OK : ERR_DEVICELOST; }
    HResult endScene() override
    {
        glFlush();
#ifndef NDEBUG
        // OpenGL keeps an error until somebody asks for it, so one check here covers the calls of
        // the whole scene. It is skipped when the context's debug output already reports each
        // failure by itself.
        if (!m_driverReportsErrors)
            checkGLError("the scene's calls", __FILE__, __LINE__);
#endif
        return OK;
    }
    // The whole back buffer is shown; the rectangles and the window given are not looked at.
    HResult present(const SRect*, const SRect*, void*, const void*) override
    {
        return m_context->swapBuffers() ? OK : ERR_DEVICELOST;
    }
    HResult clear(u32, const SRect*, u32 flags, u32 color, f32 z, u32 stencil) override
    {
        GLbitfield mask = 0;
        if (flags & CLEAR_TARGET)
        {
            // The colour is packed as alpha, red, green, blue from the top byte down. 0xFF804000
            // becomes red 128 / 255, about 0.5, green 64 / 255, about 0.25, blue 0 and alpha 1.
            glClearColor(static_cast<f32>((color >> 16) & 0xFF) / 255.0f, static_cast<f32>((color >> 8) & 0xFF) / 255.0f,
                         static_cast<f32>(color & 0xFF) / 255.0f, static_cast<f32>(color >> 24) / 255.0f);
            // glClear obeys the write masks. A mask left closed by the last draw would keep the
            // buffer from being cleared, so each one is opened first. The colour and depth masks
            // get their stored values back at the next draw, in applyStates.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & CLEAR_ZBUFFER)
        {
            glClearDepth(z);
            glDepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & CLEAR_STENCIL)
        {
            glClearStencil(static_cast<GLint>(stencil));
            glStencilMask(0xFFFFFFFFu);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        // Direct3D clears the view port's area.
        glEnable(GL_SCISSOR_TEST);
        // glClear ignores the view port but obeys the scissor. OpenGL counts y from the bottom:
        // with a height of 600, a view port at y 100 and 200 high starts at 600 - (100 + 200) =
        // 300.
        glScissor(static_cast<GLint>(m_viewport.x),
                  static_cast<GLint>(m_height) - static_cast<GLint>(m_viewport.y + m_viewport.height),
                  static_cast<GLsizei>(m_viewport.width), static_cast<GLsizei>(m_viewport.height));
        if (mask)
            glClear(mask);
        // The stored scissor setting is not lost by this, since applyStates switches the test on
        // again when it is wanted.
        glDisable(GL_SCISSOR_TEST);
        return OK;
    }

    HResult setRenderState(u32 state, u32 value) override
    {
        if (state >= RS_COUNT)
            return ERR_INVALIDCALL;
        // Nothing goes to OpenGL here. States that are set and changed back between two draws
        // therefore cost no OpenGL calls.
        m_renderStates[state] = value;
        return OK;
    }
    HResult getRenderState(u32 state, u32* value) override
    {
        if (state >= RS_COUNT || !value)
            return ERR_INVALIDCALL;
        *value = m_renderStates[state];
        return OK;
    }
    HResult setTextureStageState(u32 stage, u32 state, u32 value) override
    {
        if (stage >= MAX_STAGES || state >= TSS_COUNT)
            return ERR_INVALIDCALL;
        // In version 8 the sampler settings are stage states. From TSS_ADDRESSU on, a state goes
        // to the sampler table, TSS_ADDRESSU + n into slot n, so that applyStates has one place to
        // look. This relies on the two lists of names running in the same order from that point.
        if (state >= TSS_ADDRESSU)
            m_samplerStates[stage][state - TSS_ADDRESSU] = value;
        else
            m_stageStates[stage][state] = value;
        return OK;
    }
    HResult setSamplerState(u32 sampler, u32 state, u32 value) override
    {
        if (sampler >= MAX_STAGES || state >= SAMP_COUNT)
            return ERR_INVALIDCALL;
        m_samplerStates[sampler][state] = value;
        return OK;
    }
    HResult setTransform(u32 state, const SMatrix* matrix) override
    {
        if (!matrix)
            return ERR_INVALIDCALL;
        switch (state)
        {
        case TS_VIEW:
            m_view = *matrix;
            break;
        case TS_WORLD:
            m_world = *matrix;
            break;
        case TS_PROJECTION:
            m_projection = *matrix;
            break;
        case TS_TEXTURE0:
        case TS_TEXTURE1:
        case TS_TEXTURE2:
        case TS_TEXTURE3:
            // The stage number is the distance from TS_TEXTURE0, so the four names must have
            // consecutive values.
            m_textureMatrices[state - TS_TEXTURE0] = *matrix;
            break;
        default:
            return ERR_INVALIDCALL;
        }
        return OK;
    }
    HResult setMaterial(const SMaterial* material) override
    {
        if (!material)
            return ERR_INVALIDCALL;
        m_material = *material;
        return OK;
    }
    HResult setTexture(u32 stage, ITextureObject* texture) override
    {
        if (stage >= MAX_STAGES)
            return ERR_INVALIDCALL;
        // The texture has to be one made by this back end, because applyStates casts it straight
        // to CGLBackTexture. A null pointer empties the stage.
        m_textures[stage] = core::com_ptr<ITextureObject>::share(texture);
        return OK;
    }
    HResult setFVF(u32 fvf) override
    {
        m_fvf = fvf;
        return OK;
    }
    HResult setVertexShader(u32 fvf) override
    {
        // A version 8 shader handle, or a vertex format.
        const auto found = m_shaderHandles.find(fvf);
        if (found != m_shaderHandles.end() && !found->second.pixel)
        {
            m_vertexHandle = fvf;
            // The format made from the shader's declaration tells draw where colour, coordinates
            // and normal lie in each vertex, so it is set along with the shader.
            m_fvf = found->second.fvf;
            return OK;
        }
        // A plain format ends the use of the last handle. A shader object set through
        // setVertexShaderObject is not touched and still takes precedence in draw.
        m_vertexHandle = 0;
        return setFVF(fvf);
    }
    // Reports that the blank is on at any time, so a caller that loops until it starts gets out at
    // the first try. Waiting for the screen is left to the swap interval.
    HResult getRasterStatus(bool* inVBlank) override
    {
        if (!inVBlank)
            return ERR_INVALIDCALL;
        *inVBlank = true;
        return OK;
    }
    // Makes a new surface at each call, and the one reference belongs to the caller. The depth
    // values themselves stay in the context and cannot be read through it.
    HResult getDepthStencilSurface(ISurface** surface) override
    {
        if (!surface)
            return ERR_INVALIDCALL;
        *surface = new CGLSurface(1, 1, FMT_D24S8, POOL_DEFAULT, USAGE_DEPTHSTENCIL, nullptr, 0);
        return OK;
    }
    HResult setViewport(const SViewport* viewport) override
    {
        if (!viewport)
            return ERR_INVALIDCALL;
        m_viewport = *viewport;
        // Sent at once and also stored, because clear needs the area and applyStates needs the
        // size for its shift of half a pixel. The lower edge is measured from the bottom, so y 0
        // and the full height give 0.
        glViewport(static_cast<GLint>(viewport->x),
                   static_cast<GLint>(m_height) - static_cast<GLint>(viewport->y + viewport->height),
                   static_cast<GLsizei>(viewport->width), static_cast<GLsizei>(viewport->height));
        return OK;
    }
    HResult setScissorRect(const SRect* rect) override
    {
        if (!rect)
            return ERR_INVALIDCALL;
        // Kept with y running downwards. applyStates turns it over when the scissor test is on.
        m_scissor = *rect;
        return OK;
    }
    HResult setLight(u32, const SLight* light) override { return light && light->type ? OK : ERR_INVALIDCALL; }
    HResult lightEnable(u32, bool) override { return OK; }
    HResult setClipPlane(u32 index, const f32* plane) override
    {
        return index < 6 && plane ? OK : ERR_INVALIDCALL;
    }
    HResult setVertexShaderConstantF(u32 startRegister, const f32* data, u32 count) override
    {
        return setConstants(GL_VERTEX_PROGRAM_ARB, m_entry.vertexPrograms, startRegister, data, count);
    }
    HResult setPixelShaderConstantF(u32 startRegister, const f32* data, u32 count) override
    {
        return setConstants(GL_FRAGMENT_PROGRAM_ARB, m_entry.fragmentPrograms, startRegister, data, count);
    }

    HResult createVertexShader(const u32* code, IVertexShader** shader) override
    {
        if (!shader)
            return ERR_INVALIDCALL;
        *shader = nullptr;
        // Code of the wrong kind, code not written by codeBuffer and a program that OpenGL refuses
        // all come back as 0 here and are reported as an invalid call.
        const GLuint program = makeProgram(code, false);
        if (!program)
            return ERR_INVALIDCALL;
        *shader = new CGLVertexShader(m_context.get(), m_entry, program);
        return OK;
    }
    HResult createPixelShader(const u32* code, IPixelShader** shader) override
    {
        if (!shader)
            return ERR_INVALIDCALL;
        *shader = nullptr;
        const GLuint program = makeProgram(code, true);
        if (!program)
            return ERR_INVALIDCALL;
        *shader = new CGLPixelShader(m_context.get(), m_entry, program);
        return OK;
    }
    HResult getVertexShaderObject(IVertexShader** shader) override
    {
        if (!shader)
            return ERR_INVALIDCALL;
        m_vertexShader.copyTo(shader);
        return OK;
    }
    HResult setVertexShaderObject(IVertexShader* shader) override
    {
        m_vertexShader = core::com_ptr<IVertexShader>::share(shader);
        return OK;
    }
    HResult setPixelShaderObject(IPixelShader* shader) override
    {
        m_pixelShader = core::com_ptr<IPixelShader>::share(shader);
        return OK;
    }
    HResult createVertexShaderHandle(const u32* declaration, const u32* code, u32* handle, u32) override
    {
        if (!handle)
            return ERR_INVALIDCALL;
        *handle = 0;
        const u32 fvf = fvfOfDeclaration(declaration);
        // Without a position there is nothing to draw, so a declaration that has none is turned
        // down before a program is made. That order leaves no program behind to clean up.
        if (!(fvf & FVF_XYZ) || getDeclarationStride(declaration) == 0)
            return ERR_INVALIDCALL;
        const GLuint program = makeProgram(code, false);
        if (!program)
            return ERR_INVALIDCALL;
        *handle = newHandle();
        m_shaderHandles[*handle] = {program, false, fvf};
        return OK;
    }
    HResult createPixelShaderHandle(const u32* code, u32* handle) override
    {
        if (!handle)
            return ERR_INVALIDCALL;
        *handle = 0;
        const GLuint program = makeProgram(code, true);
        if (!program)
            return ERR_INVALIDCALL;
        *handle = newHandle();
        // Pixel shaders share the map with vertex shaders. The flag tells them apart, and the
        // vertex format is 0 because it has no meaning for them.
        m_shaderHandles[*handle] = {program, true, 0};
        return OK;
    }
    HResult setPixelShaderHandle(u32 handle) override
    {
        const auto found = m_shaderHandles.find(handle);
        // Zero is allowed and goes back to the texture stages. Any other number has to be a pixel
        // shader handle that still exists, which is what lets draw look it up without a test.
        if (handle && (found == m_shaderHandles.end() || !found->second.pixel))
            return ERR_INVALIDCALL;
        m_pixelHandle = handle;
        return OK;
    }
    HResult deleteVertexShaderHandle(u32 handle) override { return deleteHandle(handle, false); }
    HResult deletePixelShaderHandle(u32 handle) override { return deleteHandle(handle, true); }

    HResult drawPrimitiveUP(u32 type, u32 primitiveCount, const void* vertices, u32 stride) override
    {
        // With null indices the vertices are taken in order, and the index format passed along is
        // not used.
        return draw(type, primitiveCount, nullptr, FMT_INDEX16, vertices, stride);
    }
    HResult drawIndexedPrimitiveUP(u32 type, u32, u32, u32 primitiveCount, const void* indices, EFormat indexFormat,
                                   const void* vertices, u32 stride) override
    {
        // The lowest index and the vertex count are not needed: each vertex is fetched straight
        // through its index, counted from the start of the vertex data.
        return draw(type, primitiveCount, indices, indexFormat, vertices, stride);
    }

    HResult createTexture(u32 width, u32 height, u32 levels, u32 usage, EFormat format, EPool pool,
                          ITextureObject** texture) override
    {
        // Only the answer whether the format is known matters here. The values are worked out
        // again at each upload.
        SUpload upload;
        // Render targets are not drawn into by this back end.
        if (!texture || width == 0 || height == 0 || (usage & USAGE_RENDERTARGET) || !uploadFormatOf(format, upload))
            return ERR_INVALIDCALL;
        // The pointer takes over the first reference, so the early return below frees the texture
        // and its name. After detach that same reference belongs to the caller.
        core::com_ptr<CGLBackTexture> made = core::com_ptr<CGLBackTexture>::adopt(
            new CGLBackTexture(width, height, levels, usage, format, pool));
        if (!made->complete())
            return E_OUTOFMEMORY;
        *texture = made.detach();
        return OK;
    }
    HResult createOffscreenPlainSurface(u32 width, u32 height, EFormat format, EPool pool,
                                        ISurface** surface) override
    {
        if (!surface)
            return ERR_INVALIDCALL;
        core::com_ptr<CGLSurface> made =
            core::com_ptr<CGLSurface>::adopt(new CGLSurface(width, height, format, pool, 0, nullptr, 0));
        // As with textures, a failed allocation shows only here, and the surface is freed on
        // return.
        if (!made->hasPixels())
            return E_OUTOFMEMORY;
        *surface = made.detach();
        return OK;
    }
    HResult getBackBuffer(u32, u32, u32, ISurface** surface) override
    {
        if (!surface)
            return ERR_INVALIDCALL;
        m_backBuffer.copyTo(surface);
        return OK;
    }
    HResult getRenderTarget(u32 index, ISurface** surface) override { return getBackBuffer(0, index, 0, surface); }
    HResult setRenderTarget(u32, ISurface* surface) override
    {
        return surface == m_backBuffer.get() ? OK : ERR_INVALIDCALL;
    }
    HResult getRenderTargetData(ISurface*, ISurface*) override { return ERR_INVALIDCALL; }
    HResult getFrontBufferData(u32, ISurface* destination) override
    {
        // The surface has to be one of this back end's own, since it is cast without a test of its
        // type.
        auto* to = static_cast<CGLSurface*>(destination);
        // The read below writes 4 bytes for each pixel in exactly this layout, and the division of
        // the pitch by 4 depends on it.
        if (!to || to->desc().format != FMT_A8R8G8B8)
            return ERR_INVALIDCALL;
        // The smaller of the two sizes is read, so no row or column is written beyond the surface.
        const u32 width = std::min(to->desc().width, m_width);
        const u32 height = std::min(to->desc().height, m_height);
        // The picture last shown: the swap leaves it in the back buffer (a
        // hidden window has no front buffer to read).  It is read straight
        // into the surface's rows.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The rows of the surface may be longer than the part read. With this length, given in
        // pixels, OpenGL steps by the surface's own pitch.
        glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(to->pitch() / 4));
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, to->pixels());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        // OpenGL counts rows from the bottom: they are turned over in place.
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        std::vector<u8> swap(rowBytes);
        // Rows are exchanged in pairs from the outside in. With a height of 3, rows 0 and 2 change
        // places and row 1 stays. A height of 0 makes both counters 0, so the loop does not run.
        for (u32 top = 0, bottom = height ? height - 1 : 0; top < bottom; ++top, --bottom)
        {
            u8* upper = to->pixels() + static_cast<size_t>(top) * to->pitch();
            u8* lower = to->pixels() + static_cast<size_t>(bottom) * to->pitch();
            std::memcpy(swap.data(), upper, rowBytes);
            std::memcpy(upper, lower, rowBytes);
            std::memcpy(lower, swap.data(), rowBytes);
        }
        return OK;
    }

private:
    // Gives the stored values a fresh Direct3D device would have. It sends nothing to OpenGL, as
    // the next draw does that, and it is shared by the constructor and reset.
    void defaults()
    {
        // Zero means off for the switches, such as blending, alpha test, lighting and scissor.
        // Only the states that start with another value are named below.
        std::memset(m_renderStates, 0, sizeof(m_renderStates));
        m_renderStates[RS_ZENABLE] = 1;
        m_renderStates[RS_ZWRITEENABLE] = 1;
        m_renderStates[RS_ZFUNC] = CMP_LESSEQUAL;
        m_renderStates[RS_CULLMODE] = CULL_CCW;
        m_renderStates[RS_FILLMODE] = FILL_SOLID;
        m_renderStates[RS_SRCBLEND] = BLEND_ONE;
        m_renderStates[RS_DESTBLEND] = BLEND_ZERO;
        m_renderStates[RS_ALPHAFUNC] = CMP_ALWAYS;
        m_renderStates[RS_COLORWRITEENABLE] = 0xF;
        // Render states are 32 bit integers, so a float is stored by its bits. applyStates turns
        // it back with bitsFloat.
        m_renderStates[RS_POINTSIZE] = floatBits(1.0f);
        for (u32 stage = 0; stage < MAX_STAGES; ++stage)
        {
            // At the start only the first stage works: texture times the current colour, with the
            // alpha of the texture. Since the second stage is disabled, applyStates stops there.
            m_stageStates[stage][TSS_COLOROP] = stage == 0 ? TOP_MODULATE : TOP_DISABLE;
            m_stageStates[stage][TSS_COLORARG1] = TA_TEXTURE;
            m_stageStates[stage][TSS_COLORARG2] = TA_CURRENT;
            m_stageStates[stage][TSS_ALPHAOP] = stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
            m_stageStates[stage][TSS_ALPHAARG1] = TA_TEXTURE;
            m_stageStates[stage][TSS_ALPHAARG2] = TA_CURRENT;
            // Each stage reads the coordinate set with its own number until told otherwise.
            m_stageStates[stage][TSS_TEXCOORDINDEX] = stage;
            m_stageStates[stage][TSS_TEXTURETRANSFORMFLAGS] = 0;
            m_samplerStates[stage][SAMP_ADDRESSU] = TADDRESS_WRAP;
            m_samplerStates[stage][SAMP_ADDRESSV] = TADDRESS_WRAP;
            m_samplerStates[stage][SAMP_MAGFILTER] = TEXF_POINT;
            m_samplerStates[stage][SAMP_MINFILTER] = TEXF_POINT;
            m_samplerStates[stage][SAMP_MIPFILTER] = TEXF_NONE;
        }
        const f32 identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(m_view.m, identity, sizeof(identity));
        m_world = m_projection = m_view;
        for (SMatrix& matrix : m_textureMatrices)
            matrix = m_view;
    }

    // Brings OpenGL in line with the stored values before each draw. draw must have made the
    // context current and set m_fragmentProgramActive first. Both branches of a switch are written
    // out, on and off, because the last draw or clear may have left either.
    void applyStates()
    {
        const u32* rs = m_renderStates;
        if (rs[RS_ALPHABLENDENABLE])
        {
            glEnable(GL_BLEND);
            glBlendFunc(blendOf(rs[RS_SRCBLEND]), blendOf(rs[RS_DESTBLEND]));
        }
        else
            glDisable(GL_BLEND);
        if (rs[RS_ALPHATESTENABLE])
        {
            glEnable(GL_ALPHA_TEST);
            // The reference is a byte and OpenGL wants a fraction, so 128 becomes 128 / 255, about
            // 0.502.
            glAlphaFunc(compareOf(rs[RS_ALPHAFUNC]), static_cast<f32>(rs[RS_ALPHAREF] & 0xFF) / 255.0f);
        }
        else
            glDisable(GL_ALPHA_TEST);
        if (rs[RS_ZENABLE])
        {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(compareOf(rs[RS_ZFUNC]));
        }
        else
            glDisable(GL_DEPTH_TEST);
        // With the depth test off OpenGL writes no depth whatever the mask says, so this setting
        // counts only together with RS_ZENABLE.
        glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        // Screen y runs downwards here, so a triangle drawn clockwise on the
        // screen is counter-clockwise to OpenGL.
        glFrontFace(GL_CW);
        // Clockwise faces have just been named the front. CULL_CCW therefore drops the back faces
        // and CULL_CW the front ones, and any other value draws both.
        if (rs[RS_CULLMODE] == CULL_CCW || rs[RS_CULLMODE] == CULL_CW)
        {
            glEnable(GL_CULL_FACE);
            glCullFace(rs[RS_CULLMODE] == CULL_CCW ? GL_BACK : GL_FRONT);
        }
        else
            glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK,
                      rs[RS_FILLMODE] == FILL_WIREFRAME ? GL_LINE : (rs[RS_FILLMODE] == FILL_POINT ? GL_POINT : GL_FILL));
        glShadeModel(rs[RS_SHADEMODE] == SHADE_FLAT ? GL_FLAT : GL_SMOOTH);
        const u32 mask = rs[RS_COLORWRITEENABLE];
        // The bits from the lowest up are red, green, blue and alpha. A mask of 7 writes the
        // colour and leaves the stored alpha alone.
        glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
        if (rs[RS_SCISSORTESTENABLE])
        {
            glEnable(GL_SCISSOR_TEST);
            // The bottom edge becomes the origin after y is turned over. A rectangle with its
            // edges the wrong way round gets a size of 0, because glScissor refuses negative sizes
            // and would keep the old rectangle.
            glScissor(m_scissor.left, static_cast<GLint>(m_height) - m_scissor.bottom,
                      std::max(0, m_scissor.right - m_scissor.left), std::max(0, m_scissor.bottom - m_scissor.top));
        }
        else
            glDisable(GL_SCISSOR_TEST);
        // Lighting takes the global ambient colour and the material; the
        // vertex colour stands in for the material colour it is named for.
        // Dynamic lights are not drawn by this back end.
        if (rs[RS_LIGHTING])
        {
            glEnable(GL_LIGHTING);
            const u32 ambient = rs[RS_AMBIENT];
            const f32 global[4] = {static_cast<f32>((ambient >> 16) & 0xFF) / 255.0f,
                                   static_cast<f32>((ambient >> 8) & 0xFF) / 255.0f,
                                   static_cast<f32>(ambient & 0xFF) / 255.0f, static_cast<f32>(ambient >> 24) / 255.0f};
            glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
            // OpenGL reads four floats from each of these addresses, so r has to be followed
            // directly by the other three components in the material's colours.
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &m_material.ambient.r);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &m_material.diffuse.r);
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &m_material.specular.r);
            glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &m_material.emissive.r);
            // OpenGL accepts a shininess of up to 128. A larger one would be an error and leave
            // the last material's value in place.
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(128.0f, m_material.power));
            GLenum source = 0;
            if (rs[RS_COLORVERTEX])
            {
                // OpenGL can let the vertex colour drive one setting at a time, with ambient and
                // diffuse together as the only pair. Those two are looked at first, and emission
                // or specular is used only when neither of them follows the vertex.
                if (rs[RS_DIFFUSEMATERIALSOURCE] && rs[RS_AMBIENTMATERIALSOURCE])
                    source = GL_AMBIENT_AND_DIFFUSE;
                else if (rs[RS_DIFFUSEMATERIALSOURCE])
                    source = GL_DIFFUSE;
                else if (rs[RS_AMBIENTMATERIALSOURCE])
                    source = GL_AMBIENT;
                else if (rs[RS_EMISSIVEMATERIALSOURCE])
                    source = GL_EMISSION;
                else if (rs[RS_SPECULARMATERIALSOURCE])
                    source = GL_SPECULAR;
            }
            if (source)
            {
                // The parameter is chosen before the switch goes on, since switching on copies the
                // current colour into the chosen parameter at once.
                glColorMaterial(GL_FRONT_AND_BACK, source);
                glEnable(GL_COLOR_MATERIAL);
            }
            else
                glDisable(GL_COLOR_MATERIAL);
        }
        else
        {
            glDisable(GL_LIGHTING);
            glDisable(GL_COLOR_MATERIAL);
        }
        glDisable(GL_FOG);
        // The size is stored as the bits of a float. At least 1 is passed on, because OpenGL
        // refuses a size of 0.
        glPointSize(std::max(1.0f, bitsFloat(rs[RS_POINTSIZE])));

        glMatrixMode(GL_MODELVIEW);
        // Direct3D multiplies row vectors from the left and OpenGL column vectors from the right,
        // while the two also store matrices the other way round. The same 16 numbers thus serve
        // without turning them over. World comes after view here so that it acts on the vertex
        // first.
        glLoadMatrixf(m_view.m);
        glMultMatrixf(m_world.m);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Direct3D 9 puts pixel centres on whole screen coordinates: the
        // picture moves by just under half a pixel right and down, so an edge
        // through a centre takes the centre on the left and top edges only.
        // Its depth runs from 0 to 1.
        const f32 shift = 1.0f - 1.0f / 128.0f;
        // The matrix multiplied last acts first, so this step comes after the projection and the
        // scaling. The screen is 2 units wide, which makes 1 / width half a pixel; at 800 pixels
        // the shift is 0.992 / 800, about 0.00124. In depth, z becomes 2z - 1 after the division
        // by w: 0 goes to -1, 0.5 to 0 and 1 to 1. A view port size of 0 is replaced by 1 to avoid
        // dividing by zero.
        glTranslatef(shift / static_cast<f32>(m_viewport.width ? m_viewport.width : 1),
                     -shift / static_cast<f32>(m_viewport.height ? m_viewport.height : 1), -1.0f);
        glScalef(1.0f, 1.0f, 2.0f);
        glMultMatrixf(m_projection.m);

        // Once a stage is disabled, the ones after it are off too, whatever their own operation
        // says. The flag is therefore never set back to true within the loop.
        bool enabled = true;
        for (u32 stage = 0; stage < GL_STAGES; ++stage)
        {
            // Without glActiveTexture only the first unit can be reached, so the loop ends after
            // stage 0.
            if (m_entry.activeTexture)
                m_entry.activeTexture(GL_TEXTURE0 + stage);
            else if (stage > 0)
                break;
            const u32* ts = m_stageStates[stage];
            if (ts[TSS_COLOROP] == TOP_DISABLE)
                enabled = false;
            auto* texture = static_cast<CGLBackTexture*>(m_textures[stage].get());
            // A pixel shader samples the textures set whatever the stages say.
            if ((!enabled && !m_fragmentProgramActive) || !texture)
            {
                // A unit that is off hands on the colour it received, so the units after it still
                // see the right previous colour.
                glDisable(GL_TEXTURE_2D);
                continue;
            }
            glEnable(GL_TEXTURE_2D);
            // Binding also uploads the levels changed since the last draw. The filter and address
            // settings below belong to the bound texture in OpenGL, not to the unit, so they are
            // set again after each bind.
            texture->bind();
            const u32* ss = m_samplerStates[stage];
            const bool linearMin = ss[SAMP_MINFILTER] >= TEXF_LINEAR;
            GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
            // A mipmap filter is chosen only when there is more than one level and the sampler
            // asks for it. In the other cases the plain filter reads level 0 alone.
            if (texture->hasMipLevels() && ss[SAMP_MIPFILTER] != TEXF_NONE)
                minFilter = ss[SAMP_MIPFILTER] == TEXF_LINEAR
                                ? (linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR)
                                : (linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                            ss[SAMP_MAGFILTER] >= TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, addressOf(ss[SAMP_ADDRESSU]));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, addressOf(ss[SAMP_ADDRESSV]));

            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            combine(GL_COMBINE_RGB, GL_SOURCE0_RGB, GL_OPERAND0_RGB, GL_SRC_COLOR, GL_RGB_SCALE, ts[TSS_COLOROP],
                    ts[TSS_COLORARG1], ts[TSS_COLORARG2]);
            // Colour and alpha are combined separately. A disabled alpha operation must still give
            // a result in OpenGL, so it becomes the selection of the current alpha, which passes
            // it on unchanged.
            combine(GL_COMBINE_ALPHA, GL_SOURCE0_ALPHA, GL_OPERAND0_ALPHA, GL_SRC_ALPHA, GL_ALPHA_SCALE,
                    ts[TSS_ALPHAOP] == TOP_DISABLE ? TOP_SELECTARG1 : ts[TSS_ALPHAOP],
                    ts[TSS_ALPHAOP] == TOP_DISABLE ? TA_CURRENT : ts[TSS_ALPHAARG1], ts[TSS_ALPHAARG2]);

            glMatrixMode(GL_TEXTURE);
            // Only this exact flag value turns the stage's matrix on. The identity is loaded
            // otherwise, so a matrix from an earlier draw does not linger.
            if (ts[TSS_TEXTURETRANSFORMFLAGS] == TTFF_COUNT2)
            {
                // Two coordinates (u, v, 1): the third row translates.
                const f32* m = m_textureMatrices[stage].m;
                // OpenGL sees the coordinates as (u, v, 0, 1), so the translation has to move from
                // the third row to the fourth. The result is u * m[0] + v * m[4] + m[8]: with a
                // scale of 2 and an offset of 0.5, u = 0.25 becomes 1.
                const f32 g[16] = {m[0], m[1], 0, 0, m[4], m[5], 0, 0, 0, 0, 1, 0, m[8], m[9], 0, 1};
                glLoadMatrixf(g);
            }
            else
                glLoadIdentity();
        }
        // Leaves the first unit active, so that texture calls made between draws act on a known
        // unit.
        if (m_entry.activeTexture)
            m_entry.activeTexture(GL_TEXTURE0);
    }

    // Sets up one half of the active unit, colour or alpha, depending on the names passed in. The
    // names for the second and third argument follow the first one directly in OpenGL's numbering,
    // which is why adding 1 or 2 finds them.
    static void combine(GLenum mode, GLenum source0, GLenum operand0, GLenum operand, GLenum scaleName, u32 op,
                        u32 arg1, u32 arg2)
    {
        // Multiplying is the starting point, so TOP_MODULATE needs no case, its two stronger forms
        // only change the scale, and operations not listed are multiplied too.
        GLenum function = GL_MODULATE;
        f32 scale = 1.0f;
        GLenum first = sourceOf(arg1);
        GLenum second = sourceOf(arg2);
        switch (op)
        {
        case TOP_SELECTARG1:
            function = GL_REPLACE;
            break;
        case TOP_SELECTARG2:
            // GL_REPLACE reads only the first source, so the second argument is moved there.
            function = GL_REPLACE;
            first = second;
            break;
        case TOP_MODULATE2X:
            scale = 2.0f;
            break;
        case TOP_MODULATE4X:
            scale = 4.0f;
            break;
        case TOP_ADD:
            function = GL_ADD;
            break;
        case TOP_ADDSIGNED:
            // Adds the two and takes off 0.5, so 0.75 and 0.5 give 0.75, and an argument of 0.5
            // changes nothing.
            function = GL_ADD_SIGNED;
            break;
        case TOP_BLENDDIFFUSEALPHA:
            // The result is first * a + second * (1 - a), where a is the third source. That source
            // is set below.
            function = GL_INTERPOLATE;
            break;
        default:
            break;
        }
        glTexEnvi(GL_TEXTURE_ENV, mode, static_cast<GLint>(function));
        glTexEnvi(GL_TEXTURE_ENV, source0, static_cast<GLint>(first));
        glTexEnvi(GL_TEXTURE_ENV, source0 + 1, static_cast<GLint>(second));
        glTexEnvi(GL_TEXTURE_ENV, operand0, static_cast<GLint>(operand));
        glTexEnvi(GL_TEXTURE_ENV, operand0 + 1, static_cast<GLint>(operand));
        if (function == GL_INTERPOLATE)
        {
            // The weight is the alpha of the vertex colour, for the colour half as well as for the
            // alpha half.
            glTexEnvi(GL_TEXTURE_ENV, source0 + 2, GL_PRIMARY_COLOR);
            glTexEnvi(GL_TEXTURE_ENV, operand0 + 2, GL_SRC_ALPHA);
        }
        // Set in each case, because a scale of 2 or 4 from an earlier draw would otherwise still
        // be in force.
        glTexEnvf(GL_TEXTURE_ENV, scaleName, scale);
    }

    // The one path all draws take. It works out the vertex count, picks the programs, applies the
    // stored states, and then sends each vertex with its attributes. The vertices and indices are
    // read only during the call, so the caller may reuse them right after it.
    HResult draw(u32 type, u32 primitiveCount, const void* indices, EFormat indexFormat, const void* vertices,
                 u32 stride)
    {
        // Making the context current belongs to this test because everything after it calls
        // OpenGL. A draw of no primitives is refused as well.
        if (!vertices || primitiveCount == 0 || !m_context->makeCurrent())
            return ERR_INVALIDCALL;
        GLenum mode = GL_TRIANGLES;
        u32 count = 0;
        // Turns the number of primitives into a number of vertices. Two triangles take 2 * 3 = 6
        // vertices as a list but 2 + 2 = 4 as a strip or a fan.
        switch (type)
        {
        case PT_POINTLIST:
            mode = GL_POINTS;
            count = primitiveCount;
            break;
        case PT_LINELIST:
            mode = GL_LINES;
            count = primitiveCount * 2;
            break;
        case PT_LINESTRIP:
            mode = GL_LINE_STRIP;
            count = primitiveCount + 1;
            break;
        case PT_TRIANGLELIST:
            count = primitiveCount * 3;
            break;
        case PT_TRIANGLESTRIP:
            mode = GL_TRIANGLE_STRIP;
            count = primitiveCount + 2;
            break;
        case PT_TRIANGLEFAN:
            mode = GL_TRIANGLE_FAN;
            count = primitiveCount + 2;
            break;
        default:
            return ERR_INVALIDCALL;
        }
        // Translated shaders stand in for the fixed stages they replace.
        GLuint vertexProgram = 0;
        GLuint fragmentProgram = 0;
        // A shader object goes before a handle. The lookup by handle finds an existing entry,
        // because a handle is checked when it is set and deleteHandle clears it when its shader
        // goes; with an unknown number the index operator would quietly add an empty entry.
        if (m_vertexShader)
            vertexProgram = static_cast<CGLVertexShader*>(m_vertexShader.get())->program();
        else if (m_vertexHandle)
            vertexProgram = m_shaderHandles[m_vertexHandle].program;
        if (m_pixelShader)
            fragmentProgram = static_cast<CGLPixelShader*>(m_pixelShader.get())->program();
        else if (m_pixelHandle)
            fragmentProgram = m_shaderHandles[m_pixelHandle].program;
        // Has to be set before applyStates, which uses it to decide whether textures on disabled
        // stages are bound as well.
        m_fragmentProgramActive = fragmentProgram != 0;
        applyStates();
        // Programs are switched on for this draw only and off again at the end, so a following
        // draw without shaders gets the fixed functions back.
        if (vertexProgram)
        {
            glEnable(GL_VERTEX_PROGRAM_ARB);
            m_entry.bindProgram(GL_VERTEX_PROGRAM_ARB, vertexProgram);
        }
        if (fragmentProgram)
        {
            glEnable(GL_FRAGMENT_PROGRAM_ARB);
            m_entry.bindProgram(GL_FRAGMENT_PROGRAM_ARB, fragmentProgram);
        }
        // Only vertex programs get normals. The fixed lighting here uses just the ambient and
        // emitted light, which do not depend on the direction of a surface.
        const bool sendNormals = vertexProgram && (m_fvf & FVF_NORMAL);
        // The engine's records: position, colour, texture coordinates, then
        // the normal and any further coordinates.
        const bool hasColor = (m_fvf & FVF_DIFFUSE) != 0;
        // The counterpart of the shift in fvfOfDeclaration: a format with 0x200 in this field has
        // 2 sets.
        const u32 sets = (m_fvf & FVF_TEXCOUNT_MASK) >> 8;
        // A record holds the position in bytes 0 to 11, the colour in 12 to 15 and the first
        // coordinates in 16 to 23. The normal, if there is one, takes 24 to 35 and moves the
        // second coordinates from 24 to 36. These places are fixed, so a vertex has to keep room
        // for the colour even when its format does not name one.
        const u32 secondSet = (m_fvf & FVF_NORMAL) ? 36 : 24;
        const u8* base = static_cast<const u8*>(vertices);
        // OpenGL allows only vertex calls from here to glEnd, so programs, textures and states
        // must be complete before this line.
        glBegin(mode);
        for (u32 i = 0; i < count; ++i)
        {
            // Indices are read as 16 bit numbers unless the format says 32. Without indices the
            // counter itself is the vertex number.
            u32 index = i;
            if (indices)
                index = indexFormat == FMT_INDEX32 ? static_cast<const u32*>(indices)[i]
                                                   : static_cast<const u16*>(indices)[i];
            const u8* vertex = base + static_cast<size_t>(index) * stride;
            // Without a colour in the format white is sent, so that multiplying by it leaves the
            // texture as it is. It has to be sent each time, as OpenGL would keep the colour of an
            // earlier draw.
            if (hasColor)
            {
                u32 color = 0;
                // Copied rather than read through a pointer, because a vertex may lie at any
                // address and stride. The word 0x80FF4020 is sent as red 255, green 64, blue 32
                // and alpha 128.
                std::memcpy(&color, vertex + 12, 4);
                glColor4ub(static_cast<GLubyte>(color >> 16), static_cast<GLubyte>(color >> 8),
                           static_cast<GLubyte>(color), static_cast<GLubyte>(color >> 24));
            }
            else
                glColor4ub(255, 255, 255, 255);
            for (u32 stage = 0; stage < GL_STAGES && sets > 0; ++stage)
            {
                // Several stages may name the same set, and each then gets its own copy of the
                // coordinates. Only the low 16 bits are the number of the set.
                const u32 set = m_stageStates[stage][TSS_TEXCOORDINDEX] & 0xFFFF;
                // A set that the vertex does not have is skipped. With one set and the default
                // numbering, stage 0 sends its coordinates and stages 1 to 3 send none.
                if (set >= sets || (set > 0 && !m_entry.multiTexCoord2f))
                    continue;
                f32 uv[2];
                std::memcpy(uv, vertex + (set == 0 ? 16 : secondSet), sizeof(uv));
                if (m_entry.multiTexCoord2f)
                    m_entry.multiTexCoord2f(GL_TEXTURE0 + stage, uv[0], uv[1]);
                else
                    glTexCoord2f(uv[0], uv[1]);
            }
            if (sendNormals)
            {
                f32 normal[3];
                std::memcpy(normal, vertex + 24, sizeof(normal));
                glNormal3fv(normal);
            }
            f32 position[3];
            std::memcpy(position, vertex, sizeof(position));
            // The position must come last: glVertex completes the vertex with the colour,
            // coordinates and normal given before it. Anything sent after it would go to the next
            // vertex.
            glVertex3fv(position);
        }
        glEnd();
        if (vertexProgram)
            glDisable(GL_VERTEX_PROGRAM_ARB);
        if (fragmentProgram)
            glDisable(GL_FRAGMENT_PROGRAM_ARB);
        return OK;
    }

    // A program made from this back end's code of the kind; 0 for none.
    GLuint makeProgram(const u32* code, bool pixel)
    {
        std::string text;
        // The code is checked first, so the context is switched only for code that can be used. A
        // null pointer also ends here with 0.
        if (!programOfCode(code, pixel, text) || !m_context->makeCurrent())
            return 0;
        return m_entry.makeProgram(pixel ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB, text);
    }

    // The fixed bit keeps a handle from being 0, which stands for no shader. The first one is
    // 0x10001.
    u32 newHandle() { return 0x10000u | ++m_handleSerial; }

    // A handle has to be deleted through the call for its own kind; a pixel shader handle given to
    // the vertex call is refused and stays valid.
    HResult deleteHandle(u32 handle, bool pixel)
    {
        const auto found = m_shaderHandles.find(handle);
        if (found == m_shaderHandles.end() || found->second.pixel != pixel)
            return ERR_INVALIDCALL;
        if (m_context->makeCurrent())
            m_entry.deletePrograms(1, &found->second.program);
        m_shaderHandles.erase(found);
        // The handle is also unset if it is in use, so that draw does not look up an entry that
        // has been erased.
        if (m_vertexHandle == handle)
            m_vertexHandle = 0;
        if (m_pixelHandle == handle)
            m_pixelHandle = 0;
        return OK;
    }

    // Constants go into the environment parameters of the target. All programs of one kind share
    // these, so the values stay when another shader is set, as Direct3D's registers do.
    HResult setConstants(GLenum target, bool available, u32 startRegister, const f32* data, u32 count)
    {
        // A null pointer is accepted when there is nothing to copy.
        if (!data && count)
            return ERR_INVALIDCALL;
        if (!available || !m_context->makeCurrent())
            return OK;
        // A register holds four floats. Three registers from number 10 on read 12 floats and fill
        // registers 10, 11 and 12.
        for (u32 i = 0; i < count; ++i)
            m_entry.programEnvParameter4fv(target, startRegister + i, data + 4 * i);
        return OK;
    }

    u32 m_references = 1;
    std::unique_ptr<platform::CGLContext> m_context;
    // Not owned. The window has to outlive the device, since reset asks it for its size.
    platform::CWindow* m_window;
    SPresentParameters m_parameters;
    // The context's debug output logs each failing call (debug builds).
    bool m_driverReportsErrors = false;
    SEntryPoints m_entry;
    // The size of the back buffer. The height is what turns Direct3D's y, counted from the top,
    // into OpenGL's, counted from the bottom.
    u32 m_width = 0;
    u32 m_height = 0;
    // The values exactly as they were set, with floats kept by their bits.
    u32 m_renderStates[RS_COUNT] = {};
    u32 m_stageStates[MAX_STAGES][TSS_COUNT] = {};
    // Filled by setSamplerState and by the upper part of the stage states, whichever came last.
    u32 m_samplerStates[MAX_STAGES][SAMP_COUNT] = {};
    SMatrix m_view;
    SMatrix m_world;
    SMatrix m_projection;
    SMatrix m_textureMatrices[4];
    SMaterial m_material;
    SViewport m_viewport;
    SRect m_scissor;
    // Describes the vertex records for the next draw. It comes from a plain format or from the
    // declaration of the vertex shader handle that was set.
    u32 m_fvf = 0;
    core::com_ptr<ITextureObject> m_textures[MAX_STAGES];
    core::com_ptr<CGLSurface> m_backBuffer;
    // Shaders set.
    core::com_ptr<IVertexShader> m_vertexShader;
    core::com_ptr<IPixelShader> m_pixelShader;
    // Version 8 shader handles and the ones set.
    struct SShaderHandle
    {
        GLuint program = 0;
        bool pixel = false;
        // The vertex format of the vertex shader's declaration.
        u32 fvf = 0;
    };
    // The map owns the programs of its entries. They are deleted by deleteHandle or, for those
    // left over, by the device's destructor.
    std::map<u32, SShaderHandle> m_shaderHandles;
    // The two handles in use, 0 for none. One that is not 0 names an existing entry of the right
    // kind in the map.
    u32 m_vertexHandle = 0;
    u32 m_pixelHandle = 0;
    u32 m_handleSerial = 0;
    bool m_fragmentProgramActive = false;
};

// Answers questions about the adapter without a context and makes the devices. It keeps nothing
// but its own count, so a device does not depend on the runtime that made it.
class CGLRuntime : public IRuntime
{
public:
    u32 addRef() override { return ++m_references; }
    u32 release() override
    {
        const u32 left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HResult getAdapterIdentifier(u32, u32, SAdapterIdentifier* identifier) override
    {
        if (!identifier)
            return ERR_INVALIDCALL;
        *identifier = SAdapterIdentifier();
        std::strcpy(identifier->description, "OpenGL");
        std::strcpy(identifier->driver, "ketra-d3d-gl");
        identifier->driverVersion = (u64(1) << 48);
        return OK;
    }
    HResult getAdapterDisplayMode(u32, SDisplayMode* mode) override
    {
        if (!mode)
            return ERR_INVALIDCALL;
        mode->width = 0;
        mode->height = 0;
        mode->format = FMT_X8R8G8B8;
        return OK;
    }
    HResult checkDeviceMultiSampleType(u32, u32, EFormat, bool, u32 type, u32* qualityLevels) override
    {
        // Types 0 and 1 are accepted, each with one quality level; higher ones are reported as not
        // available.
        if (type > 1)
            return ERR_NOTAVAILABLE;
        if (qualityLevels)
            *qualityLevels = 1;
        return OK;
    }
    HResult checkDeviceFormat(u32, u32, EFormat, u32 usage, u32, u32 format) override
    {
        // The depth usage has its own short list of formats, and a colour format asked for with it
        // is turned down.
        if (usage & USAGE_DEPTHSTENCIL)
            return format == FMT_D24S8 || format == FMT_D24X8 || format == FMT_D16 ? OK : ERR_NOTAVAILABLE;
        return format == FMT_ATOC ? ERR_NOTAVAILABLE : OK;
    }
    HResult checkDepthStencilMatch(u32, u32, EFormat, EFormat, EFormat) override { return OK; }
    HResult createDevice(u32, u32, void* window, u32, SPresentParameters* parameters, IDevice** device) override
    {
        // The window argument is a pointer to the platform layer's CWindow and not a handle of the
        // operating system, so the cast is right only for that.
        auto* target = static_cast<platform::CWindow*>(window);
        if (!target || !parameters || !device)
            return ERR_INVALIDCALL;
        platform::SGLContextRequest request;
        // Depth gets 16 bits only when FMT_D16 is asked for and 24 otherwise, and only FMT_D24S8
        // brings 8 bits of stencil. These are settled with the context, so they are requested
        // before it is made.
        request.depthBits = parameters->autoDepthStencilFormat == FMT_D16 ? 16 : 24;
        request.stencilBits = parameters->autoDepthStencilFormat == FMT_D24S8 ? 8 : 0;
        // A type above 1 is itself the number of samples: 4 asks for 4, while 0 and 1 ask for
        // none.
        request.samples = parameters->multiSampleType > 1 ? parameters->multiSampleType : 0;
        auto context = platform::CGLContext::create(target, request);
        if (!context)
            return ERR_NOTAVAILABLE;
        // One makes each swap wait for the screen's refresh. Any other interval the caller gives
        // turns the waiting off.
        context->setSwapInterval(parameters->presentationInterval == PRESENT_INTERVAL_ONE ? 1 : 0);
        *device = new CGLDevice(std::move(context), target, *parameters);
        return OK;
    }

private:
    u32 m_references = 1;
};

// The entry to this file's classes. It stands for the Direct3D libraries by name, so that callers
// can ask which modules and functions exist and get a runtime without loading a library.
class COpenGLBackEnd : public IBackEnd
{
public:
    const c8* getName() const override { return "opengl"; }
    // The run-time modules, and a shader library with the assembler only:
    // high-level programs cannot be compiled here.
    bool hasModule(const c8* moduleName) const override
    {
        return moduleName && (std::strcmp(moduleName, "d3d9.dll") == 0 || std::strcmp(moduleName, "d3d8.dll") == 0 ||
                              std::strcmp(moduleName, SHADER_LIBRARY_9) == 0 ||
                              std::strcmp(moduleName, SHADER_LIBRARY_8) == 0);
    }
    bool hasProc(const c8* moduleName, const c8* procName) const override
    {
        if (!hasModule(moduleName) || !procName)
            return false;
        // A shader library has just the assembler, so questions about its other functions are
        // answered with no. For the two run-time modules any name counts as present.
        if (std::strcmp(moduleName, SHADER_LIBRARY_9) == 0 || std::strcmp(moduleName, SHADER_LIBRARY_8) == 0)
            return std::strcmp(procName, "D3DXAssembleShader") == 0;
        return true;
    }
    void* findLibraryProc(const c8* moduleName, const c8* procName) override
    {
        // A pointer is given out only for the assembler. A name that hasProc accepts for a
        // run-time module still gives null here, as the runtime comes from createRuntime.
        if (!hasProc(moduleName, procName) || std::strcmp(procName, "D3DXAssembleShader") != 0)
            return nullptr;
        // The static cast makes the compiler check assembleShader against the expected type. The
        // second cast drops the type, so a wrong signature would otherwise go unnoticed until the
        // call.
        return reinterpret_cast<void*>(static_cast<AssembleShaderProc>(&assembleShader));
    }
    IRuntime* createRuntime(u32, u32) override { return new CGLRuntime(); }
};
} // namespace

IBackEnd* getOpenGLBackEnd()
{
    // Built at the first call and kept until the program ends. Callers share this one object and
    // must not delete it.
    static COpenGLBackEnd backEnd;
    return &backEnd;
}
} // namespace ketra::video::d3d
