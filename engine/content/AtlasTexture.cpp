/*
 * Builds atlas textures, each an image texture with a rectangle in texture coordinates and two
 * margins, and holds the helpers around them. The constructor hands the content name to splitName,
 * so prefix, frame number and suffix are settled there. createWholeImage works out its own
 * rectangle and goes through the same constructor. The last two functions accept a null atlas
 * texture.
 */
#include "engine/content/AtlasTexture.h"

#include <cstdint>

#include "engine/video/ImageTexture.h"
#include "engine/core/NumberText.h"
#include "engine/video/Texture.h"

namespace ketra::scene
{
SAtlasTexture::SAtlasTexture(const content::SContentRef& ref, SImageTexture* imageTexture,
                             const core::rectf& textureRect, const core::vector2df& leadingMargin,
                             const core::vector2df& trailingMargin)
    : content::IContentObject(ref, content::CONTENT_SHARED), m_imageTexture(imageTexture),
      m_textureRect(textureRect), m_leadingMargin(leadingMargin), m_trailingMargin(trailingMargin)
{
    splitName(ref.getName(), m_namePrefix, m_frameNumber, m_nameSuffix);
}

SAtlasTexture::~SAtlasTexture() = default;

SAtlasTexture* SAtlasTexture::createWholeImage(const content::SContentRef& ref, SImageTexture* imageTexture)
{
    video::ITexture* texture = imageTexture ? imageTexture->getTexture() : nullptr;
    if (!texture)
        return nullptr;
    // An image of 100 by 60 pixels in a 128 by 64 texture gives a right edge of 0.78125 and a
    // bottom edge of 0.9375. The check on the size keeps both divisions from dividing by zero.
    const core::dimension2di& image = texture->getOriginalSize();
    const core::dimension2di& size = texture->getSize();
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    const core::rectf rect(0.0f, 0.0f, static_cast<f32>(image.width) / static_cast<f32>(size.width),
                           static_cast<f32>(image.height) / static_cast<f32>(size.height));
    return new SAtlasTexture(ref, imageTexture, rect, core::vector2df(0.0f, 0.0f), core::vector2df(0.0f, 0.0f));
}

void SAtlasTexture::splitName(const core::stringw& name, core::stringw& prefix, s32& frame, core::stringw& suffix)
{
    prefix = core::stringw();
    suffix = core::stringw();
    frame = -1;
    const s32 dot = name.findLast(u'.');
    // With no dot, or with the only dot at the front, even the prefix stays empty; it does not
    // become the whole name.
    if (dot <= 0)
        return;
    suffix = name.subString(static_cast<u32>(dot), static_cast<s32>(name.size()) - dot);
    s32 scan = dot - 1;
    s64 value = 0;
    s64 unit = 1;
    bool digits = false;
    // Walks left from the dot, so the ones digit comes first. For walk0012.png it adds 2, then 10,
    // then two zeros, and stops at the k with scan at 3, which makes the prefix four characters
    // long.
    while (scan >= 0 && name[static_cast<u32>(scan)] >= u'0' && name[static_cast<u32>(scan)] <= u'9')
    {
        // Very long digit runs saturate instead of overflowing.
        if (unit <= 1000000000)
        {
            value += unit * (name[static_cast<u32>(scan)] - u'0');
            unit *= 10;
        }
        digits = true;
        --scan;
    }
    if (digits)
        frame = value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<s32>(value);
    prefix = name.subString(0, scan + 1);
}

u32 scanNumberList(const core::stringw& text, f32* numbers, u32 maxCount)
{
    for (u32 i = 0; i < maxCount; ++i)
        numbers[i] = 0.0f;
    u32 count = 0;
    const c16* p = text.c_str();
    while (*p && count < maxCount)
    {
        if (*p != u'-' && (*p < u'0' || *p > u'9'))
        {
            ++p;
            continue;
        }
        const c16* end = p;
        numbers[count++] = core::parseFloatW(p, &end);
        // A lone "-" reads as 0 and must still move the scan on.
        p = end > p ? end : p + 1;
    }
    return count;
}

video::ITexture* driverTextureOf(const SAtlasTexture* atlas)
{
    SImageTexture* imageTexture = atlas ? atlas->getImageTexture() : nullptr;
    return imageTexture ? imageTexture->getTexture() : nullptr;
}

u32 imageTextureBatchKey(const SAtlasTexture* atlas)
{
    // The key is the low 32 bits of the image texture's address; an atlas texture without an image
    // texture gives 0 too.
    return atlas ? static_cast<u32>(reinterpret_cast<uintptr_t>(atlas->getImageTexture())) : 0;
}
} // namespace ketra::scene
