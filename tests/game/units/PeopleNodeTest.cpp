#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/scene/BaseNode.h"
#include "game/level/GraphMov.h"
#include "game/units/PeopleNode.h"

using namespace ketra;

namespace
{
// The graph lists a route target first; a walker's route runs from where
// it stands to where it goes.
TEST(PeopleNode, WalkRunsFromTheStartToTheTarget)
{
    auto positions = core::ref_ptr<scene::CBaseNode>::adopt(new scene::CBaseNode(content::SContentRef(), nullptr, nullptr));
    for (int i = 0; i < 3; ++i)
    {
        auto* point = new scene::CBaseNode(content::SContentRef(), positions.get(), nullptr);
        point->setName(core::NameId(std::to_string(i).c_str()));
        point->setPosition(core::vector3df(100.f * static_cast<f32>(i), 50, 0));
        point->drop();
    }
    auto graph = core::ref_ptr<game::GGraphMov>::adopt(new game::GGraphMov());
    graph->buildPointsFromScene(positions.get());
    graph->points[0]->neighbours.push_back(graph->points[1]);
    graph->points[1]->neighbours.push_back(graph->points[0]);
    graph->points[1]->neighbours.push_back(graph->points[2]);
    graph->points[2]->neighbours.push_back(graph->points[1]);

    auto walker = core::ref_ptr<game::GPeopleNode>::adopt(new game::GPeopleNode(content::SContentRef(), nullptr, nullptr));
    walker->setPathOffset(core::vector3df(10, 20, 0));
    walker->moveTo(0, 2, graph.get(), core::vector3df(3, 4, 0));
    const core::array<core::vector3df>& route = walker->getRoute();
    ASSERT_EQ(route.size(), 3u);
    EXPECT_EQ(route[0], core::vector3df(-10, 30, 0));
    EXPECT_EQ(route[1], core::vector3df(90, 30, 0));
    EXPECT_EQ(route[2], core::vector3df(190, 30, 0));
    EXPECT_EQ(walker->getTargetOffset(), core::vector3df(3, 4, 0));
    EXPECT_EQ(walker->getStartId(), 0);
    EXPECT_EQ(walker->getTargetId(), 2);
}
} // namespace
