/*
 * Builds a level's walking graph, reads the level's settings and finds shortest routes by
 * breadth-first search. Points come first, from the children of a scene node; edges then link them
 * by index, so buildPointsFromScene has to run before loadLevelGraph or loadFromFile. The two
 * route methods share search, which keeps its marks inside the points themselves, so searches on
 * one graph must not overlap. findDamage is a separate pass over a document that fills no graph.
 */
#include "game/level/GraphMov.h"

#include <cmath>

#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/RefPtr.h"
#include "engine/io/FileSystem.h"
#include "engine/core/XmlReader.h"
#include "engine/scene/BaseNode.h"
#include "game/level/LevelObjectives.h"

using namespace ketra;

namespace game
{
GGraphMov::GGraphMov() : objectives(core::adopt(new GLevelObjectives())) {}

GGraphMov::~GGraphMov() = default;

void GGraphMov::buildPointsFromScene(scene::CBaseNode* positions)
{
    if (!positions)
        return;
    // Points are appended, and edges address them by their place in this list. A second call would
    // add the children again behind the first set.
    for (u32 i = 0; i < positions->getChildCount(); ++i)
    {
        scene::CBaseNode* child = positions->getChild(i);
        auto* point = new GLevelPoint();
        point->position = child->getPosition();
        // The id comes from the child's name and need not equal the index: a first child named "7"
        // has index 0 and id 7. Edges and searches take the index, while findPathIds gives back
        // ids.
        point->id = core::parseInt(child->getName().getText().c_str());
        point->name = child->getName();
        // The list holds the reference that keeps the point alive. Neighbour and parent links are
        // bare pointers, so a point must not leave the list while others link to it.
        points.push_back(core::adopt(point));
    }
}

void GGraphMov::loadLevelGraph(io::IXmlReader* reader)
{
    if (!reader)
        return;
    const core::stringw edge(u"edge"), warriorP(u"warriorP"), enemyP(u"enemyP"), properties(u"Properties"),
        objectivesName(u"Objectives"), levelPaths(u"LevelPaths");
    const core::stringw point(u"point"), activePoint(u"active_point");
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        const core::stringw& name = reader->getNodeName();
        if (type == io::EXN_ELEMENT)
        {
            if (name == edge)
            {
                addEdge(reader);
            }
            else if (name == warriorP)
            {
                warriorPoints.push_back(reader->getAttributeValueAsInt(point, 0));
            }
            else if (name == enemyP)
            {
                enemyPoints.push_back(core::vector2di(reader->getAttributeValueAsInt(point, 0),
                                                      reader->getAttributeValueAsInt(activePoint, 0)));
            }
            else if (name == properties)
            {
                auto container = core::ref_ptr<CPropertyContainer>::adopt(new CPropertyContainer());
                container->load(reader);
                readLevelProperties(container.get());
            }
            else if (name == objectivesName)
            {
                objectives->load(reader);
            }
        }
        else if (type == io::EXN_ELEMENT_END && name == levelPaths)
        {
            break;
        }
    }
}

core::stringw GGraphMov::fileNameOf(s32 levelNumber)
{
    core::stringw fileName(u"scenes/Level");
    fileName += core::stringw(levelNumber);
    fileName += u"Graph.xml";
    return fileName;
}

bool GGraphMov::loadFromFile(io::IFileSystem* fileSystem, s32 levelNumber)
{
    const core::stringw fileName = fileNameOf(levelNumber);
    core::ref_ptr<io::IXmlReader> reader;
    if (fileSystem)
        reader = core::ref_ptr<io::IXmlReader>::adopt(fileSystem->createXMLReader(fileName));
    if (!reader)
    {
        logLine(core::stringw(u"Level graph not found, the level has no paths: ") + fileName, LOG_ERROR);
        return false;
    }
    loadLevelGraph(reader.get());
    // loadLevelGraph stops at the closing LevelPaths tag; reading on to the end lets isDamaged
    // judge the whole file. The graph is already filled by then, so a false result does not mean
    // an empty graph.
    while (reader->read())
    {
    }
    // The reader has said what was wrong.
    return !reader->isDamaged();
}

