#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/NodeParts.h"
#include "game/objects/MapObjects.h"
#include "game/objects/ObjectBubble.h"
#include "game/objects/WeatherTerrain.h"
#include "game/units/WeatherNode.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// One terrain object of the sample level, on the junction (point 1)
// between the castle and the fields, drawn from its template.
struct STerrain
{
    const char* className;
    const char* templateName;
    const char* bounds;
};

constexpr STerrain kTreeBridge{"GObjectTreeBridgeNode", "tree_bridge", "128;64;0"};
constexpr STerrain kWell{"GObjectWellNode", "well", "96;80;0"};
constexpr STerrain kIce{"GObjectIceNode", "ice", "128;80;0"};
constexpr STerrain kWaterBridge{"GObjectWaterBridgeNode", "water_bridge1", "160;96;0"};
constexpr STerrain kSmog{"GObjectSmogNode", "smog", "176;96;0"};
constexpr STerrain kSwamp{"GObjectSwampNode", "swamp", "112;64;0"};

class WeatherTerrainRunnerTest : public game::test::CRunningLevelTest
{
protected:
    WeatherTerrainRunnerTest() : CRunningLevelTest("terrain_home_") {}

    // Opens the sample level with the object on point 1; `extra` joins the
    // level scene's root (the ice's sheet lives there).
    void open(const STerrain& terrain, const std::string& extra = std::string())
    {
        m_data = std::make_unique<game::test::CDataFixture>(sampleCopy("terrain_"));
        addObjects(*m_data, junctionObject(terrain.className, terrain.templateName, terrain.bounds));
        const auto scene = m_data->assets() / "scenes" / "Scene1.kscn";
        if (!extra.empty())
            replaceIn(scene, R"(<SceneNode Type="SceneNode"><Properties><string Name="Name" Value="Scene"/>)",
                      extra + R"(<SceneNode Type="SceneNode"><Properties><string Name="Name" Value="Scene"/>)");
        ASSERT_TRUE(startRunner(options(m_data->dir())));
        ASSERT_EQ(level()->getMapObjects().size(), 1u);
        m_object = level()->getMapObjects()[0];
        ASSERT_EQ(play("start\nexpect objects.0.active == true\n"), "");
    }

    // A cloud of the weather (one still drifting, else a new one), dragged
    // and let go over the object the way the player does it.
    game::GWeatherNode* drop(s32 weather)
    {
        game::GWeatherNode* cloud = nullptr;
        for (game::GWeatherNode* each : level()->getClouds())
            if (!cloud && each->getWeatherKind() == weather && each->getSprite())
                cloud = each;
        if (!cloud)
            cloud = level()->createWeatherNode(weather);
        const std::string result = play("drag " + std::to_string(weather) + " Scene/1\n");
        EXPECT_EQ(result, "");
        return cloud;
    }

    // The middle of a part of the object's look, in window pixels.
    core::vector3df middleOf(scene::CBaseNode* part) const
    {
        EXPECT_NE(part, nullptr);
        if (!part)
            return core::vector3df();
        game::refreshPlace(part);
        core::vector3df middle(part->getBounds().x / 2, part->getBounds().y / 2, 0);
        part->getAbsoluteTransformation().transformVector(middle);
        return middle;
    }

    // The cloud was moved to that window point (it keeps its place in
    // level pixels).
    void expectPlacedAt(const game::GWeatherNode* cloud, const core::vector3df& window) const
    {
        const core::vector2df expected = game::levelPointOf(*m_object, window);
        EXPECT_NEAR(cloud->getPlacedPoint().x, expected.x, 1.5);
        EXPECT_NEAR(cloud->getPlacedPoint().y, expected.y, 1.5);
    }

    bool shown(const char* part) const
    {
        const scene::CBaseNode* node = game::templatePart(m_object, part);
        return node && node->isVisible();
    }

    game::GObjectNode* m_object = nullptr;
};

// Each object takes only its own weather, stays in the way while the cloud
// works and is out of it for good when the effect has run its time; a
// second cloud of the same weather is then refused.
struct STakesWeather
{
    STerrain terrain;
    s32 weather;
    unsigned effectMs;
    std::vector<s32> refused;

    friend void PrintTo(const STakesWeather& c, std::ostream* out)
    {
        *out << c.terrain.templateName << " takes weather " << c.weather;
    }
};

