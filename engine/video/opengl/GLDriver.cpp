/*
 * Implements the engine's video driver on fixed-function OpenGL: creates a context for a window
 * and turns materials, vertex lists, 2D images, lights, fog and stencil shadows into GL calls.
 * initDriver has to succeed before anything is drawn; createOpenGLDriver runs it and hands out no
 * driver when it fails. A draw first enters the 3D, the 2D material or the 2D image mode, which
 * loads that mode's matrices and states, and then sends its geometry. Members mirror what the
 * context holds (bound textures, last material, matrices, filters of unit 0), so code that changes
 * GL state directly must also correct the mirror or set m_resetRenderStates or
 * m_transformationChanged, which force the next draw to load again.
 */
#include "engine/video/opengl/GLDriver.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/core/Logger.h"
#include "engine/video/CreationParameters.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/Window.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/opengl/GLCheck.h"
#include "engine/video/opengl/GLMaterialRenderers.h"
#include "engine/video/opengl/GLShaderRenderers.h"
#include "engine/video/opengl/GLTexture.h"

namespace ketra::video
{
namespace
{
// Writes R, G, B, A in the order glClearColor, glMaterialfv and glFogfv take them. A channel of 0
// to 255 becomes 0.0 to 1.0, so 128 gives about 0.502.
void colorToFloats(SColor color, GLfloat out[4])
{
    const f32 inv = 1.0f / 255.0f;
    out[0] = static_cast<f32>(color.getRed()) * inv;
    out[1] = static_cast<f32>(color.getGreen()) * inv;
    out[2] = static_cast<f32>(color.getBlue()) * inv;
    out[3] = static_cast<f32>(color.getAlpha()) * inv;
}

// Sets GL's current colour, which a vertex picks up when it is issued: call it before the glVertex
// it is meant for. The bytes need no scaling here, GL maps 255 to 1.0 itself.
void glColorOf(SColor color)
{
    glColor4ub(static_cast<GLubyte>(color.getRed()), static_cast<GLubyte>(color.getGreen()),
               static_cast<GLubyte>(color.getBlue()), static_cast<GLubyte>(color.getAlpha()));
}

// Rectangles with x2/y2 below x1/y1.
bool isInverted(const core::recti& r)
{
    return r.lowerRight.x < r.upperLeft.x || r.lowerRight.y < r.upperLeft.y;
}

// Point sprites share the plain point mode; drawVertexPrimitiveList turns them into sprites by
// enabling GL_POINT_SPRITE_ARB around the draw. Triangle lists and values without a case of their
// own end in GL_TRIANGLES.
GLenum primitiveMode(u32 primitiveType)
{
    switch (primitiveType)
    {
    case EPT_POINTS:
    case EPT_POINT_SPRITES:
        return GL_POINTS;
    case EPT_LINE_STRIP:
        return GL_LINE_STRIP;
    case EPT_LINE_LOOP:
        return GL_LINE_LOOP;
    case EPT_LINES:
        return GL_LINES;
    case EPT_TRIANGLE_STRIP:
        return GL_TRIANGLE_STRIP;
    case EPT_TRIANGLE_FAN:
        return GL_TRIANGLE_FAN;
    case EPT_QUAD_STRIP:
        return GL_QUAD_STRIP;
    case EPT_QUADS:
        return GL_QUADS;
    case EPT_POLYGON:
        return GL_POLYGON;
    default:
        return GL_TRIANGLES;
    }
}
} // namespace

// Makes no GL call, since no context exists before initDriver. The link holds a pointer back to
// this driver, which the destructor clears, so a holder of the link can tell that the driver is
// gone.
CGLDriver::CGLDriver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
    : CNullDriver(parameters, fileSystem), m_link(core::adopt(new CGLDriverLink(this))),
      m_antiAlias(parameters.antiAlias)
{
}

// The order matters: first the link is cut, then the material renderers go while the context is
// still current, so that GL objects they delete still reach it, and the context goes last.
CGLDriver::~CGLDriver()
{
    // Textures released from now on leave the driver alone.
    m_link->driver = nullptr;
    // Gives up only the driver's own reference; the link object lives on for as long as others
    // hold it, with a null driver pointer.
    m_link = nullptr;
    deleteMaterialRenderers();
    // Textures in the units must not be touched after the context goes.
    for (const ITexture*& bound : m_boundTextures)
        bound = nullptr;
    // Null when createContext failed, so a driver that never got a context can be destroyed as
    // well.
    if (m_context)
    {
        // The context is taken off the thread before it is destroyed. A refusal is only logged,
        // and the destruction goes on.
        if (!m_context->releaseCurrent())
            logLine("Release of dc and rc failed.", LOG_WARNING);
        m_context = nullptr;
    }
}

// With anti-aliasing wanted, one request is made per sample count, from the highest down; without
// it, or when none of those succeeds, runSequence chooses. Answers true only with a context that
// is current on this thread. On false m_context is null, so the destructor has nothing to release.
bool CGLDriver::createContext(const SKetraCreationParameters& parameters)
{
    m_window = static_cast<platform::CWindow*>(parameters.windowHandle);
    if (!m_window)
    {
        logLine("Cannot create a GL device context.", LOG_ERROR);
        return false;
    }

    // Only the wish: initDriver reads the format really granted from the context and passes that
    // on, including whether there is a stencil buffer.
    platform::SGLContextRequest described;
    described.colorBits = parameters.bits;
    described.depthBits = 24;
    described.stencilBits = parameters.stencilBuffer ? 1 : 0;

    // The fallback sequence: as described, without stencil, with 24 and
    // then with 16 depth bits.
    auto runSequence = [&]() -> std::unique_ptr<platform::CGLContext> {
        platform::SGLContextRequest request = described;
        if (auto context = platform::CGLContext::create(m_window, request))
            return context;
        if (parameters.stencilBuffer)
        {
            logLine("Cannot create a GL device with stencil buffer, disabling stencil shadows.", LOG_WARNING);
            // Stays off for the rest of the sequence, so the attempt with 16 depth bits below asks
            // for no stencil either.
            request.stencilBits = 0;
            if (auto context = platform::CGLContext::create(m_window, request))
                return context;
        }
        request.depthBits = 24;
        if (auto context = platform::CGLContext::create(m_window, request))
            return context;
        if (parameters.zBufferBits != 16)
        {
            request.depthBits = 16;
            if (auto context = platform::CGLContext::create(m_window, request))
                return context;
        }
        return nullptr;
    };

    // Anti-aliasing: the described format with the most samples the display
    // offers, from 16 down; none found leaves the sample count 0 and the
    // ordinary sequence chooses.
    if (m_antiAlias > 1)
    {
        // A wish for 4 samples tries 4, 3 and 2, a wish for 32 starts at 16. One sample is no
        // multisampling and is left to the ordinary sequence. The loop stops at the first context
        // created.
        u32 samples = m_antiAlias > 16 ? 16 : m_antiAlias;
        for (; samples > 1 && !m_context; --samples)
        {
            platform::SGLContextRequest request = described;
            request.samples = samples;
            m_context = platform::CGLContext::create(m_window, request);
            if (m_context)
                m_antiAlias = static_cast<u8>(samples);
        }
        // From here on m_antiAlias above 1 means that the context really has that many samples;
        // genericInit and applyAntiAliasing rely on this before they turn on multisampling or line
        // smoothing.
        if (!m_context)
            m_antiAlias = 0;
    }
    if (!m_context)
        m_context = runSequence();
    if (!m_context)
    {
        logLine("Cannot create a GL device context: No suitable format.", LOG_ERROR);
        return false;
    }
    // GL calls act on the context that is current in the calling thread, so nothing in genericInit
    // would work before this succeeds.
    if (!m_context->makeCurrent())
    {
        logLine("Cannot activate GL rendering context", LOG_ERROR);
        m_context = nullptr;
        return false;
    }
    return true;
}

// Works in a fixed order: the context first, then the granted format, then genericInit, which
// makes the first GL calls. The swap interval and the exposed handles follow, as they need a
// working context too.
bool CGLDriver::initDriver(const SKetraCreationParameters& parameters)
{
    if (!createContext(parameters))
        return false;

    const platform::SGLFrameBufferFormat format = m_context->getFrameBufferFormat();
    // Judged by alpha and red bits alone: 8 red bits with alpha give ECF_A8R8G8B8, 5 red bits
    // without alpha give ECF_R5G6B5. getColorFormat reports the result.
    if (format.alphaBits > 0)
        m_frameBufferFormat = format.redBits >= 8 ? ECF_A8R8G8B8 : ECF_A1R5G5B5;
    else
        m_frameBufferFormat = format.redBits >= 8 ? ECF_R8G8B8 : ECF_R5G6B5;
    // setRenderTargetByType needs this to choose between the back and the front buffers.
    m_doubleBuffer = format.doubleBuffer;

    // Passes on the stencil bits granted, not those asked for: after a fallback without stencil
    // the shadow methods must find the feature off.
    if (!genericInit(parameters.windowSize, format.stencilBits > 0))
        return false;

    // A refused swap interval (virtual displays) leaves the default.
    m_context->setSwapInterval(parameters.vsync ? 1 : 0);

    // Slots: 0 the native window, 1 the native context, 2 the window object the caller gave.
    m_exposedData.data[0] = m_context->getNativeWindow();
    m_exposedData.data[1] = m_context->getNativeContext();
    m_exposedData.data[2] = m_window;
    return true;
}

// Brings a fresh context into the state the rest of the driver assumes. The extensions have to be
// loaded before any has() or entry(), and the matrices, clip equations and material renderers have
// to exist before setRenderStates3DMode applies the first material.
bool CGLDriver::genericInit(const core::dimension2du& windowSize, bool stencilBuffer)
{
    // Done first, so that the set-up calls below are already covered. endScene reads the error
    // flags itself only when this answers false.
    m_driverReportsErrors = enableGLDebugOutput();

    // "OpenGL " and the version number without the vendor's details.
    const c8* version = reinterpret_cast<const c8*>(glGetString(GL_VERSION));
    // glGetString answers null on failure, hence the empty text. A version string of 3.3.0
    // followed by a blank and vendor text gives the name "OpenGL 3.3.0"; without a blank the whole
    // string is used.
    core::stringc versionText = version ? version : "";
    const s32 blank = versionText.findFirst(' ');
    if (blank >= 0)
        versionText = versionText.subString(0, static_cast<u32>(blank));
    m_name = core::stringw(u"OpenGL ") + core::stringw(versionText);
    logRendererName();

    const c8* renderer = reinterpret_cast<const c8*>(glGetString(GL_RENDERER));
    const c8* vendor = reinterpret_cast<const c8*>(glGetString(GL_VENDOR));
    if (renderer && vendor)
    {
        // Both strings have to be there: with either one missing m_vendor is not set, and
        // getVendorInfo has nothing from the context to report.
        logLine(core::stringc(renderer) + vendor, LOG_INFO);
        m_vendor = vendor;
    }

    // setActiveTexture skips a unit whose entry already matches. The entries therefore have to
    // agree with the new context, in which no texture is bound yet.
    for (const ITexture*& bound : m_boundTextures)
        bound = nullptr;
    // Everything below that asks m_extensions, queryFeature included, depends on this having run.
    m_extensions.load(stencilBuffer);

    if (queryFeature(EVDF_ARB_GLSL))
    {
        // The version is one number, major times 100 plus minor: 330 is logged as 3.30 (330 / 100
        // and 330 % 100).
        c8 text[64];
        std::snprintf(text, sizeof text, "GLSL version: %u.%u", m_extensions.shaderLanguageVersion / 100u,
                      m_extensions.shaderLanguageVersion % 100u);
        logLine(text, LOG_INFO);
    }
    else
        logLine("GLSL not available.", LOG_INFO);

    // createScreenShot reads from the buffer chosen here.
    glReadBuffer(GL_BACK);
    // Uploaded rows follow each other without padding. With GL's default of 4, a 24-bit row of 3
    // pixels (9 bytes) would be taken as 12 bytes long and the following rows would be read from
    // the wrong place.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glViewport(0, 0, static_cast<GLsizei>(windowSize.width), static_cast<GLsizei>(windowSize.height));

    // GL starts with a global ambient light of 0.2 per channel, which would faintly light every
    // lit surface.
    setAmbientLight(SColorf(0.0f, 0.0f, 0.0f, 0.0f));
    // Adds the highlight after texturing, so that a dark texture does not swallow it.
    // applySpecular switches this per material later on.
    if (m_extensions.has(KGL_EXT_separate_specular_color))
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    // Computes highlights from the real direction between vertex and eye instead of one fixed
    // direction for the whole scene.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glClearDepth(1.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Lets geometry drawn again at the same depth pass, which GL's default, GL_LESS, would reject.
    glDepthFunc(GL_LEQUAL);
    // Front faces run clockwise, the reverse of GL's default. applyRasterStates only turns culling
    // on and off, so which side disappears is decided here and by glCullFace.
    glFrontFace(GL_CW);

    // Flat shading then takes the colour of a primitive's first vertex, where GL by default takes
    // the last one. The entry point exists under two names, and either will do.
    if (auto provoking = m_extensions.entry<PFNGLPROVOKINGVERTEXPROC>(GLEP_ProvokingVertex))
        provoking(GL_FIRST_VERTEX_CONVENTION);
    else if (auto provokingExt = m_extensions.entry<PFNGLPROVOKINGVERTEXEXTPROC>(GLEP_ProvokingVertexEXT))
        provokingExt(GL_FIRST_VERTEX_CONVENTION_EXT);

    if (m_antiAlias > 1)
    {
        if (m_extensions.has(KGL_ARB_multisample))
            glEnable(GL_MULTISAMPLE_ARB);
        glEnable(GL_LINE_SMOOTH);
    }
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);

