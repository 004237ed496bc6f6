/*
 * Renders SVG art into picture files in two ways: buildAtlases packs the drawings of each
 * collection onto shared pages and lists their places in XML, while buildImages writes one picture
 * per SVG. Both rely on openSvg to check and measure a drawing and on drawSvg to render it through
 * cairo. Atlas drawings are all opened before any is drawn, because packing needs their sizes
 * first. Templates add further regions by filling placeholders in SVG text with values recoloured
 * for each state. Most errors are reported and the work goes on with the next item, so one run can
 * show several problems.
 */
#include "tools/datagen/Art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <span>

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace datagen
{
namespace
{
// An RsvgHandle is a reference-counted GObject, so it is released by dropping the reference;
// unique_ptr does not call this for null.
struct SvgHandleRelease
{
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
using SvgHandle = std::unique_ptr<RsvgHandle, SvgHandleRelease>;

// Reads SVG text and the size its viewBox gives (one SVG unit = one pixel);
// null (with a message) for broken text or a viewBox missing or larger than
// 4096 units.
SvgHandle openSvg(const std::string& svgText, const std::string& label, int& w, int& h)
{
    GError* error = nullptr;
    SvgHandle handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svgText.data()), svgText.size(), &error));
    if (!handle)
    {
        // The message is copied into a string before the error that holds it is freed.
        fail(label + ": " + (error ? error->message : "cannot read SVG"));
        if (error)
            g_error_free(error);
        return nullptr;
    }
    gboolean hasWidth = FALSE;
    gboolean hasHeight = FALSE;
    gboolean hasViewBox = FALSE;
    RsvgLength width{};
    RsvgLength height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
    // The width and height attributes are asked for only because the call returns them; the
    // viewBox alone decides the size.
    if (!hasViewBox || viewBox.width < 1 || viewBox.height < 1 || viewBox.width > 4096 || viewBox.height > 4096)
    {
        fail(label + ": the SVG needs a viewBox of 1 to 4096 units");
        return nullptr;
    }
    // Fractions round to the nearest pixel, so 24.6 units give 25. The limits above keep the
    // result within 1 to 4096, and w and h are written only on success.
    w = static_cast<int>(std::lround(viewBox.width));
    h = static_cast<int>(std::lround(viewBox.height));
    return handle;
}

// Draws an SVG into the w x h rectangle of the picture at x, y (cleared),
// which then holds the drawing's straight colours.
bool drawSvg(RsvgHandle* handle, const std::string& label, Picture& picture, int x, int y, int w, int h)
{
    // Cairo draws straight into the picture's words: its ARGB32 pixels are
    // the same 0xAARRGGBB words, only premultiplied, so the rectangle of the
    // picture serves as the surface (its rows a picture's width apart).  A
    // picture kept from one drawing to the next, or an atlas page, stands in
    // for a surface mapped afresh for each drawing and copied out again.
    uint32_t* origin = picture.row(y) + x;
    // Counted in words, for stepping through the pixels below; cairo is given the same distance in
    // bytes. The caller must pass a rectangle that lies within the picture, as nothing here clips
    // it.
    const size_t stride = static_cast<size_t>(picture.width);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(origin),
                                                                   CAIRO_FORMAT_ARGB32, w, h, picture.width * 4);
    cairo_t* cr = cairo_create(surface);
    // Cairo takes a surface over given memory for one with content, and
    // draws the first shapes onto a surface it knows to be clear in another
    // way (an edge pixel comes out a step apart).  Clearing it through cairo
    // gives the very pixels of a surface cairo made itself.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    // Brings back the normal operator; with CLEAR still set, the drawing itself would only erase.
    cairo_restore(cr);
    GError* error = nullptr;
    // The viewport covers the surface, so the drawing is scaled to the rounded size of the
    // rectangle.
    RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    // The context holds a reference to the surface and goes first. Finishing the surface completes
    // any pending drawing, after which the pixels may be read directly; its status has to be read
    // before it is destroyed.
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool drawn = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok || !drawn)
    {
        // The error can be null here, when rendering succeeded but the surface went wrong.
        fail(label + ": " + (error ? error->message : "cannot render SVG"));
        if (error)
            g_error_free(error);
        return false;
    }
    // Straight colours from the premultiplied ones, in place; an opaque word
    // stays as it is.
    for (int row = 0; row < h; ++row)
        for (uint32_t& p : std::span<uint32_t>(origin + static_cast<size_t>(row) * stride, static_cast<size_t>(w)))
        {
            const uint32_t a = Picture::alpha(p);
            if (a == 255)
                continue;
            // Handled apart because the division below would be by zero; a fully transparent pixel
            // has no colour to recover.
            if (a == 0)
            {
                p = 0;
                continue;
            }
            // Adding a / 2 rounds to the nearest value: with alpha 128, a stored 64 gives (16320 +
            // 64) / 128 = 128. The limit of 255 catches a channel slightly above its alpha, such
            // as 129, which would give 257.
            auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            p = Picture::word(straight(Picture::red(p)), straight(Picture::green(p)), straight(Picture::blue(p)), a);
        }
    return true;
}
} // namespace

