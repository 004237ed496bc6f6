/*
 * Moves pixels between image buffers and OpenGL textures, and lets textures serve as render
 * targets. A texture made from an image goes through uploadTexture, which settles size and format,
 * converts the picture if needed and sends level 0, while the mip-map levels are either generated
 * by OpenGL or scaled here. lock and unlock copy level 0 to and from a 32-bit buffer that is kept
 * between calls. A plain render target copies its picture out of the current frame buffer, while
 * the framebuffer-object kind is drawn into directly and takes its depth from a renderbuffer.
 */
#include "engine/video/opengl/GLTexture.h"

#include <cstring>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/opengl/GLCheck.h"
#include "engine/video/opengl/GLDriver.h"

namespace ketra::video
{
namespace
{
// Rounds up to a power of two: 300 gives 512, 256 stays 256, and zero or a negative value gives 1.
// The limit of 1 << 30 stops the shift before it would overflow a signed 32-bit value.
s32 nextPowerOfTwo(s32 value)
{
    s32 result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// Turns the rows of a pixel block upside down.
void flipRows(u8* pixels, u32 pitch, u32 rows)
{
    // Rows are swapped from the outside in, so with 5 rows 0 and 4 change places, then 1 and 3,
    // and row 2 stays. The test for zero rows keeps the unsigned rows - 1 from wrapping round to a
    // huge index.
    std::vector<u8> swap(pitch);
    for (u32 top = 0, bottom = rows ? rows - 1 : 0; top < bottom; ++top, --bottom)
    {
        std::memcpy(swap.data(), pixels + top * pitch, pitch);
        std::memcpy(pixels + top * pitch, pixels + bottom * pitch, pitch);
        std::memcpy(pixels + bottom * pitch, swap.data(), pitch);
    }
}
} // namespace

CGLTexture::CGLTexture(CImageBuffer* image, CGLDriver* driver)
    : m_driver(driver), m_link(driver->getLink()), m_image(image)
{
    // Has to be known before the upload, which picks the filter and the way mip-maps are made from
    // it.
    m_hasMipMaps = driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS);
    glGenTextures(1, &m_textureName);
    uploadTexture(true);
    // Once the image is gone, later uploads of level 0 and regenerateMipMapLevels return without
    // doing anything.
    if (driver->getTextureCreationFlag(ETCF_DISCARD_IMAGE))
        m_image = nullptr;
}

// For render targets: it makes no OpenGL texture and has no source image, so a derived class that
// needs a texture name generates it itself.
CGLTexture::CGLTexture(const core::dimension2di& size, CGLDriver* driver)
    : m_originalSize(size), m_size(size), m_driver(driver), m_link(driver->getLink()), m_hasMipMaps(false)
{
}

// The texture reaches the driver through the shared link and not through m_driver, because the
// link's driver pointer can be null by now. The texture name is deleted either way.
CGLTexture::~CGLTexture()
{
    if (m_link->driver)
        m_link->driver->forgetTexture(this);
    m_link = nullptr;
    if (m_textureName)
        glDeleteTextures(1, &m_textureName);
    m_image = nullptr;
    m_lockImage = nullptr;
}

// Translates an engine colour format into the three values glTexImage2D needs. The _REV types with
// GL_BGRA read each pixel as one packed word with alpha in the highest bits, which is how the
// A-first formats are laid out. An unknown format is logged and treated as 32-bit, so the outputs
// are set in each case.
void CGLTexture::chooseUploadFormat(EColorFormat format, GLint& internalFormat, GLenum& pixelFormat,
                                    GLenum& pixelType) const
{
    switch (format)
    {
    case ECF_A1R5G5B5:
        internalFormat = GL_RGBA;
        pixelFormat = GL_BGRA;
        pixelType = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        break;
    case ECF_A4R4G4B4:
        internalFormat = GL_RGBA;
        pixelFormat = GL_BGRA;
        pixelType = GL_UNSIGNED_SHORT_4_4_4_4_REV;
        break;
    case ECF_R5G6B5:
        internalFormat = GL_RGB;
        pixelFormat = GL_RGB;
        // Red in the top bits of the 16-bit word.
        pixelType = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case ECF_R8G8B8:
        internalFormat = GL_RGB;
        pixelFormat = GL_RGB;
        pixelType = GL_UNSIGNED_BYTE;
        break;
    case ECF_A8R8G8B8:
        internalFormat = GL_RGBA;
        pixelFormat = GL_BGRA;
        // On a little-endian machine both types describe the same bytes in memory: blue, green,
        // red, alpha.
        pixelType = m_driver->getExtensions().version >= 102 ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE;
        break;
    default:
        logLine(core::stringc("Unsupported texture format: ") + core::stringc(static_cast<s32>(format)), LOG_ERROR);
        internalFormat = GL_RGBA;
        pixelFormat = GL_BGRA;
        pixelType = GL_UNSIGNED_BYTE;
        break;
    }
}

// Does two separate jobs. With a level above 0 it sends levelImage, which must not be null, and
// touches nothing else. With level 0 it sends m_image, and newTexture decides whether size,
// format, storage and filters are set up or only the pixels are replaced.
void CGLTexture::uploadTexture(bool newTexture, u32 level, CImageBuffer* levelImage)
{
    if (level > 0)
    {
        // A mip-map level in the source image's own format.
        GLint internalFormat;
        GLenum pixelFormat;
        GLenum pixelType;
        chooseUploadFormat(levelImage->getColorFormat(), internalFormat, pixelFormat, pixelType);
        // OpenGL assumes that rows start at multiples of this alignment. With a pitch of 6 bytes,
        // 6 % 4 is 2, so 1 is used; an alignment of 4 would make it step 8 bytes per row and skew
        // the picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, levelImage->getPitch() % 4 ? 1 : 4);
        // The level uses m_internalFormat and not the local value, since a mip-map chain is
        // complete only if its levels share one internal format.
        KETRA_GL(glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), m_internalFormat,
                              levelImage->getDimension().width, levelImage->getDimension().height, 0, pixelFormat,
                              pixelType, static_cast<const CImageBuffer*>(levelImage)->getData()));
        return;
    }
    if (!m_image)
        return;

    m_originalSize = m_image->getDimension();
    if (m_originalSize.width <= 0 || m_originalSize.height <= 0)
    {
        logLine("Invalid size of image for OpenGL Texture.", LOG_ERROR);
        return;
    }
    // Size and format are settled once. A later upload keeps them, because glTexSubImage2D can
    // only fill storage that already exists.
    if (newTexture)
    {
        // Without support for other sizes, a 300 x 200 image gets a 512 x 256 texture; if textures
        // must also be square, the step below makes that 512 x 512.
        if (m_driver->queryFeature(EVDF_TEXTURE_NPOT))
            m_size = m_originalSize;
        else
            m_size = core::dimension2di(nextPowerOfTwo(m_originalSize.width), nextPowerOfTwo(m_originalSize.height));
        if (!m_driver->queryFeature(EVDF_TEXTURE_NSQUARE))
        {
            const s32 side = m_size.width > m_size.height ? m_size.width : m_size.height;
            m_size = core::dimension2di(side, side);
        }
        m_colorFormat = m_driver->getBestTextureFormat(m_image->getColorFormat());
    }

    core::ref_ptr<CImageBuffer> converted = m_image;
    // An image that already fits is sent as it is. Otherwise a new buffer is cleared first, so
    // that pixels the copy does not cover are zero and not random memory.
    if (m_size != m_originalSize || m_colorFormat != m_image->getColorFormat())
    {
        converted = core::adopt(new CImageBuffer(content::SContentRef(), m_colorFormat, m_size));
        if (converted->getData())
        {
            std::memset(converted->getData(), 0, converted->getImageDataSizeInBytes());
            m_image->copyToFormat(converted->getData(), m_size.width, m_size.height, m_colorFormat,
                                  converted->getPitch());
        }
    }

    chooseUploadFormat(m_colorFormat, m_internalFormat, m_pixelFormat, m_pixelType);
    // The glTexParameteri and glTexImage2D calls below act on the bound texture, so this one has
    // to be bound before them.
    m_driver->setActiveTexture(0, this);
    m_driver->textureBoundOutsideMaterial();

    if (newTexture)
    {
        if (m_hasMipMaps && m_driver->queryFeature(EVDF_MIP_MAP_AUTO_UPDATE))
        {
            // Automatic generation must be switched on before level 0 is sent, as sending level 0
            // is what makes OpenGL build the other levels.
            glHint(GL_GENERATE_MIPMAP_HINT_SGIS, GL_NICEST);
            glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
            m_automaticMipMaps = true;
        }
        else
        {
            // The flag is cleared first because regenerateMipMapLevels returns at once while it is
            // set. The lower levels may go in before level 0, but they need the m_internalFormat
            // chosen above.
            m_automaticMipMaps = false;
            regenerateMipMapLevels();
        }
        // OpenGL's default minifying filter reads mip-maps, and a texture with only level 0 would
        // count as incomplete under it. Hence GL_LINEAR when there are none.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_hasMipMaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }

    // Read through the const view: the image may share its pixels with other
    // images, and only a write needs a copy of its own.
    const void* pixels = static_cast<const CImageBuffer*>(converted.get())->getData();
    if (pixels)
    {
        // Pixel store settings are global and may hold the value of the last transfer, for
        // instance that of a mip-map level, so the alignment is set again for this buffer.
        glPixelStorei(GL_UNPACK_ALIGNMENT, converted->getPitch() % 4 ? 1 : 4);
        if (newTexture)
            KETRA_GL(glTexImage2D(GL_TEXTURE_2D, 0, m_internalFormat, m_size.width, m_size.height, 0, m_pixelFormat,
                                  m_pixelType, pixels));
        else
            KETRA_GL(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_size.width, m_size.height, m_pixelFormat,
                                     m_pixelType, pixels));
    }
}