    // One entry per clip plane the context has; the index into this array is also the offset from
    // GL_CLIP_PLANE0, and its size is the bound the clip methods check against.
    m_clipEquations.set_used(m_extensions.clipPlanes);
    for (u32 i = 0; i < m_clipEquations.size(); ++i)
        m_clipEquations[i] = SClipEquation();

    // Fills the cached matrices and the context together. Comes after the clip equations, because
    // setTransform walks through them for the view and world slots.
    for (u32 slot = 0; slot < ETS_COUNT; ++slot)
        setTransform(slot, core::getIdentityMatrix());

    // Has to precede setRenderStates3DMode below, whose applyMaterial looks the renderers up.
    createMaterialRenderers();

    // m_lastMaterial does not yet describe anything the context was told, so comparing with it
    // would skip states that were never set.
    m_resetRenderStates = true;
    setRenderStates3DMode();

    // Sends the fog values the base class already holds to the context; a stored type other than 0
    // counts as linear fog.
    setFog(m_fogColor, m_fogType != 0, m_fogStart, m_fogEnd, m_fogDensity, m_pixelFog, m_rangeFog);

    // Texture coordinates of render targets run bottom up.
    m_renderTargetFlip.makeIdentity();
    // Turns v into 1 - v: element 5 scales v by -1 and element 9 moves it by 1, so v = 0.25
    // becomes 0.75. Element 9 is the translation of v in the 2D form that
    // setTextureCoordinatesForRenderTarget loads.
    m_renderTargetFlip[5] = -1.0f;
    m_renderTargetFlip[9] = 1.0f;
    return true;
}

// Puts a renderer at the index of each material type, which is how applyMaterial finds it. A type
// without a renderer is skipped there and draws with whatever states are already set.
void CGLDriver::createMaterialRenderers()
{
    setMaterialRendererAndDrop(EMT_SOLID, new CGLMaterialRendererSolid(this));
    setMaterialRendererAndDrop(EMT_SOLID_2_LAYER, new CGLMaterialRendererSolid2Layer(this));
    setMaterialRendererAndDrop(EMT_DETAIL_MAP, new CGLMaterialRendererDetailMap(this));
    setMaterialRendererAndDrop(EMT_SPHERE_MAP, new CGLMaterialRendererSphereMap(this));
    setMaterialRendererAndDrop(EMT_REFLECTION_2_LAYER, new CGLMaterialRendererReflection2Layer(this));
    setMaterialRendererAndDrop(EMT_TRANSPARENT_ADD_COLOR, new CGLMaterialRendererTransparentAddColor(this));
    setMaterialRendererAndDrop(EMT_TRANSPARENT_ALPHA_CHANNEL, new CGLMaterialRendererTransparentAlphaChannel(this));
    setMaterialRendererAndDrop(EMT_TRANSPARENT_ALPHA_CHANNEL_REF,
                               new CGLMaterialRendererTransparentAlphaChannelRef(this));
    setMaterialRendererAndDrop(EMT_TRANSPARENT_VERTEX_ALPHA, new CGLMaterialRendererTransparentVertexAlpha(this));
    setMaterialRendererAndDrop(EMT_TRANSPARENT_REFLECTION_2_LAYER,
                               new CGLMaterialRendererTransparentReflection2Layer(this));
    setMaterialRendererAndDrop(EMT_ONETEXTURE_BLEND, new CGLMaterialRendererOneTextureBlend(this));
    // One class serves the three sprite types; the two flags are what tells them apart.
    setMaterialRendererAndDrop(EMT_SPRITE_COLOR_MODULATE, new CGLMaterialRendererSprite(this, false, false));
    setMaterialRendererAndDrop(EMT_SPRITE_COLOR_ADD, new CGLMaterialRendererSprite(this, true, false));
    setMaterialRendererAndDrop(EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE,
                               new CGLMaterialRendererSprite(this, false, true));
}

// Leaves the stencil buffer alone; drawStencilShadow clears it on request.
bool CGLDriver::beginScene(bool backBuffer, bool zBuffer, SColor color, void* videoData, const core::recti* sourceRect)
{
    CNullDriver::beginScene(backBuffer, zBuffer, color, videoData, sourceRect);
    clearBuffers(backBuffer, zBuffer, false, color);
    return true;
}

bool CGLDriver::endScene()
{
    CNullDriver::endScene();
    glFlush();
    // The glFlush above has already sent everything, so the count towards the next flush in
    // drawVertexPrimitiveList starts again.
    m_primitivesSinceFlush = 0;
#ifndef NDEBUG
    if (!m_driverReportsErrors)
        checkGLError("the frame's calls", __FILE__, __LINE__);
#endif
    // The result is that of the buffer swap, false without a context.
    return m_context ? m_context->swapBuffers() : false;
}

// Clears the current render target. With all three flags false nothing is changed.
void CGLDriver::clearBuffers(bool backBuffer, bool zBuffer, bool stencilBuffer, SColor color)
{
    GLbitfield mask = 0;
    if (backBuffer)
    {
        GLfloat c[4];
        colorToFloats(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (zBuffer)
    {
        // glClear honours the depth mask, so with writes off the depth buffer would stay as it
        // was. The cached material is corrected to match: otherwise, after a material with depth
        // writes off, the next such material would look unchanged to applyRasterStates and writes
        // would stay on.
        glDepthMask(GL_TRUE);
        m_lastMaterial.zWriteEnable = 1;
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencilBuffer)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask)
        glClear(mask);
}

// A feature has to be both supported by the context and left on in m_featureEnabled. The range
// check comes first, as it guards the index into that array.
bool CGLDriver::queryFeature(u32 feature) const
{
    if (feature >= EVDF_COUNT || !m_featureEnabled[feature])
        return false;
    switch (feature)
    {
    case EVDF_RENDER_TO_TARGET:
    case EVDF_BILINEAR_FILTER:
    case EVDF_ALPHA_TO_COVERAGE:
    case EVDF_MIP_MAP:
    case EVDF_TEXTURE_NSQUARE:
        return true;
    case EVDF_MULTITEXTURE:
        return m_extensions.multiTexture != 0;
    case EVDF_MIP_MAP_AUTO_UPDATE:
        return m_extensions.has(KGL_SGIS_generate_mipmap);
    case EVDF_STENCIL_BUFFER:
        return m_extensions.stencilBuffer != 0;
    case EVDF_ARB_VERTEX_PROGRAM_1:
        return m_extensions.has(KGL_ARB_vertex_program);
    case EVDF_ARB_FRAGMENT_PROGRAM_1:
        return m_extensions.has(KGL_ARB_fragment_program);
    case EVDF_ARB_GLSL:
        // Versions are major times 100 plus minor, so 200 is OpenGL 2.0, where the shading
        // language became part of the core.
        return m_extensions.has(KGL_ARB_shading_language_100) || m_extensions.version >= 200;
    case EVDF_TEXTURE_NPOT:
        return m_extensions.has(KGL_ARB_texture_non_power_of_two);
    case EVDF_FRAMEBUFFER_OBJECT:
        return m_extensions.has(KGL_EXT_framebuffer_object);
    case EVDF_VERTEX_BUFFER_OBJECT:
        return m_extensions.has(KGL_ARB_vertex_buffer_object);
    case EVDF_MULTISAMPLING:
        return m_extensions.has(KGL_ARB_multisample);
    default:
        return false;
    }
}

// The choice lasts until the next call, while the 2D code sets texture parameters and environment
// on whichever unit is active: unit 0 must be selected again before it runs. Without
// multitexturing nothing needs selecting, as there is only one unit.
void CGLDriver::selectTextureUnit(u32 unit)
{
    if (m_extensions.multiTexture)
        if (auto activeTexture = m_extensions.entry<PFNGLACTIVETEXTUREARBPROC>(GLEP_ActiveTextureARB))
            activeTexture(GL_TEXTURE0_ARB + unit);
}

// In 2D the world matrix stands alone, as in setRenderStates2DMode; in 3D it is combined with the
// view. Clearing m_imageModeMatrices tells enter2DImageMode that its own matrix has been replaced.
void CGLDriver::loadModelView()
{
    m_imageModeMatrices = false;
    glMatrixMode(GL_MODELVIEW);
    if (m_renderMode == ERM_2D)
        glLoadMatrixf(m_transforms[ETS_WORLD].M);
    else
    {
        core::matrix4 modelView;
        modelView.setProduct(m_transforms[ETS_VIEW], m_transforms[ETS_WORLD]);
        glLoadMatrixf(modelView.M);
    }
}

// Keeps the matrix and loads it at once. Since a 2D mode may have its own projection loaded at
// this moment, m_transformationChanged makes the next 2D draw load its matrices again. States from
// ETS_COUNT up are ignored.
void CGLDriver::setTransform(u32 state, const core::matrix4& matrix)
{
    if (state >= ETS_COUNT)
        return;
    m_transforms[state] = matrix;
    m_transformationChanged = 1;

    switch (state)
    {
    case ETS_VIEW:
    case ETS_WORLD:
        loadModelView();
        // Clip equations live in the current model-view space.
        for (u32 i = 0; i < m_clipEquations.size(); ++i)
            if (m_clipEquations[i].enabled)
                uploadClipEquation(i);
        break;
    case ETS_PROJECTION:
    {
        core::matrix4 projection = matrix;
        // Only the loaded copy has its x translation negated; m_transforms keeps the caller's
        // value. setRenderStates3DMode does the same when it reloads the projection, and the two
        // have to stay alike.
        projection[12] = -projection[12];
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.M);
        break;
    }
    default:
        setTextureCoordinatesForRenderTarget(state - ETS_TEXTURE_0, matrix);
        break;
    }
}

// Loads the texture matrix of one layer and turns it upside down when the layer shows a render
// target. It looks at the texture m_material holds at the time of the call, so the material has to
// be set before the matrix for the flip to be found.
void CGLDriver::setTextureCoordinatesForRenderTarget(u32 layer, const core::matrix4& matrix)
{
    if (layer >= m_extensions.textureUnits)
        return;
    const scene::SImageTexture* image = layer < 4 ? m_material.layers[layer].texture : nullptr;
    const ITexture* texture = image ? image->getTexture() : nullptr;
    const bool renderTarget = texture && texture->isRenderTarget();

    core::matrix4 used = matrix;
    if (renderTarget)
    {
        // The flip alone is the product with an identity, so the multiplication is saved.
        if (matrix.isIdentity())
            used = m_renderTargetFlip;
        else
            used *= m_renderTargetFlip;
    }
    // Each unit has a texture matrix of its own, and the loads below act on the active unit. The
    // matrix mode is left at GL_TEXTURE; the other loaders of this driver choose their mode
    // themselves.
    selectTextureUnit(layer);
    glMatrixMode(GL_TEXTURE);
    if (used.isIdentity())
        glLoadIdentity();
    else
    {
        // The 2D form: rotation and scale from 0, 1, 4, 5, translation from 8, 9.
        GLfloat m[16] = {used[0], used[1], 0, 0, used[4], used[5], 0, 0, 0, 0, 1, 0, used[8], used[9], 0, 1};
        glLoadMatrixf(m);
    }
    if (layer)
        selectTextureUnit(0);
}

// Only stores the material. It reaches the context in applyMaterial, when the next draw enters its
// mode, so several calls in a row cost no GL work.
void CGLDriver::setMaterial(const CRenderMaterial& material)
{
    m_material = material;
}

// Binds a texture to a unit, or turns texturing off there for null. Answers false for a unit the
// context does not have and for a texture of another driver.
bool CGLDriver::setActiveTexture(u32 unit, const ITexture* texture)
{
    if (unit >= m_extensions.textureUnits)
        return false;
    // Returns without selecting the unit, so a caller cannot count on it being the active one
    // afterwards.
    if (m_boundTextures[unit] == texture)
        return true;

    selectTextureUnit(unit);
    m_boundTextures[unit] = texture;
    // Checked before the cast to CGLTexture below, which holds only for textures of this driver.
    // The unit is turned off and remembered as empty, so that cache and context agree.
    if (texture && texture->getDriverType() != EDT_OPENGL)
    {
        glDisable(GL_TEXTURE_2D);
        logLine("Fatal Error: Tried to set a texture not owned by this driver.", LOG_ERROR);
        m_boundTextures[unit] = nullptr;
        return false;
    }
    if (texture)
    {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, static_cast<const CGLTexture*>(texture)->getOpenGLTextureName());
    }
    else
        glDisable(GL_TEXTURE_2D);
    return true;
}

// A layer beyond layerCount, one without an image and one whose image has no texture all turn the
// unit off: asking for layer 1 of a material with one layer leaves nothing of an earlier draw in
// that unit.
bool CGLDriver::setLayerTexture(u32 unit, const CRenderMaterial& material, u32 layer)
{
    const ITexture* texture = nullptr;
    if (layer < material.layerCount && layer < CRenderMaterial::MAX_TEXTURE_LAYERS && material.layers[layer].texture)
        texture = material.layers[layer].texture->getTexture();
    return setActiveTexture(unit, texture);
}