class WeatherTerrainTakes : public WeatherTerrainRunnerTest, public ::testing::WithParamInterface<STakesWeather>
{
};

TEST_P(WeatherTerrainTakes, OnlyItsWeatherClearsTheWayWhenTheEffectEnds)
{
    const STakesWeather& c = GetParam();
    open(c.terrain);
    for (s32 other : c.refused)
    {
        drop(other);
        EXPECT_EQ(m_object->getWeatherNode(), nullptr) << "weather " << other;
        EXPECT_EQ(play("expect objects.0.active == true\n"), "") << "weather " << other;
    }
    game::GWeatherNode* cloud = drop(c.weather);
    ASSERT_EQ(m_object->getWeatherNode(), cloud);
    const unsigned early = c.effectMs - 300;
    EXPECT_EQ(play("tick " + std::to_string(early) + "\nexpect objects.0.active == true\n"), "")
        << "in the way while the cloud works";
    EXPECT_EQ(m_object->getWeatherNode(), cloud);
    EXPECT_EQ(play("wait 1000 objects.0.active == false\nexpect objects.0.cloud == false\n"), "");
    EXPECT_EQ(play("tick 500\nexpect objects.0.active == false\n"), "");
    drop(c.weather);
    EXPECT_EQ(m_object->getWeatherNode(), nullptr) << "one effect only";
}

INSTANTIATE_TEST_SUITE_P(
    Terrain, WeatherTerrainTakes,
    ::testing::Values(STakesWeather{kTreeBridge, game::WK_RAIN, 10000, {game::WK_SUN, game::WK_WIND, game::WK_SNOW}},
                      STakesWeather{kIce, game::WK_SNOW, 10000, {game::WK_RAIN, game::WK_SUN, game::WK_WIND}},
                      STakesWeather{kWaterBridge, game::WK_RAIN, 8000, {game::WK_SUN, game::WK_WIND, game::WK_SNOW}}),
    [](const auto& info) { return std::string(info.param.terrain.templateName); });

// While a cloud is dragged the highlight shows over the drop part for the
// weather that suits, stays as it was for one that does not, and goes when
// the cloud leaves the part or is let go.
struct SPreview
{
    STerrain terrain;
    const char* probe; // the part the preview tests
    s32 suits;
    s32 other;

    friend void PrintTo(const SPreview& c, std::ostream* out) { *out << c.terrain.templateName; }
};

class WeatherTerrainPreview : public WeatherTerrainRunnerTest, public ::testing::WithParamInterface<SPreview>
{
};

TEST_P(WeatherTerrainPreview, HighlightFollowsTheDraggedCloud)
{
    const SPreview& c = GetParam();
    open(c.terrain);
    game::GWeatherNode* suits = level()->createWeatherNode(c.suits);
    game::GWeatherNode* other = level()->createWeatherNode(c.other);
    const core::vector3df over = middleOf(game::templatePart(m_object, c.probe));
    const core::vector3df beside(-400, -400, 0);
    m_object->previewWeather(other, over, true);
    EXPECT_FALSE(shown("hit")) << "an unsuited cloud shows nothing";
    m_object->previewWeather(suits, over, true);
    EXPECT_TRUE(shown("hit"));
    m_object->previewWeather(other, over, true);
    EXPECT_TRUE(shown("hit")) << "an unsuited cloud leaves the highlight as it is";
    m_object->previewWeather(suits, beside, true);
    EXPECT_FALSE(shown("hit"));
    m_object->previewWeather(suits, over, true);
    m_object->previewWeather(suits, over, false);
    EXPECT_FALSE(shown("hit")) << "let go";
}

INSTANTIATE_TEST_SUITE_P(Terrain, WeatherTerrainPreview,
                         ::testing::Values(SPreview{kTreeBridge, "finish", game::WK_RAIN, game::WK_SUN},
                                           SPreview{kWell, "empty", game::WK_RAIN, game::WK_SNOW},
                                           SPreview{kWaterBridge, "img_hg", game::WK_RAIN, game::WK_WIND}),
                         [](const auto& info) { return std::string(info.param.terrain.templateName); });

