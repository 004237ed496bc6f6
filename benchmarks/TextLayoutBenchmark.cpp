// Text layout and sprite quads: wrapping and laying out a paragraph (what
// every text setter costs) and collecting a screen of sprites whose
// transforms changed (what a moving scene costs per frame).
#include <benchmark/benchmark.h>

#include <vector>

#include "benchmarks/FloorRatio.h"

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
            indexGlyph(c, static_cast<s32>(m_glyphs.size()));
            m_glyphs.push_back(glyph);
        }
        m_lineHeight = 24.0f;
        setKerningPair(u'A', u'V', -2);
        setKerningPair(u'T', u'o', -3);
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

// Floor: the same paragraph broken at spaces where a line grows wider than
// the area, then one quad per character from a flat glyph table, with the
// two kerning pairs, into storage kept between calls.
void BM_FloorGlyphLayout(benchmark::State& state)
{
    struct SGlyph
    {
        f32 left, top, right, bottom, width, height, trailing;
    };
    SGlyph glyphs[128] = {};
    for (u32 c = 32; c < 127; ++c)
    {
        SGlyph& glyph = glyphs[c];
        glyph.left = static_cast<f32>((c % 16) * 24);
        glyph.top = static_cast<f32>((c / 16) * 30);
        glyph.width = static_cast<f32>(8 + c % 9);
        glyph.height = 24.0f;
        glyph.right = glyph.left + glyph.width;
        glyph.bottom = glyph.top + glyph.height;
        glyph.trailing = 1.0f;
    }
    const core::stringw text = paragraph(static_cast<u32>(state.range(0)));
    const u32 length = text.size();
    const f32 areaWidth = 400.0f;
    const f32 textureSize = 512.0f;
    const video::SColor tint(0xFFFFFFFF);
    const video::CRenderMaterial material;
    std::vector<u32> lineEnds;
    std::vector<video::SQuad2D> quads;
    for (auto _ : state)
    {
        lineEnds.clear();
        quads.clear();
        f32 x = 0.0f;
        f32 widthAfterSpace = 0.0f;
        u32 lineStart = 0;
        u32 lastSpace = 0;
        bool haveSpace = false;
        for (u32 i = 0; i < length; ++i)
        {
            const c16 c = text[i];
            const f32 advance = glyphs[c & 127].width + glyphs[c & 127].trailing;
            x += advance;
            if (c == u' ')
            {
                lastSpace = i;
                haveSpace = true;
                widthAfterSpace = 0.0f;
                continue;
            }
            widthAfterSpace += advance;
            if (x > areaWidth && haveSpace && lastSpace >= lineStart)
            {
                lineEnds.push_back(lastSpace);
                lineStart = lastSpace + 1;
                x = widthAfterSpace;
                haveSpace = false;
            }
        }
        lineEnds.push_back(length);
        f32 y = 0.0f;
        u32 start = 0;
        for (const u32 end : lineEnds)
        {
            f32 px = 0.0f;
            for (u32 k = start; k < end; ++k)
            {
                const c16 c = text[k];
                const SGlyph& glyph = glyphs[c & 127];
                video::SQuad2D& quad = quads.emplace_back();
                quad.material = &material;
                const f32 right = px + glyph.width;
                const f32 bottom = y + glyph.height;
                const f32 uL = (glyph.left - 0.5f) / textureSize;
                const f32 uR = (glyph.right + 0.5f) / textureSize;
                const f32 vT = (glyph.top - 0.5f) / textureSize;
                const f32 vB = (glyph.bottom + 0.5f) / textureSize;
                quad.vertices[0] = video::SVertex(px - 0.5f, y - 0.5f, 0.0f, tint, uL, vT);
                quad.vertices[1] = video::SVertex(right + 0.5f, y - 0.5f, 0.0f, tint, uR, vT);
                quad.vertices[2] = video::SVertex(right + 0.5f, bottom + 0.5f, 0.0f, tint, uR, vB);
                quad.vertices[3] = video::SVertex(px - 0.5f, bottom + 0.5f, 0.0f, tint, uL, vB);
                const c16 next = k + 1 < end ? text[k + 1] : 0;
                const f32 pair = (c == u'A' && next == u'V') ? -2.0f : (c == u'T' && next == u'o') ? -3.0f : 0.0f;
                px += glyph.width + glyph.trailing + pair;
            }
            start = end + 1;
            y += 24.0f;
        }
        benchmark::DoNotOptimize(quads.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FloorGlyphLayout)->Arg(100)->Arg(1000);
KETRA_FLOOR_RATIO("text wrap + layout, 1000 characters", "BM_WrapAndLayout/1000/1", "BM_FloorGlyphLayout/1000", 0.5);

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

KETRA_BENCHMARK_MAIN_WITH_RATIOS()