// Compares addresses only and never looks into the texture, so it does not matter if the object is
// already being torn down.
void CGLDriver::forgetTexture(const ITexture* texture)
{
    for (const ITexture*& bound : m_boundTextures)
        if (bound == texture)
        {
            // Deleting the texture unbound it; a texture made later at the
            // same address must still be bound, and the material in the
            // context must bind its own again.
            bound = nullptr;
            m_resetRenderStates = true;
        }
    if (m_renderTarget == texture)
    {
        // Its frame buffer went with it: draw to the screen again.
        m_renderTarget = nullptr;
        // A width of 0 stands for the screen in getCurrentRenderTargetSize. The viewport still has
        // the size of the lost target and is set back below.
        m_renderTargetSize = core::dimension2du(0, 0);
        m_currentTarget = ERT_FRAME_BUFFER;
        glViewport(0, 0, static_cast<GLsizei>(m_screenSize.width), static_cast<GLsizei>(m_screenSize.height));
        m_transformationChanged = 1;
        m_resetRenderStates = true;
    }
}

// For untextured 2D drawing, after setRenderStates2DMode has bound the material's textures.
// Turning the units off is not enough: applyMaterial would see an unchanged material, skip its
// renderer and leave the textures off for the next draw. Clearing the cached layers makes the two
// materials differ.
void CGLDriver::disableTexturesOutsideMaterial()
{
    disableTextures(0);
    // The next draw with the same material binds its textures again.
    for (CTextureLayer& layer : m_lastMaterial.layers)
        layer.texture = nullptr;
}

// Turns off the units from fromUnit up that hold a texture and ends with unit 0 active, also when
// there was nothing to turn off. The image draws pass 1 and then bind their own texture to unit 0.
void CGLDriver::disableTextures(u32 fromUnit)
{
    for (u32 unit = fromUnit; unit < m_extensions.textureUnits && unit < 4; ++unit)
        if (m_boundTextures[unit])
        {
            selectTextureUnit(unit);
            m_boundTextures[unit] = nullptr;
            glDisable(GL_TEXTURE_2D);
        }
    selectTextureUnit(0);
}

// Calls the renderer's OnSetMaterial only when the material differs from the last one or a reset
// is asked for, but OnRender before every draw. Types out of range or without a renderer are
// passed over.
void CGLDriver::applyMaterial()
{
    const s32 type = m_material.materialType;
    const s32 lastType = m_lastMaterial.materialType;
    const s32 count = static_cast<s32>(m_materialRenderers.size());
    if (m_resetRenderStates || m_material != m_lastMaterial)
    {
        // The old type undoes its special states first, before the new type sets its own. With the
        // same type on both sides this step is left out.
        if (lastType != type && lastType >= 0 && lastType < count && m_materialRenderers[lastType].renderer)
            m_materialRenderers[lastType].renderer->OnUnsetMaterial();
        if (type >= 0 && type < count && m_materialRenderers[type].renderer)
            m_materialRenderers[type].renderer->OnSetMaterial(m_material, m_lastMaterial, m_resetRenderStates, this);
        // Comes after OnSetMaterial, which needs the previous material to find the differences.
        m_lastMaterial = m_material;
        m_resetRenderStates = false;
    }
    if (type >= 0 && type < count && m_materialRenderers[type].renderer)
        m_materialRenderers[type].renderer->OnRender(this, EVT_NORMAL);
}

// Maps pixels to GL's range with the origin at the upper left. On an 800 x 600 target, (0, 0) goes
// to (-1, 1) and (800, 600) to (1, -1); the negative height turns y downwards. The wide depth
// range keeps 2D vertices with an ordinary z from being clipped.
void CGLDriver::setOrthoProjection()
{
    const core::dimension2du& size = getCurrentRenderTargetSize();
    core::matrix4 projection;
    buildProjectionMatrixOrtho(projection, static_cast<f32>(size.width), -static_cast<f32>(size.height), -10000.0f,
                               10000.0f);
    projection[12] = -1.0f;
    projection[13] = 1.0f;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.M);
}

// Prepares 2D drawing with the current material and world matrix, as used by vertex lists,
// rectangles, lines and pixels. Images use enter2DImageMode instead.
bool CGLDriver::setRenderStates2DMode()
{
    if (m_renderMode != ERM_2D)
    {
        if (m_extensions.has(KGL_ARB_texture_env_combine))
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        m_renderMode = ERM_2D;
        // The blending and alpha states above were changed without the material knowing, and the
        // matrices in place are those of 3D: both have to be set again.
        m_resetRenderStates = true;
        m_transformationChanged = 1;
    }
    // Both 2D modes share the mode value; the world matrix comes back after
    // images were drawn with their own.
    if (m_transformationChanged || m_imageModeMatrices)
    {
        setOrthoProjection();
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(m_transforms[ETS_WORLD].M);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        m_transformationChanged = 0;
        m_imageModeMatrices = false;
    }
    // Follows the matrices, so that a texture matrix set by the material's renderer is not wiped
    // out by the identity loaded above.
    applyMaterial();
    return true;
}

// Prepares 3D drawing with the current material. Matrices are loaded only on the way back from 2D;
// while the mode stays 3D, setTransform keeps them up to date.
bool CGLDriver::setRenderStates3DMode()
{
    if (m_renderMode != ERM_3D)
    {
        if (m_extensions.has(KGL_ARB_texture_env_combine))
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        core::matrix4 modelView;
        // 2D drawing replaced the model-view and projection matrices, so both are rebuilt from the
        // cached transforms, the projection with the same negated x translation as in
        // setTransform.
        modelView.setProduct(m_transforms[ETS_VIEW], m_transforms[ETS_WORLD]);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(modelView.M);
        core::matrix4 projection = m_transforms[ETS_PROJECTION];
        projection[12] = -projection[12];
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.M);
        m_resetRenderStates = true;
        m_imageModeMatrices = false;
    }
    applyMaterial();
    m_renderMode = ERM_3D;
    return true;
}

// Prepares drawing images with an own matrix instead of the world transform. Does nothing when the
// mode is already in place and no transform has changed, so a run of images pays for the switch
// once.
void CGLDriver::enter2DImageMode()
{
    // Images are placed in screen pixels even right after geometry drawn
    // with a world matrix.
    if (m_renderMode != ERM_2D || m_transformationChanged || !m_imageModeMatrices)
    {
        if (m_renderMode == ERM_3D)
        {
            const s32 type = m_material.materialType;
            if (type >= 0 && static_cast<u32>(type) < m_materialRenderers.size() &&
                m_materialRenderers[static_cast<u32>(type)].renderer)
                m_materialRenderers[static_cast<u32>(type)].renderer->OnUnsetMaterial();
            // A material without lighting and depth test is applied with reset on, which writes
            // its states whatever was set before. Keeping it as m_lastMaterial lets the next
            // comparison start from what the context really holds.
            CRenderMaterial plain;
            plain.lighting = 0;
            plain.zBuffer = ECFN_NEVER;
            setBasicRenderStates(plain, plain, true);
            m_lastMaterial = plain;
        }
        setOrthoProjection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Moves everything by less than half a pixel. A quad from x = 10 to 20 now spans 10.375 to
        // 20.375 and still covers exactly the pixel centres 10.5 to 19.5, while lines and points
        // on whole coordinates no longer lie on the border between two pixels.
        glTranslatef(0.375f, 0.375f, 0.0f);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        m_transformationChanged = 0;
        // Tells setRenderStates2DMode that the world matrix is not loaded, although both use the
        // mode value ERM_2D.
        m_imageModeMatrices = true;

        // Set here as well because the plain material above is applied only when coming from 3D;
        // after a 2D material draw these states may be anything.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_FOG);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_ALPHA_TEST);
        glCullFace(GL_BACK);
    }
    m_renderMode = ERM_2D;
}

// alpha says that the drawing colour is translucent, alphaChannel that the texture's own alpha
// counts. The texture parameters go to the texture bound to the active unit, so the image has to
// be bound to unit 0 before this call.
void CGLDriver::setRenderStates2DImageMode(bool alpha, bool texture, bool alphaChannel)
{
    // These states change behind the last material's back: the next
    // material must apply all of its states again.
    m_resetRenderStates = true;
    if (texture)
    {
        // Filter and wrap belong to the texture object, not to this draw, and stay with it. A
        // material that uses the same texture sets its own again in applyTextureFilters and
        // setWrapMode.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        if (alphaChannel)
        {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_TEXTURE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
            if (alpha)
            {
                // Opacity is texture alpha times colour alpha: a half transparent texel drawn with
                // a colour alpha of 128 ends at about 0.25.
                glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
                glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
                glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
            }
            else
            {
                // The colour is opaque here, so the texture's alpha is taken as it is.
                glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
                glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
            }
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
        }
        else if (alpha)
        {
            // The texture's alpha is left out: only the colour's alpha drives the blending, and
            // the whole image fades evenly.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
            glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
            glDisable(GL_ALPHA_TEST);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
        }
        else
        {
            // Neither the colour nor the texture asks for transparency, so texels times colour
            // replace what is on the target.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_BLEND);
        }
    }
    else if (alpha)
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_ALPHA_TEST);
    }
    else
    {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
    }
}

// Sets the wrap mode of the texture bound to each unit, falling back to a mode the context has
// when the wanted one is missing. May leave a unit other than 0 active; setBasicRenderStates goes
// back to unit 0 after it.
void CGLDriver::setWrapMode(const CRenderMaterial& material)
{
    const u32 units = m_extensions.multiTexture ? m_extensions.textureUnits : 1;
    for (u32 unit = 0; unit < units && unit < 4; ++unit)
    {
        selectTextureUnit(unit);
        GLint mode;
        switch (material.layers[unit].textureWrap)
        {
        case ETC_CLAMP:
            mode = GL_CLAMP;
            break;
        case ETC_CLAMP_TO_EDGE:
            // 102 stands for OpenGL 1.2, which brought this mode; 103 and 104 below stand for 1.3
            // and 1.4, with border clamping and mirroring. A 1.1 context without the extension
            // gets plain GL_CLAMP.
            mode = (m_extensions.version >= 102 || m_extensions.has(KGL_SGIS_texture_edge_clamp)) ? GL_CLAMP_TO_EDGE
                                                                                                    : GL_CLAMP;
            break;
        case ETC_CLAMP_TO_BORDER:
            mode = (m_extensions.version >= 103 || m_extensions.has(KGL_ARB_texture_border_clamp) ||
                    m_extensions.has(KGL_SGIS_texture_border_clamp))
                       ? GL_CLAMP_TO_BORDER
                       : GL_CLAMP;
            break;
        case ETC_MIRROR:
            // Without mirroring, repeating is the nearest mode that still tiles.
            mode = (m_extensions.version >= 104 || m_extensions.has(KGL_ARB_texture_mirrored_repeat))
                       ? GL_MIRRORED_REPEAT
                       : GL_REPEAT;
            break;
        default:
            mode = GL_REPEAT;
            break;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
        // Clamp to edge can stand in for clamp where a draw never samples
        // near the texture's edges (see drawVertexPrimitiveList).
        if (unit == 0)
            m_clampOnUnit0 = mode == GL_CLAMP && (m_extensions.version >= 102 ||
                                                  m_extensions.has(KGL_SGIS_texture_edge_clamp));
    }
}

// Which material colour follows the vertex colour.
void CGLDriver::applyColorMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset)
{
    if (reset || last.colorMaterial != material.colorMaterial)
    {
        switch (material.colorMaterial)
        {
        case ECM_NONE:
            KETRA_GL(glDisable(GL_COLOR_MATERIAL));
            break;
        case ECM_DIFFUSE:
            KETRA_GL(glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE));
            break;
        case ECM_AMBIENT:
            KETRA_GL(glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT));
            break;
        case ECM_EMISSIVE:
            KETRA_GL(glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION));
            break;
        case ECM_SPECULAR:
            KETRA_GL(glColorMaterial(GL_FRONT_AND_BACK, GL_SPECULAR));
            break;
        case ECM_DIFFUSE_AND_AMBIENT:
            KETRA_GL(glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE));
            break;
        default:
            break;
        }
        // Enabled after glColorMaterial has named the property. The other way round, the current
        // vertex colour would for a moment overwrite the property that was tracked before.
        if (material.colorMaterial != ECM_NONE)
            KETRA_GL(glEnable(GL_COLOR_MATERIAL));
    }
}

// Ambient, diffuse and emissive colours (those the vertex colour does not
// give).
void CGLDriver::applyMaterialColors(const CRenderMaterial& material, const CRenderMaterial& last, bool reset)
{
    // colorMaterial is compared as well: once a property stops following the vertex colour it
    // still holds the last vertex's value, so the material's own colour has to be sent again.
    if (reset || last.ambientColor != material.ambientColor || last.diffuseColor != material.diffuseColor ||
        last.emissiveColor != material.emissiveColor || last.colorMaterial != material.colorMaterial)
    {
        GLfloat c[4];
        // Properties that follow the vertex colour are left out, since GL ignores a value given to
        // them. With ECM_DIFFUSE_AND_AMBIENT only the emissive colour is sent.
        if (material.colorMaterial != ECM_AMBIENT && material.colorMaterial != ECM_DIFFUSE_AND_AMBIENT)
        {
            colorToFloats(material.ambientColor, c);
            KETRA_GL(glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c));
        }
        if (material.colorMaterial != ECM_DIFFUSE && material.colorMaterial != ECM_DIFFUSE_AND_AMBIENT)
        {
            colorToFloats(material.diffuseColor, c);
            KETRA_GL(glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c));
        }
        if (material.colorMaterial != ECM_EMISSIVE)
        {
            colorToFloats(material.emissiveColor, c);
            KETRA_GL(glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c));
        }
    }
}

