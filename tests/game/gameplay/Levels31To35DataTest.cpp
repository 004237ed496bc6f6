// The data of the snow levels 31 to 35 as their scripts need it: the
// runner's check, a minute of play without a sanitizer report or a script
// warning, every map object, pickup, enemy point, level node and text the
// scripts bind to, the balloons' loads hanging clear of their baskets, and
// short plays by clicks through each level's obstacles.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/ControlNode.h"
#include "engine/scene/SpriteNode.h"

#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/MapObjects.h"
#include "game/objects/ObjectAerostatNode.h"
#include "game/objects/ObjectStoneButtonNode.h"
#include "game/units/MainAltarNode.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;
using game::test::SNodeNeed;

namespace
{
struct SLevels31To35Needs : game::test::SLevelRow
{
    unsigned objects;
    // Balloons that hold a load below their basket ("img" with "4" and "5").
    std::vector<unsigned> balloons;
    // Map objects that are stone switches.
    std::vector<unsigned> switches;
    unsigned pickups;
    unsigned enemyPoints;
    // Level nodes the script plays states on, with those states.
    std::vector<SNodeNeed> nodes;
    bool mainAltar;
    std::vector<const char*> texts;
};

// clang-format off
const SLevels31To35Needs kLevels31To35Needs[] = {
    {{31}, 4, {}, {}, 0, 4, {}, true,
     {"Level31Title", "Level31Text", "Obj31_1", "Obj31_2", "Dialog31_1", "Dialog31_4", "Monolog31_1", "Monolog31_2"}},
    {{32}, 8, {4, 5, 6}, {}, 1, 2, {{{"tutorial", "golem", "hand"}, {"open", "close"}}}, false,
     {"Level32Title", "Level32Text", "Obj32_1", "Obj32_2", "Dialog32_1", "Dialog32_4", "Monolog32_1"}},
    {{33}, 4, {}, {}, 0, 3, {}, false, {"Level33Title", "Level33Text", "Obj33_1", "Obj33_2", "Dialog33_1", "Dialog33_4"}},
    {{34}, 4, {}, {1, 2}, 0, 1, {{{"rock", "img"}, {"0", "1", "open"}}, {{"rock"}, {}}}, false,
     {"Level34Title", "Level34Text", "Obj34_1", "Obj34_2", "Dialog34_1", "Dialog34_4", "Monolog34_1"}},
    {{35}, 6, {1}, {}, 0, 2, {}, false, {"Level35Title", "Level35Text", "Obj35_1", "Obj35_2", "Dialog35_1", "Dialog35_4"}},
};
// clang-format on

class Levels31To35NeedsTest : public game::test::CLevelDataTest, public ::testing::WithParamInterface<SLevels31To35Needs>
{
protected:
    Levels31To35NeedsTest() : CLevelDataTest("levels31to35_home_") {}
};

TEST_P(Levels31To35NeedsTest, TheRunnerChecksTheLevelAndPlaysAMinuteCleanly)
{
    expectTheRunnerChecksAndPlaysAMinuteCleanly(GetParam().level, false);
}

TEST_P(Levels31To35NeedsTest, EverythingTheScriptBindsToIsThere)
{
    const SLevels31To35Needs& needs = GetParam();
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(clickThroughDialog(), "");

    const auto& objects = scene->getMapObjects();
    ASSERT_GE(objects.size(), needs.objects);
    for (unsigned index : needs.balloons)
    {
        auto* balloon = scene::nodeCast<game::GObjectAerostatNode>(objects[index]);
        ASSERT_NE(balloon, nullptr) << "map object " << index << " is a balloon";
        ASSERT_NE(balloon->getTemplateRoot(), nullptr);
        scene::CBaseNode* img = balloon->getTemplateRoot()->findChild(core::NameId("img"), 1);
        ASSERT_NE(img, nullptr) << "map object " << index;
        for (const char* place : {"4", "5"})
            EXPECT_NE(img->findChild(core::NameId(place), 1), nullptr) << "map object " << index << " img/" << place;
        EXPECT_NE(img->getStateAnimator(core::NameId("down")), nullptr) << "map object " << index;
    }
    for (unsigned index : needs.switches)
        EXPECT_NE(scene::nodeCast<game::GObjectStoneButtonNode>(objects[index]), nullptr)
            << "map object " << index << " is a stone switch";
    EXPECT_GE(scene->getPickups().size(), needs.pickups);
    ASSERT_NE(scene->getLevelGraph(), nullptr);
    EXPECT_EQ(scene->getLevelGraph()->getEnemyPoints().size(), needs.enemyPoints);
    EXPECT_EQ(scene->getMainAltar() != nullptr, needs.mainAltar);
    if (needs.mainAltar)
    {
        EXPECT_TRUE(scene->getMainAltar()->isBroken());
    }
    expectNodes(scene, needs.nodes);
    // Every object's point leads home.
    expectEveryObjectLeadsHome(scene);
    expectTexts(needs.texts);
    // Stock that never dropped below zero (it is unsigned: a wrap shows as huge).
    EXPECT_LT(scene->getFood(), 100000u);
    EXPECT_LT(scene->getWood(), 100000u);
    EXPECT_LT(scene->getGold(), 100000u);
}

// The box on the map of the visible sprites of a node and all below it,
// its template's included (by their positions and bounds).
struct SSpriteBox
{
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;

