#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Types.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/VideoTypes.h"

namespace ketra::video
{
class CImageBuffer;

// A texture of a driver.  It has a plain reference count of its own (not
// the engine's shared virtual base): the creator holds the first reference.
// A texture keeps a pointer to its driver without a reference, so it must
// not be used after its driver is gone.
class ITexture
{
public:
    ITexture() = default;
    ITexture(const ITexture&) = delete;
    ITexture& operator=(const ITexture&) = delete;
    virtual ~ITexture() = default;

    void grab() const { ++m_referenceCounter; } // the count itself, which ref_ptr uses
    bool drop() const                           // the count itself, which ref_ptr uses
    {
        if (--m_referenceCounter == 0)
        {
            delete this;
            return true;
        }
        return false;
    }
    s32 getReferenceCount() const { return m_referenceCounter; }

    // Pointer to the texture's pixels (rows getPitch bytes apart), or null
    // when it cannot be locked.
    virtual void* lock(bool readOnly = false) = 0;
    virtual void unlock() = 0;
    // Size of the source image before any enlargement.
    virtual const core::dimension2di& getOriginalSize() const = 0;
    // Size of the texture itself.
    virtual const core::dimension2di& getSize() const = 0;
    virtual EDriverType getDriverType() const = 0;
    virtual EColorFormat getColorFormat() const = 0;
    // Bytes per row of the locked pixels.
    virtual u32 getPitch() const = 0;
    virtual bool hasMipMaps() const { return false; }
    virtual void regenerateMipMapLevels() = 0;
    virtual bool isRenderTarget() const { return false; }
    // The kept source image, or null.
    virtual CImageBuffer* getImage() const = 0;
    // Releases the kept source image.
    virtual void dropImage() = 0;

private:
    mutable s32 m_referenceCounter = 1;
};
} // namespace ketra::video
