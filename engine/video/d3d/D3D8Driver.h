#pragma once

#include "engine/video/d3d/D3D9Driver.h"

namespace ketra::video
{
// The video driver of type 1: the Direct3D 9 driver's scheme over the
// layer's version 8 interface, found in the module "d3d8.dll".  Sampling
// states live on the texture stages, vertex formats are sent with every
// draw and the scissor is made of user clip planes.
class CD3D8Driver : public CD3D9Driver
{
public:
    CD3D8Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);

    bool initialize(const SKetraCreationParameters& parameters);

    const c16* getName() const override;
    EDriverType getDriverType() const override { return EDT_DIRECT3D8; }
    EColorFormat getColorFormat() const override { return CNullDriver::getColorFormat(); }
    core::stringc getVendorInfo() override { return CNullDriver::getVendorInfo(); }
    bool queryFeature(u32 feature) const override;
    void setScissorRect(const core::recti& rect) override { m_scissorRect = rect; }
    void enableScissor(bool on) override;

private:
    core::recti m_scissorRect = core::recti(0, 0, 0, 0);
};

// Creates the Direct3D 8 driver, or null (with a log line).
IVideoDriver* createD3D8Driver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);
} // namespace ketra::video