// Resizes the picture to the drawing. When the SVG cannot be opened the picture is left as it was.
bool renderSvg(const std::string& svgText, const std::string& label, Picture& picture)
{
    int w = 0;
    int h = 0;
    const SvgHandle handle = openSvg(svgText, label, w, h);
    if (!handle)
        return false;
    picture.resize(w, h);
    return drawSvg(handle.get(), label, picture, 0, 0, w, h);
}

// Replaces ${name} by the variable's value, and ${name+number} or ${name-number} by the sum or
// difference: with dy = 2, ${dy+10} becomes 12. The text and the result must be different strings,
// since the result is cleared first. On failure the result holds only the part expanded so far.
bool expandTemplate(const std::string& text, const std::map<std::string, std::string>& variables,
                    std::string& expanded, const std::string& label)
{
    expanded.clear();
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t open = text.find("${", pos);
        if (open == std::string::npos)
        {
            expanded.append(text, pos, std::string::npos);
            break;
        }
        expanded.append(text, pos, open - pos);
        const size_t close = text.find('}', open);
        if (close == std::string::npos)
        {
            fail(label + ": unclosed placeholder");
            return false;
        }
        // Skips the two characters of "${" and stops before the brace.
        std::string key = text.substr(open + 2, close - open - 2);
        double offset = 0;
        bool arithmetic = false;
        // The first sign after the first character ends the name, so a variable used here must not
        // have + or - inside its name.
        const size_t op = key.find_first_of("+-");
        if (op != std::string::npos && op > 0)
        {
            // The number is read from behind the sign, and a minus is then applied by hand.
            offset = std::strtod(key.c_str() + op + 1, nullptr);
            if (key[op] == '-')
                offset = -offset;
            key = key.substr(0, op);
            arithmetic = true;
        }
        auto it = variables.find(key);
        if (it == variables.end())
        {
            fail(label + ": unknown placeholder " + key);
            return false;
        }
        if (arithmetic)
        {
            char number[64];
            // %g writes whole results without decimals, 12 rather than 12.000000, and keeps six
            // significant digits. A value that does not start with a number counts as 0.
            std::snprintf(number, sizeof(number), "%g", std::strtod(it->second.c_str(), nullptr) + offset);
            expanded += number;
        }
        else
            expanded += it->second;
        // Goes on behind the brace in the source text, so a placeholder inside a variable's value
        // is copied as it stands and not expanded again.
        pos = close + 1;
    }
    return true;
}