// Shininess and the specular colour; separate specular where offered.
void CGLDriver::applySpecular(const CRenderMaterial& material, const CRenderMaterial& last, bool reset)
{
    if (reset || last.specularColor != material.specularColor || last.shininess != material.shininess ||
        last.colorMaterial != material.colorMaterial)
    {
        // Black stays in place when shininess is 0. The highlight term is raised to the power of
        // the shininess, and anything to the power of 0 is 1, so a real specular colour would
        // brighten every surface facing the light instead of giving a spot.
        GLfloat c[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        KETRA_GL(glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.shininess));
        const bool specular = material.shininess != 0.0f && material.colorMaterial != ECM_SPECULAR;
        if (specular)
            colorToFloats(material.specularColor, c);
        KETRA_GL(glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c));
        if (m_extensions.has(KGL_EXT_separate_specular_color))
            KETRA_GL(glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL,
                                   specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR));
    }
}

// Filtering of every used layer, every call.
void CGLDriver::applyTextureFilters(const CRenderMaterial& material)
{
    // Start values for a unit 0 without a texture. drawVertexPrimitiveList reads both members to
    // see whether filtering is linear, and setTexelCentreSampling puts them back.
    m_minFilterOnUnit0 = GL_NEAREST;
    m_magFilterOnUnit0 = GL_NEAREST;
    const u32 layers = m_extensions.multiTexture ? (material.layerCount < 4 ? material.layerCount : 4) : 1;
    // Not compared with the last material: the filter belongs to the texture, and another draw may
    // have changed it on the same texture, as the 2D images do.
    for (u32 i = 0; i < layers && i < m_extensions.textureUnits; ++i)
    {
        const scene::SImageTexture* image = material.layers[i].texture;
        const ITexture* texture = image ? image->getTexture() : nullptr;
        if (!texture)
            continue;
        selectTextureUnit(i);
        const CTextureLayer& layer = material.layers[i];
        const GLint magnification = (layer.bilinearFilter || layer.trilinearFilter) ? GL_LINEAR : GL_NEAREST;
        // A texture without mip maps must not get a mip map filter: GL would treat it as
        // incomplete and draw as if it had none. With mip maps, bilinear alone gives
        // GL_LINEAR_MIPMAP_NEAREST, and trilinear wins when both are set.
        const GLint minification = !texture->hasMipMaps()    ? magnification
                                   : layer.trilinearFilter ? GL_LINEAR_MIPMAP_LINEAR
                                   : layer.bilinearFilter  ? GL_LINEAR_MIPMAP_NEAREST
                                                           : GL_NEAREST_MIPMAP_NEAREST;
        KETRA_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnification));
        KETRA_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification));
        if (i == 0)
        {
            m_minFilterOnUnit0 = minification;
            m_magFilterOnUnit0 = magnification;
        }
        if (m_extensions.has(KGL_EXT_texture_filter_anisotropic))
        {
            // GL takes no value below 1, so 0 in the layer or an unknown limit counts as 1. A wish
            // for 16 on a context that offers 8 gives 8.
            const u32 wanted = layer.anisotropicFilter ? layer.anisotropicFilter : 1;
            const u32 limit = m_extensions.maxAnisotropy ? m_extensions.maxAnisotropy : 1;
            KETRA_GL(glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                     static_cast<GLfloat>(wanted < limit ? wanted : limit)));
        }
    }
}

// Fill mode, shading, lighting, depth test and writes, culling, fog,
// normals, colour mask and point/line thickness.
void CGLDriver::applyRasterStates(const CRenderMaterial& material, const CRenderMaterial& last, bool reset)
{
    // Wireframe wins when both flags are set.
    if (reset || last.wireframe != material.wireframe || last.pointCloud != material.pointCloud)
        KETRA_GL(glPolygonMode(GL_FRONT_AND_BACK,
                               material.wireframe ? GL_LINE : (material.pointCloud ? GL_POINT : GL_FILL)));
    if (reset || last.gouraudShading != material.gouraudShading)
        KETRA_GL(glShadeModel(material.gouraudShading ? GL_SMOOTH : GL_FLAT));
    if (reset || last.lighting != material.lighting)
    {
        if (material.lighting)
            KETRA_GL(glEnable(GL_LIGHTING));
        else
            KETRA_GL(glDisable(GL_LIGHTING));
    }
    if (reset || last.zBuffer != material.zBuffer)
    {
        // Indexed by the material's zBuffer value: 1 is GL_LEQUAL, 7 is GL_ALWAYS. Entry 0 is not
        // reached, because 0 turns the depth test off altogether. Values from 8 up leave the depth
        // test as it is instead of reading past the table.
        static const GLenum functions[8] = {GL_NEVER,  GL_LEQUAL, GL_EQUAL,   GL_LESS,
                                            GL_NOTEQUAL, GL_GEQUAL, GL_GREATER, GL_ALWAYS};
        if (material.zBuffer == 0)
            KETRA_GL(glDisable(GL_DEPTH_TEST));
        else if (material.zBuffer < 8)
        {
            KETRA_GL(glEnable(GL_DEPTH_TEST));
            KETRA_GL(glDepthFunc(functions[material.zBuffer]));
        }
    }
    if (reset || last.zWriteEnable != material.zWriteEnable)
        KETRA_GL(glDepthMask(material.zWriteEnable ? GL_TRUE : GL_FALSE));
    if (reset || last.backfaceCulling != material.backfaceCulling)
    {
        if (material.backfaceCulling)
            KETRA_GL(glEnable(GL_CULL_FACE));
        else
            KETRA_GL(glDisable(GL_CULL_FACE));
    }
    if (reset || last.fogEnable != material.fogEnable)
    {
        if (material.fogEnable)
            KETRA_GL(glEnable(GL_FOG));
        else
            KETRA_GL(glDisable(GL_FOG));
    }
    if (reset || last.normalizeNormals != material.normalizeNormals)
    {
        if (material.normalizeNormals)
            KETRA_GL(glEnable(GL_NORMALIZE));
        else
            KETRA_GL(glDisable(GL_NORMALIZE));
    }
    if (reset || last.colorMask != material.colorMask)
        KETRA_GL(glColorMask((material.colorMask & ECP_RED) ? GL_TRUE : GL_FALSE,
                             (material.colorMask & ECP_GREEN) ? GL_TRUE : GL_FALSE,
                             (material.colorMask & ECP_BLUE) ? GL_TRUE : GL_FALSE,
                             (material.colorMask & ECP_ALPHA) ? GL_TRUE : GL_FALSE));
    if (reset || last.thickness != material.thickness)
    {
        // One thickness serves points and lines. GL refuses 0 and negative sizes with an error and
        // keeps the old one.
        KETRA_GL(glPointSize(material.thickness));
        KETRA_GL(glLineWidth(material.thickness));
    }
}

// Alpha to coverage, multisampling and smooth lines and points.
void CGLDriver::applyAntiAliasing(const CRenderMaterial& material, const CRenderMaterial& last, bool reset)
{
    if (reset || last.antiAliasing != material.antiAliasing)
    {
        if (m_extensions.has(KGL_ARB_multisample))
        {
            if (material.antiAliasing & EAAM_ALPHA_TO_COVERAGE)
                KETRA_GL(glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB));
            else if (last.antiAliasing & EAAM_ALPHA_TO_COVERAGE)
                KETRA_GL(glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE_ARB));
            // On a context without samples m_antiAlias is not above 1, so multisampling is turned
            // off whatever the material asks for.
            if (m_antiAlias > 1 && (material.antiAliasing & (EAAM_SIMPLE | 2)))
            {
                KETRA_GL(glEnable(GL_MULTISAMPLE_ARB));
                if (m_extensions.has(KGL_NV_multisample_filter_hint))
                    KETRA_GL(glHint(GL_MULTISAMPLE_FILTER_HINT_NV, GL_NICEST));
            }
            else
                KETRA_GL(glDisable(GL_MULTISAMPLE_ARB));
        }
        if (m_antiAlias > 1)
        {
            if (material.antiAliasing & EAAM_LINE_SMOOTH)
                KETRA_GL(glEnable(GL_LINE_SMOOTH));
            else if (last.antiAliasing & EAAM_LINE_SMOOTH)
                KETRA_GL(glDisable(GL_LINE_SMOOTH));
            if (material.antiAliasing & EAAM_POINT_SMOOTH)
                KETRA_GL(glEnable(GL_POINT_SMOOTH));
            else if (last.antiAliasing & EAAM_POINT_SMOOTH)
                KETRA_GL(glDisable(GL_POINT_SMOOTH));
        }
    }
}

// Sets all states the fixed pipeline takes from a material; with reset off, most of them only
// where they differ from the last one. applyColorMaterial has to come before the colours, because
// GL ignores a colour given to a property that still follows the vertex colour. Filters and wrap
// modes are sent on every call, and unit 0 is active at the end.
void CGLDriver::setBasicRenderStates(const CRenderMaterial& material, const CRenderMaterial& last, bool reset)
{
    applyColorMaterial(material, last, reset);
    applyMaterialColors(material, last, reset);
    applySpecular(material, last, reset);
    applyTextureFilters(material);
    applyRasterStates(material, last, reset);
    applyAntiAliasing(material, last, reset);
    setWrapMode(material);
    selectTextureUnit(0);
}

ITexture* CGLDriver::createDeviceTexture(CImageBuffer* image)
{
    if (!image)
        return nullptr;
    // The caller gets the new object with its first reference; the driver keeps none here.
    return new CGLTexture(image, this);
}

// With frame buffer objects the target gets the wanted size and a depth texture of its own.
// Without them it is an ordinary texture no larger than the screen. Answers null when it cannot be
// made.
ITexture* CGLDriver::addRenderTargetTexture(const core::dimension2di& size, EColorFormat format)
{
    // The signs are tested first, since a negative size cast to u32 would turn into a huge number.
    if (size.width <= 0 || size.height <= 0 || static_cast<u32>(size.width) > m_extensions.maxTextureSize ||
        static_cast<u32>(size.height) > m_extensions.maxTextureSize)
    {
        logLine("Could not create render target texture: invalid size.", LOG_ERROR);
        return nullptr;
    }
    const bool mipMaps = getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
    // Rendering fills only the base level, so mip maps would show old contents. The caller's
    // setting is put back at the end, also after a failure.
    setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);

    ITexture* result = nullptr;
    if (queryFeature(EVDF_FRAMEBUFFER_OBJECT))
    {
        auto texture = core::adopt(new CGLFrameBufferTexture(size, format, this));
        // An invalid texture gets no depth texture, and the test below then takes the failure
        // path.
        auto depth = core::adopt<CGLDepthTexture>(texture->isValid() ? new CGLDepthTexture(size, this) : nullptr);
        if (depth && texture->attachDepth(depth.get()))
            result = texture.release();
        else
            texture = nullptr; // failed: released before its depth
    }
    else
    {
        // The size may come out smaller than asked for, so callers should read it from the texture
        // returned.
        core::dimension2di limited = size;
        if (static_cast<u32>(limited.width) > m_screenSize.width)
            limited.width = static_cast<s32>(m_screenSize.width);
        if (static_cast<u32>(limited.height) > m_screenSize.height)
            limited.height = static_cast<s32>(m_screenSize.height);
        const bool powers = (size.width & (size.width - 1)) == 0 && (size.height & (size.height - 1)) == 0;
        if (powers)
        {
            // A size in powers of two stays one: 1024 x 1024 on an 800 x 600 screen is first cut
            // to 800 x 600 and then lowered to 512 x 512. A request for 1000 x 700 is only cut, to
            // 800 x 600.
            s32 w = 1;
            while (w * 2 <= limited.width)
                w *= 2;
            s32 h = 1;
            while (h * 2 <= limited.height)
                h *= 2;
            limited = core::dimension2di(w, h);
        }
        ITexture* texture = addEmptyTexture(limited, ECF_A8R8G8B8);
        if (texture)
            static_cast<CGLTexture*>(texture)->setIsRenderTarget(true);
        result = texture;
    }
    setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, mipMaps);
    return result;
}

// Makes a texture, or for null the screen, the target of all further drawing. Viewport, target
// size and 2D projection change along with it; the optional clear comes last, so that it hits the
// new target.
bool CGLDriver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color)
{
    // Tested before any state changes, so a refused call leaves the old target in place.
    if (texture && texture->getDriverType() != EDT_OPENGL)
    {
        logLine("Fatal Error: Tried to set a texture not owned by this driver.", LOG_ERROR);
        return false;
    }
    // The texture in unit 0 may be the very one about to be drawn to, and a texture must not be
    // read while it is the target. The reset below makes the next material bind its textures
    // again.
    if (m_extensions.textureUnits && m_boundTextures[0])
    {
        selectTextureUnit(0);
        m_boundTextures[0] = nullptr;
        glDisable(GL_TEXTURE_2D);
    }
    m_resetRenderStates = true;

    // The old target is finished before the new one is bound or the screen takes over.
    if (m_renderTarget)
        static_cast<CGLTexture*>(m_renderTarget)->unbindRTT();

    if (texture)
    {
        const core::dimension2di& size = texture->getSize();
        glViewport(0, 0, size.width, size.height);
        m_renderTarget = texture;
        static_cast<CGLTexture*>(texture)->bindRTT();
        m_renderTargetSize = core::dimension2du(static_cast<u32>(size.width), static_cast<u32>(size.height));
        m_currentTarget = ERT_RENDER_TEXTURE;
    }
    else
    {
        glViewport(0, 0, static_cast<GLsizei>(m_screenSize.width), static_cast<GLsizei>(m_screenSize.height));
        m_renderTarget = nullptr;
        m_renderTargetSize = core::dimension2du(0, 0);
        m_currentTarget = ERT_FRAME_BUFFER;
    }
    // The 2D projection depends on the target size.
    m_transformationChanged = 1;
    clearBuffers(clearBackBuffer, clearZBuffer, false, color);
    return true;
}

