// Text layout and sprite quads: wrapping and laying out text (what every
// text setter costs) and collecting a screen of sprites whose transforms
// changed (what a moving scene costs per frame).
//
// The text floor wraps and lays out in one pass over the characters from
// tables built once per font (glyph steps, quads' corners and texture
// coordinates, what each character is to the wrapping, kerning pairs in a
// flat table).  It is run on the benchmark's own font and paragraph, and on
// each of the game's fonts with the game's own texts (the built data set);
// before a case is timed its lines, line widths and quads are compared bit
// for bit with the engine's, and a case whose output differs is not timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "benchmarks/FloorRatio.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/BitmapFont.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/content/FontBase.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextLayout.h"
#include "engine/video/ImageTexture.h"
#include "engine/video/Texture.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/core/XmlReader.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageCodecManager.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/shell/GameController.h"
#include "tests/content/SizedTexture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;

namespace
{
constexpr f32 kAreaWidth = 400.0f;
constexpr f32 kAreaHeight = 600.0f;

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
        m_pages.push_back(core::ref_ptr<scene::SAtlasTexture>::adopt(makePage()));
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

// ---- the floor ----------------------------------------------------------------

// What a font is to the floor for a set of texts: every character of the
// texts gets a slot with its wrap step, its kind and its quad's shape; the
// kerning pairs between the slots are a flat table.  Built once per font
// (the layout's settings are fixed: left alignment, word wrap, scale 1).
class CFloorFont
{
public:
    enum EKind : u8
    {
        KIND_PLAIN,
        KIND_SPACE,
        KIND_MARK,
        KIND_LINE_BREAK,
    };

    struct SSlot
    {
        // The wrap's step: the character's advance.
        f32 wrapStep;
        // Null: not drawn (no page texture).
        const video::CRenderMaterial* material;
        f32 leading, offsetY, width, height;
        f32 uL, uR, vT, vB;
        // The pen's step after the quad, before the pair's kerning.
        f32 step;
        EKind kind;
    };

    CFloorFont(scene::CFontBase* font, const std::vector<core::stringw>& texts, const IDictionary* dictionary,
               const video::CRenderMaterial& textMaterial)
    {
        // Characters < 256 by code, the others through a sorted list.
        std::vector<c16> alphabet;
        for (const core::stringw& text : texts)
            for (u32 i = 0; i < text.size(); ++i)
                alphabet.push_back(text[i]);
        std::sort(alphabet.begin(), alphabet.end());
        alphabet.erase(std::unique(alphabet.begin(), alphabet.end()), alphabet.end());

        bool charWrap = false;
        core::stringw marks = u"-.,;:!?";
        if (dictionary)
        {
            charWrap = dictionary->getText("IsCharWrapOn") == u"true";
            const core::stringw given = dictionary->getText("PunctuationMarks");
            if (given != u"%PunctuationMarks%")
                marks = given;
        }
        const core::vector2df& gk = font->getGlobalKerning();
        std::fill(std::begin(m_lowSlots), std::end(m_lowSlots), 0xFFFF);
        for (const c16 c : alphabet)
        {
            const u16 index = static_cast<u16>(m_slots.size());
            if (c < 256)
                m_lowSlots[c] = index;
            else
                m_highSlots.push_back({c, index});
            SSlot slot{};
            const scene::SFontGlyph& glyph = font->getGlyph(c);
            slot.wrapStep = 1.0f * (0.0f + (glyph.leadingX + glyph.width + glyph.trailingX + gk.x));
            if (c == u'\r' || c == u'\n')
                slot.kind = KIND_LINE_BREAK;
            else if (c == u' ')
                slot.kind = KIND_SPACE;
            else
                slot.kind = charWrap || marks.findFirst(c) >= 0 ? KIND_MARK : KIND_PLAIN;
            scene::SAtlasTexture* page = font->getPage(glyph.page);
            scene::SImageTexture* image = page ? page->getImageTexture() : nullptr;
            video::ITexture* texture = image ? image->getTexture() : nullptr;
            if (texture && texture->getSize().width > 0 && texture->getSize().height > 0)
            {
                const f32 tw = static_cast<f32>(texture->getSize().width);
                const f32 th = static_cast<f32>(texture->getSize().height);
                slot.material = materialOf(image, textMaterial);
                slot.leading = glyph.leadingX;
                slot.offsetY = glyph.leadingY;
                slot.width = glyph.width;
                slot.height = glyph.height;
                slot.uL = (glyph.left - 0.5f) / tw;
                slot.uR = (glyph.right + 0.5f) / tw;
                slot.vT = (glyph.top - 0.5f) / th;
                slot.vB = (glyph.bottom + 0.5f) / th;
                slot.step = 0.0f + glyph.trailingX + glyph.width + gk.x;
            }
            m_slots.push_back(slot);
        }
        // One row of pairs per slot that begins one; row 0 has none.
        const u32 count = static_cast<u32>(m_slots.size());
        m_kerningRows.assign(count, 0);
        m_kerning.assign(count, 0.0f);
        for (u32 a = 0; a < count; ++a)
        {
            std::vector<f32> row(count, 0.0f);
            bool any = false;
            for (u32 b = 0; b < count; ++b)
            {
                row[b] = static_cast<f32>(font->getKerning(alphabet[a], alphabet[b]));
                any = any || row[b] != 0.0f;
            }
            if (!any)
                continue;
            m_kerningRows[a] = static_cast<u32>(m_kerning.size());
            m_kerning.insert(m_kerning.end(), row.begin(), row.end());
        }
        m_baseline = font->getGlobalBaseline();
        m_lineStep = 1.0f * (font->getLineHeight() + gk.y + 0.0f);
    }