namespace
{
// Channels, saturation and lightness run from 0 to 1, and the hue is a fraction of a full turn:
// pure green gives (0 / 1 + 2) / 6 = 1/3.
void rgbToHsl(double r, double g, double b, double& h, double& s, double& l)
{
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    l = (mx + mn) / 2;
    // A grey has no hue, and leaving here avoids dividing by a zero difference, for black and
    // white as well.
    if (mx == mn)
    {
        h = s = 0;
        return;
    }
    const double d = mx - mn;
    // Divides by the widest spread of channels possible at this lightness, which shrinks towards
    // both black and white.
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // The strongest channel picks the sector, counted in sixths of a turn. Six is added when blue
    // exceeds green to keep the hue positive: red 1, green 0, blue 0.5 gives -0.5 + 6 = 5.5.
    if (mx == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h /= 6;
}

// One channel's value at hue t, between the lowest value p and the highest q: it rises over the
// first sixth, stays at q up to a half, falls until two thirds and then stays at p. The caller
// shifts t by at most a third, so wrapping once is enough.
double hueToRgb(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

void hslToRgb(double h, double s, double l, double& r, double& g, double& b)
{
    // Without saturation p and q would both equal l, so the hue does not matter.
    if (s == 0)
    {
        r = g = b = l;
        return;
    }
    // q is the strongest channel and p the weakest, and their mean is l. With l = 0.5 and s = 1, q
    // is 1 and p is 0, so hue 0 gives pure red.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    r = hueToRgb(p, q, h + 1.0 / 3);
    g = hueToRgb(p, q, h);
    b = hueToRgb(p, q, h - 1.0 / 3);
}
} // namespace

// Shifts a colour's lightness for hover and pressed and halves its saturation for disabled;
// another state keeps the colour. Anything but seven characters starting with # comes back
// unchanged, which lets sizes and plain words pass through. Example: "#808080" has lightness
// 0.502, hover makes it 0.622, and 0.622 * 255 rounds to 159, giving "#9F9F9F".
std::string stateColour(const std::string& colour, const std::string& state)
{
    if (colour.size() != 7 || colour[0] != '#')
        return colour;
    const unsigned long value = std::strtoul(colour.c_str() + 1, nullptr, 16);
    double r = ((value >> 16) & 0xFF) / 255.0;
    double g = ((value >> 8) & 0xFF) / 255.0;
    double b = (value & 0xFF) / 255.0;
    double h, s, l;
    rgbToHsl(r, g, b, h, s, l);
    // The limits keep the lightness within 0 to 1, so each channel still fits in two hex digits.
    if (state == "hover")
        l = std::min(1.0, l + 0.12);
    else if (state == "pressed")
        l = std::max(0.0, l - 0.12);
    else if (state == "disabled")
        s *= 0.5;
    hslToRgb(h, s, l, r, g, b);
    // Room for the #, six digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", static_cast<unsigned>(std::lround(r * 255)),
                  static_cast<unsigned>(std::lround(g * 255)), static_cast<unsigned>(std::lround(b * 255)));
    return text;
}

// Places the items in rows, called shelves, on as many pages as needed. An item's x and y are its
// own corner, inside the padding, and its page is an index into pages. Returns false when an item
// with its padding exceeds maxSide.
bool packRectangles(std::vector<PackItem>& items, int padding, int maxSide, std::vector<PackPage>& pages)
{
    pages.clear();
    // Indices are sorted instead of the items, so items keep the caller's order and still match
    // the caller's own list.
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first (then widest, then input order): shelves fill evenly.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (items[a].height != items[b].height)
            return items[a].height > items[b].height;
        return items[a].width > items[b].width;
    });
    // Padding counts on both sides: with padding 2 and a side of 2048, an item may be at most 2044
    // wide or high.
    for (const PackItem& item : items)
        if (item.width + 2 * padding > maxSide || item.height + 2 * padding > maxSide)
            return false;

    // Shelf packing of the remaining items into a page of the given size;
    // answers how many of them (in order) fit.
    auto shelfPack = [&](const std::vector<size_t>& todo, int pw, int ph, bool commit, int page) {
        // x and y are the next free spot and shelf is the height of the tallest item in the
        // current row. On a page 64 wide, padded items of 30x20, 30x20 and 30x10 go to (0, 0),
        // (30, 0) and, as 60 + 30 exceeds 64, (0, 20).
        int x = 0, y = 0, shelf = 0;
        size_t placed = 0;
        for (size_t index : todo)
        {
            const int w = items[index].width + 2 * padding;
            const int h = items[index].height + 2 * padding;
            if (x + w > pw)
            {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            // Stops at the first item that does not fit, even if a later one would. The placed
            // items are therefore always the front of the list, which the erase below relies on.
            if (y + h > ph)
                break;
            // A trial run only counts and leaves the items untouched.
            if (commit)
            {
                items[index].page = page;
                items[index].x = x + padding;
                items[index].y = y + padding;
            }
            x += w;
            shelf = std::max(shelf, h);
            ++placed;
        }
        return placed;
    };

    std::vector<size_t> todo = order;
    while (!todo.empty())
    {
        // The padded area is a lower bound for the page size and saves trial runs on pages that
        // are surely too small.
        long long area = 0;
        for (size_t index : todo)
            area += static_cast<long long>(items[index].width + 2 * padding) * (items[index].height + 2 * padding);
        // Smallest power-of-two page (wide before tall) that takes everything
        // left; else the largest page, filled as far as it goes.
        int chosenW = maxSide, chosenH = maxSide;
        bool all = false;
        // Tries 16x16, 32x16, 32x32, 64x32 and so on. The inner break leaves only the loop over
        // heights, so the flag has to stop the outer one.
        for (int side = 16; side <= maxSide && !all; side *= 2)
            for (int h : {side / 2, side})
            {
                if (h < 16 || static_cast<long long>(side) * h < area)
                    continue;
                if (shelfPack(todo, side, h, false, 0) == todo.size())
                {
                    chosenW = side;
                    chosenH = h;
                    all = true;
                    break;
                }
            }
        // Read before the page is added, so it is the index the new page will get.
        const int page = static_cast<int>(pages.size());
        // Repeats the run with the chosen size, this time storing the places; the same input gives
        // the same layout as the trial.
        const size_t placed = shelfPack(todo, chosenW, chosenH, true, page);
        // Without progress the loop would never end.
        if (placed == 0)
            return false;
        pages.push_back({chosenW, chosenH});
        // Drops the items just placed; the rest keep their order for the next page.
        todo.erase(todo.begin(), todo.begin() + static_cast<long>(placed));
    }
    return true;
}

