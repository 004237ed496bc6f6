// The HUD's small hint arrow on the first level of the game's own data: it
// shows what stands in the way of an order that sends no worker, and the
// altar whose cloud a dry field asks for, then goes again by itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/Dictionary.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/ResourceNode.h"
#include "game/units/WeatherTowerNode.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
class HintArrowRunnerTest : public game::test::CRunnerHomeTest
{
protected:
    HintArrowRunnerTest() : CRunnerHomeTest("hint_arrow_home_") {}

    // Level 1 started, its teaching dialog clicked away.
    void startLevel1()
    {
        SRunnerOptions options;
        options.dataFolder = game::test::kGameData.string();
        options.level = 1;
        m_runner = std::make_unique<CLevelRunner>(options);
        std::string error;
        ASSERT_TRUE(m_runner->start(error)) << error;
        ASSERT_EQ(play(*m_runner, "start\n"
                                  "mouse up 683 300\nmouse up 683 300\nmouse up 683 300\n"
                                  "mouse up 683 300\nmouse up 683 300\nmouse up 683 300\n"
                                  "expect script.dialog == false\ntick 500"),
                  "");
        m_level = m_runner->getScene();
        ASSERT_NE(m_level, nullptr);
        m_arrow = m_level->getInterfaceScene()->findChild(core::NameId("arrow_top"), 1);
        ASSERT_NE(m_arrow, nullptr);
    }

    template <class T>
    static T* named(const core::array<T*>& list, const char* name)
    {
        for (T* item : list)
            if (item->getName() == core::NameId(name))
                return item;
        return nullptr;
    }

    // The arrow is seen: it and its picture are shown, its tip at the point.
    void expectArrowAt(const core::vector3df& at) const
    {
        EXPECT_TRUE(m_arrow->isVisible());
        EXPECT_NEAR(m_arrow->getPosition().x, at.x, 0.5f);
        EXPECT_NEAR(m_arrow->getPosition().y, at.y, 0.5f);
        auto* picture = scene::nodeCast<scene::CSpriteNode>(m_arrow->findChild(core::NameId("img"), 1));
        ASSERT_NE(picture, nullptr) << "the arrow has no picture";
        EXPECT_TRUE(picture->isVisible());
        EXPECT_GT(picture->getBounds().x, 0.0f);
    }

    std::unique_ptr<CLevelRunner> m_runner;
    game::GGamePlayScene* m_level = nullptr;
    scene::CBaseNode* m_arrow = nullptr;
};

TEST_F(HintArrowRunnerTest, AnOrderBlockedOnItsRoadPointsTheArrowAtTheBlockerAndSendsNoWorker)
{
    startLevel1();
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(m_arrow->isVisible()) << "the arrow shows before anything asked for it";
    game::GResourceNode* basket = named(m_level->getPickups(), "8basket2");
    game::GResourceNode* wood = named(m_level->getPickups(), "5wood");
    ASSERT_NE(basket, nullptr);
    ASSERT_NE(wood, nullptr);

    // The wood pile lies on the road to the second basket.
    ASSERT_EQ(play(*m_runner, "press 8basket2\ntick 100"), "");
    expectArrowAt(wood->getPosition() + core::vector3df(15, 0, 0));
    ASSERT_EQ(play(*m_runner, "tick 500"), "");
    EXPECT_TRUE(basket->isUnclaimed()) << "a worker was promised for a blocked order";
    EXPECT_TRUE(wood->isVisible());

    // It beats a few times and goes.
    ASSERT_EQ(play(*m_runner, "tick 4000"), "");
    EXPECT_FALSE(m_arrow->isVisible()) << "the arrow stayed";
}

TEST_F(HintArrowRunnerTest, ADryFieldsTooltipAsksForRainAndPointsTheArrowAtTheRainAltar)
{
    startLevel1();
    if (HasFatalFailure())
        return;
    game::GFieldNode* field = named(m_level->getFields(), "9field");
    ASSERT_NE(field, nullptr);
    ASSERT_FALSE(m_level->getAltars().empty());
    game::GWeatherTowerNode* altar = m_level->findRainAltar();
    ASSERT_NE(altar, nullptr);
    // The field harvested bare, the rain altar awake.
    field->block("test", true);
    field->unblock();
    ASSERT_EQ(field->getStage(), 3);
    m_level->unlockRainAltars();

    ASSERT_EQ(play(*m_runner, "hover 9field\ntick 100"), "");
    ASSERT_TRUE(field->isFocused()) << "the pointer over the field did not hover it";
    auto* line = scene::nodeCast<scene::CTextNode>(m_level->getFocusBubble()->findChild(core::NameId("title_mid"), 1));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(m_level->getFocusBubble()->isVisible());
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->getText(), getEngineRegistry()->getDictionary()->getText(core::stringc("Water_field")));
    // The arrow's tip, the bottom of its picture, lands on the middle of the
    // top of the altar's stone.
    EXPECT_TRUE(m_arrow->isVisible());
    auto* picture = scene::nodeCast<scene::CSpriteNode>(m_arrow->findChild(core::NameId("img"), 1));
    ASSERT_NE(picture, nullptr);
    const core::vector3df tip =
        m_arrow->getPosition() + core::vector3df(0, picture->getPosition().y + picture->getBounds().y, 0);
    const core::vector3df stone = altar->getPosition(), size = altar->getBounds();
    EXPECT_NEAR(tip.x, stone.x + size.x / 2, 1.0f);
    EXPECT_GT(tip.y, stone.y);
    EXPECT_LT(tip.y, stone.y + size.y / 3);

    // The pointer leaves: the tooltip goes; the arrow goes by itself.
    ASSERT_EQ(play(*m_runner, "unhover 9field\ntick 100"), "");
    EXPECT_FALSE(m_level->getFocusBubble()->isVisible());
    ASSERT_EQ(play(*m_runner, "tick 4000"), "");
    EXPECT_FALSE(m_arrow->isVisible());
}
} // namespace