// Chooses one of the window's own buffers. When the target changes, a render texture in use is
// given up first through setRenderTarget. For a buffer the context lacks it answers false, without
// a clear, and drawing goes to the ordinary left buffer.
bool CGLDriver::setRenderTargetByType(u32 target, bool clearBackBuffer, bool clearZBuffer, SColor color)
{
    if (target != m_currentTarget)
        setRenderTarget(nullptr, false, false, SColor(0));
    // This value says nothing about which texture is meant, so it cannot be served here.
    if (target == ERT_RENDER_TEXTURE)
    {
        logLine("Fatal Error: For render textures call setRenderTarget with the actual texture as first parameter.",
                LOG_ERROR);
        return false;
    }
    if (m_stereoBuffer && target >= ERT_STEREO_RIGHT_BUFFER && target <= ERT_STEREO_BOTH_BUFFERS)
    {
        if (target == ERT_STEREO_RIGHT_BUFFER)
            glDrawBuffer(m_doubleBuffer ? GL_BACK_RIGHT : GL_FRONT_RIGHT);
        else
            glDrawBuffer(m_doubleBuffer ? GL_BACK : GL_FRONT);
    }
    else if (target >= ERT_AUX_BUFFER0 && target - ERT_AUX_BUFFER0 < m_extensions.auxBuffers)
        glDrawBuffer(GL_AUX0 + (target - ERT_AUX_BUFFER0));
    else
    {
        glDrawBuffer(m_doubleBuffer ? GL_BACK_LEFT : GL_FRONT_LEFT);
        if (target != ERT_FRAME_BUFFER)
            return false;
    }
    m_currentTarget = target;
    clearBuffers(clearBackBuffer, clearZBuffer, false, color);
    return true;
}

// Hands out a reference to a member, not a copy: its contents change when the target or the screen
// size does.
const core::dimension2du& CGLDriver::getCurrentRenderTargetSize() const
{
    return m_renderTargetSize.width == 0 ? m_screenSize : m_renderTargetSize;
}

// Cuts the area to the target and turns it over, as GL counts y from the bottom: on a target 600
// high, an area from y = 50 to 250 starts at 600 - 250 = 350.
void CGLDriver::setViewPort(const core::recti& area)
{
    const core::dimension2du& target = getCurrentRenderTargetSize();
    core::recti clipped = area;
    if (clipped.upperLeft.x < 0)
        clipped.upperLeft.x = 0;
    if (clipped.upperLeft.y < 0)
        clipped.upperLeft.y = 0;
    if (clipped.lowerRight.x > static_cast<s32>(target.width))
        clipped.lowerRight.x = static_cast<s32>(target.width);
    if (clipped.lowerRight.y > static_cast<s32>(target.height))
        clipped.lowerRight.y = static_cast<s32>(target.height);
    // An area wholly outside collapses to zero size: x from 900 to 1000 on a target 800 wide
    // becomes 800 to 800. The GL viewport is then left as it was, while m_viewPort records the
    // empty area.
    if (clipped.upperLeft.x > clipped.lowerRight.x)
        clipped.upperLeft.x = clipped.lowerRight.x;
    if (clipped.upperLeft.y > clipped.lowerRight.y)
        clipped.upperLeft.y = clipped.lowerRight.y;
    if (clipped.getWidth() > 0 && clipped.getHeight() > 0)
        glViewport(clipped.upperLeft.x, static_cast<s32>(target.height) - clipped.lowerRight.y, clipped.getWidth(),
                   clipped.getHeight());
    m_viewPort = clipped;
}

namespace
{
// A whole number small enough that sums and differences of two of them are
// exact in a float (NaN and infinities are not).
bool isWholeNumber(f32 value)
{
    // The range test has to come first: converting NaN or a value beyond s32 to an integer is
    // undefined, and NaN fails the comparisons. Up to 1048576 (2 to the 20th), sums and
    // differences stay well within the 2 to the 24th up to which a float holds whole numbers
    // exactly.
    return value >= -1048576.0f && value <= 1048576.0f && static_cast<f32>(static_cast<s32>(value)) == value;
}

// Along one axis of an unrotated quad: an edge from pixel border a to pixel
// border b carries texture coordinates ta to tb over a texture of `size`
// texels.  When a and b are whole, ta and tb fall on texel borders and one
// pixel spans one texel, the centre of every pixel drawn between a and b
// maps onto the centre of a texel between the first and the last one: no
// sample comes within half a texel of the texture's edge.
bool samplesTexelCentres(f32 a, f32 b, f32 ta, f32 tb, f32 size)
{
    // Example: an edge from 10 to 42 with coordinates 0.25 to 0.5 over 128 texels runs from texel
    // 32 to 64, 32 pixels for 32 texels, and passes. Ending at 74 it would stretch them over 64
    // pixels and fail. Mirrored coordinates pass too. A product that misses a whole number by
    // rounding only loses the shortcut.
    const f32 ea = ta * size;
    const f32 eb = tb * size;
    return a != b && isWholeNumber(a) && isWholeNumber(b) && isWholeNumber(ea) && isWholeNumber(eb) &&
           std::fabs(b - a) == std::fabs(eb - ea) && std::fmin(ea, eb) >= 0.0f && std::fmax(ea, eb) <= size;
}
} // namespace

// Answers true only when each condition is shown to hold; false merely keeps the material's own
// filtering. Each quad is four vertices in a row going round its corners, upper-left, upper-right,
// lower-right, lower-left.
bool CGLDriver::quadsSampleInsideTexture(const SVertex* quads, u32 quadCount) const
{
    // The sprite renderers set no texture matrix and generate no coordinates.
    const s32 type = m_material.materialType;
    if (m_renderMode != ERM_2D || (type != EMT_SPRITE_COLOR_MODULATE && type != EMT_SPRITE_COLOR_ADD &&
                                   type != EMT_SPRITE_2T_ALPHA_MODULATE_COLOR_MODULATE))
        return false;
    const CTextureLayer& layer = m_material.layers[0];
    const ITexture* texture = layer.texture ? layer.texture->getTexture() : nullptr;
    // The changed parameters go to whatever texture unit 0 holds, so it has to be the material's
    // own. Render targets are left out because their coordinates are flipped by a texture matrix.
    if (m_material.layerCount == 0 || !texture || texture != m_boundTextures[0] ||
        texture->isRenderTarget() || layer.textureMatrix || layer.anisotropicFilter)
        return false;
    const core::matrix4& textureMatrix = m_transforms[ETS_TEXTURE_0];
    const core::matrix4& world = m_transforms[ETS_WORLD];
    for (u32 i = 0; i < 16; ++i)
    {
        // Elements 0, 5, 10 and 15 form the diagonal. The texture matrix has to be the identity;
        // the world matrix may also carry a translation in 12 and 13.
        const f32 identity = i % 5 == 0 ? 1.0f : 0.0f;
        if (textureMatrix[i] != identity || (i != 12 && i != 13 && world[i] != identity))
            return false;
    }
    // The 2D projection spans the render target: with the viewport on all of
    // it a unit is a pixel, and the world matrix moves by whole pixels.
    const core::dimension2du& target = getCurrentRenderTargetSize();
    // Read from GL because m_viewPort does not follow the glViewport calls made on a resize or a
    // change of target. The -1 values match no target if the query leaves them untouched.
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != static_cast<GLint>(target.width) ||
        viewport[3] != static_cast<GLint>(target.height) || !isWholeNumber(world[12]) || !isWholeNumber(world[13]))
        return false;
    const f32 moveX = world[12];
    const f32 moveY = world[13];
    const f32 width = static_cast<f32>(texture->getSize().width);
    const f32 height = static_cast<f32>(texture->getSize().height);
    for (u32 q = 0; q < quadCount; ++q)
    {
        const SVertex* v = quads + q * 4;
        // Unrotated, with u along x and v along y only, and at one finite
        // depth (so that no clipping in depth cuts a quad in part).
        const f32 depth = v[0].pos.z;
        if (v[0].pos.x != v[3].pos.x || v[1].pos.x != v[2].pos.x || v[0].pos.y != v[1].pos.y ||
            v[2].pos.y != v[3].pos.y || v[0].uv.x != v[3].uv.x || v[1].uv.x != v[2].uv.x ||
            v[0].uv.y != v[1].uv.y || v[2].uv.y != v[3].uv.y || v[1].pos.z != depth || v[2].pos.z != depth ||
            v[3].pos.z != depth || !(std::fabs(depth) <= 1e30f))
            return false;
        // Corners 0 and 1 span the quad in x and u, corners 0 and 3 in y and v. The world
        // translation is added first, as it is the final pixel position that counts.
        if (!samplesTexelCentres(v[0].pos.x + moveX, v[1].pos.x + moveX, v[0].uv.x, v[1].uv.x, width) ||
            !samplesTexelCentres(v[0].pos.y + moveY, v[3].pos.y + moveY, v[0].uv.y, v[3].uv.y, height))
            return false;
    }
    return true;
}