namespace
{
// A region of an atlas: its SVG, opened and measured, is drawn straight into
// its place on the page once the regions are packed.
struct Region
{
    // The name written to the atlas list; it should occur once in a collection.
    std::string name;
    // Names the source in messages, since drawing happens long after the file was read.
    std::string label;
    // Kept open from measuring until drawing. Being a unique_ptr, it also means a Region can be
    // moved but not copied.
    SvgHandle svg;
    // Pixel size taken from the viewBox, without the packing padding.
    int width = 0;
    int height = 0;
};

// Opens the SVG text of a region; false (with a message) when it is broken.
bool openRegion(const std::string& name, const std::string& svgText, const std::string& label, Region& region)
{
    region.name = name;
    region.label = label;
    region.svg = openSvg(svgText, label, region.width, region.height);
    return region.svg != nullptr;
}

// Template instances of a collection's Templates.xml:
//   <Template Source="button.tsvg" Region="button_${state}" States="normal hover pressed disabled"
//             W="240" H="56" Fill="#F2B33D" .../>
// Every attribute other than Source, Region and States is a variable; a
// variable whose value is a "#RRGGBB" colour is turned into the state's
// colour.  Each state also sets ${state}, ${dy} (2 when pressed) and
// ${opacity} (0.6 when disabled).
bool expandTemplates(const fs::path& folder, std::vector<Region>& regions)
{
    // Templates are optional, so a folder without the list succeeds and adds nothing.
    const fs::path list = folder / "Templates.xml";
    if (!fs::exists(list))
        return true;
    std::vector<XmlElement> elements;
    if (!readXmlElements(list, elements))
    {
        fail(list.string() + ": cannot read");
        return false;
    }
    for (const XmlElement& element : elements)
    {
        if (element.name != "Template")
            continue;
        std::string source;
        const std::string sourceName = element.get("Source");
        if (!readTextFile(folder / sourceName, source))
        {
            fail((folder / sourceName).string() + ": cannot read template");
            return false;
        }
        // Split at spaces; empty pieces are dropped, so two spaces in a row do not make a nameless
        // state.
        std::vector<std::string> states;
        {
            std::string all = element.get("States", "normal");
            size_t pos = 0;
            while (pos < all.size())
            {
                size_t space = all.find(' ', pos);
                if (space == std::string::npos)
                    space = all.size();
                if (space > pos)
                    states.push_back(all.substr(pos, space - pos));
                pos = space + 1;
            }
        }
        for (const std::string& state : states)
        {
            // Built anew for each state, because the colours must be derived from the original
            // attributes and not from the previous state's.
            std::map<std::string, std::string> variables;
            for (const auto& [key, value] : element.attributes)
                if (key != "Source" && key != "Region" && key != "States")
                    variables[key] = stateColour(value, state);
            // Set after the attributes, so these three win over attributes of the same name.
            variables["state"] = state;
            variables["dy"] = state == "pressed" ? "2" : "0";
            variables["opacity"] = state == "disabled" ? "0.6" : "1";
            std::string name;
            std::string svg;
            const std::string label = (folder / sourceName).string() + " (" + state + ")";
            // The region name is expanded with the same variables as the drawing. Without ${state}
            // in it, several states would yield one name, which buildAtlases reports as a
            // duplicate.
            if (!expandTemplate(element.get("Region"), variables, name, label) ||
                !expandTemplate(source, variables, svg, label))
                return false;
            Region region;
            if (!openRegion(name, svg, label, region))
                return false;
            regions.push_back(std::move(region));
        }
    }
    return true;
}

// The relative path from the folder of file "from" to file "to" (both
// relative to the assets folder, "/" separators).
std::string relativeFrom(const std::string& from, const std::string& to)
{
    // From "atlases/ui.xml" to "atlases/ui_0.png" gives "ui_0.png"; from "skins/ui.xml" it gives
    // "../atlases/ui_0.png". Only the text of the paths is used, not the disk.
    return fs::path(to).lexically_relative(fs::path(from).parent_path()).generic_string();
}
} // namespace