    u32 slotOf(c16 c) const
    {
        if (c < 256) [[likely]]
            return m_lowSlots[c];
        const auto it = std::lower_bound(m_highSlots.begin(), m_highSlots.end(), std::pair<c16, u16>{c, 0});
        return it->second;
    }
    const SSlot& slot(u32 index) const { return m_slots[index]; }
    f32 kerning(u32 first, u32 second) const { return m_kerning[m_kerningRows[first] + second]; }
    f32 baseline() const { return m_baseline; }
    f32 lineStep() const { return m_lineStep; }
    u32 pageCount() const { return static_cast<u32>(m_materials.size()); }

private:
    const video::CRenderMaterial* materialOf(scene::SImageTexture* image, const video::CRenderMaterial& textMaterial)
    {
        for (const auto& material : m_materials)
            if (material->getTexture(0) == image)
                return material.get();
        m_materials.push_back(std::make_unique<video::CRenderMaterial>(textMaterial));
        m_materials.back()->setTexture(0, image);
        return m_materials.back().get();
    }

    u16 m_lowSlots[256];
    std::vector<std::pair<c16, u16>> m_highSlots;
    std::vector<SSlot> m_slots;
    std::vector<u32> m_kerningRows;
    std::vector<f32> m_kerning;
    std::vector<std::unique_ptr<video::CRenderMaterial>> m_materials;
    f32 m_baseline = 0.0f;
    f32 m_lineStep = 0.0f;
};

struct SFloorLine
{
    u32 start;
    u32 length;
    u32 firstQuad;
    f32 width;
    bool hardBreak;
};

// Lines and quads of one text, kept between calls.
struct SFloorOutput
{
    std::vector<SFloorLine> lines;
    std::unique_ptr<video::SQuad2D[]> quads;
    u32 quadCount = 0;
    u32 capacity = 0;
};

// Wraps and lays out in one pass.  A character is placed as soon as the
// wrap takes it into the line; the step after it waits for the next
// character of the line (the pair's kerning).  Where a line may break, the
// pen is remembered; a break there goes back to that pen and drops the
// quads placed since.
void floorLayout(const CFloorFont& font, const core::stringw& text, video::SColor tint, SFloorOutput& out)
{
    const c16* chars = text.c_str();
    const u32 length = text.size();
    out.lines.clear();
    if (out.capacity < length)
    {
        out.quads.reset(new video::SQuad2D[length]);
        out.capacity = length;
    }
    video::SQuad2D* const quads = out.quads.get();
    const f32 baseline = font.baseline();

    // The pen: quads placed, x, the line's width so far and the character
    // whose step is still open (waiting for the pair's kerning).
    struct SPen
    {
        u32 quads;
        f32 x;
        f32 width;
        u32 openSlot; // ~0u: none
        f32 openX0, openLeft, openStep;
    };
    constexpr u32 kNone = ~0u;
    SPen pen{0, 0.0f, 0.0f, kNone, 0.0f, 0.0f, 0.0f};
    SPen atBreak = pen;
    const auto closeStep = [&pen](f32 pair) {
        const f32 x = pen.openLeft + 1.0f * (pen.openStep + pair);
        pen.width += x - pen.openX0;
        pen.x = x;
        pen.openSlot = kNone;
    };

    u32 lineFirstQuad = 0;
    f32 y = 0.0f;
    f32 wrapX = 0.0f;
    u32 breakPoint = 0;
    u32 resume = 0;
    u32 lineStart = 0;
    u32 lineLength = 0;
    bool hardBreak = false;
    u32 i = 0;
    while (i < length)
    {
        const c16 c = chars[i];
        const u32 index = font.slotOf(c);
        const CFloorFont::SSlot& slot = font.slot(index);
        bool newLine = false;
        bool markHere = false;
        if (slot.kind == CFloorFont::KIND_LINE_BREAK) [[unlikely]]
        {
            hardBreak = true;
            if (c == u'\r' && i + 1 < length && chars[i + 1] == u'\n')
                ++i;
            newLine = true;
        }
        else
        {
            wrapX += slot.wrapStep;
            if (wrapX > kAreaWidth && breakPoint != 0) [[unlikely]]
            {
                if (breakPoint + 1 < lineLength)
                    lineLength = breakPoint + 1;
                pen = atBreak;
                i = resume;
                newLine = true;
            }
            else if (slot.kind == CFloorFont::KIND_SPACE)
            {
                // The line would end before the space.
                breakPoint = lineLength - 1;
                resume = i;
                atBreak = pen;
            }
            else if (slot.kind == CFloorFont::KIND_MARK)
            {
                // The line would end after the mark.
                breakPoint = lineLength;
                resume = i;
                markHere = true;
            }
        }

        if (!newLine) [[likely]]
        {
            if (pen.openSlot != kNone)
                closeStep(font.kerning(pen.openSlot, index));
            if (slot.material) [[likely]]
            {
                const f32 left = pen.x + slot.leading;
                const f32 top = y + slot.offsetY;
                const f32 right = left + slot.width;
                const f32 bottom = top + slot.height;
                quads[pen.quads++] = video::SQuad2D{
                    slot.material,
                    {video::SVertex(left - 0.5f, baseline + top - 0.5f, 0.0f, tint, slot.uL, slot.vT),
                     video::SVertex(right + 0.5f, baseline + top - 0.5f, 0.0f, tint, slot.uR, slot.vT),
                     video::SVertex(right + 0.5f, baseline + bottom + 0.5f, 0.0f, tint, slot.uR, slot.vB),
                     video::SVertex(left - 0.5f, baseline + bottom + 0.5f, 0.0f, tint, slot.uL, slot.vB)}};
                pen.openSlot = index;
                pen.openX0 = pen.x;
                pen.openLeft = left;
                pen.openStep = slot.step;
            }
            if (markHere)
                atBreak = pen;
            if (lineLength == 0)
                lineStart = i;
            ++lineLength;
            ++i;
            continue;
        }
        // The quads placed past a break are dropped with the pen's count.
        if (pen.openSlot != kNone)
            closeStep(0.0f);
        out.lines.push_back({lineStart, lineLength, lineFirstQuad, pen.width, hardBreak});
        lineFirstQuad = pen.quads;
        pen = SPen{pen.quads, 0.0f, 0.0f, kNone, 0.0f, 0.0f, 0.0f};
        lineLength = 0;
        hardBreak = false;
        wrapX = 0.0f;
        breakPoint = 0;
        y += font.lineStep();
        // One space after a break is dropped.
        if (i + 1 < length && chars[i + 1] == u' ')
            ++i;
        ++i;
    }
    if (pen.openSlot != kNone)
        closeStep(0.0f);
    out.lines.push_back({lineStart, lineLength, lineFirstQuad, pen.width, hardBreak});
    out.quadCount = pen.quads;
}

// ---- the differential check -----------------------------------------------------

// Why the floor's lines and quads differ from the layout's; empty when they
// are the same to the bit (texts, hard breaks, widths, first quads, every
// vertex, every quad's page).
std::string differences(const scene::CTextLayout& layout, const core::stringw& text, const SFloorOutput& out)
{
    std::ostringstream why;
    if (layout.getLineCount() != out.lines.size())
    {
        why << layout.getLineCount() << " lines against the floor's " << out.lines.size();
        return why.str();
    }
    for (u32 l = 0; l < out.lines.size(); ++l)
    {
        const SFloorLine& line = out.lines[l];
        const core::stringw& engineLine = layout.getLines()[l];
        const bool sameText = engineLine.size() == line.length &&
                              std::memcmp(engineLine.c_str(), text.c_str() + line.start, line.length * sizeof(c16)) == 0;
        const f32 width = layout.getLineWidth(l);
        if (!sameText || layout.getHardBreaks()[l] != line.hardBreak ||
            std::memcmp(&width, &line.width, sizeof width) != 0 || layout.getFirstGlyphOfLine(l) != line.firstQuad)
        {
            why << "line " << l << " differs";
            return why.str();
        }
    }
    const core::array<video::SQuad2D>& quads = layout.getGlyphQuads();
    if (quads.size() != out.quadCount)
    {
        why << quads.size() << " quads against the floor's " << out.quadCount;
        return why.str();
    }
    for (u32 q = 0; q < quads.size(); ++q)
        if (std::memcmp(quads[q].vertices, out.quads[q].vertices, sizeof quads[q].vertices) != 0 ||
            quads[q].material->getTexture(0) != out.quads[q].material->getTexture(0))
        {
            why << "quad " << q << " differs";
            return why.str();
        }
    return std::string();
}

// ---- the cases -----------------------------------------------------------------

const video::SColor kTint(0xFFFFFFFF);

// Texts laid out by the engine and by the floor, one layout each.
struct STextSet
{
    std::string name;
    scene::CFontBase* font = nullptr;
    const IDictionary* dictionary = nullptr;
    std::vector<core::stringw> texts;
};

std::vector<std::unique_ptr<scene::CTextLayout>> engineLayouts(const STextSet& set, s32 alignment)
{
    std::vector<std::unique_ptr<scene::CTextLayout>> layouts;
    for (const core::stringw& text : set.texts)
    {
        auto layout = std::make_unique<scene::CTextLayout>();
        layout->setFont(set.font);
        layout->setDictionary(set.dictionary);
        layout->setArea(core::vector2df(kAreaWidth, kAreaHeight));
        layout->setWordWrap(true);
        layout->setHorizontalAlignment(alignment);
        layout->setShownText(text);
        layouts.push_back(std::move(layout));
    }
    return layouts;
}

s64 characterCount(const STextSet& set)
{
    s64 count = 0;
    for (const core::stringw& text : set.texts)
        count += text.size();
    return count;
}

void runEngine(benchmark::State& state, const STextSet& set, s32 alignment)
{
    auto layouts = engineLayouts(set, alignment);
    for (auto _ : state)
        for (auto& layout : layouts)
        {
            layout->wrapLines();
            layout->layoutGlyphs(kTint);
            benchmark::DoNotOptimize(layout->getDrawCount());
        }
    state.SetItemsProcessed(state.iterations() * characterCount(set));
}

// Checks the floor against the engine on every text, then times the floor.
void runFloor(benchmark::State& state, const STextSet& set)
{
    auto layouts = engineLayouts(set, scene::CTextLayout::ALIGN_LEFT);
    const CFloorFont font(set.font, set.texts, set.dictionary, layouts.front()->getTextMaterial());
    std::vector<SFloorOutput> outputs(set.texts.size());
    u64 quads = 0;
    u64 lines = 0;
    for (size_t t = 0; t < set.texts.size(); ++t)
    {
        layouts[t]->wrapLines();
        layouts[t]->layoutGlyphs(kTint);
        floorLayout(font, set.texts[t], kTint, outputs[t]);
        const std::string why = differences(*layouts[t], set.texts[t], outputs[t]);
        if (!why.empty())
        {
            const std::string message = "the floor differs from the engine on text " + std::to_string(t) + ": " + why;
            state.SkipWithError(message.c_str());
            return;
        }
        quads += outputs[t].quadCount;
        lines += outputs[t].lines.size();
    }
    for (auto _ : state)
        for (size_t t = 0; t < set.texts.size(); ++t)
        {
            floorLayout(font, set.texts[t], kTint, outputs[t]);
            benchmark::DoNotOptimize(outputs[t].quads.get());
        }
    state.SetItemsProcessed(state.iterations() * characterCount(set));
    state.counters["texts"] = static_cast<double>(set.texts.size());
    state.counters["lines=="] = static_cast<double>(lines);
    state.counters["quads=="] = static_cast<double>(quads);
    state.counters["pages"] = font.pageCount();
}

// The benchmark's own font on one paragraph.
STextSet& benchSet(u32 length)
{
    static std::vector<std::unique_ptr<STextSet>> sets;
    static CDictionary dictionary;
    for (auto& set : sets)
        if (set->texts.front().size() == length)
            return *set;
    auto set = std::make_unique<STextSet>();
    set->name = "bench font";
    set->font = new CBenchFont(); // kept to the end of the program
    set->dictionary = &dictionary;
    set->texts.push_back(paragraph(length));
    sets.push_back(std::move(set));
    return *sets.back();
}

void BM_WrapAndLayout(benchmark::State& state)
{
    runEngine(state, benchSet(static_cast<u32>(state.range(0))), static_cast<s32>(state.range(1)));
}
BENCHMARK(BM_WrapAndLayout)->Args({100, 1})->Args({1000, 1})->Args({1000, 4});

void BM_FloorGlyphLayout(benchmark::State& state)
{
    runFloor(state, benchSet(static_cast<u32>(state.range(0))));
}
BENCHMARK(BM_FloorGlyphLayout)->Arg(100)->Arg(1000);
KETRA_FLOOR_RATIO("text wrap + layout, 1000 characters", "BM_WrapAndLayout/1000/1", "BM_FloorGlyphLayout/1000", 0.7);

// The game's fonts (each of data/fonts/Fonts.xml) on the game's texts (each
// of data/assets/strings/Dictionary.xml, as the running game's dictionary
// gives it), through a level runner on the built data set.
std::vector<std::unique_ptr<STextSet>> g_gameSets;
game::runner::CLevelRunner* g_runner = nullptr;


std::vector<std::string> matchesIn(const std::string& text, const char* pattern)
{
    std::vector<std::string> found;
    const std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1].str());
    return found;
}