// Scales the picture down and uploads levels 1 and up. It does nothing when OpenGL makes the
// levels itself, when the texture has none or when the source image was dropped.
void CGLTexture::regenerateMipMapLevels()
{
    if (m_automaticMipMaps || !m_hasMipMaps || !m_image)
        return;
    const core::dimension2di& source = m_image->getDimension();
    if ((source.width <= 1 && source.height <= 1) || m_size.width <= 0 || m_size.height <= 0)
        return;
    // The levels belong to this texture, whatever is bound when a caller
    // asks for them again.
    m_driver->setActiveTexture(0, this);
    m_driver->textureBoundOutsideMaterial();

    // The levels halve the texture's own size, so that they complete the
    // chain under level 0; an enlarged texture halves its padded picture.
    core::ref_ptr<CImageBuffer> base = m_image;
    if (m_size != source)
    {
        base = core::adopt(new CImageBuffer(content::SContentRef(), m_image->getColorFormat(), m_size));
        if (base->getData())
        {
            std::memset(base->getData(), 0, base->getImageDataSizeInBytes());
            m_image->copyToFormat(base->getData(), m_size.width, m_size.height, m_image->getColorFormat(),
                                  base->getPitch());
        }
    }

    // Each side is halved until it reaches 1 and then stays there: 8 x 2 gives 4 x 1, 2 x 1 and 1
    // x 1 as levels 1 to 3.
    s32 width = m_size.width;
    s32 height = m_size.height;
    u32 level = 0;
    while (base->getData() && (width > 1 || height > 1))
    {
        if (width > 1)
            width /= 2;
        if (height > 1)
            height /= 2;
        ++level;
        const auto scaled = core::adopt(
            new CImageBuffer(content::SContentRef(), base->getColorFormat(), core::dimension2di(width, height)));
        if (scaled->getData())
        {
            // Each level is scaled from the full-size picture and not from the level before, so
            // rounding errors do not add up.
            base->copyScaledTo(scaled->getData(), width, height, base->getColorFormat(), scaled->getPitch());
            // The level is at least 1 here, so uploadTexture takes its short branch and does not
            // call back into this method.
            uploadTexture(false, level, scaled.get());
        }
    }
}

