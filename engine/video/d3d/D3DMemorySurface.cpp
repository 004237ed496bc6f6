/*
 * Keeps a surface's pixels in one zeroed block of memory and hands out pointers into it, under one
 * lock at a time. A surface with an owner passes its references on to that owner, while one
 * without an owner deletes itself when its count reaches zero. A failed allocation leaves the
 * block null, which lockPixels then reports as out of memory.
 */
#include "engine/video/d3d/D3DMemorySurface.h"

#include <algorithm>

namespace ketra::video::d3d
{
CMemorySurface::CMemorySurface(u32 width, u32 height, EFormat format, EPool pool, u32 usage, IObject* owner)
    : m_owner(owner)
{
    m_desc.format = format;
    m_desc.pool = pool;
    m_desc.usage = usage;
    m_desc.width = width;
    m_desc.height = height;
    const u32 bytes = getFormatBytes(format) ? getFormatBytes(format) : 4;
    m_pitch = std::max(1u, width) * bytes;
    m_pixels.reset(static_cast<u8*>(std::calloc(static_cast<size_t>(m_pitch) * std::max(1u, height), 1)));
}

u32 CMemorySurface::addRef()
{
    ++m_references;
    return m_owner ? m_owner->addRef() : m_references;
}

u32 CMemorySurface::release()
{
    if (m_owner)
    {
        // The level lives as long as its texture.
        --m_references;
        return m_owner->release();
    }
    const u32 left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HResult CMemorySurface::getDesc(SSurfaceDesc* desc)
{
    if (desc)
        *desc = m_desc;
    return OK;
}

HResult CMemorySurface::lockPixels(SLockedRect* locked, const SRect* rect)
{
    if (!locked || m_locked)
        return ERR_INVALIDCALL;
    if (!m_pixels)
        return E_OUTOFMEMORY;
    const u32 bytes = getFormatBytes(m_desc.format) ? getFormatBytes(m_desc.format) : 4;
    size_t offset = 0;
    if (rect)
    {
        if (rect->left < 0 || rect->top < 0 || static_cast<u32>(rect->right) > m_desc.width ||
            static_cast<u32>(rect->bottom) > m_desc.height)
            return ERR_INVALIDCALL;
        // At 4 bytes a pixel and a width of 256 the pitch is 1024, so a rectangle at left 3, top 2
        // starts at 2 * 1024 + 3 * 4 = 2060. The caller steps rows by the full pitch, not by the
        // rectangle's width.
        offset = static_cast<size_t>(rect->top) * m_pitch + static_cast<size_t>(rect->left) * bytes;
    }
    locked->bits = m_pixels.get() + offset;
    locked->pitch = static_cast<s32>(m_pitch);
    m_locked = true;
    return OK;
}

HResult CMemorySurface::unlockPixels()
{
    if (!m_locked)
        return ERR_INVALIDCALL;
    m_locked = false;
    return OK;
}
} // namespace ketra::video::d3d