// Makes one atlas for each folder directly inside the art folder. A missing art folder counts as
// success. A result of false means something failed, though files of other collections may have
// been written.
bool buildAtlases(const fs::path& artFolder, const fs::path& assetsFolder)
{
    std::error_code error;
    if (!fs::is_directory(artFolder, error))
        return true;
    // Further list files wanted for a collection, by its name; several Atlas elements with one
    // Name add up.
    std::map<std::string, std::vector<std::string>> extraFiles;
    if (fs::exists(artFolder / "Atlases.xml"))
    {
        std::vector<XmlElement> elements;
        if (!readXmlElements(artFolder / "Atlases.xml", elements))
        {
            fail("Atlases.xml: cannot read");
            return false;
        }
        for (const XmlElement& element : elements)
            if (element.name == "Atlas" && element.has("Name") && element.has("Also"))
                extraFiles[element.get("Name")].push_back(element.get("Also"));
    }

    std::vector<std::string> collections;
    for (const auto& entry : fs::directory_iterator(artFolder))
        if (entry.is_directory())
            collections.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order, so sorting keeps the order of work and messages
    // the same between runs.
    std::sort(collections.begin(), collections.end());

    bool ok = true;
    // One page's storage serves every page of every collection.
    Picture page;
    for (const std::string& collection : collections)
    {
        const fs::path folder = artFolder / collection;
        std::vector<Region> regions;
        for (const std::string& file : listFilesSorted(folder))
        {
            // Takes only SVG files lying directly in the collection's folder.
            if (file.find('/') != std::string::npos || fs::path(file).extension() != ".svg")
                continue;
            std::string text;
            Region region;
            if (!readTextFile(folder / file, text) ||
                !openRegion(fs::path(file).stem().string(), text, (folder / file).string(), region))
            {
                // The bad file is left out and the others still go on, so their errors show up in
                // the same run.
                ok = false;
                continue;
            }
            regions.push_back(std::move(region));
        }
        if (!expandTemplates(folder, regions))
        {
            ok = false;
            continue;
        }
        // Puts equal names side by side for the check below, and settles the order of the list
        // entries and of equally sized items in packing.
        std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.name < b.name; });
        for (size_t i = 1; i < regions.size(); ++i)
            if (regions[i].name == regions[i - 1].name)
            {
                fail(collection + ": region " + regions[i].name + " is defined twice");
                ok = false;
            }
        if (regions.empty())
            continue;

        // Item i belongs to region i throughout; nothing may reorder either list from here on.
        std::vector<PackItem> items(regions.size());
        for (size_t i = 0; i < regions.size(); ++i)
        {
            items[i].width = regions[i].width;
            items[i].height = regions[i].height;
        }
        std::vector<PackPage> pages;
        // Padding of 2 leaves at least 4 pixels between neighbours and 2 at the page edge.
        if (!packRectangles(items, 2, 2048, pages))
        {
            fail(collection + ": a region does not fit on a 2048x2048 page");
            ok = false;
            continue;
        }
        std::vector<std::string> pageFiles;
        for (size_t p = 0; p < pages.size(); ++p)
        {
            page.resize(pages[p].width, pages[p].height);
            for (size_t i = 0; i < regions.size(); ++i)
                if (items[i].page == static_cast<int>(p) &&
                    !drawSvg(regions[i].svg.get(), regions[i].label, page, items[i].x, items[i].y, items[i].width,
                             items[i].height))
                    ok = false;
            // The number is the page index that the entries refer to, as in "atlases/ui_0.png".
            const std::string pageFile = "atlases/" + collection + "_" + std::to_string(p) + ".png";
            if (!writePicture(assetsFolder / pageFile, page))
            {
                fail(pageFile + ": cannot write");
                ok = false;
            }
            pageFiles.push_back(pageFile);
        }

        // Each list describes the same pages and regions; looking up a collection without extra
        // files simply yields an empty list.
        std::vector<std::string> collectionFiles{"atlases/" + collection + ".xml"};
        for (const std::string& extra : extraFiles[collection])
            collectionFiles.push_back(extra);
        for (const std::string& collectionFile : collectionFiles)
        {
            // An existing file is never overwritten, so the lists must not be left over from an
            // earlier run.
            if (fs::exists(assetsFolder / collectionFile))
            {
                fail(collectionFile + " is made twice (data/assets holds it too?)");
                ok = false;
                continue;
            }
            std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AtlasTextureCollection>\n";
            // Page paths are relative to the list that names them, so the text is built separately
            // for each list.
            for (const std::string& pageFile : pageFiles)
                xml += "\t<a f=\"" + xmlEscape(relativeFrom(collectionFile, pageFile)) + "\"/>\n";
            for (size_t i = 0; i < regions.size(); ++i)
            {
                const PackItem& item = items[i];
                // The rectangle is left, top, right, bottom, with the last two just outside the
                // region: a 32x32 region at (2, 2) gives "2 2 34 34".
                xml += "\t<t n=\"" + xmlEscape(regions[i].name) + "\" i=\"" + std::to_string(item.page) + "\" r=\"" +
                       std::to_string(item.x) + " " + std::to_string(item.y) + " " +
                       std::to_string(item.x + item.width) + " " + std::to_string(item.y + item.height) + "\"/>\n";
            }
            xml += "</AtlasTextureCollection>\n";
            if (!writeText(assetsFolder / collectionFile, xml))
            {
                fail(collectionFile + ": cannot write");
                ok = false;
            }
        }
        std::printf("atlas %s: %zu regions on %zu page(s)\n", collection.c_str(), regions.size(), pages.size());
    }
    return ok;
}

