#pragma once

#include "engine/core/ContentObject.h"
#include "engine/core/RefPtr.h"

namespace ketra::video
{
class ITexture;
}

namespace ketra::scene
{
// A driver texture made from an image file: the content object of type
// 'itex' that render materials bind.  It remembers the image's content name
// so that the texture can be rebuilt after the video driver changed.
struct SImageTexture : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::CT_IMAGE_TEXTURE;

    // Holds a reference to the texture (which may be null).
    SImageTexture(const content::SContentRef& ref, const core::stringw& fileName, video::ITexture* texture);
    ~SImageTexture() override;

    u32 getContentType() const override { return CONTENT_TYPE; }

    video::ITexture* getTexture() const { return m_texture.get(); }
    const core::stringw& getFileName() const { return m_fileName; }
    bool isImageRetained() const { return m_imageRetained; }

    // Holds the new texture; when the source image was not retained, the
    // new texture lets go of its copy too.
    void setTexture(video::ITexture* texture);
    void releaseTexture();
    void releaseImage();

private:
    core::ref_ptr<video::ITexture> m_texture;
    core::stringw m_fileName;
    bool m_imageRetained = false;
};
} // namespace ketra::scene
