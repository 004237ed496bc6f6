#pragma once

#include <cstdlib>
#include <memory>

#include "engine/video/d3d/D3DInterfaces.h"

namespace ketra::video::d3d
{
// A surface whose pixels live in memory: a plain surface of its own, or a
// level of a texture (the owner), which it keeps alive while referenced.
class CMemorySurface : public ISurface
{
public:
    CMemorySurface(u32 width, u32 height, EFormat format, EPool pool, u32 usage, IObject* owner);

    u32 addRef() override;
    u32 release() override;
    HResult getDesc(SSurfaceDesc* desc) override;

    // Locks the whole surface or a rectangle inside it; one lock at a time.
    HResult lockPixels(SLockedRect* locked, const SRect* rect);
    HResult unlockPixels();
    u8* pixels() { return m_pixels.get(); }
    // False when the memory for the pixels could not be had.
    bool hasPixels() const { return m_pixels != nullptr; }
    u32 pitch() const { return m_pitch; }
    const SSurfaceDesc& desc() const { return m_desc; }
    bool isLocked() const { return m_locked; }

protected:
    IObject* m_owner;

private:
    struct SFree
    {
        void operator()(u8* pixels) const { std::free(pixels); }
    };

    u32 m_references = 1;
    SSurfaceDesc m_desc;
    u32 m_pitch;
    // Zeroed by the allocator: a large block comes as fresh zero pages
    // without a pass over it (most are written in full at once).
    std::unique_ptr<u8, SFree> m_pixels;
    bool m_locked = false;
};
} // namespace ketra::video::d3d
