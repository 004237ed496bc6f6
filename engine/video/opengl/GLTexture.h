#pragma once

#include "engine/core/RefPtr.h"
#include "engine/video/DriverLink.h"
#include "engine/video/Texture.h"
#include "engine/video/opengl/GLCommon.h"

namespace ketra::video
{
class CGLDriver;
using CGLDriverLink = TDriverLink<CGLDriver>;
class CGLDepthTexture;

// A texture of the OpenGL driver, made from an image.  It keeps a plain
// pointer to its driver for its work; when it is released it tells the
// driver, if that still exists, to forget it.
class CGLTexture : public ITexture
{
public:
    CGLTexture(CImageBuffer* image, CGLDriver* driver);
    ~CGLTexture() override;

    void* lock(bool readOnly = false) override;
    void unlock() override;
    const core::dimension2di& getOriginalSize() const override { return m_originalSize; }
    const core::dimension2di& getSize() const override { return m_size; }
    EDriverType getDriverType() const override { return EDT_OPENGL; }
    EColorFormat getColorFormat() const override { return m_colorFormat; }
    u32 getPitch() const override;
    bool hasMipMaps() const override { return m_hasMipMaps; }
    void regenerateMipMapLevels() override;
    bool isRenderTarget() const override { return m_isRenderTarget; }
    CImageBuffer* getImage() const override { return m_image.get(); }
    void dropImage() override;

    virtual bool isFrameBufferObject() const { return false; }
    // Makes the texture the target of drawing.
    virtual void bindRTT();
    // Ends drawing into the texture.
    virtual void unbindRTT();

    GLuint getOpenGLTextureName() const { return m_textureName; }
    void setIsRenderTarget(bool on) { m_isRenderTarget = on; }

protected:
    // For the frame-buffer textures, which set themselves up.
    CGLTexture(const core::dimension2di& size, CGLDriver* driver);

    void uploadTexture(bool newTexture, u32 level = 0, CImageBuffer* levelImage = nullptr);
    void chooseUploadFormat(EColorFormat format, GLint& internalFormat, GLenum& pixelFormat, GLenum& pixelType) const;

    core::dimension2di m_originalSize;
    core::dimension2di m_size;
    EColorFormat m_colorFormat = ECF_A8R8G8B8;
    CGLDriver* m_driver;
    core::ref_ptr<CGLDriverLink> m_link;
    core::ref_ptr<CImageBuffer> m_image;
    core::ref_ptr<CImageBuffer> m_lockImage;
    GLuint m_textureName = 0;
    GLint m_internalFormat = GL_RGBA;
    GLenum m_pixelFormat = GL_BGRA;
    GLenum m_pixelType = GL_UNSIGNED_BYTE;
    bool m_hasMipMaps = true;
    bool m_isRenderTarget = false;
    bool m_automaticMipMaps = false;
    bool m_readOnlyLock = false;
};

// A render-target texture drawn into through a frame-buffer object.
class CGLFrameBufferTexture : public CGLTexture
{
public:
    CGLFrameBufferTexture(const core::dimension2di& size, EColorFormat format, CGLDriver* driver);
    ~CGLFrameBufferTexture() override;

    bool isFrameBufferObject() const override { return true; }
    void bindRTT() override;
    void unbindRTT() override;
    // Gives the frame buffer its depth buffer; false (logged) when the
    // frame buffer is not complete.
    bool attachDepth(CGLDepthTexture* depth);
    bool isValid() const { return m_frameBuffer != 0 && m_textureName != 0; }

protected:
    // For the depth texture.
    CGLFrameBufferTexture(CGLDriver* driver, const core::dimension2di& size);

    core::ref_ptr<CGLDepthTexture> m_depthTexture;
    GLuint m_frameBuffer = 0;
    // Kept from creation so that destruction needs nothing of the driver.
    PFNGLDELETEFRAMEBUFFERSEXTPROC m_deleteFramebuffers = nullptr;
};

// The depth buffer of a frame-buffer texture (a render buffer).
class CGLDepthTexture : public CGLFrameBufferTexture
{
public:
    CGLDepthTexture(const core::dimension2di& size, CGLDriver* driver);
    ~CGLDepthTexture() override;

    void bindRTT() override {}
    void unbindRTT() override {}
    GLuint getRenderBuffer() const { return m_renderBuffer; }

private:
    GLuint m_renderBuffer = 0;
    PFNGLDELETERENDERBUFFERSEXTPROC m_deleteRenderbuffers = nullptr;
};
} // namespace ketra::video
