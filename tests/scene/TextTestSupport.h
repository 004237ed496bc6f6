#pragma once

// A font built in memory for the layout and text node tests: pages are
// atlas textures over test textures, glyphs are set one by one.

#include "engine/content/AtlasTexture.h"
#include "engine/content/FontBase.h"
#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/video/ImageBuffer.h"
#include "tests/content/AtlasTestSupport.h"

namespace ketra::scene::test
{
// A page of the given texture size (its image kept).
inline SAtlasTexture* makePage(s32 width, s32 height, const char* name = "page")
{
    auto image = core::adopt(
        new video::CImageBuffer(content::SContentRef(), video::ECF_A8R8G8B8, core::dimension2di(width, height)));
    auto texture = core::adopt<video::ITexture>(new content::test::CTestTexture(image.get(), false));
    image.reset();
    auto imageTexture = core::adopt(new SImageTexture(content::SContentRef(), content::test::w(name), texture.get()));
    texture.reset();
    SAtlasTexture* page = new SAtlasTexture(content::SContentRef(nullptr, content::test::w(name)), imageTexture.get(),
                                            core::rectf(0.0f, 0.0f, 1.0f, 1.0f), core::vector2df(0.0f, 0.0f),
                                            core::vector2df(0.0f, 0.0f));
    return page;
}

class CTestFont : public CFontBase
{
public:
    CTestFont() : CFontBase(content::SContentRef(nullptr, content::test::w("test.kfnt"))) {}

    // Holds the page (null allowed).
    void addPage(SAtlasTexture* page)
    {
        m_pages.push_back(core::share(page));
    }
    // A glyph whose rectangle starts at (left, top) on its page.
    void addGlyph(c16 character, f32 width, f32 height, s32 page = 0, f32 left = 0.0f, f32 top = 0.0f)
    {
        SFontGlyph glyph;
        glyph.page = page;
        glyph.left = left;
        glyph.top = top;
        glyph.right = left + width;
        glyph.bottom = top + height;
        glyph.width = width;
        glyph.height = height;
        addGlyph(character, glyph);
    }
    void addGlyph(c16 character, const SFontGlyph& glyph)
    {
        indexGlyph(character, static_cast<s32>(m_glyphs.size()));
        m_glyphs.push_back(glyph);
        const f32 height = glyph.bottom - glyph.top + glyph.leadingY + glyph.trailingY;
        if (height > m_lineHeight)
            m_lineHeight = height;
        if (character == u' ')
            m_defaultGlyph = findGlyphIndex(u' ');
    }
    // Every character of the text as a glyph of width by height, side by
    // side on page 0.
    void addGlyphs(const char16_t* characters, f32 width, f32 height)
    {
        for (u32 i = 0; characters[i]; ++i)
            addGlyph(characters[i], width, height, 0, static_cast<f32>(i) * width, 0.0f);
    }
    void addPair(c16 first, c16 second, s32 amount) { setKerningPair(first, second, amount); }

    void load(io::IXmlReader*, u32) override {}
    void save(io::IXmlWriter*, u32) override {}
};

// The monospaced font most tests use: lower-case letters, space and the
// usual marks, 10 by 20 pixels each, on one 512x32 page.
inline CTestFont* makeMonoFont()
{
    CTestFont* font = new CTestFont();
    auto page = core::adopt<SAtlasTexture>(makePage(512, 32));
    font->addPage(page.get());
    page.reset();
    font->addGlyphs(u"abcdefghijklmnopqrstuvwxyz -.,;:!?/", 10.0f, 20.0f);
    return font;
}
} // namespace ketra::scene::test