// Renders each SVG to a file of its own below the given folder, keeping its path relative to the
// images folder. A failure skips that file but not the rest.
bool buildImages(const fs::path& imagesFolder, const fs::path& assetsFolder, const std::string& into)
{
    bool ok = true;
    // Each picture is drawn into the storage of the one before.
    Picture picture;
    for (const std::string& file : listFilesSorted(imagesFolder))
    {
        if (fs::path(file).extension() != ".svg")
            continue;
        // The four characters removed are the ".svg" just checked. "icon.svg" becomes "icon.png",
        // while "sky.jpg.svg" becomes "sky.jpg", so the inner ending picks the output name.
        std::string target = file.substr(0, file.size() - 4);
        if (fs::path(target).extension() != ".jpg")
            target += ".png";
        std::string text;
        if (!readTextFile(imagesFolder / file, text) || !renderSvg(text, (imagesFolder / file).string(), picture))
        {
            ok = false;
            continue;
        }
        const fs::path out = assetsFolder / into / target;
        // Catches a target already present, including one written earlier in this loop, before it
        // could be replaced.
        if (fs::exists(out))
        {
            fail(into + "/" + target + " is made twice (data/assets holds it too?)");
            ok = false;
            continue;
        }
        if (!writePicture(out, picture))
        {
            fail(into + "/" + target + ": cannot write");
            ok = false;
        }
    }
    return ok;
}
} // namespace datagen