// Describes the lock buffer, not the source image, so it is 0 until the first lock has created
// that buffer.
u32 CGLTexture::getPitch() const
{
    return m_lockImage ? m_lockImage->getPitch() : 0;
}

// Returns level 0 as 32-bit A8R8G8B8 pixels, whatever the texture's own format. The buffer
// outlives unlock: a plain texture is read from OpenGL once and later locks return the same
// memory, while a render target is read again each time because drawing changes it. Returns null
// if the size is empty or the buffer has no memory.
void* CGLTexture::lock(bool readOnly)
{
    // Once a lock was read-only, the flag holds until unlock, even if a writable lock follows
    // before that.
    m_readOnlyLock |= readOnly;
    if (m_lockImage && !m_isRenderTarget)
        return m_lockImage->getData();

    if (!m_lockImage)
    {
        if (m_size.width <= 0 || m_size.height <= 0)
            return nullptr;
        m_lockImage = core::adopt(new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, m_size));
    }
    u8* pixels = static_cast<u8*>(m_lockImage->getData());
    if (!pixels)
        return nullptr;

    // The binding is saved and put back, so a lock in the middle of drawing does not change which
    // texture is bound.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, m_textureName);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const bool invertedRead = m_isRenderTarget && m_driver->getExtensions().has(KGL_MESA_pack_invert);
    // A render target's rows are stored bottom to top, so the picture is turned over exactly once:
    // by OpenGL during the read if the Mesa extension is there, otherwise by flipRows afterwards.
    // The setting persists, so it is switched off again for other reads.
    if (invertedRead)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    if (invertedRead)
        glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
    else if (m_isRenderTarget)
        flipRows(pixels, m_lockImage->getPitch(), static_cast<u32>(m_size.height));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return pixels;
}

