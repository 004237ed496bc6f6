// Level graph files ("scenes/Level<N>Graph.xml") from arbitrary bytes, with
// their properties and objectives: the first byte gives the number of
// points (1 to 32), the rest is the file.  Every route found must run along
// the graph's edges from its start to its target, and every objective must
// answer its texts and its test; never a crash, a hang or a leak.
#include <cstring>

#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "tests/fuzz/FuzzInput.h"

namespace
{
using namespace ketra;

bool isNeighbour(const game::GLevelPoint* from, const game::GLevelPoint* to)
{
    for (u32 i = 0; i < from->neighbours.size(); ++i)
        if (from->neighbours[i] == to)
            return true;
    return false;
}

// A route lists the target first and the start last, each step along an edge.
void checkRoute(game::GGraphMov& graph, s32 start, s32 target)
{
    const core::array<s32> route = graph.findPathIds(start, target);
    if (route.empty())
        return;
    const s32 count = static_cast<s32>(graph.points.size());
    if (route[0] != target || route.getLast() != start || route.size() > graph.points.size() + 1)
        __builtin_trap();
    for (u32 i = 0; i < route.size(); ++i)
        if (route[i] < 0 || route[i] >= count)
            __builtin_trap();
    for (u32 i = 0; i + 1 < route.size(); ++i)
        if (!isNeighbour(graph.points[static_cast<u32>(route[i + 1])].get(), graph.points[static_cast<u32>(route[i])].get()))
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    fuzz::quietLog();
    if (size < 1)
        return 0;
    const u32 pointCount = 1u + data[0] % 32u;
    auto file = core::adopt<io::IReadFile>(fuzz::inputFile(data + 1, size - 1, "scenes/Level1Graph.xml"));
    if (!file)
        return 0;
    auto graph = core::adopt(new game::GGraphMov());
    for (u32 i = 0; i < pointCount; ++i)
    {
        auto point = core::adopt(new game::GLevelPoint());
        point->id = static_cast<s32>(i);
        point->position = core::vector3df(static_cast<f32>(i) * 10.0f, 0.0f, 0.0f);
        graph->points.push_back(point);
    }
    auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    graph->loadLevelGraph(reader.get());
    reader.reset();

    // Routes as the level asks for them: from the warrior and enemy points,
    // and between the first and the last point.
    const core::array<s32> warriors = graph->getWarriorPoints();
    const core::array<core::vector2di> enemies = graph->getEnemyPoints();
    for (u32 i = 0; i < warriors.size() && i < 8; ++i)
        checkRoute(*graph, warriors[i], 0);
    for (u32 i = 0; i < enemies.size() && i < 8; ++i)
        checkRoute(*graph, enemies[i].x, enemies[i].y);
    checkRoute(*graph, 0, static_cast<s32>(pointCount) - 1);
    checkRoute(*graph, static_cast<s32>(pointCount) - 1, static_cast<s32>(pointCount) - 1);
    graph->findPathPositions(0, static_cast<s32>(pointCount) - 1);

    // The objectives panel's questions, before a level runs.
    game::GLevelObjectives* objectives = graph->getObjectives();
    for (u32 i = 0; objectives && i < objectives->size(); ++i)
    {
        game::ILevelObjective* objective = (*objectives)[i];
        objective->update();
        objective->isComplete(nullptr);
        objective->getText(nullptr);
        objective->getProgressText(nullptr);
        objective->getInfoText();
    }
    return 0;
}