// Rain grows the tree bridge over 10000 ms: the growing bridge shows from
// the drop, the cloud stops beside it.
TEST_F(WeatherTerrainRunnerTest, RainGrowsTheTreeBridge)
{
    open(kTreeBridge);
    EXPECT_FALSE(shown("grow"));
    game::GWeatherNode* rain = drop(game::WK_RAIN);
    ASSERT_EQ(m_object->getWeatherNode(), rain);
    EXPECT_TRUE(shown("grow"));
    const core::vector3df at = game::freshPosition(m_object);
    expectPlacedAt(rain, core::vector3df(at.x + 65, at.y + 65, 0));
    EXPECT_EQ(play("tick 9900\nexpect objects.0.active == true\nwait 400 objects.0.active == false\n"), "");
    EXPECT_TRUE(shown("grow"));
}

// The swamp's water covers a dried bed of a look of its own and sinks away
// while the sun dries it, leaving the bed to be seen.
TEST_F(WeatherTerrainRunnerTest, TheSunDriesTheSwampDownToItsBed)
{
    open(kSwamp);
    auto* bed = scene::nodeCast<scene::CSpriteNode>(game::templatePart(m_object, "empty"));
    auto* water = scene::nodeCast<scene::CSpriteNode>(game::templatePart(m_object, "water"));
    ASSERT_NE(bed, nullptr);
    ASSERT_NE(water, nullptr);
    // The pictures the template gives the two parts (this data has no atlases).
    std::ifstream in(game::test::kGameData / "assets" / "scenes" / "TemplateObjSwamp.kscn");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = [&text](const std::string& part) {
        std::smatch found;
        const std::regex look("Value=\"" + part + "\"/>[^\\n]*?Name=\"AtlasTexture\" Value=\"([^\"]*)\"");
        return std::regex_search(text, found, look) ? found[1].str() : std::string();
    };
    ASSERT_NE(picture("empty"), "");
    ASSERT_NE(picture("water"), "");
    EXPECT_NE(picture("empty"), picture("water")) << "the dried bed looks like the water";
    game::refreshPlace(bed);
    game::refreshPlace(water);
    EXPECT_GT(water->getAbsolutePosition().z, bed->getAbsolutePosition().z) << "the water lies under the bed";
    EXPECT_EQ(water->getTintColor().getAlpha(), 0xffu);
    drop(game::WK_SUN);
    ASSERT_NE(m_object->getWeatherNode(), nullptr);
    EXPECT_EQ(play("wait 12000 objects.0.active == false\n"), "");
    EXPECT_EQ(water->getTintColor().getAlpha(), 0u) << "the water is gone";
}

// A well with its roots refuses rain; a worker sent to it clears the roots
// (a second click meanwhile is refused), then the same rain fills it.
TEST_F(WeatherTerrainRunnerTest, AWorkerClearsTheRootsThenRainFillsTheWell)
{
    open(kWell);
    auto* well = scene::nodeCast<game::GObjectWellNode>(m_object);
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(play("expect objects.0.roots == true\nexpect objects.0.kind == 11\n"), "");
    drop(game::WK_RAIN);
    EXPECT_EQ(m_object->getWeatherNode(), nullptr) << "roots refuse the rain";
    ASSERT_EQ(play("workers 1\npress_object 0\ntick 30\nexpect objects.0.marker == true\n"), "");
    EXPECT_FALSE(well->onClick()) << "a worker is on his way";
    ASSERT_EQ(play("wait 30000 objects.0.roots == false\nexpect objects.0.marker == false\n"
                   "expect objects.0.active == true\n"),
              "");
    EXPECT_FALSE(well->onClick()) << "nothing left to chop";
    game::GWeatherNode* rain = drop(game::WK_RAIN);
    ASSERT_EQ(m_object->getWeatherNode(), rain);
    EXPECT_TRUE(shown("water"));
    EXPECT_EQ(play("tick 9700\nexpect objects.0.active == true\nwait 1000 objects.0.active == false\n"), "");
    drop(game::WK_RAIN);
    EXPECT_EQ(m_object->getWeatherNode(), nullptr) << "a full well takes no more rain";
}

// The well's bubble asks for a worker while the roots stand and for rain
// after; with a worker on his way it shows none.
TEST_F(WeatherTerrainRunnerTest, TheWellsBubbleFollowsItsRoots)
{
    open(kWell);
    scene::CBaseNode* bubble = level()->getFocusBubble();
    ASSERT_NE(bubble, nullptr);
    auto line = [bubble]() {
        auto* text = scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId("title_mid"), 1));
        return text ? core::stringc(text->getText()) : core::stringc();
    };
    m_object->setFocused(true);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(line(), core::stringc("Send a worker to clear the roots"));
    m_object->setFocused(false);
    ASSERT_EQ(play("workers 1\npress_object 0\ntick 30\n"), "");
    m_object->setFocused(true);
    EXPECT_FALSE(bubble->isVisible()) << "a worker is on his way";
    ASSERT_EQ(play("wait 30000 objects.0.roots == false\n"), "");
    m_object->setFocused(true);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(line(), core::stringc("Fill it with a rain cloud"));
}