// Writes the lock buffer back to level 0 unless the lock was read-only. The buffer is kept for the
// next lock.
void CGLTexture::unlock()
{
    if (m_lockImage && !m_readOnlyLock)
    {
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, m_textureName);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The internal format stays the texture's own, so OpenGL converts the 32-bit pixels back
        // into it.
        glTexImage2D(GL_TEXTURE_2D, 0, m_internalFormat, m_size.width, m_size.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     m_lockImage->getData());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    m_readOnlyLock = false;
}

// Frees this texture's hold on the source image. lock still works afterwards, since it reads from
// OpenGL.
void CGLTexture::dropImage()
{
    m_image = nullptr;
}

// This kind of target has no framebuffer object. The scene is drawn into the lower left corner of
// the current frame buffer, with the viewport cut to the texture's size.
void CGLTexture::bindRTT()
{
    glViewport(0, 0, m_size.width, m_size.height);
}

// Copies the area that bindRTT selected into the texture, so it must run before anything else is
// drawn over that corner.
void CGLTexture::unbindRTT()
{
    m_driver->setActiveTexture(0, this);
    m_driver->textureBoundOutsideMaterial();
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_size.width, m_size.height);
}

// Creates a colour texture and a framebuffer object that draws into it. The format picks the
// storage, while m_colorFormat reads A8R8G8B8 in each case, the layout that lock delivers.
// Floating-point formats are sampled with nearest filtering, the 8-bit default with linear
// filtering.
CGLFrameBufferTexture::CGLFrameBufferTexture(const core::dimension2di& size, EColorFormat format, CGLDriver* driver)
    : CGLTexture(size, driver)
{
    m_isRenderTarget = true;
    m_colorFormat = ECF_A8R8G8B8;
    GLint filter = GL_LINEAR;
    switch (format)
    {
    case ECF_R16F:
        m_internalFormat = GL_RGB16F_ARB;
        m_pixelFormat = GL_RED;
        m_pixelType = GL_FLOAT;
        filter = GL_NEAREST;
        break;
    case ECF_G16R16F:
        m_internalFormat = GL_RGB16F_ARB;
        m_pixelFormat = GL_RGB;
        m_pixelType = GL_FLOAT;
        filter = GL_NEAREST;
        break;
    case ECF_A16B16G16R16F:
        m_internalFormat = GL_RGBA16F_ARB;
        m_pixelFormat = GL_RGBA;
        m_pixelType = GL_FLOAT;
        filter = GL_NEAREST;
        break;
    case ECF_R32F:
        m_internalFormat = GL_RGB32F_ARB;
        m_pixelFormat = GL_RED;
        m_pixelType = GL_FLOAT;
        filter = GL_NEAREST;
        break;
    case ECF_G32R32F:
        m_internalFormat = GL_RGB32F_ARB;
        m_pixelFormat = GL_RGB;
        m_pixelType = GL_FLOAT;
        filter = GL_NEAREST;
        break;
    case ECF_A32B32G32R32F:
        m_internalFormat = GL_RGBA32F_ARB;
        m_pixelFormat = GL_RGBA;
        m_pixelType = GL_FLOAT;
        filter = GL_NEAREST;
        break;
    default:
        m_internalFormat = GL_RGBA8;
        m_pixelFormat = GL_RGBA;
        m_pixelType = GL_UNSIGNED_BYTE;
        break;
    }

    const CGLExtensionSet& ext = driver->getExtensions();
    // Fetched now and kept, so that the destructor can delete the framebuffer without asking the
    // driver, which may be gone by then.
    m_deleteFramebuffers = ext.entry<PFNGLDELETEFRAMEBUFFERSEXTPROC>(GLEP_DeleteFramebuffersEXT);
    auto genFramebuffers = ext.entry<PFNGLGENFRAMEBUFFERSEXTPROC>(GLEP_GenFramebuffersEXT);
    auto bindFramebuffer = ext.entry<PFNGLBINDFRAMEBUFFEREXTPROC>(GLEP_BindFramebufferEXT);
    auto framebufferTexture = ext.entry<PFNGLFRAMEBUFFERTEXTURE2DEXTPROC>(GLEP_FramebufferTexture2DEXT);
    if (!genFramebuffers || !bindFramebuffer || !framebufferTexture)
        return;

    genFramebuffers(1, &m_frameBuffer);
    bindFramebuffer(GL_FRAMEBUFFER_EXT, m_frameBuffer);
    glGenTextures(1, &m_textureName);
    driver->setActiveTexture(0, this);
    driver->textureBoundOutsideMaterial();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer reserves storage without filling it; the contents are undefined until
    // something is drawn or cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, m_internalFormat, size.width, size.height, 0, m_pixelFormat, m_pixelType, nullptr);
    framebufferTexture(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, m_textureName, 0);
    // Goes back to the window's frame buffer, or later drawing would land in this texture.
    bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
}

