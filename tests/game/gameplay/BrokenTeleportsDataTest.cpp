// The levels whose scripts break a teleport: the map behind the start card
// is already the one the level is played on (the teleport broken, drawn
// broken), and stays so once the card's press has started the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/BaseNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/NodeParts.h"
#include "game/objects/ObjectTeleportNode.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;

namespace
{
struct SBrokenTeleports : game::test::SLevelRow
{
    // The map objects the script breaks.
    std::vector<unsigned> broken;
};

const SBrokenTeleports kBrokenTeleports[] = {
    {{13}, {1}}, {{20}, {0}}, {{22}, {2}}, {{24}, {3}}, {{26}, {3, 5}}, {{39}, {2}},
};

class BrokenTeleportsDataTest : public game::test::CLevelDataTest,
                                public ::testing::WithParamInterface<SBrokenTeleports>
{
protected:
    BrokenTeleportsDataTest() : CLevelDataTest("broken_teleports_home_") {}

    // Each teleport the level breaks is broken and shows its broken picture.
    void expectBroken(game::GGamePlayScene* scene, const char* when)
    {
        for (unsigned index : GetParam().broken)
        {
            SCOPED_TRACE(std::string(when) + ", map object " + std::to_string(index));
            ASSERT_LT(index, scene->getMapObjects().size());
            auto* teleport = scene::nodeCast<game::GObjectTeleportNode>(scene->getMapObjects()[index]);
            ASSERT_NE(teleport, nullptr);
            EXPECT_TRUE(teleport->isBroken());
            const scene::CBaseNode* whole = game::templatePart(teleport, "img");
            const scene::CBaseNode* ruin = game::templatePart(teleport, "img_broken");
            ASSERT_TRUE(whole && ruin);
            EXPECT_FALSE(whole->isVisible());
            EXPECT_TRUE(ruin->isVisible());
        }
    }
};

TEST_P(BrokenTeleportsDataTest, TheStartCardShowsTheTeleportsAsTheLevelPlaysThem)
{
    m_runner = std::make_unique<game::runner::CLevelRunner>(options(GetParam().level));
    std::string error;
    ASSERT_TRUE(m_runner->start(error)) << error;
    game::GGamePlayScene* scene = m_runner->getScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->isWaitingForStart());
    expectBroken(scene, "behind the start card");

    ASSERT_EQ(play(*m_runner, "start"), "");
    ASSERT_NE(scene->getTutorial(), nullptr);
    expectBroken(scene, "once started");
}

INSTANTIATE_TEST_SUITE_P(Levels, BrokenTeleportsDataTest, ::testing::ValuesIn(kBrokenTeleports),
                         game::test::levelName<SBrokenTeleports>);
} // namespace
