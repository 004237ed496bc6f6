#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/scene/BaseNode.h"
#include "game/level/GraphMov.h"
#include "game/units/PeopleNode.h"

using namespace ketra;

namespace
{
// A graph of points at the given positions, linked in a line 0-1-2-...
// plus the extra edges given.
core::ref_ptr<game::GGraphMov> makeGraph(const std::vector<core::vector3df>& points,
                                         const std::vector<std::pair<int, int>>& extra = {})
{
    auto positions = core::ref_ptr<scene::CBaseNode>::adopt(new scene::CBaseNode(content::SContentRef(), nullptr, nullptr));
    for (size_t i = 0; i < points.size(); ++i)
    {
        auto point = core::adopt(new scene::CBaseNode(content::SContentRef(), positions.get(), nullptr));
        point->setName(core::NameId(std::to_string(i).c_str()));
        point->setPosition(points[i]);
    }
    auto graph = core::ref_ptr<game::GGraphMov>::adopt(new game::GGraphMov());
    graph->buildPointsFromScene(positions.get());
    auto link = [&](int a, int b) {
        graph->points[a]->neighbours.push_back(graph->points[b].get());
        graph->points[b]->neighbours.push_back(graph->points[a].get());
    };
    for (size_t i = 1; i < points.size(); ++i)
        link(static_cast<int>(i - 1), static_cast<int>(i));
    for (auto [a, b] : extra)
        link(a, b);
    return graph;
}

core::ref_ptr<game::GPeopleNode> makeWalker()
{
    return core::ref_ptr<game::GPeopleNode>::adopt(new game::GPeopleNode(content::SContentRef(), nullptr, nullptr));
}

// The graph lists a route target first; a walker's route runs from where
// it stands to where it goes, with the final offset on its last point.
TEST(PeopleNode, RouteRunsFromTheStartToTheTargetLessThePathOffset)
{
    auto graph = makeGraph({{0, 50, 0}, {100, 50, 0}, {200, 50, 0}});
    auto walker = makeWalker();
    walker->setPathOffset(core::vector3df(10, 20, 0));
    walker->moveTo(0, 2, graph.get(), core::vector3df(3, 4, 0));
    const core::array<core::vector3df>& route = walker->getRoute();
    ASSERT_EQ(route.size(), 3u);
    EXPECT_EQ(route[0], core::vector3df(-10, 30, 0));
    EXPECT_EQ(route[1], core::vector3df(90, 30, 0));
    EXPECT_EQ(route[2], core::vector3df(193, 34, 0));
    EXPECT_EQ(walker->getTargetOffset(), core::vector3df(3, 4, 0));
    EXPECT_EQ(walker->getStartId(), 0);
    EXPECT_EQ(walker->getTargetId(), 2);
}

// Every octant, the 1:2 boundary slopes on both sides and a segment of
// length 0.
TEST(PeopleNode, DirectionOfEverySegment)
{
    struct Case
    {
        f32 dx, dy;
        const char* name;
    };
    const Case cases[] = {
        {10, 0, "right"},        {0, 0, "bottom"},          {10, -10, "right_top"},  {10, -5, "right"},
        {10, -6, "right_top"},   {0, -10, "top"},           {5, -10, "top"},         {6, -10, "right_top"},
        {-10, 0, "left"},        {-10, -10, "left_top"},    {-10, -5, "left"},       {-5, -10, "top"},
        {-6, -10, "left_top"},   {-10, 5, "left"},          {-10, 6, "left_bottom"}, {-10, 10, "left_bottom"},
        {-5, 10, "bottom"},      {-6, 10, "left_bottom"},   {0, 10, "bottom"},       {10, 10, "right_bottom"},
        {10, 5, "right"},        {10, 6, "right_bottom"},   {5, 10, "bottom"},       {6, 10, "right_bottom"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(game::GPeopleNode::directionOf(c.dx, c.dy), c.name) << c.dx << "," << c.dy;
        // The same through a walk over a two-point graph.
        auto graph = makeGraph({{100, 100, 0}, {100 + c.dx, 100 + c.dy, 0}});
        auto walker = makeWalker();
        walker->moveTo(0, 1, graph.get(), core::vector3df());
        EXPECT_EQ(std::string(walker->getDirectionName().c_str()), c.name) << c.dx << "," << c.dy;
    }
}

TEST(PeopleNode, WalksOneStepPerUpdateKeepsItsDepthAndStopsNearTheEnd)
{
    auto graph = makeGraph({{0, 200, 0}, {30, 200, 0}, {30, 260, 0}});
    auto walker = makeWalker();
    walker->setPathOffset(core::vector3df(0, 100, 0));
    EXPECT_FALSE(walker->update(15)); // idle: nothing moves
    walker->setSpeed(10);
    walker->moveTo(0, 2, graph.get(), core::vector3df());
    // Level y 200 is parent y 100: depth 200 / 10 + 100.
    ASSERT_TRUE(walker->update(15));
    EXPECT_FLOAT_EQ(walker->getPosition().x, 20.0f); // progress starts at one step
    EXPECT_FLOAT_EQ(walker->getPosition().z, 120.0f);
    ASSERT_TRUE(walker->update(15)); // reaches 30: the next segment starts one unit in
    EXPECT_EQ(std::string(walker->getDirectionName().c_str()), "bottom");
    EXPECT_FLOAT_EQ(walker->getPosition().y, 101.0f);
    EXPECT_FLOAT_EQ(walker->getPosition().z, 120.1f);
    walker->setSpeed(30); // applies at once, mid-segment
    ASSERT_TRUE(walker->update(15));
    EXPECT_FLOAT_EQ(walker->getPosition().y, 140.0f);
    ASSERT_TRUE(walker->update(15)); // the last step may pass the end: no snapping
    EXPECT_FLOAT_EQ(walker->getPosition().y, 170.0f);
    EXPECT_FALSE(walker->isWalking());
    EXPECT_FALSE(walker->update(15));
    EXPECT_FALSE(walker->update(15));

    // No route at all: there is nothing to walk.
    auto lost = makeWalker();
    lost->moveTo(0, 9, graph.get(), core::vector3df()); // no such point: no route
    EXPECT_FALSE(lost->update(15));
}

// After a re-plan the walker goes on toward the point ahead when the new
// route passes through it, and otherwise turns back to the point behind.
TEST(PeopleNode, RerouteGoesOnForwardOrTurnsBack)
{
    struct Case
    {
        int target;
        std::vector<core::vector3df> route;
        const char* direction;
    };
    // A line 0-1-2-3 at y 0, x 0/100/200/300; the walker stands at x 150.
    const core::vector3df here(150, 0, 0);
    const Case cases[] = {
        {3, {here, {200, 0, 0}, {300, 0, 0}}, "right"},
        {0, {here, {100, 0, 0}, {0, 0, 0}}, "left"},
    };
    for (const Case& c : cases)
    {
        auto graph = makeGraph({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}});
        auto walker = makeWalker();
        walker->setSpeed(10);
        walker->moveTo(0, 3, graph.get(), core::vector3df());
        for (int i = 0; i < 13; ++i)
            walker->update(15);
        ASSERT_FLOAT_EQ(walker->getPosition().x, 150.0f);
        walker->reroute(c.target, graph.get(), core::vector3df());
        EXPECT_EQ(walker->getStartId(), 1);
        EXPECT_EQ(walker->getTargetId(), c.target);
        const core::array<core::vector3df>& route = walker->getRoute();
        ASSERT_EQ(route.size(), c.route.size()) << c.target;
        for (u32 i = 0; i < route.size(); ++i)
        {
            EXPECT_FLOAT_EQ(route[i].x, c.route[i].x) << c.target << " point " << i;
            EXPECT_FLOAT_EQ(route[i].y, c.route[i].y) << c.target << " point " << i;
        }
        EXPECT_EQ(std::string(walker->getDirectionName().c_str()), c.direction);
        EXPECT_TRUE(walker->isWalking());
    }

    // Re-planned from the first segment: the walk starts at the point ahead.
    auto graph = makeGraph({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}});
    auto walker = makeWalker();
    walker->setSpeed(10);
    walker->moveTo(0, 2, graph.get(), core::vector3df());
    walker->update(15);
    walker->reroute(0, graph.get(), core::vector3df());
    EXPECT_EQ(walker->getStartId(), 1);
    ASSERT_EQ(walker->getRoute().size(), 3u);
    EXPECT_FLOAT_EQ(walker->getRoute()[1].x, 100.0f);
    EXPECT_FLOAT_EQ(walker->getRoute()[2].x, 0.0f);
}
} // namespace