// Draws from the caller's own arrays. The checks come first, so a refused list changes nothing;
// then the mode and the material are applied, the arrays are pointed into the interleaved
// vertices, and after the draw every array is disabled again. Position starts at byte 0 of a
// vertex, colour at 12, the first texture coordinates at 16; what follows depends on the vertex
// type. The mode is the one last entered.
void CGLDriver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                        u32 primitiveCount, u32 vertexType, u32 indexType, u32 primitiveType)
{
    if (!primitiveCount || !vertexCount || !vertices || !checkPrimitiveCount(primitiveCount))
        return;
    // A pitch of 0 means that the vertex type is not known, so no array could be laid out.
    const u32 pitch = getVertexPitch(vertexType);
    if (!pitch)
        return;
    const u32 elementCount = getIndexCountFromPrimitives(primitiveType, primitiveCount);
    if (!verticesInRange(vertexCount, indices, elementCount, indexType))
    {
        logLine("Could not draw primitives: they use vertices beyond the vertex list.", LOG_ERROR);
        return;
    }
    CNullDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, indexType,
                                         primitiveType);

    // A vertex colour is an A8R8G8B8 word, in memory the bytes B, G, R, A.
    // Where the context reads colours in that order, it takes them from the
    // vertices themselves (one interleaved stream); elsewhere they are
    // copied out as R, G, B, A bytes.
    const u8* base = static_cast<const u8*>(vertices);
    const bool bgraColors = m_extensions.has(KGL_ARB_vertex_array_bgra) || m_extensions.has(KGL_EXT_vertex_array_bgra);
    if (!bgraColors)
    {
        // Packed four bytes per vertex and reused by later draws, which is why the range check
        // above matters for the colours too.
        m_colorBuffer.set_used(vertexCount * 4);
        u8* colors = m_colorBuffer.pointer();
        for (u32 i = 0; i < vertexCount; ++i)
        {
            u32 argb;
            // memcpy reads the word without asking for alignment. 0x80FF4020 comes out as the
            // bytes FF, 40, 20, 80: red, green, blue, alpha.
            std::memcpy(&argb, base + i * pitch + 12, 4);
            colors[i * 4 + 0] = static_cast<u8>(argb >> 16);
            colors[i * 4 + 1] = static_cast<u8>(argb >> 8);
            colors[i * 4 + 2] = static_cast<u8>(argb);
            colors[i * 4 + 3] = static_cast<u8>(argb >> 24);
        }
    }

    // Has to run before the sampling test below, which relies on the textures, filters and wrap
    // mode the material has just set.
    if (m_renderMode == ERM_3D)
        setRenderStates3DMode();
    else
        setRenderStates2DMode();

    // Quads whose samples all fall on texel centres inside the texture of
    // unit 0 (unscaled, unrotated, on whole pixels) read one texel per
    // pixel whatever the filter and wrap mode, and a software rasteriser
    // has cheaper ways to the same pixels: nearest filtering instead of a
    // linear one (whose other taps weigh nothing there), and clamp to edge
    // instead of clamp (which filters towards the border colour in the
    // outer half of the edge texels, never reached by such samples).  Such
    // a draw takes those, and the texture gets its own ones back right
    // after it.
    const bool linearOnUnit0 = m_minFilterOnUnit0 != GL_NEAREST || m_magFilterOnUnit0 != GL_NEAREST;
    bool centres = false;
    if ((m_clampOnUnit0 || linearOnUnit0) && vertexType == EVT_STANDARD && m_renderMode == ERM_2D)
    {
        // Only lists whose layout is known are looked at: the index list of the quad batch,
        // recognised by its address, with two triangles per quad (200 triangles are 100 quads),
        // and a plain fan of two triangles, which is one quad.
        u32 quads = 0;
        if (primitiveType == EPT_TRIANGLES && indexType == EIT_16BIT && primitiveCount % 2 == 0 && m_quadBatch &&
            indices == m_quadBatch->getQuadIndexList())
            quads = primitiveCount / 2;
        else if (primitiveType == EPT_TRIANGLE_FAN && !indices && primitiveCount == 2)
            quads = 1;
        centres = quads && quadsSampleInsideTexture(static_cast<const SVertex*>(vertices), quads);
    }
    // Each change is made only where it makes a difference. The same two flags go to the restoring
    // call after the draw, so that exactly what was changed is put back.
    const bool nearest = centres && linearOnUnit0;
    const bool edgeClamp = centres && m_clampOnUnit0;
    if (centres)
        setTexelCentreSampling(nearest, edgeClamp, true);

    auto clientActive = m_extensions.entry<PFNGLCLIENTACTIVETEXTUREARBPROC>(GLEP_ClientActiveTextureARB);
    // Needs the entry point as well as the feature; without either, only the first texture
    // coordinates are sent.
    const bool multi = m_extensions.multiTexture && clientActive;
    const GLsizei stride = static_cast<GLsizei>(pitch);
    const bool points = primitiveType == EPT_POINTS || primitiveType == EPT_POINT_SPRITES;

    glEnableClientState(GL_COLOR_ARRAY);
    // Offset 12 follows the three position floats. The copied colours have a stride of 0, as they
    // lie packed in a buffer of their own.
    if (bgraColors)
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + 12);
    else
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, m_colorBuffer.const_pointer());
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base);
    if (multi)
        clientActive(GL_TEXTURE0_ARB);
    // Points get no coordinate array; sprites have their coordinates generated by GL.
    if (!points)
    {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, base + 16);
    }
    // Relies on the order of the enumeration: the types from EVT_NORMAL on carry a normal at byte
    // 24, after the first texture coordinates (16 + 2 * 4).
    if (vertexType >= EVT_NORMAL)
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, base + 24);
    }
    if (multi)
    {
        // Where unit 1 finds its coordinates. Types with one set use it again, but only when a
        // texture is bound there. Types with two sets have the second one at 24, or at 36 when a
        // normal of 12 bytes lies between.
        const u8* second = nullptr;
        if ((vertexType == EVT_STANDARD || vertexType == EVT_NORMAL) && m_boundTextures[1])
            second = base + 16;
        else if (vertexType == EVT_2TCOORDS)
            second = base + 24;
        else if (vertexType == EVT_NORMAL_2TCOORDS)
            second = base + 36;
        if (second)
        {
            clientActive(GL_TEXTURE1_ARB);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, second);
        }
        else if (vertexType == EVT_TANGENTS)
        {
            // The two vectors after the normal, at bytes 36 and 48, travel as three-part texture
            // coordinates in units 1 and 2, since the fixed pipeline has no arrays of its own for
            // them.
            clientActive(GL_TEXTURE1_ARB);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, stride, base + 36);
            clientActive(GL_TEXTURE2_ARB);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(3, GL_FLOAT, stride, base + 48);
        }
    }

    if (points)
    {
        // Replaces the size applyRasterStates set from the same thickness, now kept within what
        // the context can draw: with a range of 1 to 64, a thickness of 100 gives 64.
        f32 size = m_material.thickness;
        if (size < m_extensions.pointSize[0])
            size = m_extensions.pointSize[0];
        if (size > m_extensions.pointSize[1])
            size = m_extensions.pointSize[1];
        glPointSize(size);
        // GL divides the size by the root of 1 + distance with these factors, so a point 3 units
        // away is drawn at half its size.
        const GLfloat attenuation[3] = {1.0f, 1.0f, 0.0f};
        if (auto pointParameterfv = m_extensions.entry<PFNGLPOINTPARAMETERFVARBPROC>(GLEP_PointParameterfvARB))
            pointParameterfv(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
        if (auto pointParameterf = m_extensions.entry<PFNGLPOINTPARAMETERFARBPROC>(GLEP_PointParameterfARB))
        {
            pointParameterf(GL_POINT_SIZE_MAX_ARB, size);
            pointParameterf(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 1.0f);
        }
    }
    const bool sprites = primitiveType == EPT_POINT_SPRITES && m_extensions.has(KGL_ARB_point_sprite);
    if (sprites)
    {
        glEnable(GL_POINT_SPRITE_ARB);
        // Lets GL run the texture coordinates from 0 to 1 across each point, so that every sprite
        // shows the whole texture.
        glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_TRUE);
    }

    const GLenum mode = primitiveMode(primitiveType);
    const GLsizei count = static_cast<GLsizei>(elementCount);
    // GL has read the client arrays by the time the call returns, so the caller may change the
    // vertices and the next draw may refill m_colorBuffer.
    if (indices)
        glDrawElements(mode, count, indexType == EIT_32BIT ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices);
    else
        glDrawArrays(mode, 0, count);
    // Large amounts of geometry go to the rasteriser in a few pieces rather
    // than all at the end of the frame.  A software rasteriser then starts
    // drawing while the rest of the frame is still being built, and keeps
    // the binned geometry of one frame in smaller pieces: held whole, a
    // frame of many thousand sprites took a few megabytes of fresh memory
    // each frame, whose page faults cost the main thread more than the
    // draws themselves.  The pieces are large (five full quad batches):
    // each piece makes the rasteriser pass over the whole target once
    // more, and a piece per batch (ten for 10,000 sprites) cost more in
    // those passes than the early start saved.
    m_primitivesSinceFlush += primitiveCount;
    if (m_primitivesSinceFlush >= FLUSH_PRIMITIVES)
    {
        glFlush();
        m_primitivesSinceFlush = 0;
    }

    if (centres)
        setTexelCentreSampling(nearest, edgeClamp, false);
    if (sprites)
    {
        glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, GL_FALSE);
        glDisable(GL_POINT_SPRITE_ARB);
    }

    if (multi)
    {
        // Texture coordinate arrays are switched per client unit. Disabling one that was never
        // enabled does no harm, so all are disabled without asking. Unit 0 is selected last,
        // because the final glDisableClientState for texture coordinates below is meant for it.
        clientActive(GL_TEXTURE2_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        clientActive(GL_TEXTURE1_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        clientActive(GL_TEXTURE0_ARB);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Called in pairs around one draw, first with on true and then with on false and the same two
// flags. The parameters belong to the texture, so without the second call later draws of it would
// keep them. GL_CLAMP can be put back as a constant because edgeClamp is passed only when
// m_clampOnUnit0 is set.
void CGLDriver::setTexelCentreSampling(bool nearest, bool edgeClamp, bool on)
{
    selectTextureUnit(0);
    if (nearest)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, on ? GL_NEAREST : m_magFilterOnUnit0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, on ? GL_NEAREST : m_minFilterOnUnit0);
    }
    if (edgeClamp)
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, on ? GL_CLAMP_TO_EDGE : GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, on ? GL_CLAMP_TO_EDGE : GL_CLAMP);
    }
}

// Without indices the draw reads the first elementCount vertices: a list of 4 vertices serves 4
// elements but not 6. With indices each one has to be below vertexCount. Index types other than
// EIT_32BIT are read as 16-bit, just as in the glDrawElements call.
bool CGLDriver::verticesInRange(u32 vertexCount, const void* indices, u32 elementCount, u32 indexType) const
{
    // OpenGL reads the client arrays (and the colour buffer, which holds
    // exactly vertexCount colours) wherever the draw points.
    if (!indices)
        return elementCount <= vertexCount;
    if (indexType == EIT_32BIT)
    {
        const u32* list = static_cast<const u32*>(indices);
        for (u32 i = 0; i < elementCount; ++i)
            if (list[i] >= vertexCount)
                return false;
        return true;
    }
    const u16* list = static_cast<const u16*>(indices);
    for (u32 i = 0; i < elementCount; ++i)
        if (list[i] >= vertexCount)
            return false;
    return true;
}

// Draws a part of an image at its own size. Clipping is done by cutting the source rectangle to
// match, which needs no scissor because nothing is scaled. An image with nothing left to show
// returns before any state is changed.
void CGLDriver::draw2DImagePart(const ITexture* texture, const core::position2di& position,
                                const core::recti& sourceRect, const core::recti* clipRect, SColor color,
                                bool useAlphaChannel)
{
    if (!texture || isInverted(sourceRect))
        return;

    core::position2di target = position;
    core::position2di sourcePos = sourceRect.upperLeft;
    core::dimension2di sourceSize = sourceRect.getSize();
    // Moves the source along with the target: an image 64 wide at x = -10 loses 10 columns on the
    // left, so 54 are drawn from 10 columns further into the source, at x = 0. At x = 780 on a
    // target 800 wide, 44 columns are left. An image wholly outside ends with a size below 1.
    auto clipAgainst = [&](s32 left, s32 top, s32 right, s32 bottom) {
        if (target.x < left)
        {
            sourceSize.width += target.x - left;
            sourcePos.x -= target.x - left;
            target.x = left;
        }
        if (target.x + sourceSize.width > right)
            sourceSize.width -= target.x + sourceSize.width - right;
        if (target.y < top)
        {
            sourceSize.height += target.y - top;
            sourcePos.y -= target.y - top;
            target.y = top;
        }
        if (target.y + sourceSize.height > bottom)
            sourceSize.height -= target.y + sourceSize.height - bottom;
    };
    if (clipRect)
    {
        clipAgainst(clipRect->upperLeft.x, clipRect->upperLeft.y, clipRect->lowerRight.x, clipRect->lowerRight.y);
        if (sourceSize.width < 1 || sourceSize.height < 1)
            return;
    }
    const core::dimension2du& targetSize = getCurrentRenderTargetSize();
    clipAgainst(0, 0, static_cast<s32>(targetSize.width), static_cast<s32>(targetSize.height));
    if (sourceSize.width < 1 || sourceSize.height < 1)
        return;

    // The order counts: the mode first, then the upper units off, then the image bound to unit 0,
    // because setRenderStates2DImageMode sets parameters on the bound texture.
    enter2DImageMode();
    disableTextures(1);
    if (!setActiveTexture(0, texture))
        return;
    setRenderStates2DImageMode(color.getAlpha() < 255, true, useAlphaChannel);

    const core::dimension2di& size = texture->getOriginalSize();
    // Source rectangles are measured in pixels of the original size; dividing by it gives
    // coordinates from 0 to 1, so column 32 of 128 is 0.25.
    const f32 invW = 1.0f / static_cast<f32>(size.width);
    const f32 invH = 1.0f / static_cast<f32>(size.height);
    const core::rectf tcoords(static_cast<f32>(sourcePos.x) * invW, static_cast<f32>(sourcePos.y) * invH,
                              static_cast<f32>(sourcePos.x + sourceSize.width) * invW,
                              static_cast<f32>(sourcePos.y + sourceSize.height) * invH);
    const SColor colors[4] = {color, color, color, color};
    drawQuad2D(core::recti(target.x, target.y, target.x + sourceSize.width, target.y + sourceSize.height), colors,
               &tcoords);
}

// Sends one quad with the states already in place, so the caller has to enter a 2D mode first.
// Colour and texture coordinate come before each vertex, since GL takes the current values when
// the vertex is given. The rectangle's far edges are borders: 10 to 20 covers ten pixels. A null
// tc sends no coordinates.
void CGLDriver::drawQuad2D(const core::recti& rect, const SColor colors[4], const core::rectf* tc)
{
    // colors: upper-left, upper-right, lower-right, lower-left.
    glBegin(GL_QUADS);
    glColorOf(colors[0]);
    if (tc)
        glTexCoord2f(tc->upperLeft.x, tc->upperLeft.y);
    glVertex2f(static_cast<f32>(rect.upperLeft.x), static_cast<f32>(rect.upperLeft.y));
    glColorOf(colors[1]);
    if (tc)
        glTexCoord2f(tc->lowerRight.x, tc->upperLeft.y);
    glVertex2f(static_cast<f32>(rect.lowerRight.x), static_cast<f32>(rect.upperLeft.y));
    glColorOf(colors[2]);
    if (tc)
        glTexCoord2f(tc->lowerRight.x, tc->lowerRight.y);
    glVertex2f(static_cast<f32>(rect.lowerRight.x), static_cast<f32>(rect.lowerRight.y));
    glColorOf(colors[3]);
    if (tc)
        glTexCoord2f(tc->upperLeft.x, tc->lowerRight.y);
    glVertex2f(static_cast<f32>(rect.upperLeft.x), static_cast<f32>(rect.lowerRight.y));
    glEnd();
}

