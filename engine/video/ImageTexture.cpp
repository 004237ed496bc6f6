/*
 * Pairs a driver texture with the file name of its image and tracks whether the source image is
 * still kept, so that a replacement texture follows the same choice.
 */
#include "engine/video/ImageTexture.h"

#include "engine/core/RefPtr.h"
#include "engine/video/Texture.h"

namespace ketra::scene
{
SImageTexture::SImageTexture(const content::SContentRef& ref, const core::stringw& fileName, video::ITexture* texture)
    : IContentObject(ref, content::CONTENT_SHARED), m_texture(texture), m_fileName(fileName)
{
    if (m_texture)
        m_imageRetained = m_texture->getImage() != nullptr;
}

SImageTexture::~SImageTexture()
{
    releaseTexture();
}

void SImageTexture::setTexture(video::ITexture* texture)
{
    m_texture.reset(texture);
    if (m_texture && !m_imageRetained)
        m_texture->dropImage();
}

void SImageTexture::releaseTexture()
{
    m_texture = nullptr;
}

void SImageTexture::releaseImage()
{
    if (m_texture)
        m_texture->dropImage();
    // Cleared even without a texture, so one set later drops its image too.
    m_imageRetained = false;
}
} // namespace ketra::scene
