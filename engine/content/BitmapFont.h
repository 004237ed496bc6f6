#pragma once

#include "engine/content/FontBase.h"

namespace ketra::content
{
class CContentManager;
}

namespace ketra::scene
{
// A font read from a ".kfnt" file:
//
//   <Font Type="Bitmap">
//     <Properties> GlobalKerning (vector2d), GlobalBaseline (float) </Properties>
//     <Texture Filename="page0.png"/>                 page 0, an atlas texture name
//     <c c="A" r="0 0 10 20" b="1 0" a="2 0" i="0"/>  glyph: rectangle, spaces, page
//     <k c="AV" k="-2"/>                              kerning pair
//   </Font>
class CBitmapFont : public CFontBase
{
public:
    explicit CBitmapFont(const content::SContentRef& ref) : CFontBase(ref) {}

    // Reads the rest of the document.  Page names resolve against the
    // content manager's current base directory (the caller pushes the font
    // file's name).  Kerning pairs of an earlier load stay.  Glyphs on a
    // page the font lacks or outside their page are kept for measuring but
    // never drawn; numbers out of range read as 0.  Each font reports its
    // damaged glyphs in one line.
    void load(io::IXmlReader* reader, u32 parameter = 0) override;
    // Fonts are not written.
    void save(io::IXmlWriter*, u32) override {}

private:
    // False when a number of the glyph was out of range (read as 0).
    bool readGlyph(io::IXmlReader* reader);
    // Takes glyphs that cannot be drawn off their page and reports them.
    void checkGlyphs(u32 glyphsWithBadNumbers);
    void readKerning(io::IXmlReader* reader);
};

// Reads a font document as the font content processor does: the first
// "Font" element whose "Type" is "Bitmap" becomes a bitmap font read with
// fileName pushed as the manager's base directory.  Null when the document
// holds no bitmap font.
CFontBase* readFontDocument(content::CContentManager* manager, io::IXmlReader* reader,
                            const core::stringw& fileName, const content::SContentRef& ref);
} // namespace ketra::scene