// Scales the source rectangle to the destination. As the two may differ in size, clipping uses the
// scissor test instead of cutting the source. Without colours the image is drawn in opaque white,
// which leaves its texels unchanged.
void CGLDriver::draw2DImageStretched(const ITexture* texture, const core::recti& destRect,
                                     const core::recti& sourceRect, const core::recti* clipRect,
                                     const SColor* colors, bool useAlphaChannel)
{
    if (!texture)
        return;
    if (clipRect && isInverted(*clipRect))
        return;
    const core::dimension2di& size = texture->getOriginalSize();
    const f32 invW = 1.0f / static_cast<f32>(size.width);
    const f32 invH = 1.0f / static_cast<f32>(size.height);
    const core::rectf tcoords(
        static_cast<f32>(sourceRect.upperLeft.x) * invW, static_cast<f32>(sourceRect.upperLeft.y) * invH,
        static_cast<f32>(sourceRect.lowerRight.x) * invW, static_cast<f32>(sourceRect.lowerRight.y) * invH);
    const SColor white(0xFFFFFFFF);
    const SColor given[4] = {colors ? colors[0] : white, colors ? colors[1] : white, colors ? colors[2] : white,
                             colors ? colors[3] : white};
    // One translucent corner is enough to need blending over the whole quad.
    const bool alpha = given[0].getAlpha() < 255 || given[1].getAlpha() < 255 || given[2].getAlpha() < 255 ||
                       given[3].getAlpha() < 255;

    enter2DImageMode();
    disableTextures(1);
    if (!setActiveTexture(0, texture))
        return;
    setRenderStates2DImageMode(alpha, true, useAlphaChannel);
    if (clipRect)
    {
        // The test and its rectangle are the ones enableScissor and setScissorRect use, so after a
        // clipped draw a caller who needs them has to set them again.
        glEnable(GL_SCISSOR_TEST);
        const core::dimension2du& target = getCurrentRenderTargetSize();
        // GL places the scissor from the lower left: a clip rectangle ending at y = 250 on a
        // target 600 high starts at 350.
        glScissor(clipRect->upperLeft.x, static_cast<s32>(target.height) - clipRect->lowerRight.y,
                  clipRect->getWidth(), clipRect->getHeight());
    }
    // Corner colours arrive as upper-left, lower-left, lower-right, upper-right.
    const SColor corners[4] = {given[0], given[3], given[2], given[1]};
    drawQuad2D(destRect, corners, &tcoords);
    if (clipRect)
        glDisable(GL_SCISSOR_TEST);
}

// Draws a row of images from one texture, such as the glyphs of a text, with modes and texture set
// only once for all of them.
void CGLDriver::draw2DImageBatch(const ITexture* texture, const core::position2di& position,
                                 const core::array<core::recti>& sourceRects, const core::array<s32>& indices,
                                 const core::recti* clipRect, SColor color, bool useAlphaChannel)
{
    if (!texture)
        return;
    if (clipRect && isInverted(*clipRect))
        return;
    enter2DImageMode();
    disableTextures(1);
    if (!setActiveTexture(0, texture))
        return;
    setRenderStates2DImageMode(color.getAlpha() < 255, true, useAlphaChannel);
    if (clipRect)
    {
        glEnable(GL_SCISSOR_TEST);
        const core::dimension2du& target = getCurrentRenderTargetSize();
        glScissor(clipRect->upperLeft.x, static_cast<s32>(target.height) - clipRect->lowerRight.y,
                  clipRect->getWidth(), clipRect->getHeight());
    }
    const core::dimension2di& size = texture->getOriginalSize();
    const f32 invW = 1.0f / static_cast<f32>(size.width);
    const f32 invH = 1.0f / static_cast<f32>(size.height);
    const SColor colors[4] = {color, color, color, color};
    core::position2di target = position;
    for (u32 i = 0; i < indices.size(); ++i)
    {
        const s32 index = indices[i];
        // An index without a rectangle is skipped and takes up no room in the row.
        if (index < 0 || static_cast<u32>(index) >= sourceRects.size())
            continue;
        const core::recti& source = sourceRects[static_cast<u32>(index)];
        // Unlike a bad index, an inverted rectangle ends the batch. The loop is left with break,
        // not return, so that the scissor test below is still turned off.
        if (isInverted(source))
            break;
        const core::rectf tcoords(
            static_cast<f32>(source.upperLeft.x) * invW, static_cast<f32>(source.upperLeft.y) * invH,
            static_cast<f32>(source.lowerRight.x) * invW, static_cast<f32>(source.lowerRight.y) * invH);
        drawQuad2D(core::recti(target.x, target.y, target.x + source.getWidth(), target.y + source.getHeight()),
                   colors, &tcoords);
        // Each image starts where the one before ended: widths of 8 and 10 from x = 100 place the
        // images at 100 and 108 and the next one at 118.
        target.x += source.getWidth();
    }
    if (clipRect)
        glDisable(GL_SCISSOR_TEST);
}

void CGLDriver::draw2DRectangle(SColor color, const core::recti& rect, const core::recti* clipRect)
{
    draw2DRectangleGradient(rect, color, color, color, color, clipRect);
}

void CGLDriver::draw2DRectangleGradient(const core::recti& rect, SColor colorLeftUp, SColor colorRightUp,
                                        SColor colorLeftDown, SColor colorRightDown, const core::recti* clipRect)
{
    // Clips a copy of the rectangle itself. The four colours then belong to the corners of what is
    // left, so a clipped rectangle shows the whole gradient in its smaller area.
    core::recti area = rect;
    if (clipRect)
    {
        // An empty intersection collapses to zero size.
        if (area.upperLeft.x < clipRect->upperLeft.x)
            area.upperLeft.x = clipRect->upperLeft.x;
        if (area.upperLeft.y < clipRect->upperLeft.y)
            area.upperLeft.y = clipRect->upperLeft.y;
        if (area.lowerRight.x > clipRect->lowerRight.x)
            area.lowerRight.x = clipRect->lowerRight.x;
        if (area.lowerRight.y > clipRect->lowerRight.y)
            area.lowerRight.y = clipRect->lowerRight.y;
        if (area.lowerRight.x < area.upperLeft.x)
            area.lowerRight.x = area.upperLeft.x;
        if (area.lowerRight.y < area.upperLeft.y)
            area.lowerRight.y = area.upperLeft.y;
    }
    // Nothing to fill: no state is changed either.
    if (area.lowerRight.x <= area.upperLeft.x || area.lowerRight.y <= area.upperLeft.y)
        return;

    // Entering the mode may bind the material's textures, so they can be turned off only after it.
    setRenderStates2DMode();
    disableTexturesOutsideMaterial();
    // drawQuad2D goes round the corners, so the lower right colour comes before the lower left
    // one.
    const SColor colors[4] = {colorLeftUp, colorRightUp, colorRightDown, colorLeftDown};
    drawQuad2D(area, colors, nullptr);
}

// The end points are moved by the world transform, which this 2D mode loads; images are placed
// without it.
void CGLDriver::draw2DLine(const core::position2di& start, const core::position2di& end, SColor color)
{
    setRenderStates2DMode();
    disableTexturesOutsideMaterial();
    glBegin(GL_LINES);
    glColorOf(color);
    glVertex2f(static_cast<f32>(start.x), static_cast<f32>(start.y));
    glVertex2f(static_cast<f32>(end.x), static_cast<f32>(end.y));
    glEnd();
}

// The coordinates are unsigned, so a negative value passed by a caller arrives as a huge one and
// is refused. Like lines, the pixel is moved by the world transform.
void CGLDriver::drawPixel(u32 x, u32 y, SColor color)
{
    const core::dimension2du& target = getCurrentRenderTargetSize();
    if (x > target.width || y > target.height)
        return;
    setRenderStates2DMode();
    disableTexturesOutsideMaterial();
    glBegin(GL_POINTS);
    glColorOf(color);
    glVertex2i(static_cast<GLint>(x), static_cast<GLint>(y));
    glEnd();
}

// Counts in the stencil buffer how often a pixel lies inside the volume, in two passes, one for
// each side of its faces. count is the number of vertices, three to a triangle. A pixel left with
// a value other than 0 is in shadow, and drawStencilShadow darkens it afterwards.
void CGLDriver::drawStencilShadowVolume(const core::vector3df* triangles, s32 count, bool zFail)
{
    if (!m_extensions.stencilBuffer || !triangles || count <= 0)
        return;
    const s32 type = m_material.materialType;
    if (type >= 0 && static_cast<u32>(type) < m_materialRenderers.size() &&
        m_materialRenderers[static_cast<u32>(type)].renderer)
        m_materialRenderers[static_cast<u32>(type)].renderer->OnUnsetMaterial();
    // Makes setRenderStates3DMode apply the whole material again after the renderer was told to
    // unset it, so the cached material is true once more before the attributes are pushed.
    m_resetRenderStates = true;
    setRenderStates3DMode();

    // The changes below bypass the cached material. Pushing and popping these groups gives the
    // context back as m_lastMaterial describes it.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Neither depth nor colour may change: the volume is invisible and leaves its mark only in the
    // stencil buffer.
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the volume the smallest step away from the viewer, so that a face lying exactly in a
    // surface already drawn counts as behind it.
    glPolygonOffset(0.0f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(core::vector3df), triangles);
    glStencilMask(~0u);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    // With wrapping, the order of counting does not matter: a decrement at 0 goes to the top value
    // and a later increment brings it back. Plain GL_DECR stays at 0 and would lose that step.
    const bool wrap = m_extensions.has(KGL_EXT_stencil_wrap);
    const GLenum increment = wrap ? GL_INCR_WRAP_EXT : GL_INCR;
    const GLenum decrement = wrap ? GL_DECR_WRAP_EXT : GL_DECR;
    glEnable(GL_CULL_FACE);
    // Counts where the depth test fails: back faces hidden behind the visible surface add one,
    // hidden front faces take one away. It also works with the eye inside the volume. A surface
    // inside the volume hides only the back face and ends at 1.
    if (zFail)
    {
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, increment, GL_KEEP);
        glDrawArrays(GL_TRIANGLES, 0, count);
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, decrement, GL_KEEP);
        glDrawArrays(GL_TRIANGLES, 0, count);
    }
    else
    {
        // Counts where the depth test passes: front faces before the surface add one, back faces
        // before it take one away. A surface inside the volume ends at 1, one behind the whole
        // volume at 1 - 1 = 0.
        glCullFace(GL_BACK);
        glStencilOp(GL_KEEP, GL_KEEP, increment);
        glDrawArrays(GL_TRIANGLES, 0, count);
        glCullFace(GL_FRONT);
        glStencilOp(GL_KEEP, GL_KEEP, decrement);
        glDrawArrays(GL_TRIANGLES, 0, count);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
}

// Blends the shadow colours over the pixels the volumes marked, so it has to follow the
// drawStencilShadowVolume calls of the scene.
void CGLDriver::drawStencilShadow(bool clearStencilBuffer, SColor leftUpEdge, SColor rightUpEdge,
                                  SColor leftDownEdge, SColor rightDownEdge)
{
    if (!m_extensions.stencilBuffer)
        return;
    disableTexturesOutsideMaterial();
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT | GL_STENCIL_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
    glShadeModel(GL_FLAT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_STENCIL_TEST);
    // Lets only pixels with a count other than 0 through; glStencilOp then keeps the counts, so
    // they stay until a clear.
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glMatrixMode(GL_MODELVIEW);
    // The quad is given without view and world transforms. Pushing the matrix keeps the one
    // setTransform loaded, which the driver takes to be still in place.
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glColorOf(leftDownEdge);
    glVertex3f(-1.1f, -1.1f, 0.9f);
    glColorOf(leftUpEdge);
    glVertex3f(-1.1f, 1.1f, 0.9f);
    glColorOf(rightUpEdge);
    glVertex3f(1.1f, 1.1f, 0.9f);
    glColorOf(rightDownEdge);
    glVertex3f(1.1f, -1.1f, 0.9f);
    glEnd();
    glPopMatrix();
    glPopAttrib();
    // Lets the next set of volumes count from 0 again.
    if (clearStencilBuffer)
        glClear(GL_STENCIL_BUFFER_BIT);
}

// Sets the fog's values only; whether a draw uses fog is up to the material, in applyRasterStates.
// The base class keeps the values, rangeFog among them, which has no GL call here.
void CGLDriver::setFog(SColor color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog)
{
    CNullDriver::setFog(color, linearFog, start, end, density, pixelFog, rangeFog);
    glFogi(GL_FOG_MODE, linearFog ? GL_LINEAR : GL_EXP);
    // Takes the distance from the depth of the fragment instead of from a coordinate given with
    // each vertex, which this driver does not send.
    if (m_extensions.has(KGL_EXT_fog_coord))
        glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FRAGMENT_DEPTH_EXT);
    if (linearFog)
    {
        // With a start of 50 and an end of 100, a point at distance 75 is half fogged. Exponential
        // fog uses the density alone: 0.01 at distance 100 leaves about 37 percent of the
        // surface's own colour.
        glFogf(GL_FOG_START, start);
        glFogf(GL_FOG_END, end);
    }
    else
        glFogf(GL_FOG_DENSITY, density);
    glHint(GL_FOG_HINT, pixelFog ? GL_NICEST : GL_FASTEST);
    GLfloat c[4];
    colorToFloats(color, c);
    glFogfv(GL_FOG_COLOR, c);
}

EColorFormat CGLDriver::getColorFormat() const
{
    return m_frameBufferFormat;
}

void CGLDriver::deleteAllDynamicLights()
{
    // Has to run before the list is cleared, as only its entries know which GL lights are in use.
    for (u32 i = 0; i < m_hardwareLights.size(); ++i)
        if (m_hardwareLights[i].hardwareLight >= 0)
            glDisable(GL_LIGHT0 + static_cast<GLenum>(m_hardwareLights[i].hardwareLight));
    m_hardwareLights.clear();
    CNullDriver::deleteAllDynamicLights();
}

