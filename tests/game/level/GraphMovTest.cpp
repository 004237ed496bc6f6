/*
 * Tests the level graph from its two sources to the routes it finds. The points come from the
 * children of a scene node; edges, settings, unit points and objectives come from XML text. The
 * helper graphOf does this in the order the graph needs, points first, because an edge that names
 * a point outside the graph is ignored. Routes are returned with the target first and the start
 * last, and an empty route means that there is no way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/scene/BaseNode.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "tests/game/level/LevelTestSupport.h"

using namespace ketra;
using game::GGraphMov;

namespace
{
// A "positions" node with one child per name, child i at (10 i, 5 i, 0).
core::ref_ptr<scene::CBaseNode> positionsNode(const std::vector<std::string>& names)
{
    auto positions = core::ref_ptr<scene::CBaseNode>::adopt(new scene::CBaseNode(content::SContentRef(), nullptr, nullptr));
    // The local pointer to a child goes away at the end of each pass; the child lives on through
    // the parent given to its constructor. Child order matters, because it becomes the order of
    // the graph's points.
    for (size_t i = 0; i < names.size(); ++i)
    {
        auto child = core::adopt(new scene::CBaseNode(content::SContentRef(), positions.get(), nullptr));
        child->setName(core::NameId(names[i].c_str()));
        // Each child gets a position of its own, for example (20, 10, 0) for child 2, so a
        // position identifies one point.
        child->setPosition(core::vector3df(10.f * static_cast<f32>(i), 5.f * static_cast<f32>(i), 0));
    }
    return positions;
}

// A graph of points named "0".."n-1" with the given file body inside <LevelPaths>.
core::ref_ptr<GGraphMov> graphOf(size_t pointCount, const std::string& body)
{
    std::vector<std::string> names;
    // The names are really "0pos", "1pos" and so on. The id is read from the leading digits, which
    // lets the edges refer to the points by bare number.
    for (size_t i = 0; i < pointCount; ++i)
        names.push_back(std::to_string(i) + "pos");
    auto positions = positionsNode(names);
    auto graph = core::ref_ptr<GGraphMov>::adopt(new GGraphMov());
    graph->buildPointsFromScene(positions.get());
    auto reader = game::test::readerOver("<LevelPaths>" + body + "</LevelPaths>");
    graph->loadLevelGraph(reader.get());
    return graph;
}

// Copies the route into a standard vector so that it can be compared with the expected list and
// printed when they differ.
std::vector<s32> ids(const core::array<s32>& route)
{
    return std::vector<s32>(route.begin(), route.end());
}

// Writes the edges in list order, which decides ties between equally long routes. The pair {0, 1}
// becomes an edge element with ID1 0 and ID2 1; negative and too large ids are written unchanged.
std::string edges(const std::vector<std::pair<int, int>>& list)
{
    std::string text;
    for (const auto& [a, b] : list)
        text += "<edge ID1=\"" + std::to_string(a) + "\" ID2=\"" + std::to_string(b) + "\"/>";
    return text;
}

// One search on a graph of its own. The route lists ids from target back to start, and stays empty
// where no route may be found.
struct RouteCase
{
    const char* name;
    size_t points;
    std::vector<std::pair<int, int>> edges;
    s32 start;
    s32 target;
    std::vector<s32> route; // target first
};

// In the first tie row both 0-2-3 and 0-1-3 have two steps. Edge 0-2 is read before 0-1, so the
// way through 2 wins and the result is 3, 2, 0; swapping those two edges gives 3, 1, 0. Length
// comes before order: the direct edge 0-3 beats the chain 0-1-2-3 although it is listed last.
const RouteCase kRoutes[] = {
    {"adjacent points: target, then start", 2, {{0, 1}}, 0, 1, {1, 0}},
    {"longer chain", 4, {{0, 1}, {1, 2}, {2, 3}}, 0, 3, {3, 2, 1, 0}},
    {"to itself: out to the first neighbour and back", 3, {{0, 2}, {0, 1}}, 0, 0, {0, 2, 0}},
    {"to itself without neighbours", 2, {}, 1, 1, {}},
    {"tie goes through the edge read first", 4, {{0, 2}, {0, 1}, {1, 3}, {2, 3}}, 0, 3, {3, 2, 0}},
    {"tie, edges in the other order", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, 0, 3, {3, 1, 0}},
    {"repeated edge changes no route", 3, {{0, 1}, {0, 1}, {1, 2}, {1, 0}}, 0, 2, {2, 1, 0}},
    {"shortest wins over the first listed", 4, {{0, 1}, {1, 2}, {2, 3}, {0, 3}}, 0, 3, {3, 0}},
    {"unreachable target", 4, {{0, 1}, {2, 3}}, 0, 3, {}},
    {"start outside the points", 2, {{0, 1}}, 5, 1, {}},
    {"target outside the points", 2, {{0, 1}}, 0, -1, {}},
    {"edge outside the points is ignored", 3, {{0, 1}, {1, 7}, {-1, 2}, {1, 2}}, 0, 2, {2, 1, 0}},
};

class GraphRoutes : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(GraphRoutes, FindsTheDocumentedRoute)
{
    const RouteCase& c = GetParam();
    auto graph = graphOf(c.points, edges(c.edges));
    EXPECT_EQ(ids(graph->findPathIds(c.start, c.target)), c.route) << c.name;
    // A second search does not depend on the first.
    EXPECT_EQ(ids(graph->findPathIds(c.start, c.target)), c.route) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, GraphRoutes, ::testing::ValuesIn(kRoutes));

TEST(GraphMov, PositionsRunTargetFirst)
{
    auto graph = graphOf(3, edges({{0, 1}, {1, 2}}));
    const core::array<core::vector3df> route = graph->findPathPositions(0, 2);
    // The size must be certain before the elements are read, hence the assertion that ends the
    // test.
    ASSERT_EQ(route.size(), 3u);
    EXPECT_EQ(route[0], core::vector3df(20, 10, 0));
    EXPECT_EQ(route[2], core::vector3df(0, 0, 0));
}

TEST(GraphMov, PointsTakeIdNamePositionFromTheScene)
{
    // The four names probe how an id is read: "3a" stops at the letter and gives 3, "-2" keeps its
    // sign, "x7" has no leading number and gives 0, and the last is too large and is held at the
    // s32 maximum.
    auto positions = positionsNode({"3a", "-2", "x7", "99999999999"});
    GGraphMov graph;
    graph.buildPointsFromScene(positions.get());
    ASSERT_EQ(graph.points.size(), 4u);
    EXPECT_EQ(graph.points[0]->id, 3);
    EXPECT_EQ(graph.points[1]->id, -2);
    EXPECT_EQ(graph.points[2]->id, 0);
    EXPECT_EQ(graph.points[3]->id, 2147483647);
    EXPECT_EQ(graph.points[1]->getName(), core::NameId("-2"));
    EXPECT_EQ(graph.points[2]->getPosition(), core::vector3df(20, 10, 0));
    // The result is the index in the points array, not the id: the point found here has index 3
    // but id 2147483647.
    EXPECT_EQ(graph.findPointIndex(core::vector3df(30, 15, 0)), 3);
    // Half a unit off matches no point. The answer is then 0, which is also the index of the first
    // point.
    EXPECT_EQ(graph.findPointIndex(core::vector3df(30, 15.5f, 0)), 0);
}

TEST(GraphMov, WithoutPropertiesKeepsDefaults)
{
    // The LevelPaths element is empty, so these are the values a graph holds after a load that
    // sets nothing.
    auto graph = graphOf(1, "");
    EXPECT_EQ(graph->goldTiming, 60000);
    EXPECT_EQ(graph->silverTiming, 120000);
    EXPECT_EQ(graph->bronzeTiming, 180000);
    EXPECT_EQ(graph->enemyTiming, 15000);
    EXPECT_EQ(graph->startGold + graph->startWood + graph->startFood, 0);
    EXPECT_TRUE(graph->farmButton && graph->millButton && graph->mineButton && graph->lumbercampButton &&
                graph->sunButton && graph->lightningButton && graph->windButton && graph->snowButton);
    EXPECT_EQ(graph->workSpeedFactor, 1);
}

TEST(GraphMov, ReadsSettingsAndUnitPoints)
{
    // The warriorP elements are found although they sit inside a Group. The second one has no
    // point attribute and counts as point 0.
    auto graph = graphOf(3, R"(<Group><warriorP point="2"/><warriorP/></Group><enemyP point="1" active_point="2"/>
        <Properties><int Name="enemy_timing" Value="-10000"/><int Name="startFood" Value="7"/>
        <bool Name="mill_button" Value="false"/><float Name="gold_timing" Value="5"/>
        <int Name="unknown" Value="3"/></Properties>)");
    EXPECT_EQ(ids(graph->getWarriorPoints()), (std::vector<s32>{2, 0}));
    ASSERT_EQ(graph->getEnemyPoints().size(), 1u);
    // The pair holds point in x and active_point in y.
    EXPECT_EQ(graph->getEnemyPoints()[0], core::vector2di(1, 2));
    // A negative time is stored as written, not raised to zero.
    EXPECT_EQ(graph->enemyTiming, -10000);
    EXPECT_EQ(graph->startFood, 7);
    EXPECT_FALSE(graph->millButton);
    EXPECT_TRUE(graph->mineButton);
    EXPECT_EQ(graph->goldTiming, 0); // wrong type reads as zero
}

TEST(GraphMov, StopsAtTheClosingLevelPathsTag)
{
    std::vector<std::string> names{"0", "1"};
    auto positions = positionsNode(names);
    GGraphMov graph;
    graph.buildPointsFromScene(positions.get());
    // Points 0 and 1 both exist, so this edge would be accepted if it were read. Only its place
    // after the closing LevelPaths tag keeps it out.
    auto reader = game::test::readerOver(R"(<Root><LevelPaths></LevelPaths><edge ID1="0" ID2="1"/></Root>)");
    graph.loadLevelGraph(reader.get());
    EXPECT_EQ(graph.points[0]->neighbours.size(), 0u);
}

// An objective the level cannot use is said in one line: a kind that does
// not exist is skipped (the level would be won without it), a value that is
// no number or out of range is held at a safe one.
TEST(GraphMov, BadObjectivesAreReported)
{
    // The kept field is the number of objectives in the list after loading: 0 for a skipped one, 1
    // for one that was accepted or corrected.
    struct SCase
    {
        const char* objective;
        const char* line;
        u32 kept;
    };
    // A missing Type is treated like an unknown one. The value 1e12 does not fit an s32 and is
    // held at 2147483647, while -5 is raised to 0; both objectives stay in the list.
    const SCase cases[] = {
        {R"(<Objective Type="Obj_collect_golds" Value="5"/>)",
         "WRN: Level objective of an unknown type skipped: \"Obj_collect_golds\"\n", 0},
        {R"(<Objective Value="5"/>)", "WRN: Level objective of an unknown type skipped: \"\"\n", 0},
        {R"(<Objective Type="Obj_collect_gold" Value="-5"/>)",
         "WRN: Objective Obj_collect_gold has an unusable \"Value\" -5, 0 is used\n", 1},
        {R"(<Objective Type="Obj_kill_enemy" Value="1e12"/>)",
         "WRN: Objective Obj_kill_enemy has an unusable \"Value\" 1e12, 2147483647 is used\n", 1},
        {R"(<Objective Type="Obj_water_well" Value="3"/>)", "", 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.objective);
        // The capture spans all of graphOf, so building the points must print nothing either.
        testing::internal::CaptureStdout();
        auto graph = graphOf(1, std::string("<Objectives>") + c.objective + "</Objectives>");
        std::string said = testing::internal::GetCapturedStdout();
        said.erase(std::remove(said.begin(), said.end(), '\r'), said.end()); // console lines end in "\r\n"
        EXPECT_EQ(said, c.line);
        EXPECT_EQ(graph->getObjectives()->size(), c.kept);
    }
}

TEST(GraphMov, MissingFileGivesAnEmptyGraph)
{
    GGraphMov graph;
    EXPECT_FALSE(graph.loadFromFile(nullptr, 1));
    // Nothing was loaded, so the graph has no points and even 0 lies outside it.
    EXPECT_EQ(graph.findPathIds(0, 0).size(), 0u);
    // The objective list exists even when no file was read; it is just empty.
    ASSERT_NE(graph.getObjectives(), nullptr);
    EXPECT_EQ(graph.getObjectives()->size(), 0u);
}
} // namespace
