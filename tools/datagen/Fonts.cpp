/*
 * Turns a font list into bitmap fonts: each Font element becomes an XML glyph table and the page
 * pictures it refers to. Characters are rendered one by one to grey coverage, ringed and coloured,
 * packed into pages, and then described by rectangle and spacing. The glyph list and the rectangle
 * list run in parallel, so one index must mean the same character in both until the table is
 * written. One FreeType library serves the whole list, and each font opens and closes its own face
 * within it.
 */
#include "tools/datagen/Fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tools/datagen/Art.h"

namespace datagen
{
namespace
{
struct Rgb
{
    int r = 0, g = 0, b = 0;
};

// "#3B2A1A" is read as 0x3B2A1A and split into 59, 42 and 26. Text of another length or without
// the "#" gives black.
Rgb parseColour(const std::string& text)
{
    Rgb c;
    if (text.size() == 7 && text[0] == '#')
    {
        const unsigned long v = std::strtoul(text.c_str() + 1, nullptr, 16);
        c.r = static_cast<int>((v >> 16) & 0xFF);
        c.g = static_cast<int>((v >> 8) & 0xFF);
        c.b = static_cast<int>(v & 0xFF);
    }
    return c;
}

// The characters every font carries: printable ASCII, Latin-1 and the
// typographic dashes, quotes, ellipsis and euro sign.
std::vector<uint32_t> characterSet()
{
    std::vector<uint32_t> set;
    for (uint32_t c = 32; c < 127; ++c)
        set.push_back(c);
    for (uint32_t c = 160; c < 256; ++c)
        set.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2026u, 0x20ACu})
        set.push_back(c);
    return set;
}

