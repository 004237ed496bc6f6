// Bubbles beside what they describe, on the game's own levels: a bubble
// shown over the level never covers a button of the level (a building's
// upgrade and demolish buttons, the warrior's) nor the build menu, and the build place's
// bubble goes when the menu opens there.  Each area is
// measured on the nodes as the runner leaves them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventNode.h"
#include "engine/core/NameId.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"
#include "tools/level-runner/RunnerScript.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
struct SArea
{
    f32 left = 0, top = 0, right = 0, bottom = 0;
    bool overlaps(const SArea& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const SArea& area)
{
    return out << "(" << area.left << ", " << area.top << ")-(" << area.right << ", " << area.bottom << ")";
}

SArea areaOf(const core::vector3df& at, const core::vector3df& size)
{
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

class BubblePlaceRunnerTest : public game::test::CRunnerHomeTest
{
protected:
    BubblePlaceRunnerTest() : CRunnerHomeTest("bubble_place_home_") {}

    // Starts the level and plays the lines; false with the failure.
    bool play(int level, const std::string& script)
    {
        SRunnerOptions options;
        options.dataFolder = game::test::kGameData.string();
        options.level = level;
        m_runner = std::make_unique<CLevelRunner>(options);
        std::string error;
        const bool started = m_runner->start(error);
        EXPECT_EQ(error, "");
        return started && play(script, false);
    }
    // Plays more lines on the level already running.
    bool play(const std::string& script, bool)
    {
        std::vector<game::runner::SCommand> commands;
        std::string error;
        std::ostringstream out;
        const bool ran = game::runner::parseScript(script, commands, error) && m_runner->run(commands, out, error);
        EXPECT_EQ(error, "");
        return ran;
    }

    scene::CBaseNode* hud(const char* name) const
    {
        scene::CSceneNode* interface = m_runner->getScene()->getInterfaceScene();
        return interface ? interface->findChild(core::NameId(name), 1) : nullptr;
    }

    // A button of the level map: where its look is drawn.
    SArea button(const char* name) const
    {
        scene::CBaseNode* root = m_runner->getScene()->findChild(core::NameId("Scene"), 1);
        auto* control = root ? scene::nodeCast<scene::CControlNode>(root->findChild(core::NameId(name), 1)) : nullptr;
        EXPECT_TRUE(control && control->isVisible()) << name << " is not shown";
        if (!control)
            return {};
        const scene::CControlNode* look = control->getTemplateRoot();
        EXPECT_TRUE(look && look->getBounds().x > 0) << name << " has no look";
        return areaOf(control->getPosition(), look ? look->getBounds() : control->getBounds());
    }

    // The shown bubble's picture: the focus bubble itself, or the price
    // picture ("bg") the other bubbles draw above their node.
    SArea bubble(const char* name) const
    {
        scene::CBaseNode* node = hud(name);
        EXPECT_TRUE(node && node->isVisible()) << name << " is not shown";
        if (!node)
            return {};
        if (scene::CBaseNode* picture = node->findChild(core::NameId("bg"), 1))
            return areaOf(node->getPosition() + picture->getPosition(), picture->getBounds());
        return areaOf(node->getPosition(), node->getBounds());
    }

    // The pointer comes onto a button of the level map as the button
    // reports it (a headless level draws no pictures for the pointer to
    // find), and the level runs a moment.
    void hoverButton(const char* name)
    {
        scene::CBaseNode* root = m_runner->getScene()->findChild(core::NameId("Scene"), 1);
        scene::CBaseNode* node = root ? root->findChild(core::NameId(name), 1) : nullptr;
        ASSERT_NE(node, nullptr) << name;
        auto hovered = core::adopt(new CEventNodeHoveredNotify(nullptr, node));
        m_runner->getScene()->OnEventSceneNotifyHover(hovered.get());
        ASSERT_TRUE(play("tick 100\n", false));
    }

    std::unique_ptr<CLevelRunner> m_runner;
};

// Level 18's opening dialog (four lines), then stock enough for anything.
const std::string kLevel18 = "start\ntick 15\n"
                             "mouse press 683 760\nmouse press 683 760\nmouse press 683 760\nmouse press 683 760\n"
                             "expect script.dialog == false\nstock food 200\nstock wood 200\nstock gold 200\n";

TEST_F(BubblePlaceRunnerTest, TheBuildPlacesBubbleGoesWhenItsMenuOpensAndStaysOffIt)
{
    ASSERT_TRUE(play(18, kLevel18 + "hover 4build1\ntick 100\nexpect hud.focus_bubble.visible == true\n"
                                    "press 4build1\ntick 300\n"));
    ASSERT_TRUE(m_runner->getScene()->isBuildMenuOpen());
    EXPECT_FALSE(hud("focus_bubble")->isVisible()) << "the place's bubble stayed over the menu opened there";
}

TEST_F(BubblePlaceRunnerTest, AMillsBubblesLeaveItsUpgradeAndDemolishButtonsFree)
{
    // The mill on the first place, selected: its two buttons show beside it.
    ASSERT_TRUE(play(18, kLevel18 + "press 4build1\nclick mill_build\nmouse up 683 760\n"
                                    "wait 60000 buildings.2.template == mill\ntick 3000\npress 4\ntick 100\n"));
    const SArea upgrade = button("upgrade_farm4");
    const SArea demolish = button("delete_lumber4");
    struct SHover
    {
        const char* node;
        const char* bubble;
    };
    for (const SHover& hover : {SHover{"4", "focus_bubble"}, SHover{"upgrade_farm4", "bubble"},
                                SHover{"delete_lumber4", "del_bubble"}})
    {
        SCOPED_TRACE(hover.node);
        if (std::string(hover.node) == "4")
            ASSERT_TRUE(play("hover 4\ntick 100\n", false));
        else
            hoverButton(hover.node);
        const SArea shown = bubble(hover.bubble);
        EXPECT_FALSE(shown.overlaps(upgrade)) << hover.bubble << " " << shown << " covers the upgrade button " << upgrade;
        EXPECT_FALSE(shown.overlaps(demolish)) << hover.bubble << " " << shown << " covers the demolish button "
                                               << demolish;
        for (const char* name : {"focus_bubble", "bubble", "del_bubble"})
            hud(name)->setVisible(false);
    }
}


TEST_F(BubblePlaceRunnerTest, TheWarriorsBubbleLeavesItsButtonFree)
{
    ASSERT_TRUE(play(4, "start\ntick 15\nmouse press 683 760\nmouse press 683 760\nmouse press 683 760\n"
                        "mouse press 683 760\nmouse press 683 760\nmouse press 683 760\n"
                        "wait 2000 script.dialog == false\nstock food 20\nclick 0castle\ntick 100\n"));
    hoverButton("add_warrior");
    const SArea warrior = button("add_warrior");
    const SArea shown = bubble("focus_bubble");
    EXPECT_FALSE(shown.overlaps(warrior)) << "the bubble " << shown << " covers its button " << warrior;
}

// Level 1's build menu before the box is opened: the farm's entry is locked.
// Its bubble says what opens it, and a press on it is answered there (the
// menu stays open, the bubble stays); once the box is open the farm is
// offered.
TEST_F(BubblePlaceRunnerTest, ALockedEntrySaysWhatOpensItAndAPressOnItKeepsTheMenu)
{
    ASSERT_TRUE(play(1, "start\nwait 3000 script.dialog == true\n"
                        "press tutorial\npress tutorial\npress tutorial\npress tutorial\npress tutorial\n"
                        "press tutorial\nexpect script.dialog == false\n"
                        "press 12buildplace\ntick 300\nexpect hud.menu.farm.closed == true\n"
                        "press farm_build\ntick 300\n"
                        "expect hud.menu.open == true\n"
                        "expect hud.build_bubble.visible == true\n"
                        "expect hud.build_bubble.title_mid == Opens once the box is opened\n"));
    // The menu's bubble beside the entry, over it no more than its corner.
    scene::CBaseNode* menu = hud("active_panel");
    scene::CBaseNode* entry = menu->findChild(core::NameId("farm_build"), 1);
    scene::CBaseNode* bubble = menu->findChild(core::NameId("bubble"), 1);
    ASSERT_TRUE(entry && bubble);
    EXPECT_GT(bubble->getPosition().x, entry->getPosition().x);
}
} // namespace
