// Text layout from arbitrary bytes: the first bytes choose the area,
// alignments, word and character wrapping, scale and spacing, the rest is
// the text (letters, spaces, marks, line breaks and characters without a
// glyph or page).  Wrapping must end, and the queries must read no quad or
// line out of range.
#include <cstddef>
#include <cstdint>

#include "engine/content/AtlasTexture.h"
#include "engine/content/Dictionary.h"
#include "engine/content/FontBase.h"
#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/scene/TextLayout.h"
#include "engine/video/Texture.h"
#include "tests/content/SizedTexture.h"

using namespace ketra;

namespace
{
// Glyphs of several widths on two pages (the second one missing), one with
// a negative page, and kerning pairs.
class CFuzzFont : public scene::CFontBase
{
public:
    CFuzzFont() : CFontBase(content::SContentRef())
    {
        auto texture = core::adopt<video::ITexture>(new content::test::CSizedTexture(64, 64));
        auto image = core::adopt(new scene::SImageTexture(content::SContentRef(), core::stringw(), texture.get()));
        texture.reset();
        m_pages.push_back(core::adopt(new scene::SAtlasTexture(content::SContentRef(), image.get(),
                                                               core::rectf(0, 0, 1, 1), core::vector2df(0, 0),
                                                               core::vector2df(0, 0))));
        m_pages.push_back(nullptr);
        image.reset();
        const c16 characters[] = u"abcdefgh ,.-!?xyz";
        for (u32 i = 0; characters[i]; ++i)
        {
            scene::SFontGlyph glyph;
            // The missing page 1 falls to i = 6 and 13, 'g' and '?'; 'z' at 16 gets the negative
            // page, and the others use page 0.
            glyph.page = i % 7 == 6 ? 1 : (i == 16 ? -1 : 0);
            glyph.left = static_cast<f32>(i);
            // Widths run from 3 to 7: 'h' at i = 7 spans 7 to 12, which makes it 5 wide.
            glyph.right = glyph.left + static_cast<f32>(3 + i % 5);
            glyph.bottom = static_cast<f32>(8 + i % 3);
            glyph.width = glyph.right - glyph.left;
            glyph.height = glyph.bottom;
            glyph.leadingX = static_cast<f32>(i % 2);
            glyph.trailingX = static_cast<f32>(i % 3);
            // The size before the push is the index the glyph is about to get, so this must come
            // first.
            indexGlyph(characters[i], static_cast<s32>(m_glyphs.size()));
            m_glyphs.push_back(glyph);
        }
        // Index 8 is the space in the character list above.
        m_defaultGlyph = 8;
        m_lineHeight = 10.0f;
        setKerningPair(u'a', u'b', -2);
        // At 40 against a widest glyph of 7, this pair outweighs the glyphs themselves.
        setKerningPair(u'b', u' ', 40);
    }
    void load(io::IXmlReader*, u32) override {}
    void save(io::IXmlWriter*, u32) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes 0 to 7 are settings, so this check keeps the reads below in range; exactly 8 bytes
    // give an empty text.
    if (size < 8 || size > 4096)
        return 0;
    // Built on the first accepted input and kept for later runs, while the dictionary and the
    // layout are made anew for each input.
    static CFuzzFont* font = new CFuzzFont();
    CDictionary dictionary;
    if (data[5] & 1)
        dictionary.setText("IsCharWrapOn", core::stringw(u"true"));
    if (data[5] & 2)
        dictionary.setText("PunctuationMarks", core::stringw(u"x "));

    scene::CTextLayout layout;
    // Bit 3 of byte 4 leaves the layout without a font, so the calls below must also cope with
    // null.
    layout.setFont(data[4] & 8 ? nullptr : font);
    layout.setDictionary(&dictionary);
    // The width runs from -16 to 239 and the height from 0 to 255; a first byte of 10 gives a
    // width of -6.
    layout.setArea(core::vector2df(static_cast<f32>(data[0]) - 16.0f, static_cast<f32>(data[1])));
    layout.setHorizontalAlignment(data[2] % 6);
    layout.setVerticalAlignment(data[3] % 4);
    layout.setWordWrap((data[4] & 1) != 0);
    // Bit 1 wins over bit 2: both set give 0.5, bit 2 alone gives a scale of 0, and neither gives
    // 1.
    layout.setFontScale(data[4] & 2 ? 0.5f : (data[4] & 4 ? 0.0f : 1.0f));
    // The byte is taken as signed, so 0xF8 is -8 and gives -1; the range is -16 to 15.875.
    layout.setKerning(core::vector2df(static_cast<f32>(static_cast<int8_t>(data[6])) / 8.0f,
                                      static_cast<f32>(data[7] % 5)));

    static const c16 alphabet[] = u"abcdefgh ,.-!?xyz\r\n\t#%\u00e9 ";
    core::stringw text;
    // The divisor leaves out the terminating zero of the alphabet, so no null character enters the
    // text.
    for (size_t i = 8; i < size; ++i)
        text.append(alphabet[data[i] % (sizeof alphabet / sizeof alphabet[0] - 1)]);
    layout.setShownText(text);
    // Lines are wrapped before glyphs are placed, and the queries below then ask about that
    // finished layout.
    layout.wrapLines();
    layout.layoutGlyphs(video::SColor(0xFFFFFFFF));

    const u32 lines = layout.getLineCount();
    // Runs one past the last line on purpose, and the columns start at -1, to ask for positions
    // that do not exist.
    for (u32 line = 0; line <= lines; ++line)
    {
        layout.getLineLeft(line);
        layout.getLineTop(line);
        layout.getLineWidth(line);
        for (s32 column = -1; column < 4; ++column)
            layout.getCharRect(line, column);
    }
    s32 line = 0, column = 0;
    // The points run from (-5, -20) to (294, 295), beyond the largest area of 239 by 255.
    for (s32 y = -20; y < 300; y += 7)
        for (s32 x = -5; x < 300; x += 23)
            layout.getCharIndexAt(core::vector2df(static_cast<f32>(x), static_cast<f32>(y)), &line, &column);
    layout.getTextHeight();
    return 0;
}
