#pragma once

// A texture of a given size without pixels or a driver behind it: enough for
// atlas pages, fonts and particle quads that only read the texture's size
// (benchmarks and fuzz targets, which have no driver).

#include "engine/video/Texture.h"

namespace ketra::content::test
{
class CSizedTexture : public video::ITexture
{
public:
    CSizedTexture(s32 width, s32 height) : m_size(width, height) {}

    void* lock(bool) override { return nullptr; }
    void unlock() override {}
    const core::dimension2di& getOriginalSize() const override { return m_size; }
    const core::dimension2di& getSize() const override { return m_size; }
    video::EDriverType getDriverType() const override { return video::EDT_NULL; }
    video::EColorFormat getColorFormat() const override { return video::ECF_A8R8G8B8; }
    u32 getPitch() const override { return 0; }
    void regenerateMipMapLevels() override {}
    video::CImageBuffer* getImage() const override { return nullptr; }
    void dropImage() override {}

private:
    core::dimension2di m_size;
};
} // namespace ketra::content::test
