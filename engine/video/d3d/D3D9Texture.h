#pragma once

#include "engine/core/ComPtr.h"
#include "engine/core/RefPtr.h"
#include "engine/video/DriverLink.h"
#include "engine/video/Texture.h"
#include "engine/video/d3d/D3DInterfaces.h"

namespace ketra::video
{
class CD3D9Driver;
using CD3D9DriverLink = TDriverLink<CD3D9Driver>;

// A texture of the Direct3D 9 driver: an image texture in the managed pool
// with software-built mip levels, or a render target in the default pool
// that is read back through a system-memory copy when locked.
class CD3D9Texture : public ITexture
{
public:
    // From an image, with the driver's texture-creation flags.
    CD3D9Texture(CImageBuffer* image, CD3D9Driver* driver, u32 creationFlags);
    // A render target.
    CD3D9Texture(CD3D9Driver* driver, const core::dimension2di& size, EColorFormat format);
    ~CD3D9Texture() override;

    void* lock(bool readOnly = false) override;
    void unlock() override;
    const core::dimension2di& getOriginalSize() const override { return m_sourceSize; }
    const core::dimension2di& getSize() const override { return m_textureSize; }
    EDriverType getDriverType() const override;
    EColorFormat getColorFormat() const override { return m_colorFormat; }
    u32 getPitch() const override { return m_pitch; }
    bool hasMipMaps() const override { return m_hasMipMaps; }
    void regenerateMipMapLevels() override;
    bool isRenderTarget() const override { return m_isRenderTarget; }
    CImageBuffer* getImage() const override { return m_image.get(); }
    void dropImage() override;

    d3d::ITextureObject* getDX9Texture() const { return m_texture.get(); }
    // The level-0 surface of a render target (kept alive by the texture).
    d3d::ISurface* getRenderTargetSurface();
    // Builds mip level `level` from the level above and goes on down the
    // chain; false when a level could not be made.
    bool createMipMaps(u32 level = 1);

private:
    static core::dimension2di optimalSize(const CD3D9Driver& driver, const core::dimension2di& size);
    bool copyImage();
    // The render target of the version 8 driver, in the back buffer's format.
    void createVersion8RenderTarget();

    core::ref_ptr<CImageBuffer> m_image;
    core::com_ptr<d3d::IDevice> m_device;
    core::com_ptr<d3d::ITextureObject> m_texture;
    core::com_ptr<d3d::ISurface> m_readBack;
    core::ref_ptr<CD3D9DriverLink> m_link;
    EDriverType m_driverType;
    // The interface version of the driver that made it: 9, or 8.
    u32 m_version;
    core::dimension2di m_textureSize;
    core::dimension2di m_sourceSize;
    u32 m_pitch = 0;
    EColorFormat m_colorFormat = ECF_A1R5G5B5;
    bool m_hasMipMaps = false;
    bool m_isRenderTarget = false;
};
} // namespace ketra::video