// Snow freezes the water: the cloud stops at "pos_w" and the level's
// sheet for this point ("ice1") spreads.
TEST_F(WeatherTerrainRunnerTest, SnowFreezesTheIceOnTheLevelsSheet)
{
    open(
        kIce,
        R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value="ice1"/><vector3d Name="Position" Value="420;450;1"/><vector3d Name="Bounds" Value="128;80;0"/><bool Name="Visible" Value="false"/></Properties><States><State Name="work"><StartAnimator Type="SetProps"><bool Name="Visible" Value="true"/></StartAnimator></State></States></SceneNode>)");
    scene::CBaseNode* sheet = level()->findChild(core::NameId("ice1"), 1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isVisible());
    game::GWeatherNode* snow = drop(game::WK_SNOW);
    ASSERT_EQ(m_object->getWeatherNode(), snow);
    EXPECT_TRUE(sheet->isVisible());
    const core::vector3df landing = game::freshPosition(game::templatePart(m_object, "pos_w"));
    expectPlacedAt(snow, landing);
}

// Rain lifts the water bridge in 8000 ms with its sound: the closed sign
// gives way to the open one, and a second rain is refused while it is open.
TEST_F(WeatherTerrainRunnerTest, RainOpensTheWaterBridge)
{
    open(kWaterBridge);
    auto* bridge = scene::nodeCast<game::GObjectWaterBridgeNode>(m_object);
    ASSERT_NE(bridge, nullptr);
    auto sign = [this](const char* end) {
        scene::CBaseNode* part = game::templatePart(m_object, end);
        scene::CBaseNode* hit = part ? part->findChild(core::NameId("hit"), 1) : nullptr;
        return hit && hit->isVisible();
    };
    EXPECT_EQ(play("expect objects.0.objectType == 1\nexpect objects.0.open == false\n"), "");
    EXPECT_TRUE(sign("1"));
    EXPECT_FALSE(sign("2"));
    drop(game::WK_RAIN);
    ASSERT_NE(m_object->getWeatherNode(), nullptr);
    EXPECT_EQ(play("expect cues contains Bridge\nexpect objects.0.open == false\n"
                   "wait 9000 objects.0.open == true\nexpect objects.0.active == false\n"),
              "");
    EXPECT_FALSE(sign("1"));
    EXPECT_TRUE(sign("2"));
    drop(game::WK_RAIN);
    EXPECT_EQ(m_object->getWeatherNode(), nullptr) << "open: a further rain is refused";
}

// Wind clears the smog the moment it is dropped, not when its short effect
// ends; other clouds and drops beside every puff are refused.
TEST_F(WeatherTerrainRunnerTest, WindBlowsTheSmogAwayAtOnce)
{
    open(kSmog);
    EXPECT_EQ(play("expect objects.0.objectType == 8\n"), "");
    for (s32 other : {game::WK_RAIN, game::WK_SUN, game::WK_SNOW})
    {
        drop(other);
        EXPECT_EQ(m_object->getWeatherNode(), nullptr) << "weather " << other;
    }
    game::GWeatherNode* wind = level()->createWeatherNode(game::WK_WIND);
    EXPECT_FALSE(m_object->applyWeather(wind, core::vector3df(-400, -400, 0))) << "beside every puff";
    scene::CBaseNode* lastPuff = m_object->getTemplateRoot()->getChild(2)->getChild(0);
    ASSERT_TRUE(m_object->applyWeather(wind, middleOf(lastPuff)));
    EXPECT_FALSE(m_object->isActive()) << "clear at the drop";
    EXPECT_EQ(m_object->getWeatherNode(), wind);
    EXPECT_EQ(play("wait 200 objects.0.cloud == false\nexpect objects.0.active == false\n"), "");
    game::GWeatherNode* again = level()->createWeatherNode(game::WK_WIND);
    EXPECT_FALSE(m_object->applyWeather(again, middleOf(lastPuff))) << "no smog left to blow";
}
} // namespace