// Lists the light and tries to give it a GL light. With none free it stays in the list without
// one, until setLightEnabled frees one. The answer is its index in m_hardwareLights, which
// setLightEnabled expects.
s32 CGLDriver::addDynamicLight(const SLight& light)
{
    CNullDriver::addDynamicLight(light);
    SHardwareLight entry;
    entry.light = light;
    m_hardwareLights.push_back(entry);
    const u32 index = m_hardwareLights.size() - 1;
    assignHardwareLight(index);
    return static_cast<s32>(index);
}

void CGLDriver::assignHardwareLight(u32 index)
{
    // GL transforms a light's position and direction by the model-view matrix at the moment they
    // are given. Light data is in world space, so only the view may be in that matrix. The world
    // transform stays at the identity afterwards, and the next object has to set its own.
    setTransform(ETS_WORLD, core::getIdentityMatrix());
    s32 free = -1;
    // GL itself keeps the record of which lights are taken: an enabled one is in use. With all
    // taken the entry is left unchanged.
    for (s32 candidate = 0; candidate < m_extensions.hardwareLights; ++candidate)
        if (!glIsEnabled(GL_LIGHT0 + static_cast<GLenum>(candidate)))
        {
            free = candidate;
            break;
        }
    if (free < 0)
        return;
    SHardwareLight& entry = m_hardwareLights[index];
    entry.hardwareLight = free;
    const GLenum id = GL_LIGHT0 + static_cast<GLenum>(free);
    const SLight& light = entry.light;
    GLfloat data[4];
    switch (light.type)
    {
    case ELT_SPOT:
        data[0] = light.direction.x;
        data[1] = light.direction.y;
        data[2] = light.direction.z;
        data[3] = 0.0f;
        glLightfv(id, GL_SPOT_DIRECTION, data);
        data[0] = light.position.x;
        data[1] = light.position.y;
        data[2] = light.position.z;
        data[3] = 1.0f;
        glLightfv(id, GL_POSITION, data);
        glLightf(id, GL_SPOT_EXPONENT, light.falloff);
        // GL takes a cutoff from 0 to 90 degrees, or exactly 180 for a light without a cone, which
        // the other two types use.
        glLightf(id, GL_SPOT_CUTOFF, light.outerCone);
        break;
    case ELT_DIRECTIONAL:
        // A fourth component of 0 makes this a direction pointing towards the light, hence the
        // signs: light shining straight down, (0, -1, 0), is given as (0, 1, 0, 0).
        data[0] = -light.direction.x;
        data[1] = -light.direction.y;
        data[2] = -light.direction.z;
        data[3] = 0.0f;
        glLightfv(id, GL_POSITION, data);
        glLightf(id, GL_SPOT_EXPONENT, 0.0f);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        break;
    default:
        data[0] = light.position.x;
        data[1] = light.position.y;
        data[2] = light.position.z;
        // A 1 here marks a real position, from which distance and attenuation are worked out.
        data[3] = 1.0f;
        glLightfv(id, GL_POSITION, data);
        glLightf(id, GL_SPOT_EXPONENT, 0.0f);
        glLightf(id, GL_SPOT_CUTOFF, 180.0f);
        break;
    }
    const GLfloat diffuse[4] = {light.diffuseColor.r, light.diffuseColor.g, light.diffuseColor.b, light.diffuseColor.a};
    const GLfloat specular[4] = {light.specularColor.r, light.specularColor.g, light.specularColor.b,
                                 light.specularColor.a};
    const GLfloat ambient[4] = {light.ambientColor.r, light.ambientColor.g, light.ambientColor.b, light.ambientColor.a};
    glLightfv(id, GL_DIFFUSE, diffuse);
    glLightfv(id, GL_SPECULAR, specular);
    glLightfv(id, GL_AMBIENT, ambient);
    // Brightness is divided by constant + linear * d + quadratic * d * d: with 1, 0.1 and 0, a
    // point 10 units away gets half the light. GL leaves directional lights unattenuated.
    glLightf(id, GL_CONSTANT_ATTENUATION, light.constantAttenuation);
    glLightf(id, GL_LINEAR_ATTENUATION, light.linearAttenuation);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light.quadraticAttenuation);
    // Also marks the GL light as taken for the search above.
    glEnable(id);
}

// Turning a light off hands its GL light to the first one in the list that is on but has none.
// With 8 GL lights and 9 in the list, turning off number 2 lets number 8 shine. An index out of
// range is ignored.
void CGLDriver::setLightEnabled(s32 index, bool on)
{
    if (index < 0 || static_cast<u32>(index) >= m_hardwareLights.size())
        return;
    SHardwareLight& entry = m_hardwareLights[static_cast<u32>(index)];
    // Set before the search below, so that a light just turned off cannot win its own place back.
    entry.on = on;
    if (on)
    {
        if (entry.hardwareLight < 0)
            assignHardwareLight(static_cast<u32>(index));
        return;
    }
    if (entry.hardwareLight < 0)
        return;
    glDisable(GL_LIGHT0 + static_cast<GLenum>(entry.hardwareLight));
    entry.hardwareLight = -1;
    for (u32 i = 0; i < m_hardwareLights.size(); ++i)
        if (m_hardwareLights[i].on && m_hardwareLights[i].hardwareLight < 0)
        {
            assignHardwareLight(i);
            break;
        }
}

u32 CGLDriver::getMaxLightCount() const
{
    return m_extensions.hardwareLights;
}

const c16* CGLDriver::getName() const
{
    return m_name.c_str();
}

u32 CGLDriver::getMaximalPrimitiveCount() const
{
    return 65535;
}

// The 2D projection is built from the target's size, so it has to be loaded again along with the
// new viewport.
void CGLDriver::OnResize(const core::dimension2du& size)
{
    CNullDriver::OnResize(size);
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    m_transformationChanged = 1;
}

EDriverType CGLDriver::getDriverType() const
{
    return EDT_OPENGL;
}

// The driver is its own service object, so the pointer is good only as long as the driver lives.
IGPUProgrammingServices* CGLDriver::getGPUProgrammingServices()
{
    return this;
}

void CGLDriver::clearZBuffer()
{
    // As in clearBuffers, writes have to be on for the clear to work, and the cached material has
    // to know about it.
    glDepthMask(GL_TRUE);
    m_lastMaterial.zWriteEnable = 1;
    glClear(GL_DEPTH_BUFFER_BIT);
}

// Reads the back buffer, as chosen in genericInit. Its contents are undefined after a swap, so the
// picture has to be taken after drawing and before endScene. Answers null for an empty screen or
// an image without memory; otherwise the caller owns the image.
CImageBuffer* CGLDriver::createScreenShot()
{
    const core::dimension2di size(static_cast<s32>(m_screenSize.width), static_cast<s32>(m_screenSize.height));
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    auto image = core::adopt(new CImageBuffer(content::SContentRef(), ECF_R8G8B8, size));
    u8* pixels = static_cast<u8*>(image->getData());
    if (!pixels)
        return nullptr;
    // GL delivers the bottom row first, while the image starts at the top. Where the extension
    // exists GL turns the rows over itself; elsewhere they are swapped below.
    const bool invert = m_extensions.has(KGL_MESA_pack_invert);
    // Rows are written without padding; the default of 4 would pad a row of 3-byte pixels whose
    // length is not a multiple of 4 and run past the pixels the size allows for.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (invert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glReadPixels(0, 0, size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    if (invert)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    else
    {
        const u32 pitch = image->getPitch();
        core::array<u8> row(pitch);
        row.set_used(pitch);
        // Swaps outer rows working inwards: with 5 rows, 0 and 4, then 1 and 3, while the middle
        // one stays.
        for (s32 top = 0, bottom = size.height - 1; top < bottom; ++top, --bottom)
        {
            u8* a = pixels + static_cast<u32>(top) * pitch;
            u8* b = pixels + static_cast<u32>(bottom) * pitch;
            std::memcpy(row.pointer(), a, pitch);
            std::memcpy(a, b, pitch);
            std::memcpy(b, row.pointer(), pitch);
        }
    }
    return image.release();
}

// glClipPlane converts the equation with the model-view matrix loaded at that moment, so it has to
// be called again when that matrix changes; setTransform does so for the enabled planes.
void CGLDriver::uploadClipEquation(u32 index)
{
    const GLdouble equation[4] = {m_clipEquations[index].equation[0], m_clipEquations[index].equation[1],
                                  m_clipEquations[index].equation[2], m_clipEquations[index].equation[3]};
    glClipPlane(GL_CLIP_PLANE0 + index, equation);
}

// The four numbers a, b, c, d keep the points where ax + by + cz + d is at least 0: (0, 1, 0, -5)
// keeps everything from y = 5 up. Answers false for a plane the context lacks or a null equation.
bool CGLDriver::setClipEquation(u32 index, const f32* equation, bool enable)
{
    if (index >= m_clipEquations.size() || !equation)
        return false;
    for (u32 i = 0; i < 4; ++i)
        m_clipEquations[index].equation[i] = equation[i];
    enableClipEquation(index, enable);
    return true;
}

void CGLDriver::enableClipEquation(u32 index, bool enable)
{
    if (index >= m_clipEquations.size())
        return;
    if (!enable)
        glDisable(GL_CLIP_PLANE0 + index);
    else if (!m_clipEquations[index].enabled)
    {
        // setTransform refreshes only enabled planes, so one that was off may have missed matrix
        // changes and is sent again before it is turned on.
        uploadClipEquation(index);
        glEnable(GL_CLIP_PLANE0 + index);
    }
    m_clipEquations[index].enabled = enable;
}

void CGLDriver::setScissorRect(const core::recti& rect)
{
    // GL counts from the lower left: on a screen 600 high, a rectangle from y = 100 to 250 becomes
    // y = 350 with a height of 150.
    glScissor(rect.upperLeft.x, static_cast<s32>(m_screenSize.height) - rect.lowerRight.y, rect.getWidth(),
              rect.getHeight());
}

void CGLDriver::enableScissor(bool on)
{
    if (on)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
}

// The light that reaches every lit surface without coming from a light source; a material shows it
// through its ambient colour.
void CGLDriver::setAmbientLight(const SColorf& color)
{
    const GLfloat data[4] = {color.r, color.g, color.b, color.a};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, data);
}

core::stringc CGLDriver::getVendorInfo()
{
    return m_vendor;
}

// Assembler programs take their constants as local parameters, four floats
// each, from the given register on.
void CGLDriver::setProgramLocalParameters(GLenum target, const f32* data, s32 startRegister, s32 constantCount)
{
    // Without the entry point or without data nothing is sent and nothing is reported. The values
    // go to the program currently bound to the target.
    auto parameter = m_extensions.entry<PFNGLPROGRAMLOCALPARAMETER4FVARBPROC>(GLEP_ProgramLocalParameter4fvARB);
    if (!parameter || !data)
        return;
    // data has to hold 4 * constantCount floats: from register 8 with 2 constants, floats 0 to 3
    // go to register 8 and 4 to 7 to register 9.
    for (s32 i = 0; i < constantCount; ++i)
        parameter(target, static_cast<GLuint>(startRegister + i), data + 4 * i);
}

void CGLDriver::setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount)
{
    setProgramLocalParameters(GL_VERTEX_PROGRAM_ARB, data, startRegister, constantCount);
}

// Constants by name belong to the shader services of a high-level program.
bool CGLDriver::setVertexShaderConstant(const c8*, const f32*, s32)
{
    return refuseNamedConstant();
}

void CGLDriver::setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount)
{
    setProgramLocalParameters(GL_FRAGMENT_PROGRAM_ARB, data, startRegister, constantCount);
}

bool CGLDriver::setPixelShaderConstant(const c8*, const f32*, s32)
{
    return refuseNamedConstant();
}

bool CGLDriver::refuseNamedConstant()
{
    logLine("Error: Please call services->setPixelShaderConstant(), not VideoDriver->setPixelShaderConstant().",
            LOG_INFO);
    return false;
}

// The unnamed parameters go unused; a GLSL shader starts at main. The local reference ends with
// this method, so the renderer lives on only if something else holds it, and its type is read
// before that.
s32 CGLDriver::addHighLevelShaderMaterial(const c8* vertexProgram, const c8*, u32, const c8* pixelProgram,
                                          const c8*, u32, IShaderCallback* callback, s32 baseMaterial, s32 userData)
{
    auto renderer = core::adopt(new CGLSLShaderRenderer(this, vertexProgram, pixelProgram, callback,
                                                        getMaterialRenderer(static_cast<u32>(baseMaterial)), userData));
    const s32 type = renderer->getMaterialType();
    return type;
}

// Works like addHighLevelShaderMaterial, but with assembler programs, whose constants go through
// setProgramLocalParameters.
s32 CGLDriver::addShaderMaterial(const c8* vertexProgram, const c8* pixelProgram, IShaderCallback* callback,
                                 s32 baseMaterial, s32 userData)
{
    auto renderer = core::adopt(new CGLAssemblerShaderRenderer(
        this, vertexProgram, pixelProgram, callback, getMaterialRenderer(static_cast<u32>(baseMaterial)), userData));
    const s32 type = renderer->getMaterialType();
    return type;
}

// release hands the reference to the caller. When initDriver fails, adopt destroys the half made
// driver on return, with or without a context, and the caller gets null.
IVideoDriver* createOpenGLDriver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
{
    auto driver = core::adopt(new CGLDriver(parameters, fileSystem));
    return driver->initDriver(parameters) ? driver.release() : nullptr;
}
} // namespace ketra::video