// Encodes in one to three bytes, which covers code points up to 0xFFFF and so the whole of
// characterSet(). The euro sign 0x20AC becomes E2 82 AC.
std::string utf8(uint32_t c)
{
    std::string out;
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// One rendered character. The picture includes the ring; leadingX runs from the pen to its left
// edge, leadingY from the top of the line to its top edge. A character without ink keeps a 0 x 0
// picture and only an advance.
struct Glyph
{
    uint32_t character = 0;
    Picture picture;
    int leadingX = 0;
    int leadingY = 0;
    int advance = 0;
};

bool buildFont(FT_Library library, const XmlElement& element, const fs::path& fontFolder, const fs::path& assetsFolder)
{
    const std::string file = element.get("File");
    const std::string faceName = element.get("Face", "DejaVuSans.ttf");
    const int size = static_cast<int>(element.getNumber("Size", 18));
    // The ring search below looks at (2 * outline + 1) squared positions for each pixel, 289 at
    // the limit of 8.
    const int outline = std::clamp(static_cast<int>(element.getNumber("Outline", 0)), 0, 8);
    const Rgb fill = parseColour(element.get("Color", "#FFFFFF"));
    const Rgb ring = parseColour(element.get("OutlineColor", "#000000"));
    if (file.empty() || size < 4 || size > 256)
    {
        fail("Fonts.xml: a font needs File and a Size of 4 to 256");
        return false;
    }
    FT_Face face = nullptr;
    const fs::path facePath = fontFolder / faceName;
    if (FT_New_Face(library, facePath.string().c_str(), 0, &face) != 0)
    {
        fail(file + ": cannot open the face " + facePath.string());
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    // FreeType's metrics are in 64ths of a pixel; adding 63 before the shift rounds up, so 1075
    // (16.8 pixels) gives 17. The descender is negative below the baseline, hence the sign change.
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    const int lineHeight = ascender + descender + 2 * outline;

    std::vector<Glyph> glyphs;
    for (uint32_t c : characterSet())
    {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        // Index 0 is the face's missing glyph, so a character it lacks is left out of the font
        // instead of drawn as a placeholder.
        if (index == 0)
            continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph glyph;
        glyph.character = c;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        {
            // No ink (space): an empty rectangle that only advances.
            glyphs.push_back(std::move(glyph));
            continue;
        }
        const int bw = static_cast<int>(bitmap.width);
        const int bh = static_cast<int>(bitmap.rows);
        const int w = bw + 2 * outline;
        const int h = bh + 2 * outline;
        // The glyph sits in the middle of a canvas with outline pixels spare on each side, so the
        // ring is not cut off. Rows of FreeType's buffer are pitch bytes apart, which can differ
        // from the width.
        std::vector<int> coverage(static_cast<size_t>(w) * h, 0);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                coverage[static_cast<size_t>(y + outline) * w + (x + outline)] = bitmap.buffer[y * bitmap.pitch + x];
        std::vector<int> ringCoverage(coverage.size(), 0);
        if (outline > 0)
        {
            // The extra half pixel rounds the disc: with outline 2 the limit is 6.25, so offset
            // (2, 1) at 5 counts and (2, 2) at 8 does not.
            const double reach = (outline + 0.5) * (outline + 0.5);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    int best = 0;
                    for (int dy = -outline; dy <= outline; ++dy)
                        for (int dx = -outline; dx <= outline; ++dx)
                        {
                            const int sx = x + dx, sy = y + dy;
                            if (dx * dx + dy * dy > reach || sx < 0 || sy < 0 || sx >= w || sy >= h)
                                continue;
                            // The strongest coverage in reach spreads outwards, so soft glyph
                            // edges give soft ring edges.
                            best = std::max(best, coverage[static_cast<size_t>(sy) * w + sx]);
                        }
                    ringCoverage[static_cast<size_t>(y) * w + x] = best;
                }
        }
        glyph.picture.resize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const double a = coverage[static_cast<size_t>(y) * w + x] / 255.0;
                // The ring shows only where the fill leaves room: at half coverage with a full
                // ring, a and o are both 0.5 and the pixel is opaque.
                const double o = ringCoverage[static_cast<size_t>(y) * w + x] / 255.0 * (1.0 - a);
                const double total = a + o;
                if (total <= 0)
                    continue;
                auto channel = [](double value) {
                    return static_cast<uint32_t>(static_cast<uint8_t>(std::lround(value)));
                };
                // Dividing by total takes the coverage out of the colour again, since a Picture
                // holds straight alpha.
                glyph.picture.row(y)[x] = Picture::word(
                    channel((fill.r * a + ring.r * o) / total), channel((fill.g * a + ring.g * o) / total),
                    channel((fill.b * a + ring.b * o) / total), channel(total * 255));
            }
        glyph.leadingX = slot->bitmap_left - outline;
        // The line starts outline pixels above the ascender and the picture outline pixels above
        // the ink, so the two cancel out.
        glyph.leadingY = ascender - slot->bitmap_top;
        glyphs.push_back(std::move(glyph));
    }

    std::vector<PackItem> items(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        items[i].width = glyphs[i].picture.width;
        items[i].height = glyphs[i].picture.height;
    }
    std::vector<PackPage> pages;
    if (glyphs.empty() || !packRectangles(items, 2, 1024, pages))
    {
        fail(file + ": the glyphs do not fit");
        FT_Done_Face(face);
        return false;
    }
    const fs::path kfnt(file);
    const std::string stem = kfnt.stem().string();
    bool ok = true;
    std::string xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Font Type=\"Bitmap\">\n";
    Picture page;
    for (size_t p = 0; p < pages.size(); ++p)
    {
        page.resize(pages[p].width, pages[p].height);
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (items[i].page == static_cast<int>(p))
                for (int y = 0; y < glyphs[i].picture.height; ++y)
                    std::copy_n(glyphs[i].picture.row(y), glyphs[i].picture.width,
                                page.row(items[i].y + y) + items[i].x);
        const std::string pageName = stem + "_" + std::to_string(p) + ".png";
        if (!writePicture(assetsFolder / kfnt.parent_path() / pageName, page))
        {
            // The remaining pages and the table are still written; the font as a whole then
            // returns false.
            fail(pageName + ": cannot write");
            ok = false;
        }
        xml += "\t<Texture Filename=\"" + xmlEscape(pageName) + "\"/>\n";
    }
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const Glyph& g = glyphs[i];
        const PackItem& item = items[i];
        const int w = g.picture.width;
        const int h = g.picture.height;
        const int leadingY = w > 0 ? g.leadingY : 0;
        // Leading, width and trailing add up to the advance, so trailing may be negative: advance
        // 10, leading -1 and width 12 leave -1.
        const int trailingX = g.advance - g.leadingX - w;
        const int trailingY = lineHeight - leadingY - h;
        char numbers[160];
        std::snprintf(numbers, sizeof(numbers), "\" r=\"%d %d %d %d\" b=\"%d %d\" a=\"%d %d\" i=\"%d\"/>\n", item.x,
                      item.y, item.x + w, item.y + h, w > 0 ? g.leadingX : 0, leadingY, w > 0 ? trailingX : g.advance,
                      trailingY, item.page);
        xml += "\t<c c=\"" + xmlEscape(utf8(g.character)) + numbers;
    }
    // Kerning between the printable ASCII characters, whole pixels.
    if (FT_HAS_KERNING(face))
    {
        for (uint32_t first = 33; first < 127; ++first)
            for (uint32_t second = 33; second < 127; ++second)
            {
                FT_Vector delta{};
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, first), FT_Get_Char_Index(face, second),
                                   FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                // 64ths of a pixel again; pairs that round to 0 get no entry.
                const long amount = std::lround(static_cast<double>(delta.x) / 64.0);
                if (amount == 0)
                    continue;
                xml += "\t<k c=\"" + xmlEscape(utf8(first) + utf8(second)) + "\" k=\"" + std::to_string(amount) +
                       "\"/>\n";
            }
    }
    xml += "</Font>\n";
    if (!writeText(assetsFolder / kfnt, xml))
    {
        fail(file + ": cannot write");
        ok = false;
    }
    std::printf("font %s: %zu glyphs on %zu page(s)\n", file.c_str(), glyphs.size(), pages.size());
    FT_Done_Face(face);
    return ok;
}
} // namespace

bool buildFonts(const fs::path& fontsList, const fs::path& fontFolder, const fs::path& assetsFolder)
{
    // No list means no fonts, which is a success.
    if (!fs::exists(fontsList))
        return true;
    std::vector<XmlElement> elements;
    if (!readXmlElements(fontsList, elements))
    {
        fail(fontsList.string() + ": cannot read");
        return false;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        fail("FreeType does not start");
        return false;
    }
    bool ok = true;
    // A failed font does not stop the others; it has already reported its own reason.
    for (const XmlElement& element : elements)
        if (element.name == "Font" && !buildFont(library, element, fontFolder, assetsFolder))
            ok = false;
    FT_Done_FreeType(library);
    return ok;
}
} // namespace datagen