// Used by the depth texture, which needs neither a framebuffer object nor a colour texture.
CGLFrameBufferTexture::CGLFrameBufferTexture(CGLDriver* driver, const core::dimension2di& size)
    : CGLTexture(size, driver)
{
    m_isRenderTarget = true;
}

CGLFrameBufferTexture::~CGLFrameBufferTexture()
{
    m_depthTexture = nullptr;
    if (m_frameBuffer && m_deleteFramebuffers)
        m_deleteFramebuffers(1, &m_frameBuffer);
}

// Does not set the viewport, unlike the base class version.
void CGLFrameBufferTexture::bindRTT()
{
    auto bindFramebuffer = m_driver->getExtensions().entry<PFNGLBINDFRAMEBUFFEREXTPROC>(GLEP_BindFramebufferEXT);
    if (bindFramebuffer && m_frameBuffer)
        bindFramebuffer(GL_FRAMEBUFFER_EXT, m_frameBuffer);
}

// No copy is needed here, because drawing went straight into the texture.
void CGLFrameBufferTexture::unbindRTT()
{
    auto bindFramebuffer = m_driver->getExtensions().entry<PFNGLBINDFRAMEBUFFEREXTPROC>(GLEP_BindFramebufferEXT);
    if (bindFramebuffer)
        bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
}