    bool empty() const { return right <= left || bottom <= top; }
    // Whether the two share more than `margin` px both across and down.
    bool meets(const SSpriteBox& other, float margin) const
    {
        return std::min(right, other.right) - std::max(left, other.left) > margin &&
               std::min(bottom, other.bottom) - std::max(top, other.top) > margin;
    }
    std::string text() const
    {
        return std::to_string(static_cast<int>(left)) + "," + std::to_string(static_cast<int>(top)) + " to " +
               std::to_string(static_cast<int>(right)) + "," + std::to_string(static_cast<int>(bottom));
    }
};

void addSprites(scene::CBaseNode* node, SSpriteBox& box)
{
    if (!node || !node->isVisible())
        return;
    if (scene::nodeCast<scene::CSpriteNode>(node))
    {
        const core::vector3df at = node->getAbsolutePosition(), size = node->getBounds();
        box.left = std::min(box.left, at.x);
        box.top = std::min(box.top, at.y);
        box.right = std::max(box.right, at.x + size.x);
        box.bottom = std::max(box.bottom, at.y + size.y);
    }
    scene::CBaseNode* look = nullptr;
    if (auto* control = scene::nodeCast<scene::CControlNode>(node))
        look = control->getTemplateRoot();
    for (u32 i = 0; i < node->getChildCount(); ++i)
        if (node->getChild(i) != look)
            addSprites(node->getChild(i), box);
    addSprites(look, box);
}

// What a balloon carries as the level starts hangs from the ends of its
// basket's ropes, below the basket, and clear of every other balloon.
TEST_P(Levels31To35NeedsTest, ABalloonsLoadHangsBelowItsBasket)
{
    const SLevels31To35Needs& needs = GetParam();
    if (needs.balloons.empty())
        GTEST_SKIP() << "no balloons on level " << needs.level;
    game::GGamePlayScene* scene = openLevel(needs.level);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(clickThroughDialog(), "");
    const auto& objects = scene->getMapObjects();
    auto part = [&](unsigned index, const char* name) -> scene::CBaseNode* {
        scene::CBaseNode* root = index < objects.size() ? objects[index]->getTemplateRoot() : nullptr;
        scene::CBaseNode* img = root ? root->findChild(core::NameId("img"), 1) : nullptr;
        return img && std::string(name) != "img" ? img->findChild(core::NameId(name), 1) : img;
    };
    unsigned loads = 0;
    for (unsigned index : needs.balloons)
    {
        scene::CBaseNode* img = part(index, "img");
        scene::CBaseNode* ropes = part(index, "ropes");
        ASSERT_NE(img, nullptr) << "map object " << index;
        ASSERT_NE(ropes, nullptr) << "map object " << index << " has no ropes under its basket";
        // The ropes start at the basket's bottom.
        const float basketBottom = ropes->getAbsolutePosition().y;
        for (u32 i = 0; i < img->getChildCount(); ++i)
        {
            scene::CBaseNode* load = img->getChild(i);
            const std::string name = load->getName().getText().c_str();
            if (name == "4" || name == "5" || name == "6" || name == "ropes")
                continue;
            ++loads;
            SSpriteBox box;
            addSprites(load, box);
            ASSERT_FALSE(box.empty()) << name << " on map object " << index << " draws nothing";
            EXPECT_GE(box.top, basketBottom - 1)
                << name << " (" << box.text() << ") reaches up over the basket of map object " << index
                << ", whose bottom lies at " << basketBottom;
            for (unsigned other : needs.balloons)
            {
                if (other == index)
                    continue;
                SSpriteBox balloon;
                addSprites(part(other, "img"), balloon);
                EXPECT_FALSE(box.meets(balloon, 8))
                    << name << " (" << box.text() << ") under map object " << index << " lies on map object "
                    << other << " (" << balloon.text() << ")";
            }
        }
    }
    EXPECT_GT(loads, 0u) << "no balloon carries a load";
}

INSTANTIATE_TEST_SUITE_P(Levels, Levels31To35NeedsTest, ::testing::ValuesIn(kLevels31To35Needs),
                         game::test::levelName<SLevels31To35Needs>);
} // namespace