namespace
{
// An optional minus and at least one digit, nothing else.
bool isWholeNumber(const core::stringw& text)
{
    // Steps over a minus, so "-12" is checked from its 1. A lone "-" or an empty text has nothing
    // left and fails the next test; "+5" fails in the loop.
    u32 i = text.size() > 0 && text[0] == u'-' ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    return true;
}

bool isNumber(const core::stringw& text)
{
    if (text.empty())
        return false;
    // Characters are tested, not their order, and one digit is required: "1.5e-3" passes, "1,5"
    // fails on the comma and "-." for want of a digit.
    bool digit = false;
    for (u32 i = 0; i < text.size(); ++i)
    {
        const c16 c = text[i];
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c != u'-' && c != u'+' && c != u'.' && c != u'e' && c != u'E')
            return false;
    }
    return digit;
}
} // namespace

core::stringw GGraphMov::findDamage(io::IXmlReader* reader)
{
    if (!reader)
        return core::stringw(u"it cannot be read");
    // The attributes that hold numbers, by element.
    struct SNumbers
    {
        const c16* element;
        const c16* attributes[2];
        bool whole;
    };
    // Elements not listed here pass unchecked. The loader reads point indexes with 0 as the
    // fallback, and 0 is a real index, so an unreadable one could otherwise pass for the first
    // point.
    static const SNumbers kNumbers[] = {
        {u"edge", {u"ID1", u"ID2"}, true},
        {u"warriorP", {u"point", nullptr}, true},
        {u"enemyP", {u"point", u"active_point"}, true},
        {u"int", {u"Value", nullptr}, true},
        {u"float", {u"Value", nullptr}, false},
    };
    bool sawRoot = false;
    core::stringw damage;
    while (reader->read())
    {
        // After the first damaged element no more are examined, but reading goes on, because
        // isDamaged below has to speak for the whole document.
        if (reader->getNodeType() != io::EXN_ELEMENT || !damage.empty())
            continue;
        const core::stringw& name = reader->getNodeName();
        if (name == u"LevelPaths")
            sawRoot = true;
        for (const SNumbers& numbers : kNumbers)
        {
            if (name != numbers.element)
                continue;
            for (const c16* attribute : numbers.attributes)
            {
                if (!attribute)
                    continue;
                const core::stringw& value = reader->getAttributeValue(core::stringw(attribute));
                if (numbers.whole ? !isWholeNumber(value) : !isNumber(value))
                    damage = core::stringw(u"<") + name + u"> has " + attribute + u"=\"" + value +
                             u"\", not a number";
            }
        }
    }
    // A broken document is named first, since a missing root or a bad value may be just its
    // consequence.
    if (reader->isDamaged())
        return core::stringw(u"it is cut short or not well-formed");
    if (!sawRoot)
        return core::stringw(u"it has no <LevelPaths>");
    return damage;
}

core::stringw GGraphMov::findFileDamage(io::IFileSystem* fileSystem, s32 levelNumber)
{
    const core::stringw fileName = fileNameOf(levelNumber);
    core::ref_ptr<io::IXmlReader> reader;
    if (fileSystem && fileSystem->exists(fileName))
        reader = core::ref_ptr<io::IXmlReader>::adopt(fileSystem->createXMLReader(fileName));
    if (!reader)
        return core::stringw(u"it is missing");
    return findDamage(reader.get());
}

void GGraphMov::addEdge(io::IXmlReader* reader)
{
    const s32 first = reader->getAttributeValueAsInt(core::stringw(u"ID1"), 0);
    const s32 second = reader->getAttributeValueAsInt(core::stringw(u"ID2"), 0);
    // The signed count lets negative indexes be caught before the casts to u32 below. With 5
    // points, 0 to 4 are accepted and an edge 4 - 5 is dropped.
    const s32 count = static_cast<s32>(points.size());
    if (first < 0 || first >= count || second < 0 || second >= count)
    {
        core::stringc line("Level graph edge outside the points, ignored: ");
        line += core::stringc(first);
        line += " - ";
        line += core::stringc(second);
        logLine(line, LOG_ERROR);
        return;
    }
    // Storing both directions makes the graph undirected. The order of reading fixes the order of
    // neighbours, and so decides which of several equally short routes is found.
    points[static_cast<u32>(first)]->neighbours.push_back(points[static_cast<u32>(second)].get());
    points[static_cast<u32>(second)]->neighbours.push_back(points[static_cast<u32>(first)].get());
}