// Attaches the depth renderbuffer and lets OpenGL judge the combination, which under this
// extension requires depth and colour to have the same size. Framebuffer 0 is bound again whether
// this succeeds or fails. Early exits return false without logging or binding anything.
bool CGLFrameBufferTexture::attachDepth(CGLDepthTexture* depth)
{
    if (!depth)
        return false;
    const CGLExtensionSet& ext = m_driver->getExtensions();
    auto attachRenderbuffer = ext.entry<PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC>(GLEP_FramebufferRenderbufferEXT);
    auto checkStatus = ext.entry<PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC>(GLEP_CheckFramebufferStatusEXT);
    if (!attachRenderbuffer || !checkStatus || !m_frameBuffer || !depth->getRenderBuffer())
        return false;

    // The attach and status calls act on the bound framebuffer, so it has to be this one.
    bindRTT();
    attachRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth->getRenderBuffer());
    const GLenum status = checkStatus(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT)
    {
        m_depthTexture.reset(depth);
        unbindRTT();
        return true;
    }
    // Stays null for a status not listed below; the two general lines are logged all the same.
    const c8* message = nullptr;
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
        message = "FBO has one or several incomplete image attachments";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
        message = "FBO missing an image attachment";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        message = "FBO has one or several image attachments with different dimensions";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        message = "FBO has one or several image attachments with different internal formats";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
        message = "FBO has invalid draw buffer";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
        message = "FBO has invalid read buffer";
        break;
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
        message = "FBO format unsupported";
        break;
    default:
        break;
    }
    if (message)
        logLine(message, LOG_ERROR);
    logLine("FBO error", LOG_ERROR);
    logLine("FBO incomplete", LOG_INFO);
    unbindRTT();
    return false;
}

// Holds its depth values in a renderbuffer, which can be attached to a framebuffer but not sampled
// like a texture. If an entry point is missing, none is created and attachDepth then refuses this
// object.
CGLDepthTexture::CGLDepthTexture(const core::dimension2di& size, CGLDriver* driver)
    : CGLFrameBufferTexture(driver, size)
{
    const CGLExtensionSet& ext = driver->getExtensions();
    m_deleteRenderbuffers = ext.entry<PFNGLDELETERENDERBUFFERSEXTPROC>(GLEP_DeleteRenderbuffersEXT);
    auto genRenderbuffers = ext.entry<PFNGLGENRENDERBUFFERSEXTPROC>(GLEP_GenRenderbuffersEXT);
    auto bindRenderbuffer = ext.entry<PFNGLBINDRENDERBUFFEREXTPROC>(GLEP_BindRenderbufferEXT);
    auto renderbufferStorage = ext.entry<PFNGLRENDERBUFFERSTORAGEEXTPROC>(GLEP_RenderbufferStorageEXT);
    if (!genRenderbuffers || !bindRenderbuffer || !renderbufferStorage)
        return;
    genRenderbuffers(1, &m_renderBuffer);
    bindRenderbuffer(GL_RENDERBUFFER_EXT, m_renderBuffer);
    renderbufferStorage(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, size.width, size.height);
    bindRenderbuffer(GL_RENDERBUFFER_EXT, 0);
}

// Uses the entry point stored at construction, so it needs no driver.
CGLDepthTexture::~CGLDepthTexture()
{
    if (m_renderBuffer && m_deleteRenderbuffers)
        m_deleteRenderbuffers(1, &m_renderBuffer);
}
} // namespace ketra::video