std::vector<std::string> matches(const std::string& file, const char* pattern)
{
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    return matchesIn(content.str(), pattern);
}

// A game font read from the data set as the game reads it, except its pages:
// the level runner draws through the Null driver, which makes no textures
// (so no pages), and each page becomes a texture of its image's size (all
// the layout reads of it).
class CGameFont : public scene::CBitmapFont
{
public:
    CGameFont() : CBitmapFont(content::SContentRef()) {}

    bool read(io::IFileSystem* files, const std::string& fileName)
    {
        io::IReadFile* file = files->createAndOpenFile(wide(fileName));
        io::IXmlReader* reader = file ? files->createXMLReader(file) : nullptr;
        bool found = false;
        while (reader && !found && reader->read())
            found = reader->getNodeType() == io::EXN_ELEMENT && reader->getNodeName() == u"Font";
        if (found)
            load(reader, 0);
        if (reader)
            reader->drop();
        if (file)
            file->drop();
        if (!found)
            return false;
        // The pages' image files, in page order, beside the font file.
        const std::string folder = fileName.substr(0, fileName.rfind('/') + 1);
        const std::vector<std::string> pageFiles = matchesIn(text(files, fileName), "<Texture Filename=\"([^\"]+)\"");
        if (pageFiles.size() != m_pages.size())
            return false;
        for (u32 p = 0; p < m_pages.size(); ++p)
        {
            if (m_pages[p])
                continue;
            io::IReadFile* imageFile = files->createAndOpenFile(wide(folder + pageFiles[p]));
            video::CImageBuffer* image =
                imageFile ? getEngineRegistry()->getImageCodecManager()->readImageFile(imageFile, nullptr,
                                                                                       content::SContentRef())
                          : nullptr;
            if (imageFile)
                imageFile->drop();
            if (!image)
                return false;
            video::ITexture* texture =
                new content::test::CSizedTexture(image->getDimension().width, image->getDimension().height);
            image->drop();
            auto* imageTexture = new scene::SImageTexture(content::SContentRef(), wide(pageFiles[p]), texture);
            texture->drop();
            m_pages[p].adoptReset(new scene::SAtlasTexture(content::SContentRef(), imageTexture,
                                                           core::rectf(0, 0, 1, 1), core::vector2df(0, 0),
                                                           core::vector2df(0, 0)));
            imageTexture->drop();
        }
        return true;
    }

private:
    static core::stringw wide(const std::string& narrow)
    {
        core::stringw result;
        for (const char c : narrow)
            result += static_cast<c16>(c);
        return result;
    }

