/*
 * Deletes the surfaces of its levels together with the texture.
 */
#pragma once

CTexture::~CTexture()
{
    for (CSurface* level : m_levels)
        delete level;
}
