#pragma once

#include "engine/core/ContentObject.h"
#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/core/Vector2d.h"

namespace ketra::video
{
class ITexture;
}

namespace ketra::scene
{
struct SImageTexture;

// One named rectangle of a driver texture: what sprites, font pages and
// particles draw.  The rectangle is in texture coordinates of the texture's
// real (possibly enlarged) size; the margins are the empty space, in pixels,
// that the region's frame has around the stored pixels.
//
// The content name splits into prefix, frame number and suffix
// ("walk0012.png": "walk", 12, ".png") so that numbered frames can be found
// by name.
struct SAtlasTexture : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::CT_ATLAS_TEXTURE;

    // Holds a reference to the image texture (which may be null).
    SAtlasTexture(const content::SContentRef& ref, SImageTexture* imageTexture, const core::rectf& textureRect,
                  const core::vector2df& leadingMargin, const core::vector2df& trailingMargin);
    ~SAtlasTexture() override;

    SAtlasTexture(const SAtlasTexture&) = delete;
    SAtlasTexture& operator=(const SAtlasTexture&) = delete;

    // A whole image texture as one atlas texture: the rectangle covers the
    // image inside its (possibly enlarged) texture, no margins.  Null when
    // the image texture holds no driver texture.
    static SAtlasTexture* createWholeImage(const content::SContentRef& ref, SImageTexture* imageTexture);

    u32 getContentType() const override { return CONTENT_TYPE; }

    SImageTexture* getImageTexture() const { return m_imageTexture.get(); }
    const core::rectf& getTextureRect() const { return m_textureRect; }
    const core::vector2df& getLeadingMargin() const { return m_leadingMargin; }
    const core::vector2df& getTrailingMargin() const { return m_trailingMargin; }
    const core::stringw& getNamePrefix() const { return m_namePrefix; }
    const core::stringw& getNameSuffix() const { return m_nameSuffix; }
    s32 getFrameNumber() const { return m_frameNumber; }

    // Splits a content name into prefix, frame number (-1: none) and suffix.
    static void splitName(const core::stringw& name, core::stringw& prefix, s32& frame, core::stringw& suffix);

private:
    core::ref_ptr<SImageTexture> m_imageTexture;
    core::rectf m_textureRect;
    core::vector2df m_leadingMargin;
    core::vector2df m_trailingMargin;
    core::stringw m_namePrefix;
    core::stringw m_nameSuffix;
    s32 m_frameNumber = -1;
};

// Reads up to maxCount numbers from a text where anything but "-" and the
// digits separates them; each starts at a "-" or a digit and is read as a
// decimal float.  Unread entries are set to 0.  Answers how many were read.
u32 scanNumberList(const core::stringw& text, f32* numbers, u32 maxCount);

// The driver texture an atlas texture's region lies on; null without an
// atlas texture or an image texture behind it.
video::ITexture* driverTextureOf(const SAtlasTexture* atlas);
// The render-list batch key of a node drawing from the atlas texture: nodes
// drawing from one image texture batch together.  0 without an atlas.
u32 imageTextureBatchKey(const SAtlasTexture* atlas);
} // namespace ketra::scene
