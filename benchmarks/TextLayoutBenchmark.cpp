// Text layout and sprite quads: wrapping and laying out a paragraph (what
// every text setter costs) and collecting a screen of sprites whose
// transforms changed (what a moving scene costs per frame).
#include <benchmark/benchmark.h>

#include "engine/content/AtlasTexture.h"
#include "engine/content/Dictionary.h"
#include "engine/content/FontBase.h"
#include "engine/video/ImageTexture.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextLayout.h"
#include "engine/video/Texture.h"
#include "tests/content/SizedTexture.h"

using namespace ketra;

namespace
{
scene::SAtlasTexture* makePage()
{
    video::ITexture* texture = new content::test::CSizedTexture(512, 512);
    scene::SImageTexture* image = new scene::SImageTexture(content::SContentRef(), core::stringw(), texture);
    texture->drop();
    scene::SAtlasTexture* page = new scene::SAtlasTexture(content::SContentRef(), image, core::rectf(0, 0, 0.125f, 0.0625f),
                                                          core::vector2df(1, 2), core::vector2df(3, 4));
    image->drop();
    return page;
}

// Printable ASCII, glyphs of varying widths, a few kerning pairs.
class CBenchFont : public scene::CFontBase
{
public:
    CBenchFont() : CFontBase(content::SContentRef())
    {
        m_pages.push_back(makePage());
        for (c16 c = 32; c < 127; ++c)
        {
            scene::SFontGlyph glyph;
            glyph.left = static_cast<f32>((c % 16) * 24);
            glyph.top = static_cast<f32>((c / 16) * 30);
            glyph.width = static_cast<f32>(8 + c % 9);
            glyph.height = 24.0f;
            glyph.right = glyph.left + glyph.width;
            glyph.bottom = glyph.top + glyph.height;
            glyph.trailingX = 1.0f;
            m_glyphIndex.insert(c, static_cast<s32>(m_glyphs.size()));
            m_glyphs.push_back(glyph);
        }
        m_lineHeight = 24.0f;
        m_kerningPairs.set(pairKey(u'A', u'V'), -2);
        m_kerningPairs.set(pairKey(u'T', u'o'), -3);
    }
    void load(io::IXmlReader*, u32) override {}
    void save(io::IXmlWriter*, u32) override {}
};

core::stringw paragraph(u32 length)
{
    static const char16_t words[] = u"The castle needs wood, food and gold. Send the workers out before the ogres come! ";
    core::stringw text;
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

void BM_WrapAndLayout(benchmark::State& state)
{
    CBenchFont* font = new CBenchFont();
    CDictionary dictionary;
    scene::CTextLayout layout;
    layout.setFont(font);
    layout.setDictionary(&dictionary);
    layout.setArea(core::vector2df(400.0f, 600.0f));
    layout.setWordWrap(true);
    layout.setHorizontalAlignment(static_cast<s32>(state.range(1)));
    layout.setShownText(paragraph(static_cast<u32>(state.range(0))));
    for (auto _ : state)
    {
        layout.wrapLines();
        layout.layoutGlyphs(video::SColor(0xFFFFFFFF));
        benchmark::DoNotOptimize(layout.getDrawCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    font->drop();
}
BENCHMARK(BM_WrapAndLayout)->Args({100, 1})->Args({1000, 1})->Args({1000, 4});

void BM_SpriteCollect(benchmark::State& state)
{
    scene::SAtlasTexture* page = makePage();
    scene::CBaseNode* root = new scene::CBaseNode(content::SContentRef(), nullptr, nullptr);
    for (s64 i = 0; i < state.range(0); ++i)
    {
        scene::CSpriteNode* sprite = new scene::CSpriteNode(content::SContentRef(), root, nullptr);
        sprite->setAtlasTexture(page);
        sprite->setPosition(core::vector3df(static_cast<f32>(i % 40) * 30.0f, static_cast<f32>(i / 40) * 30.0f, 0));
        sprite->setImagePivotPoint(core::vector2df(16.0f, 16.0f));
        sprite->drop();
    }
    scene::RenderList list;
    f32 x = 0.0f;
    for (auto _ : state)
    {
        // Moving the root makes every sprite rebuild its quad.
        root->setPosition(core::vector3df(x += 1.0f, 0.0f, 0.0f));
        list.set_used(0);
        root->collectRenderList(list);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    root->drop();
    page->drop();
}
BENCHMARK(BM_SpriteCollect)->Arg(1000);
} // namespace
