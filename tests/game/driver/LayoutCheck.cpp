#include "tests/game/driver/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <tuple>

#include "engine/content/AtlasTexture.h"
#include "engine/core/Utf8.h"
#include "engine/gui/NineGridSpriteNode.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/RenderEntry.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SpriteNode.h"
#include "game/objects/ObjectDamNode.h"
#include "game/objects/ObjectDamTreeNode.h"
#include "tests/game/driver/DataCheck.h"
#include "tests/game/driver/GameDriver.h"
#include "game/level/NodeParts.h"

using namespace ketra;

namespace game::test
{
namespace
{
SScreenBox boundsBox(const scene::CBaseNode* node)
{
    core::vector3df corners[4];
    const core::vector3df bounds = node->getBounds();
    corners[1].x = corners[2].x = bounds.x;
    corners[2].y = corners[3].y = bounds.y;
    SScreenBox box;
    for (u32 i = 0; i < 4; ++i)
    {
        node->getAbsoluteTransformation().transformVector(corners[i]);
        box.left = i == 0 ? corners[i].x : std::min(box.left, corners[i].x);
        box.right = i == 0 ? corners[i].x : std::max(box.right, corners[i].x);
        box.top = i == 0 ? corners[i].y : std::min(box.top, corners[i].y);
        box.bottom = i == 0 ? corners[i].y : std::max(box.bottom, corners[i].y);
    }
    return box;
}

void add(SScreenBox& to, const SScreenBox& box)
{
    if (box.empty())
        return;
    if (to.empty())
    {
        to = box;
        return;
    }
    to.left = std::min(to.left, box.left);
    to.top = std::min(to.top, box.top);
    to.right = std::max(to.right, box.right);
    to.bottom = std::max(to.bottom, box.bottom);
}

// The node's absolute transformation made current down from its root, as a
// frame would make it (hidden ancestors included).
void refreshFromRoot(scene::CBaseNode* node)
{
    std::vector<scene::CBaseNode*> chain;
    for (scene::CBaseNode* n = node; n; n = n->getParent())
        chain.push_back(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->updateAbsoluteTransformation();
}

struct SNamedBox
{
    std::string name;
    SScreenBox box;
    bool ellipse = false; // drawn as the ellipse inside the box
};

std::string describe(const std::string& a, const std::string& b, const SScreenBox& shared)
{
    std::ostringstream line;
    line << a << " overlaps " << b << " by " << static_cast<int>(shared.right - shared.left) << "x"
         << static_cast<int>(shared.bottom - shared.top);
    return line.str();
}

// "(left,top)-(right,bottom)" of a box, in whole pixels.
std::string corners(const SScreenBox& box)
{
    auto whole = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
    return "(" + whole(box.left) + "," + whole(box.top) + ")-(" + whole(box.right) + "," + whole(box.bottom) + ")";
}

void checkPairs(const std::vector<SNamedBox>& these, const std::vector<SNamedBox>& those, const std::string& prefix,
                std::vector<std::string>& problems)
{
    for (const SNamedBox& a : these)
        for (const SNamedBox& b : those)
        {
            const SScreenBox shared = a.box.overlap(b.box);
            if (!shared.empty())
                problems.push_back(prefix + describe(a.name, b.name, shared));
        }
}

// The level number of "scenes/Scene" + N + ".kscn"; 0 for other files.
int levelOf(const std::string& file)
{
    const std::string head = "scenes/Scene", tail = ".kscn";
    if (file.size() <= head.size() + tail.size() || file.compare(0, head.size(), head) != 0 ||
        file.compare(file.size() - tail.size(), tail.size(), tail) != 0)
        return 0;
    const std::string digits = file.substr(head.size(), file.size() - head.size() - tail.size());
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return 0;
    return std::atoi(digits.c_str());
}
// The number a level node's name starts with (its path point); -1 without.
int pointOf(const scene::CBaseNode* node)
{
    const std::string name = node->getName().getText().c_str();
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    return digits == 0 ? -1 : std::atoi(name.substr(0, digits).c_str());
}

// The edges of a level's path graph file, as pairs of point ids.
std::vector<std::pair<int, int>> graphEdges(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    std::vector<std::pair<int, int>> edges;
    const std::regex edge("<edge ID1=\"([0-9]+)\" ID2=\"([0-9]+)\"");
    for (std::sregex_iterator it(xml.begin(), xml.end(), edge), end; it != end; ++it)
        edges.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return edges;
}

// The points of a level's path graph file where enemies enter.
std::vector<int> enemyEntries(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    std::vector<int> entries;
    const std::regex entry("<enemyP point=\"([0-9]+)\"");
    for (std::sregex_iterator it(xml.begin(), xml.end(), entry), end; it != end; ++it)
        entries.push_back(std::stoi((*it)[1]));
    return entries;
}

// The box an enemy's figure, health bar and shadow take standing on a point
// (every enemy's figure is 48x56 with its feet on the point).
SScreenBox enemyFigureAt(const core::vector3df& point)
{
    return {point.x - 24, point.y - 64, point.x + 24, point.y + 6};
}

// The number value of an attribute in an SVG element's text; `fallback`
// when it has none.
f32 attribute(const std::string& element, const char* name, f32 fallback = 0)
{
    const std::regex value(std::string("[ \"]") + name + "=\"(-?[0-9.]+)\"");
    std::smatch found;
    return std::regex_search(element, found, value) ? std::stof(found[1]) : fallback;
}

// The box of one SVG shape (ellipse, circle, rect, or a path or polygon of
// absolute coordinates), in its own coordinates.
SScreenBox shapeBox(const std::string& element)
{
    if (element.rfind("<ellipse", 0) == 0 || element.rfind("<circle", 0) == 0)
    {
        const f32 cx = attribute(element, "cx"), cy = attribute(element, "cy");
        const f32 rx = attribute(element, "rx", attribute(element, "r")),
                  ry = attribute(element, "ry", attribute(element, "r"));
        return {cx - rx, cy - ry, cx + rx, cy + ry};
    }
    if (element.rfind("<rect", 0) == 0)
    {
        const f32 x = attribute(element, "x"), y = attribute(element, "y");
        return {x, y, x + attribute(element, "width"), y + attribute(element, "height")};
    }
    std::smatch points;
    if (!std::regex_search(element, points, std::regex(" (?:d|points)=\"([^\"]*)\"")))
        return {};
    const std::string text = points[1];
    const std::regex pair("(-?[0-9.]+)[ ,](-?[0-9.]+)");
    SScreenBox box;
    bool first = true;
    for (std::sregex_iterator it(text.begin(), text.end(), pair), end; it != end; ++it)
    {
        const f32 x = std::stof((*it)[1]), y = std::stof((*it)[2]);
        if (first)
            box = {x, y, x, y};
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
        first = false;
    }
    return box;
}

// The things drawn into a level's ground picture that stand out of it as
// things of the map (rocks, trees, stumps, flowers, banners): each group
// placed by a translation or drawn where its shapes say, and each stone
// ellipse.  Read from the picture's
// SVG source; none when the level's ground has none.
std::vector<SNamedBox> groundDecorations(const std::filesystem::path& svg)
{
    std::vector<SNamedBox> found;
    std::ifstream in(svg);
    const std::regex placed(
        "^\\s*<g transform=\"translate\\((-?[0-9.]+)[ ,](-?[0-9.]+)\\)(?: scale\\(([0-9.]+)\\))?\">(.*)</g>");
    const std::regex shape("<(?:ellipse|circle|rect|path|polygon)[^>]*>");
    const std::regex stone("^\\s*(<ellipse[^>]*fill=\"(?:#A79E8B|url\\(#r\\))\"[^>]*>)");
    const std::regex grouped("^\\s*<g>(.*)</g>");
    std::string line;
    while (std::getline(in, line))
    {
        std::smatch match;
        if (std::regex_search(line, match, grouped))
        {
            // A group drawn where its shapes' own coordinates put it.
            const std::string inside = match[1];
            SScreenBox box;
            for (std::sregex_iterator it(inside.begin(), inside.end(), shape), end; it != end; ++it)
                add(box, shapeBox(it->str()));
            if (!box.empty())
                found.push_back({"the ground's decoration at " + std::to_string(static_cast<int>(box.left)) + "," +
                                     std::to_string(static_cast<int>(box.top)),
                                 box});
        }
        else if (std::regex_search(line, match, placed))
        {
            const f32 x = std::stof(match[1]), y = std::stof(match[2]);
            const f32 scale = match[3].matched ? std::stof(match[3]) : 1.0f;
            const std::string inside = match[4];
            SScreenBox box;
            for (std::sregex_iterator it(inside.begin(), inside.end(), shape), end; it != end; ++it)
                add(box, shapeBox(it->str()));
            if (box.empty())
                continue;
            found.push_back(
                {"the ground's decoration at " + std::to_string(static_cast<int>(x)) + "," +
                     std::to_string(static_cast<int>(y)),
                 {x + box.left * scale, y + box.top * scale, x + box.right * scale, y + box.bottom * scale}});
        }
        else if (std::regex_search(line, match, stone))
        {
            const SScreenBox box = shapeBox(match[1]);
            found.push_back({"the ground's rock at " + std::to_string(static_cast<int>((box.left + box.right) / 2)) +
                                 "," + std::to_string(static_cast<int>((box.top + box.bottom) / 2)),
                             box, true});
        }
    }
    return found;
}

// The SVG source of the level ground's picture: "../images/levels/levelN.jpg"
// is drawn from images/levels/levelN.jpg.svg, a region "../name" of the
// level's atlas from art/level/name.svg.
std::filesystem::path groundSource(const std::filesystem::path& sources, const std::string& picture)
{
    const std::string up = "../";
    const std::string name = picture.rfind(up, 0) == 0 ? picture.substr(up.size()) : picture;
    if (name.find('/') != std::string::npos)
        return sources / (name + ".svg");
    return sources / "art" / "level" / (name + ".svg");
}

// The whole text of a file; empty when it cannot be read.
std::string fileText(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The picture a level's scene file (as the running game has it) lays under
// the level as its ground; empty when it has none.
std::string groundPicture(CGameDriver& game, const std::string& file)
{
    const std::string sceneText = fileText(game.workingFolder() / "assets" / file);
    std::smatch ground;
    if (!std::regex_search(sceneText, ground,
                           std::regex("Value=\"ground\"/>[^\n]*?Name=\"AtlasTexture\" Value=\"([^\"]*)\"")))
        return {};
    return ground[1];
}

// Water drawn into a level's ground picture: a river (a wide stroke along a
// path of lines and curves) or a pond (a filled rectangle or ellipse).
struct SWater
{
    std::vector<core::vector2df> line; // the river's course, finely cut
    f32 halfWidth = 0;
    SScreenBox area; // the pond's box
    bool ellipse = false;
};

// The points along an SVG path of absolute moves, lines and cubic curves
// (smooth ones included), each curve cut in 24 pieces.
std::vector<core::vector2df> pathPoints(const std::string& d)
{
    std::vector<core::vector2df> points;
    const std::regex token("([MLCS])|(-?[0-9.]+)");
    char command = 'M';
    std::vector<f32> numbers;
    core::vector2df at, lastControl;
    bool smoothable = false;
    auto flush = [&]() {
        const size_t need = command == 'C' ? 6 : command == 'S' ? 4 : 2;
        while (numbers.size() >= need)
        {
            if (command == 'M' || command == 'L')
            {
                at = {numbers[0], numbers[1]};
                points.push_back(at);
                smoothable = false;
            }
            else
            {
                core::vector2df c1, c2, to;
                if (command == 'C')
                    c1 = {numbers[0], numbers[1]}, c2 = {numbers[2], numbers[3]}, to = {numbers[4], numbers[5]};
                else
                {
                    c1 = smoothable ? at * 2.0f - lastControl : at;
                    c2 = {numbers[0], numbers[1]}, to = {numbers[2], numbers[3]};
                }
                for (int i = 1; i <= 24; ++i)
                {
                    const f32 t = static_cast<f32>(i) / 24.0f, u = 1 - t;
                    points.push_back(at * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + to * (t * t * t));
                }
                lastControl = c2;
                at = to;
                smoothable = true;
            }
            numbers.erase(numbers.begin(), numbers.begin() + static_cast<long>(need));
            if (command == 'M')
                command = 'L';
        }
    };
    for (std::sregex_iterator it(d.begin(), d.end(), token), end; it != end; ++it)
    {
        if ((*it)[1].matched)
        {
            flush();
            numbers.clear();
            command = (*it)[1].str()[0];
        }
        else
        {
            numbers.push_back(std::stof((*it)[2]));
            flush();
        }
    }
    return points;
}

// The rivers and ponds of a ground picture's SVG source, in the water's
// colour (#4FA3C7): strokes at least 20 px wide, filled rectangles and
// ellipses; with `frozenToo`, the frozen ones in the ice's colours as well.
std::vector<SWater> groundWater(const std::filesystem::path& svg, bool frozenToo = false)
{
    auto wet = [&](const std::string& shape, const char* attribute) {
        const std::string is = std::string(attribute) + "=\"";
        if (shape.find(is + "#4FA3C7\"") != std::string::npos)
            return true;
        return frozenToo && (shape.find(is + "#BFE3F2\"") != std::string::npos ||
                             shape.find(is + "url(#ice)\"") != std::string::npos);
    };
    std::vector<SWater> found;
    std::ifstream in(svg);
    std::string line;
    const std::regex element("<(path|rect|ellipse)[^>]*>");
    while (std::getline(in, line))
        for (std::sregex_iterator it(line.begin(), line.end(), element), end; it != end; ++it)
        {
            const std::string shape = it->str();
            SWater water;
            if ((*it)[1] == "path" && wet(shape, "stroke"))
            {
                std::smatch d;
                water.halfWidth = attribute(shape, "stroke-width") / 2;
                if (water.halfWidth < 10 || !std::regex_search(shape, d, std::regex(" d=\"([^\"]*)\"")))
                    continue;
                water.line = pathPoints(d[1]);
            }
            else if ((*it)[1] != "path" && wet(shape, "fill"))
            {
                water.area = shapeBox(shape);
                water.ellipse = (*it)[1] == "ellipse";
            }
            else
                continue;
            found.push_back(water);
        }
    return found;
}

bool inWater(const std::vector<SWater>& waters, const core::vector2df& p)
{
    for (const SWater& water : waters)
    {
        if (!water.line.empty())
        {
            for (size_t i = 1; i < water.line.size(); ++i)
            {
                const core::vector2df a = water.line[i - 1], way = water.line[i] - a;
                const f32 length2 = way.x * way.x + way.y * way.y;
                f32 t = length2 > 0 ? ((p.x - a.x) * way.x + (p.y - a.y) * way.y) / length2 : 0;
                t = std::clamp(t, 0.0f, 1.0f);
                const core::vector2df nearest = a + way * t;
                const f32 dx = p.x - nearest.x, dy = p.y - nearest.y;
                if (dx * dx + dy * dy < water.halfWidth * water.halfWidth)
                    return true;
            }
            continue;
        }
        const SScreenBox& box = water.area;
        if (water.ellipse)
        {
            const f32 rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
            if (rx <= 0 || ry <= 0)
                continue;
            const f32 x = (p.x - (box.left + rx)) / rx, y = (p.y - (box.top + ry)) / ry;
            if (x * x + y * y < 1)
                return true;
        }
        else if (p.x > box.left && p.x < box.right && p.y > box.top && p.y < box.bottom)
            return true;
    }
    return false;
}

// Whether the segment from a to b passes through the box (Liang-Barsky).
bool crosses(const core::vector3df& a, const core::vector3df& b, const SScreenBox& box)
{
    f32 from = 0, to = 1;
    const f32 dx = b.x - a.x, dy = b.y - a.y;
    const f32 p[4] = {-dx, dx, -dy, dy};
    const f32 q[4] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
    for (int i = 0; i < 4; ++i)
    {
        if (p[i] == 0)
        {
            if (q[i] < 0)
                return false;
            continue;
        }
        const f32 t = q[i] / p[i];
        if (p[i] < 0)
            from = std::max(from, t);
        else
            to = std::min(to, t);
    }
    return from < to;
}
} // namespace

SScreenBox SScreenBox::overlap(const SScreenBox& other) const
{
    SScreenBox shared{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                      std::min(bottom, other.bottom)};
    return shared.empty() ? SScreenBox() : shared;
}

SScreenBox drawnBox(scene::CBaseNode* node)
{
    SScreenBox box;
    if (!node)
        return box;
    const bool visible = node->isVisible();
    node->setVisible(true);
    refreshFromRoot(node);
    scene::RenderList list;
    node->collectRenderList(list);
    for (u32 i = 0; i < list.size(); ++i)
    {
        scene::CBaseNode* drawn = list[i].node;
        if (const auto* sprite = scene::nodeCast<scene::CSpriteNode>(drawn))
        {
            const video::SVertex* quad = sprite->getQuad();
            SScreenBox quadBox{quad[0].pos.x, quad[0].pos.y, quad[0].pos.x, quad[0].pos.y};
            for (u32 c = 1; c < 4; ++c)
            {
                quadBox.left = std::min(quadBox.left, quad[c].pos.x);
                quadBox.right = std::max(quadBox.right, quad[c].pos.x);
                quadBox.top = std::min(quadBox.top, quad[c].pos.y);
                quadBox.bottom = std::max(quadBox.bottom, quad[c].pos.y);
            }
            add(box, quadBox);
        }
        else if (scene::nodeCast<scene::CNineGridSpriteNode>(drawn))
            add(box, boundsBox(drawn));
    }
    if (box.empty())
        box = boundsBox(node);
    node->setVisible(visible);
    return box;
}

std::vector<std::string> checkLevelLayouts(CGameDriver& game, const std::filesystem::path& dataSources)
{
    std::vector<SNamedBox> hud, counters, dialog;
    SNamedBox buildMenu;
    const std::string interfaceFile = "scenes/Interface.kscn";

    auto check = [&](const std::string& file, scene::CBaseNode* root) {
        std::vector<std::string> problems;
        auto part = [&](const std::string& path) -> scene::CBaseNode* {
            scene::CBaseNode* node = root;
            size_t from = 0;
            while (node && from <= path.size())
            {
                const size_t to = std::min(path.find('/', from), path.size());
                node = node->findChild(core::NameId(path.substr(from, to - from).c_str()), 1);
                from = to + 1;
            }
            if (!node)
                problems.push_back(file + ": " + path + " is missing");
            return node;
        };
        if (file == interfaceFile)
        {
            for (const char* name : {"food_icon", "food_text", "gold_icon", "gold_text", "wood_icon", "wood_text"})
                if (scene::CBaseNode* node = part(name))
                    counters.push_back({name, drawnBox(node)});
            hud = counters;
            for (const char* name : {"task_panel", "timing_gold", "level_text", "menu_button", "delete_tutorial"})
                if (scene::CBaseNode* node = part(name))
                    hud.push_back({name, drawnBox(node)});
            if (scene::CBaseNode* node = part("active_panel/bg"))
                buildMenu = {"the build menu", drawnBox(node)};
            for (const char* name :
                 {"tutorial/ppl/teacher", "tutorial/bubble", "tutorial_right/ppl/teacher", "tutorial_right/bubble"})
                if (scene::CBaseNode* node = part(name))
                    dialog.push_back({name, drawnBox(node)});
            // The objectives' tick boxes lie inside the panel's inner frame,
            // 18 px in from its sides and 16 px from its top and bottom.
            if (scene::CBaseNode* panel = part("task_panel"))
            {
                SScreenBox inner = drawnBox(panel);
                inner = {inner.left + 18, inner.top + 16, inner.right - 18, inner.bottom - 16};
                for (const char* name : {"task1/m", "task2/m", "task3/m"})
                    if (scene::CBaseNode* mark = part(name))
                    {
                        const SScreenBox box = drawnBox(mark);
                        if (box.left < inner.left || box.top < inner.top || box.right > inner.right ||
                            box.bottom > inner.bottom)
                            problems.push_back(file + ": " + name + " leaves the inner frame of task_panel");
                    }
            }
            // The field tooltip's texts keep 8 px inside its bubble's body
            // (the picture less its 2 px rim and the shadow below and right).
            if (scene::CBaseNode* bubble = part("focus_bubble"))
            {
                SScreenBox body = drawnBox(bubble);
                body = {body.left + 2 + 8, body.top + 2 + 8, body.right - 6 - 8, body.bottom - 12 - 8};
                for (const char* name : {"focus_bubble/title", "focus_bubble/title_mid", "focus_bubble/inc_text",
                                         "focus_bubble/inc_count_text"})
                    if (scene::CBaseNode* text = part(name))
                    {
                        const SScreenBox box = boundsBox(text);
                        if (box.left < body.left || box.top < body.top || box.right > body.right ||
                            box.bottom > body.bottom)
                            problems.push_back(file + ": " + name + " comes closer than 8 px to its bubble's edge");
                    }
            }
            checkPairs({buildMenu}, counters, file + ": ", problems);
            checkPairs(dialog, hud, file + ": ", problems);
            return problems;
        }
        const int level = levelOf(file);
        scene::CBaseNode* levelRoot = part("Scene");
        if (!levelRoot)
            return problems;
        std::vector<SNamedBox> things, shownInPlay;
        for (const char* group : {"castle", "buildings", "fields", "objects", "resource", "altars"})
            if (scene::CBaseNode* nodes = levelRoot->findChild(core::NameId(group), 1))
                for (u32 i = 0; i < nodes->getChildCount(); ++i)
                {
                    scene::CBaseNode* thing = nodes->getChild(i);
                    const std::string name = std::string(group) + "/" + thing->getName().getText().c_str();
                    things.push_back({name, drawnBox(thing)});
                    // What the thing shows over the map in play: the pins of
                    // the workers ordered to it and its sign of a refused
                    // order, an altar's charging bar and its spell buttons.
                    const auto* control = scene::nodeCast<scene::CControlNode>(thing);
                    for (const char* part : {"g1", "g2", "g3", "n1", "timing", "speedButton", "growButton",
                                             "attackButton"})
                        if (scene::CBaseNode* shown = templatePart(control, part))
                            shownInPlay.push_back({name + "/" + part, drawnBox(shown)});
                }
        // The level's own pictures over its ground (a ford, a great tree),
        // and those its script shows ("tutorial": a ship, a lift), hidden
        // ones as they show when revealed.
        for (u32 i = 0; i < levelRoot->getChildCount(); ++i)
        {
            scene::CBaseNode* picture = levelRoot->getChild(i);
            const std::string name = picture->getName().getText().c_str();
            static const std::set<std::string> notPictures = {"ground",    "positions", "artefact", "castle",
                                                              "buildings", "fields",    "objects",  "resource",
                                                              "altars",    "enemyController", "warriorController"};
            if (notPictures.count(name))
                continue;
            if (name == "tutorial")
                for (u32 k = 0; k < picture->getChildCount(); ++k)
                    things.push_back({name + "/" + picture->getChild(k)->getName().getText().c_str(),
                                      drawnBox(picture->getChild(k))});
            else
                things.push_back({name, drawnBox(picture)});
        }
        checkPairs(things, hud, file + ": ", problems);
        checkPairs(shownInPlay, hud, file + ": ", problems);
        // Each building and build place shows whole.
        std::vector<SNamedBox> places;
        for (const SNamedBox& thing : things)
            if (thing.name.rfind("buildings/", 0) == 0)
                places.push_back(thing);
        for (size_t i = 0; i < places.size(); ++i)
            checkPairs({places[i]}, std::vector<SNamedBox>(places.begin() + i + 1, places.end()), file + ": ",
                       problems);
        if (level == 1 || level == 2)
        {
            checkPairs(dialog, things, file + ": ", problems);
            checkPairs(dialog, shownInPlay, file + ": ", problems);
        }

        std::map<int, core::vector3df> points;
        if (scene::CBaseNode* positions = levelRoot->findChild(core::NameId("positions"), 1))
            for (u32 i = 0; i < positions->getChildCount(); ++i)
                if (pointOf(positions->getChild(i)) >= 0)
                    points[pointOf(positions->getChild(i))] = positions->getChild(i)->getPosition();
        const std::filesystem::path graph =
            game.workingFolder() / "assets" / "scenes" / ("Level" + std::to_string(level) + "Graph.xml");

        // The enemies come in where the player sees them.
        std::vector<SNamedBox> entries;
        for (int point : enemyEntries(graph))
            if (points.count(point))
                entries.push_back(
                    {"the enemies' entry at point " + std::to_string(point), enemyFigureAt(points[point])});
        checkPairs(entries, hud, file + ": ", problems);

        // The ground's own rocks and trees stay out from under the HUD.
        if (!dataSources.empty())
        {
            if (const std::string ground = groundPicture(game, file); !ground.empty())
            {
                const std::filesystem::path svg = groundSource(dataSources, ground);
                if (!std::filesystem::exists(svg))
                    problems.push_back(file + ": the ground's source " + svg.string() + " is missing");
                checkPairs(groundDecorations(svg), hud, file + ": ", problems);
            }
        }

        // Walkers keep out of a grove's crowns unless they go to the grove.
        const auto edges = graphEdges(graph);
        if (scene::CBaseNode* fields = levelRoot->findChild(core::NameId("fields"), 1))
            for (u32 i = 0; i < fields->getChildCount(); ++i)
            {
                auto* grove = scene::nodeCast<scene::CControlNode>(fields->getChild(i));
                if (!grove || std::string(grove->getTemplateName().getText().c_str()) != "tree_field")
                    continue;
                // The crowns: the picture less its trunks and shadow below.
                SScreenBox crowns = drawnBox(grove);
                crowns.bottom -= (crowns.bottom - crowns.top) * 0.35f;
                // A grove on the way to further points is walked through.
                const long ways = std::count_if(edges.begin(), edges.end(), [&](const std::pair<int, int>& edge) {
                    return edge.first == pointOf(grove) || edge.second == pointOf(grove);
                });
                if (ways > 1)
                    problems.push_back(file + ": walkers on their way on pass through the crowns of fields/" +
                                       grove->getName().getText().c_str());
                for (const auto& [one, other] : edges)
                {
                    if (one == pointOf(grove) || other == pointOf(grove) || !points.count(one) || !points.count(other))
                        continue;
                    if (crosses(points[one], points[other], crowns))
                        problems.push_back(file + ": the path from point " + std::to_string(one) + " to " +
                                           std::to_string(other) + " runs through the crowns of fields/" +
                                           grove->getName().getText().c_str());
                }
            }

        // A wooden bridge runs along the road it carries: each path through
        // the middle of its picture follows the picture's longer side.
        if (scene::CBaseNode* objects = levelRoot->findChild(core::NameId("objects"), 1))
            for (u32 i = 0; i < objects->getChildCount(); ++i)
            {
                auto* bridge = scene::nodeCast<scene::CControlNode>(objects->getChild(i));
                const std::string look = bridge ? bridge->getTemplateName().getText().c_str() : "";
                if (look != "bridge3" && look != "bridge3_v")
                    continue;
                const SScreenBox box = drawnBox(bridge);
                const bool acrossTheScreen = box.right - box.left >= box.bottom - box.top;
                const core::vector3df middle((box.left + box.right) / 2, (box.top + box.bottom) / 2, 0);
                for (const auto& [one, other] : edges)
                {
                    if (!points.count(one) || !points.count(other))
                        continue;
                    const core::vector3df from = points[one];
                    const core::vector3df way = points[other] - from;
                    const f32 length = std::sqrt(way.x * way.x + way.y * way.y);
                    if (length <= 0)
                        continue;
                    // How far the middle lies from the path, and whether it
                    // lies beside the path rather than past one of its ends.
                    const f32 along = ((middle.x - from.x) * way.x + (middle.y - from.y) * way.y) / length;
                    const f32 aside = std::fabs((middle.x - from.x) * way.y - (middle.y - from.y) * way.x) / length;
                    if (along < 0 || along > length || aside > 12)
                        continue;
                    if (acrossTheScreen != (std::fabs(way.x) >= std::fabs(way.y)))
                        problems.push_back(file + ": objects/" + bridge->getName().getText().c_str() + " (" + look +
                                           ") lies across the path from point " + std::to_string(one) + " to " +
                                           std::to_string(other));
                }
            }
        return problems;
    };
    return forEachFilledScene(game, check,
                              [&](const std::string& file) { return file == interfaceFile || levelOf(file) > 0; });
}

std::vector<std::string> checkMapThingOverlaps(CGameDriver& game, const std::vector<SMeantOverlap>& meant,
                                               float margin, const std::filesystem::path& dataSources)
{
    auto check = [&](const std::string& file, scene::CBaseNode* root) {
        std::vector<std::string> problems;
        const int level = levelOf(file);
        scene::CBaseNode* levelRoot = root->findChild(core::NameId("Scene"), 1);
        if (!levelRoot)
            return std::vector<std::string>{file + ": Scene is missing"};
        std::vector<SNamedBox> things;
        for (const char* group : {"castle", "buildings", "fields", "objects", "resource", "altars"})
            if (scene::CBaseNode* nodes = levelRoot->findChild(core::NameId(group), 1))
                for (u32 i = 0; i < nodes->getChildCount(); ++i)
                {
                    scene::CBaseNode* thing = nodes->getChild(i);
                    SScreenBox box = drawnBox(thing);
                    // An altar's charging bar shows below its stone in play.
                    if (scene::CBaseNode* bar = templatePart(scene::nodeCast<scene::CControlNode>(thing), "timing"))
                        add(box, drawnBox(bar));
                    things.push_back({std::string(group) + "/" + thing->getName().getText().c_str(), box});
                }
        auto meantFor = [&](const std::string& a, const std::string& b) {
            return std::find_if(meant.begin(), meant.end(), [&](const SMeantOverlap& m) {
                return m.level == level && ((a == m.one && b == m.other) || (a == m.other && b == m.one));
            });
        };
        for (size_t i = 0; i < things.size(); ++i)
            for (size_t k = i + 1; k < things.size(); ++k)
            {
                const SScreenBox shared = things[i].box.overlap(things[k].box);
                const bool covers = shared.right - shared.left > margin && shared.bottom - shared.top > margin;
                const auto pair = meantFor(things[i].name, things[k].name);
                if (covers && pair == meant.end())
                    problems.push_back(file + ": " +
                                       describe(things[i].name + " " + corners(things[i].box),
                                                things[k].name + " " + corners(things[k].box), shared));
                else if (!covers && pair != meant.end())
                    problems.push_back(file + ": " + things[i].name + " no longer stands on " + things[k].name +
                                       ", though " + pair->why);
            }
        // What stands on dry land keeps off the ponds (open or frozen),
        // bushes, rocks and trees drawn into the ground.
        if (const std::string ground = groundPicture(game, file); !ground.empty())
        {
            const std::filesystem::path svg = groundSource(dataSources, ground);
            const std::string shapes = fileText(svg);
            std::vector<SNamedBox> landmarks = groundDecorations(svg);
            const std::regex pond("<(?:ellipse|rect)[^>]*fill=\"(?:#4FA3C7|#BFE3F2)\"[^>]*>");
            for (std::sregex_iterator it(shapes.begin(), shapes.end(), pond), end; it != end; ++it)
            {
                const SScreenBox area = shapeBox(it->str());
                landmarks.push_back({"the ground's pond " + corners(area), area, it->str().rfind("<ellipse", 0) == 0});
            }
            const std::regex bush("<circle[^>]*fill=\"#5E8F2A\"[^>]*>");
            for (std::sregex_iterator it(shapes.begin(), shapes.end(), bush), end; it != end; ++it)
            {
                const SScreenBox area = shapeBox(it->str());
                landmarks.push_back({"the ground's bush " + corners(area), area, true});
            }
            for (const SNamedBox& landmark : landmarks)
                for (const SNamedBox& thing : things)
                {
                    if (thing.name.rfind("objects/", 0) == 0 || thing.name.rfind("resource/", 0) == 0)
                        continue;
                    // The thing less its rim, against the landmark: for an
                    // ellipse, the box's point nearest the ellipse's middle.
                    const SScreenBox inner{thing.box.left + margin, thing.box.top + margin,
                                           thing.box.right - margin, thing.box.bottom - margin};
                    const SScreenBox area = landmark.box;
                    if (inner.overlap(area).empty())
                        continue;
                    if (landmark.ellipse)
                    {
                        const f32 cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
                        const f32 rx = (area.right - area.left) / 2, ry = (area.bottom - area.top) / 2;
                        const f32 nx = (std::clamp(cx, inner.left, inner.right) - cx) / rx;
                        const f32 ny = (std::clamp(cy, inner.top, inner.bottom) - cy) / ry;
                        if (nx * nx + ny * ny >= 1)
                            continue;
                    }
                    problems.push_back(file + ": " + thing.name + " " + corners(thing.box) + " stands on " +
                                       landmark.name);
                }
        }
        for (const SMeantOverlap& m : meant)
            for (const char* name : {m.one, m.other})
                if (m.level == level && std::none_of(things.begin(), things.end(),
                                                     [&](const SNamedBox& thing) { return thing.name == name; }))
                    problems.push_back(file + ": " + name + ", meant to stand on another thing, is missing");
        return problems;
    };
    return forEachFilledScene(game, check, [](const std::string& file) { return levelOf(file) > 0; });
}

std::vector<std::string> wetRoads(const SRoadMap& map, const std::string& file)
{
    std::vector<std::string> problems;
    const std::vector<SWater> waters = groundWater(map.ground);
    for (const auto& [one, other] : map.roads)
    {
        if (!map.points.count(one) || !map.points.count(other))
            continue;
        // Between two gates of a teleport the walkers go inside, unseen.
        if (map.gates.count(one) && map.gates.count(other))
            continue;
        const SMapPoint from = map.points.at(one), to = map.points.at(other);
        const f32 length = std::hypot(to.x - from.x, to.y - from.y);
        const int steps = std::max(1, static_cast<int>(length / 4));
        // The first wet point with nothing over it, as the level starts and
        // once its obstacles are cleared, and the obstacle over the latter.
        std::optional<core::vector2df> wetAtStart, wetOnceCleared;
        std::string under;
        for (int k = 0; k <= steps; ++k)
        {
            const f32 t = static_cast<f32>(k) / static_cast<f32>(steps);
            const core::vector2df p(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
            if (!inWater(waters, p))
                continue;
            auto over = [&](const SScreenBox& box) {
                return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
            };
            if (std::any_of(map.crossings.begin(), map.crossings.end(), over))
                continue;
            const auto obstacle = std::find_if(map.clearedAway.begin(), map.clearedAway.end(),
                                               [&](const auto& named) { return over(named.second); });
            if (!wetAtStart && obstacle == map.clearedAway.end())
                wetAtStart = p;
            if (!wetOnceCleared && std::none_of(map.shownLater.begin(), map.shownLater.end(), over))
            {
                wetOnceCleared = p;
                under = obstacle == map.clearedAway.end() ? "" : obstacle->first;
            }
        }
        if (!wetAtStart && !wetOnceCleared)
            continue;
        const core::vector2df p = wetAtStart ? *wetAtStart : *wetOnceCleared;
        std::string when;
        if (!wetOnceCleared)
            when = " as the level starts";
        else if (!wetAtStart && !under.empty())
            when = " once " + under + " is cleared";
        problems.push_back(file + ": the road from point " + std::to_string(one) + " to " + std::to_string(other) +
                           " crosses water at " + std::to_string(static_cast<int>(p.x)) + "," +
                           std::to_string(static_cast<int>(p.y)) + " with no bridge" + when);
    }
    return problems;
}

std::vector<std::string> checkRoadsOverWater(CGameDriver& game, const std::filesystem::path& dataSources)
{
    auto check = [&](const std::string& file, scene::CBaseNode* root) {
        scene::CBaseNode* levelRoot = root->findChild(core::NameId("Scene"), 1);
        if (!levelRoot)
            return std::vector<std::string>{file + ": Scene is missing"};
        const std::string ground = groundPicture(game, file);
        if (ground.empty())
            return std::vector<std::string>{};
        SRoadMap map;
        map.ground = groundSource(dataSources, ground);
        if (scene::CBaseNode* positions = levelRoot->findChild(core::NameId("positions"), 1))
            for (u32 i = 0; i < positions->getChildCount(); ++i)
                if (pointOf(positions->getChild(i)) >= 0)
                {
                    const core::vector3df at = positions->getChild(i)->getPosition();
                    map.points[pointOf(positions->getChild(i))] = {at.x, at.y};
                }
        map.roads = graphEdges(game.workingFolder() / "assets" / "scenes" /
                               ("Level" + std::to_string(levelOf(file)) + "Graph.xml"));
        // A road crosses the ground's water only where a map object (a
        // bridge, mostly) or a bridge or ford the level draws for good lies
        // over it, or from one teleport gate to another.  A dam or a fallen
        // tree goes whole once cleared: the road must then cross on what
        // lies under it.
        if (scene::CBaseNode* objects = levelRoot->findChild(core::NameId("objects"), 1))
            for (u32 i = 0; i < objects->getChildCount(); ++i)
            {
                scene::CBaseNode* object = objects->getChild(i);
                // A hidden obstacle never covers the road; a hidden crossing
                // shows once the obstacle over it is cleared.
                if (scene::nodeCast<GObjectDamNode>(object) || scene::nodeCast<GObjectDamTreeNode>(object))
                {
                    if (object->isVisible())
                        map.clearedAway.emplace_back(std::string("objects/") + object->getName().getText().c_str(),
                                                     drawnBox(object));
                }
                else
                    (object->isVisible() ? map.crossings : map.shownLater).push_back(drawnBox(object));
                const auto* control = scene::nodeCast<scene::CControlNode>(object);
                if (control && std::string(control->getTemplateName().getText().c_str()) == "teleport_break")
                    map.gates.insert(pointOf(object));
            }
        for (u32 i = 0; i < levelRoot->getChildCount(); ++i)
        {
            auto* picture = scene::nodeCast<scene::CSpriteNode>(levelRoot->getChild(i));
            const scene::SAtlasTexture* look = picture ? picture->getAtlasTexture() : nullptr;
            const std::string name = look ? core::wideToUtf8(look->getContentName()).c_str() : "";
            if (name.find("bridge") != std::string::npos || name.find("ford") != std::string::npos)
                (picture->isVisible() ? map.crossings : map.shownLater).push_back(drawnBox(picture));
        }
        return wetRoads(map, file);
    };
    return forEachFilledScene(game, check, [](const std::string& file) { return levelOf(file) > 0; });
}
namespace
{
// A road drawn into a ground picture: one piece of a wide stroke in a road's
// colour (a move and the lines and curves after it), finely cut.
struct SDrawnRoad
{
    std::vector<core::vector2df> line;
    f32 halfWidth = 0;
};

// The roads of a ground picture's SVG source: the strokes at least 16 px
// wide in the colours of a dirt, a trodden snow or a stony road.
std::vector<SDrawnRoad> groundRoads(const std::filesystem::path& svg)
{
    std::vector<SDrawnRoad> found;
    const std::string text = fileText(svg);
    const std::regex element("<path[^>]*>");
    for (std::sregex_iterator it(text.begin(), text.end(), element), end; it != end; ++it)
    {
        const std::string shape = it->str();
        const bool road = shape.find("stroke=\"#C79A5B\"") != std::string::npos ||
                          shape.find("stroke=\"#B9A88F\"") != std::string::npos ||
                          shape.find("stroke=\"#B9CAD6\"") != std::string::npos;
        std::smatch d;
        const f32 halfWidth = attribute(shape, "stroke-width") / 2;
        if (!road || halfWidth < 8 || !std::regex_search(shape, d, std::regex(" d=\"([^\"]*)\"")))
            continue;
        const std::string moves = d[1];
        for (size_t from = moves.find('M'); from != std::string::npos;)
        {
            const size_t next = moves.find('M', from + 1);
            SDrawnRoad piece{pathPoints(moves.substr(from, next == std::string::npos ? next : next - from)), halfWidth};
            if (piece.line.size() > 1)
                found.push_back(piece);
            from = next;
        }
    }
    return found;
}

// The points of a drawn road every 3 px along its middle and its two edges
// (2 px in from them).
std::vector<core::vector2df> roadSurface(const SDrawnRoad& road)
{
    std::vector<core::vector2df> points;
    for (size_t i = 1; i < road.line.size(); ++i)
    {
        const core::vector2df a = road.line[i - 1], way = road.line[i] - a;
        const f32 length = std::hypot(way.x, way.y);
        if (length <= 0)
            continue;
        const core::vector2df across(-way.y / length * (road.halfWidth - 2), way.x / length * (road.halfWidth - 2));
        const int steps = std::max(1, static_cast<int>(length / 3));
        for (int k = 0; k <= steps; ++k)
        {
            const core::vector2df p = a + way * (static_cast<f32>(k) / static_cast<f32>(steps));
            points.insert(points.end(), {p, p + across, p - across});
        }
    }
    return points;
}

bool inside(const SScreenBox& box, const core::vector2df& p)
{
    return p.x > box.left && p.x < box.right && p.y > box.top && p.y < box.bottom;
}

// The first point of the box, on a 4 px grid, that lies on the water.
std::optional<core::vector2df> wetPoint(const std::vector<SWater>& waters, const SScreenBox& box)
{
    for (f32 y = box.top; y <= box.bottom; y += 4)
        for (f32 x = box.left; x <= box.right; x += 4)
            if (inWater(waters, {x, y}))
                return core::vector2df(x, y);
    return std::nullopt;
}

std::string at(const core::vector2df& p)
{
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

// The map objects that stand on the water where a road crosses it.
bool crossesWater(const std::string& look)
{
    return look == "bridge3" || look == "bridge3_v" || look == "stone_bridge1" || look == "dam" || look == "ice";
}

// The map objects that shut a road until they are cleared or opened, and
// so stand on it.
bool shutsRoad(const std::string& look)
{
    return crossesWater(look) || look == "dam_cave" || look == "barrier2" || look == "dam_tree" ||
           look == "stone_gates" || look == "stone_block";
}

// The things a road may run under: what shuts it, and what a walker on
// the road stops at (a teleport's gate, a box, a swamp, a stone switch,
// the natives and their camp, an egg).
bool standsOnRoad(const std::string& look)
{
    return shutsRoad(look) || look == "teleport_break" || look == "box1" || look == "swamp" ||
           look == "stone_button" || look == "aborigenController" || look == "lockWorkerController" ||
           look == "egg";
}
} // namespace

std::vector<std::string> checkThingsOnGround(CGameDriver& game, const std::vector<SMeantOnGround>& meant,
                                             float margin, const std::filesystem::path& dataSources)
{
    const std::string interfaceFile = "scenes/Interface.kscn";
    std::vector<SNamedBox> hud;
    std::vector<std::string> problems;
    auto check = [&](const std::string& file, scene::CBaseNode* root) {
        std::vector<std::string> lines;
        if (file == interfaceFile)
        {
            for (const char* name : {"food_icon", "food_text", "gold_icon", "gold_text", "wood_icon", "wood_text",
                                     "task_panel", "timing_gold", "level_text", "menu_button", "delete_tutorial"})
                if (scene::CBaseNode* node = root->findChild(core::NameId(name), 1))
                    hud.push_back({std::string("the interface's ") + name, drawnBox(node)});
            return lines;
        }
        const int level = levelOf(file);
        scene::CBaseNode* levelRoot = root->findChild(core::NameId("Scene"), 1);
        const std::string ground = groundPicture(game, file);
        if (!levelRoot || ground.empty())
            return lines;
        // Each line names the thing and what it lies on ("water", "road",
        // "rock" for what the ground draws, "interface").
        std::vector<std::tuple<std::string, std::string, std::string>> found;
        struct SThing
        {
            std::string name, look, group;
            SScreenBox box;
        };
        std::vector<SThing> things;
        for (const char* group : {"castle", "buildings", "fields", "objects", "altars"})
            if (scene::CBaseNode* nodes = levelRoot->findChild(core::NameId(group), 1))
                for (u32 i = 0; i < nodes->getChildCount(); ++i)
                {
                    scene::CBaseNode* thing = nodes->getChild(i);
                    const auto* control = scene::nodeCast<scene::CControlNode>(thing);
                    // A twin that draws nothing of its own goes with the
                    // thing it stands for.
                    if (const SScreenBox box = drawnBox(thing); !box.empty())
                        things.push_back({std::string(group) + "/" + thing->getName().getText().c_str(),
                                          control ? control->getTemplateName().getText().c_str() : "", group, box});
                }
        // The level's own pictures over its ground (a great tree, a ford).
        std::vector<SScreenBox> drawnCrossings;
        for (u32 i = 0; i < levelRoot->getChildCount(); ++i)
        {
            scene::CBaseNode* picture = levelRoot->getChild(i);
            const std::string name = picture->getName().getText().c_str();
            const auto* sprite = scene::nodeCast<scene::CSpriteNode>(picture);
            const scene::SAtlasTexture* look = sprite ? sprite->getAtlasTexture() : nullptr;
            const std::string content = look ? core::wideToUtf8(look->getContentName()).c_str() : "";
            if (content.find("bridge") != std::string::npos || content.find("ford") != std::string::npos)
                drawnCrossings.push_back(drawnBox(picture));
            else if (name != "ground" && picture->isVisible() && picture->getChildCount() > 0 &&
                     picture->findChild(core::NameId("img"), 1) && !scene::nodeCast<scene::CControlNode>(picture))
                things.push_back({name, "", "picture", drawnBox(picture)});
        }
        const std::filesystem::path svg = groundSource(dataSources, ground);
        const std::vector<SWater> waters = groundWater(svg, true), openWaters = groundWater(svg);
        const std::vector<SDrawnRoad> roads = groundRoads(svg);
        const std::vector<SNamedBox> landmarks = groundDecorations(svg);
        auto rim = [&](const SScreenBox& box) {
            return SScreenBox{box.left + margin, box.top + margin, box.right - margin, box.bottom - margin};
        };

        // What stands on land keeps off the water; a dam, a bridge or the
        // ice a road crosses stand on it.  The stone gates' towers reach the
        // edges of their picture, so the whole of it keeps off the water and
        // off the bridge or ford the gate stands behind.
        auto drawnToItsEdges = [](const SThing& thing) { return thing.look == "stone_gates"; };
        for (const SThing& thing : things)
            if (!crossesWater(thing.look))
                if (const auto wet = wetPoint(waters, drawnToItsEdges(thing) ? thing.box : rim(thing.box)))
                    found.emplace_back(thing.name, "water",
                                       thing.name + " " + corners(thing.box) + " stands on the water at " + at(*wet));
        for (const SThing& gate : things)
            if (drawnToItsEdges(gate))
            {
                for (const SThing& crossing : things)
                    if (crossing.look.find("bridge") != std::string::npos && !gate.box.overlap(crossing.box).empty())
                        found.emplace_back(gate.name, "crossing",
                                           gate.name + " " + corners(gate.box) + " stands on " + crossing.name + " " +
                                               corners(crossing.box));
                for (const SScreenBox& crossing : drawnCrossings)
                    if (!gate.box.overlap(crossing).empty())
                        found.emplace_back(gate.name, "crossing",
                                           gate.name + " " + corners(gate.box) + " stands on the crossing drawn at " +
                                               corners(crossing));
            }
        for (const SNamedBox& landmark : landmarks)
            if (const auto wet = wetPoint(waters, rim(landmark.box)))
                found.emplace_back(landmark.name, "water", landmark.name + " stands on the water at " + at(*wet));

        // The ground's rocks and trees stay out from under the map objects,
        // and from under each other.
        for (const SThing& thing : things)
            if (thing.group == "objects" || thing.group == "picture")
                for (const SNamedBox& landmark : landmarks)
                    if (!rim(thing.box).overlap(landmark.box).empty())
                        found.emplace_back(thing.name, "rock",
                                           thing.name + " " + corners(thing.box) + " stands on " + landmark.name);
        // The level's own pictures (a great tree) stand beside its things.
        for (const SThing& picture : things)
            if (picture.group == "picture")
                for (const SThing& thing : things)
                    if (thing.group != "picture" && !rim(thing.box).overlap(rim(picture.box)).empty())
                        found.emplace_back(thing.name, "rock",
                                           thing.name + " " + corners(thing.box) + " stands on the level's picture " +
                                               picture.name + " " + corners(picture.box));
        for (size_t i = 0; i < landmarks.size(); ++i)
            for (size_t k = i + 1; k < landmarks.size(); ++k)
                if (!rim(landmarks[i].box).overlap(rim(landmarks[k].box)).empty())
                    found.emplace_back(landmarks[i].name, "rock", landmarks[i].name + " stands on " + landmarks[k].name);

        // The roads: on land or a crossing, out from under the interface, and
        // beside what they lead to.
        for (const SDrawnRoad& road : roads)
        {
            const std::string name = "the road drawn from " + at(road.line.front()) + " to " + at(road.line.back());
            const std::vector<core::vector2df> surface = roadSurface(road);
            // Walkers cross the ice on foot.
            for (const core::vector2df& p : surface)
                if (inWater(openWaters, p) &&
                    std::none_of(drawnCrossings.begin(), drawnCrossings.end(),
                                 [&](const SScreenBox& box) { return inside(box, p); }) &&
                    std::none_of(things.begin(), things.end(), [&](const SThing& thing) {
                        return crossesWater(thing.look) && inside(thing.box, p);
                    }))
                {
                    found.emplace_back(name, "water", name + " shows on the water at " + at(p));
                    break;
                }
            for (const SNamedBox& part : hud)
                if (const auto under = std::find_if(surface.begin(), surface.end(),
                                                    [&](const core::vector2df& p) { return inside(part.box, p); });
                    under != surface.end())
                    found.emplace_back(name, "interface", name + " runs under " + part.name + " at " + at(*under));
            for (const SThing& thing : things)
            {
                if (thing.group == "castle" || standsOnRoad(thing.look))
                    continue;
                const SScreenBox inner = rim(thing.box);
                const bool ends = inside(inner, road.line.front()) || inside(inner, road.line.back());
                const auto under = std::find_if(road.line.begin(), road.line.end(),
                                                [&](const core::vector2df& p) { return inside(inner, p); });
                if (!ends && under != road.line.end())
                    found.emplace_back(thing.name, "road", name + " runs under " + thing.name + " at " + at(*under));
            }
        }
        // A road ends at the mine's hill it leads to: roads from both sides
        // of it make it a hill on a through road.  (Walkers cross a field's
        // soil and a grove, whose crowns have a rule of their own.)
        for (const SThing& thing : things)
        {
            if (thing.look != "mine_field")
                continue;
            std::vector<core::vector2df> ways;
            for (const SDrawnRoad& road : roads)
                for (const auto& [end, next] : {std::pair(road.line.front(), road.line[1]),
                                                std::pair(road.line.back(), road.line[road.line.size() - 2])})
                    if (inside(rim(thing.box), end))
                    {
                        const core::vector2df way = next - end;
                        ways.push_back(way / std::max(0.001f, std::hypot(way.x, way.y)));
                    }
            for (size_t i = 0; i < ways.size(); ++i)
                for (size_t k = i + 1; k < ways.size(); ++k)
                    if (ways[i].x * ways[k].x + ways[i].y * ways[k].y < -0.5f)
                    {
                        found.emplace_back(thing.name, "road", thing.name + " " + corners(thing.box) +
                                                                   " stands on a road that runs on past it");
                        i = k = ways.size();
                    }
        }
        // What shuts a road stands on one.
        for (const SThing& thing : things)
            if (shutsRoad(thing.look) && std::none_of(roads.begin(), roads.end(), [&](const SDrawnRoad& road) {
                    for (size_t i = 1; i < road.line.size(); ++i)
                        if (crosses(core::vector3df(road.line[i - 1].x, road.line[i - 1].y, 0),
                                    core::vector3df(road.line[i].x, road.line[i].y, 0), rim(thing.box)))
                            return true;
                    return false;
                }))
                found.emplace_back(thing.name, "road", thing.name + " " + corners(thing.box) + " stands off its road");

        std::set<const SMeantOnGround*> used;
        for (const auto& [thing, under, line] : found)
        {
            const auto m = std::find_if(meant.begin(), meant.end(), [&, &thing = thing, &under = under](const SMeantOnGround& m) {
                return m.level == level && thing == m.thing && under == m.ground;
            });
            if (m == meant.end())
                lines.push_back(file + ": " + line);
            else
                used.insert(&*m);
        }
        for (const SMeantOnGround& m : meant)
            if (m.level == level && !used.count(&m))
                lines.push_back(file + ": " + m.thing + " is listed as lying on the " + m.ground + " (" + m.why +
                                ") but no longer does");
        return lines;
    };
    return forEachFilledScene(game, check,
                              [&](const std::string& file) { return file == interfaceFile || levelOf(file) > 0; });
}

} // namespace game::test
