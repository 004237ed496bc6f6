/*
 * Deletes the texture at zero references, returning a count copied beforehand.
 */
#pragma once

u32 CTexture::release()
{
    const u32 left = --m_references;
    if (left == 0)
        delete this;
    return left;
}
