/*
 * Composes pictures from SVG sources by building one SVG text for each and rendering it. Sources
 * are cut down to their inner markup and viewBox, given id prefixes, and nested at their places
 * inside a common frame. The list arrives as a flat run of elements: a Picture opens a
 * composition, the Piece elements after it add to it, and the next Picture or the end of the list
 * renders and writes it. An error in one entry is reported and makes the result false, but the
 * remaining entries are still worked through.
 */
#include "tools/datagen/Pictures.h"

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "tools/datagen/Art.h"

namespace datagen
{
namespace
{
// The value of an attribute inside one start tag; empty when it has none.
std::string attributeOf(const std::string& tag, const std::string& name)
{
    // The space in front keeps "width" from matching inside "stroke-width".
    const std::string key = " " + name + "=\"";
    size_t at = tag.find(key);
    if (at == std::string::npos)
        return {};
    at += key.size();
    const size_t end = tag.find('"', at);
    return end == std::string::npos ? std::string() : tag.substr(at, end - at);
}

// An SVG source taken apart: what its root holds and the root's viewBox.
struct SvgSource
{
    std::string inner;
    double x = 0, y = 0, width = 0, height = 0;
};

bool readSvg(const std::string& text, const std::string& label, SvgSource& source)
{
    const size_t open = text.find("<svg");
    const size_t openEnd = open == std::string::npos ? open : text.find('>', open);
    // The last end tag belongs to the root, so nested svg elements stay inside inner.
    const size_t close = text.rfind("</svg>");
    if (openEnd == std::string::npos || close == std::string::npos || close < openEnd)
    {
        fail(label + ": not an SVG with a root element and its end");
        return false;
    }
    // The four numbers have to be separated by white space; a comma stops the extraction and
    // counts as a missing viewBox.
    std::istringstream viewBox(attributeOf(text.substr(open, openEnd - open), "viewBox"));
    if (!(viewBox >> source.x >> source.y >> source.width >> source.height) || source.width <= 0 || source.height <= 0)
    {
        fail(label + ": the SVG needs a viewBox");
        return false;
    }
    // The root's own tag is dropped, and with it attributes such as fill or namespace
    // declarations.
    source.inner = text.substr(openEnd + 1, close - openEnd - 1);
    return true;
}

// Every id of the text and every reference to one given the prefix, so that
// the ids of several sources do not meet in one document.
std::string prefixIds(const std::string& text, const std::string& prefix)
{
    std::string out;
    out.reserve(text.size() + 64);
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t next = std::string::npos;
        size_t skip = 0;
        for (const char* mark : {" id=\"", "url(#", "href=\"#"})
        {
            const size_t at = text.find(mark, pos);
            if (at < next)
            {
                next = at;
                skip = std::char_traits<char>::length(mark);
            }
        }
        if (next == std::string::npos)
        {
            out.append(text, pos, std::string::npos);
            break;
        }
        // Copies up to and including the nearest mark and goes on behind it: with "p1_", "url(#a)"
        // becomes "url(#p1_a)".
        out.append(text, pos, next + skip - pos);
        out += prefix;
        pos = next + skip;
    }
    return out;
}

std::string number(double value)
{
    char text[32];
    // Six significant digits without trailing zeros: 300 gives "300", not "300.000000".
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

std::string nested(const SvgSource& source, const std::string& prefix, double x, double y, double width, double height,
                   const std::string& fit)
{
    return "<svg x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) + "\" height=\"" +
           number(height) + "\" viewBox=\"" + number(source.x) + " " + number(source.y) + " " + number(source.width) +
           " " + number(source.height) + "\" preserveAspectRatio=\"" + fit + "\">" + prefixIds(source.inner, prefix) +
           "</svg>\n";
}

bool loadSvg(const fs::path& file, const std::string& label, SvgSource& source)
{
    std::string text;
    if (!readTextFile(file, text))
    {
        fail(label + ": cannot read " + file.string());
        return false;
    }
    return readSvg(text, label, source);
}

// A piece's art: an SVG file, or a shared part (".tsvg") filled in with the
// piece's other attributes, as the atlases' Templates.xml fill it in.
bool loadPieceArt(const fs::path& dataFolder, const XmlElement& piece, const std::string& label, SvgSource& source)
{
    const fs::path file = dataFolder / piece.get("Art");
    if (file.extension() != ".tsvg")
        return loadSvg(file, label, source);
    std::string text;
    if (!readTextFile(file, text))
    {
        fail(label + ": cannot read " + file.string());
        return false;
    }
    std::map<std::string, std::string> variables;
    // These four choose and place the piece and are not offered to the shared part; a placeholder
    // such as ${Height} in it is an unknown name and fails.
    for (const auto& [key, value] : piece.attributes)
        if (key != "Art" && key != "X" && key != "Y" && key != "Height")
            variables[key] = value;
    std::string expanded;
    return expandTemplate(text, variables, expanded, label) && readSvg(expanded, label, source);
}

// One picture's document, begun with its ground; pieces go in before end().
class CComposition
{
public:
    CComposition(double width, double height) : m_width(width), m_height(height) {}

    // Slice scales the ground until it covers the whole picture and cuts off what hangs over.
    void ground(const SvgSource& source) { m_body += nested(source, "g_", 0, 0, m_width, m_height, "xMidYMid slice"); }

    void piece(const SvgSource& source, double x, double y, double height)
    {
        // The width follows the art's proportions: height 80 with a viewBox of 100 x 50 gives 160.
        // readSvg() has made sure the divisor is above 0.
        const double width = height * source.width / source.height;
        // The running number keeps ids apart even when the same art is placed twice.
        m_body += nested(source, "p" + std::to_string(++m_pieces) + "_", x, y, width, height, "xMidYMid meet");
    }

    std::string end() const
    {
        const std::string w = number(m_width), h = number(m_height);
        // The xlink prefix is declared here because the sources lost their root tags. The id
        // "frame" cannot clash, as source ids begin with "g_" or a numbered prefix such as "p1_".
        // The border's 3 pixel stroke is centred on its path, so the 1.5 inset keeps it inside the
        // picture.
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" + w +
               "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
               "\">\n<defs><clipPath id=\"frame\"><rect width=\"" + w + "\" height=\"" + h +
               "\" rx=\"12\"/></clipPath></defs>\n<g clip-path=\"url(#frame)\">\n" + m_body +
               "</g>\n<rect x=\"1.5\" y=\"1.5\" width=\"" + number(m_width - 3) + "\" height=\"" +
               number(m_height - 3) + "\" rx=\"11\" fill=\"none\" stroke=\"#8B5E34\" stroke-width=\"3\"/>\n</svg>\n";
    }

private:
    double m_width;
    double m_height;
    std::string m_body;
    int m_pieces = 0;
};
} // namespace

bool buildPictures(const fs::path& listFile, const fs::path& dataFolder, const fs::path& assetsFolder)
{
    if (!fs::exists(listFile))
        return true;
    std::vector<XmlElement> elements;
    if (!readXmlElements(listFile, elements))
    {
        fail(listFile.string() + ": cannot read");
        return false;
    }
    // Sizes hold until a Pictures element changes them, and a change reaches only pictures opened
    // after it.
    double width = 300, height = 160;
    bool ok = true;
    std::string file;
    std::unique_ptr<CComposition> picture;
    // Every composition is drawn into the storage of the one before.
    Picture rendered;
    // Renders and writes the open composition, if there is one, and closes it even on failure, so
    // that it is not handled twice.
    auto finish = [&]() {
        if (!picture)
            return;
        if (!renderSvg(picture->end(), file, rendered))
            ok = false;
        else if (fs::exists(assetsFolder / file))
        {
            // Files are not overwritten here: one that already exists, even from an earlier
            // picture in this list, counts as a clash.
            fail(file + " is made twice (data/assets holds it too?)");
            ok = false;
        }
        else if (!writePicture(assetsFolder / file, rendered))
        {
            fail(file + ": cannot write");
            ok = false;
        }
        picture.reset();
    };
    size_t count = 0;
    bool broken = false; // the picture whose pieces come now did not start
    for (const XmlElement& element : elements)
    {
        if (element.name == "Pictures")
        {
            width = element.getNumber("Width", width);
            height = element.getNumber("Height", height);
        }
        else if (element.name == "Picture")
        {
            // Has to come before file changes, as finish() names its output by it.
            finish();
            broken = true;
            file = element.get("File");
            const std::string label = listFile.filename().string() + ": " + file;
            SvgSource ground;
            if (file.empty())
            {
                fail(listFile.filename().string() + ": a picture without a File");
                ok = false;
                continue;
            }
            if (!loadSvg(dataFolder / element.get("Ground"), label, ground))
            {
                ok = false;
                continue;
            }
            // View picks a part of the ground in the ground's own units. Missing or unusable
            // numbers keep the whole viewBox.
            std::istringstream view(element.get("View"));
            double x, y, w, h;
            if (view >> x >> y >> w >> h && w > 0 && h > 0)
            {
                ground.x = x;
                ground.y = y;
                ground.width = w;
                ground.height = h;
            }
            picture = std::make_unique<CComposition>(width, height);
            picture->ground(ground);
            broken = false;
            ++count;
        }
        else if (element.name == "Piece")
        {
            const std::string label = listFile.filename().string() + ": " + file + ": " + element.get("Art");
            SvgSource art;
            // Tested before the missing picture, or each piece of a failed picture would add a
            // misleading message.
            if (broken)
                continue;
            if (!picture)
            {
                fail(label + ": a piece before any picture");
                ok = false;
            }
            else if (!loadPieceArt(dataFolder, element, label, art))
                ok = false;
            else
                picture->piece(art, element.getNumber("X", 0), element.getNumber("Y", 0),
                               element.getNumber("Height", art.height));
        }
    }
    // The last picture has no later Picture element to close it.
    finish();
    std::printf("pictures: %zu composed\n", count);
    return ok;
}
} // namespace datagen