void GGraphMov::readLevelProperties(CPropertyContainer* properties)
{
    if (!properties)
        return;
    auto readInt = [properties](const c8* key, s32& field) {
        if (properties->contains(core::stringc(key)))
            field = properties->getInt(core::stringc(key));
    };
    auto readBool = [properties](const c8* key, bool& field) {
        if (properties->contains(core::stringc(key)))
            field = properties->getBool(core::stringc(key));
    };
    readInt("gold_timing", goldTiming);
    readInt("silver_timing", silverTiming);
    readInt("bronze_timing", bronzeTiming);
    readInt("enemy_timing", enemyTiming);
    readInt("startGold", startGold);
    readInt("startWood", startWood);
    readInt("startFood", startFood);
    // These flags start as true, so a document needs to name just the ones it sets to false.
    readBool("farm_button", farmButton);
    readBool("level_script", levelScript);
    readBool("mill_button", millButton);
    readBool("mine_button", mineButton);
    readBool("lumbercamp_button", lumbercampButton);
    readBool("sun_button", sunButton);
    readBool("lightning_button", lightningButton);
    readBool("wind_button", windButton);
    readBool("snow_button", snowButton);
}

core::array<GLevelPoint*> GGraphMov::search(s32 start, s32 target)
{
    core::array<GLevelPoint*> route;
    const s32 count = static_cast<s32>(points.size());
    if (start < 0 || start >= count || target < 0 || target >= count)
    {
        core::stringc line("Route asked outside the level graph: ");
        line += core::stringc(start);
        line += " -> ";
        line += core::stringc(target);
        logLine(line, LOG_ERROR);
        return route;
    }
    // Clears the marks of the previous search. Old parents may stay, as the walk back follows just
    // those set in this search.
    for (u32 i = 0; i < points.size(); ++i)
        points[i]->searchDistance = -1;

    GLevelPoint* startPoint = points[static_cast<u32>(start)].get();
    GLevelPoint* targetPoint = points[static_cast<u32>(target)].get();
    core::array<GLevelPoint*> layer;
    core::array<GLevelPoint*> next;
    layer.push_back(startPoint);
    s32 depth = 0;
    bool found = false;
    // A round handles the points that lie depth edges from the start, so the target is first met
    // over a shortest route.
    while (!found)
    {
        for (u32 i = 0; i < layer.size(); ++i)
        {
            GLevelPoint* point = layer[i];
            for (u32 n = 0; n < point->neighbours.size(); ++n)
            {
                GLevelPoint* neighbour = point->neighbours[n];
                // A point already reached keeps its first parent. This also ends the search on a
                // graph with loops, as a point enters next at most once.
                if (neighbour->searchDistance != -1)
                    continue;
                neighbour->searchParent = point;
                neighbour->searchDistance = depth + 1;
                next.push_back(neighbour);
                if (neighbour == targetPoint)
                    found = true;
            }
        }
        if (next.size() == 0)
            return route;
        layer = next;
        next.clear();
        ++depth;
    }

    // With edges 0 - 1 and 1 - 2, a search from 0 to 2 gives 2, 1, 0, and one from 0 to 0 gives 0,
    // 1, 0.
    route.push_back(targetPoint);
    // The start point keeps distance -1 unless it was reached again (a route
    // to itself), so the walk back stops at its first return to the start.
    GLevelPoint* point = targetPoint->searchParent;
    while (point != startPoint)
    {
        route.push_back(point);
        point = point->searchParent;
    }
    route.push_back(startPoint);
    return route;
}

core::array<s32> GGraphMov::findPathIds(s32 start, s32 target)
{
    const core::array<GLevelPoint*> route = search(start, target);
    core::array<s32> ids;
    for (u32 i = 0; i < route.size(); ++i)
        ids.push_back(route[i]->id);
    return ids;
}

core::array<core::vector3df> GGraphMov::findPathPositions(s32 start, s32 target)
{
    const core::array<GLevelPoint*> route = search(start, target);
    core::array<core::vector3df> positions;
    // Positions were copied when the points were built; a scene node moved since then does not
    // change them.
    for (u32 i = 0; i < route.size(); ++i)
        positions.push_back(route[i]->position);
    return positions;
}

s32 GGraphMov::findPointIndex(const core::vector3df& position) const
{
    for (u32 i = 0; i < points.size(); ++i)
    {
        const core::vector3df& p = points[i]->position;
        // The tolerance takes up tiny rounding, not distance: 10 and 10.00001 do not match. Above
        // 16, neighbouring floats lie further apart than this, so there it amounts to exact
        // equality.
        if (std::fabs(p.x - position.x) <= 0.000001f && std::fabs(p.y - position.y) <= 0.000001f &&
            std::fabs(p.z - position.z) <= 0.000001f)
            return static_cast<s32>(i);
    }
    return 0;
}
} // namespace game