    static std::string text(io::IFileSystem* files, const std::string& fileName)
    {
        io::IReadFile* file = files->createAndOpenFile(wide(fileName));
        if (!file)
            return std::string();
        std::string content(static_cast<size_t>(file->getSize()), '\0');
        file->read(content.data(), static_cast<u32>(content.size()));
        file->drop();
        return content;
    }
};

void registerGameFonts()
{
    game::runner::SRunnerOptions options;
    options.dataFolder = NIMBARA_DATA_DIR;
    options.level = 1;
    options.templateFile = "scenes/TemplateCollection.kscn";
    g_runner = new game::runner::CLevelRunner(options);
    std::string error;
    if (!g_runner->start(error))
    {
        std::fprintf(stderr, "game fonts not measured: %s\n", error.c_str());
        return;
    }
    io::IFileSystem* files = game::GGameController::getInstance()->getDevice()->getFileSystem();
    const IDictionary* dictionary = getEngineRegistry()->getDictionary();
    std::vector<core::stringw> texts;
    for (const std::string& key : matches(NIMBARA_SOURCE_DATA "/assets/strings/Dictionary.xml", "<s n=\"([^\"]+)\""))
    {
        const core::stringw text = dictionary->getText(key.c_str());
        if (!text.empty())
            texts.push_back(text);
    }
    for (const std::string& file : matches(NIMBARA_SOURCE_DATA "/fonts/Fonts.xml", "File=\"([^\"]+)\""))
    {
        auto* font = new CGameFont();
        if (!font->read(files, file))
        {
            std::fprintf(stderr, "game font %s not read\n", file.c_str());
            font->drop();
            continue;
        }
        auto set = std::make_unique<STextSet>();
        set->name = file.substr(file.rfind('/') + 1);
        set->font = font; // kept to the end
        set->dictionary = dictionary;
        set->texts = texts;
        const STextSet* shown = set.get();
        const std::string engineCase = "BM_GameTexts/" + set->name;
        const std::string floorCase = "BM_FloorGameTexts/" + set->name;
        benchmark::RegisterBenchmark(engineCase.c_str(), [shown](benchmark::State& state) {
            runEngine(state, *shown, scene::CTextLayout::ALIGN_LEFT);
        });
        benchmark::RegisterBenchmark(floorCase.c_str(),
                                     [shown](benchmark::State& state) { runFloor(state, *shown); });
        ketra::bench::addFloorRatio("game texts, " + set->name, engineCase, floorCase, 0.7);
        g_gameSets.push_back(std::move(set));
    }
}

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

int main(int argc, char** argv)
{
    registerGameFonts();
    const int result = ketra::bench::runWithRatios(argc, argv);
    for (auto& set : g_gameSets)
        set->font->drop();
    g_gameSets.clear();
    delete g_runner;
    return result;
}
