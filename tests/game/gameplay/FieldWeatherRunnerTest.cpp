/*
 * Drives clouds onto two fields of a running sample level and checks which ones a field accepts,
 * how long they work and what they leave behind. A test usually empties the field with exhaust(),
 * has the level create a cloud, offers it through applyWeather() at a position, then ticks the
 * runner past the working time. Stage 0 is a full field and stage 3 an exhausted one. An accepted
 * cloud is held by the field until it is spent or the field is blocked. The runner and its level
 * are shared by all helpers, so field pointers hold only until SetUp() runs again.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/NameId.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/NodeParts.h"
#include "game/units/WeatherNode.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// Clouds dropped on the sample level's fields: the pumpkin field 2field
// (the first field) and the grove 5grove.
class FieldWeatherRunnerTest : public game::test::CRunningLevelTest
{
protected:
    FieldWeatherRunnerTest() : CRunningLevelTest("weather_fields_home_") {}

    void SetUp() override
    {
        // CloudsAFieldRefuses calls SetUp() again in its loop while a runner is still alive, so
        // the old one is released before the home is prepared anew.
        m_runner.reset();
        CRunnerHomeTest::SetUp();
        ASSERT_TRUE(startRunner(options(kSourceData)));
        ASSERT_EQ(play("start\ntick 30\n"), "");
    }

    void TearDown() override
    {
        // The runner goes first, so it no longer exists when the home is taken down.
        m_runner.reset();
        CRunnerHomeTest::TearDown();
    }

    // Gives null when the level has no field of that name.
    game::GFieldNode* field(const char* name) const
    {
        for (game::GFieldNode* field : level()->getFields())
            if (field->getName() == core::NameId(name))
                return field;
        return nullptr;
    }

    // Where a cloud dropped right over the field lands.
    static core::vector3df over(game::GFieldNode* field) { return field->getAbsolutePosition(); }

    // Exhausts the field the way a boss does: taken at once and let go.
    void exhaust(game::GFieldNode* field, const char* blocker = "")
    {
        // The blocker's name decides what stays on the field afterwards: "yeti" leaves it frozen,
        // "ent" leaves roots, and the empty name leaves it merely exhausted.
        field->block(core::stringc(blocker), true);
        // A field that is still blocked refuses clouds, so it has to be let go before any weather
        // is tried.
        field->unblock();
        m_runner->tick(30);
    }

    // A part that does not exist counts as hidden, so a false result alone does not prove the part
    // is there.
    static bool shown(game::GFieldNode* field, const char* name)
    {
        scene::CBaseNode* part = game::templatePart(field, name);
        return part && part->isVisible();
    }

    // Compares pointers only and never reads the cloud, so it can be asked about one the level has
    // already dropped.
    bool cloudListed(game::GWeatherNode* cloud) const
    {
        for (game::GWeatherNode* listed : level()->getClouds())
            if (listed == cloud)
                return true;
        return false;
    }
};

TEST_F(FieldWeatherRunnerTest, RainGrowsAnExhaustedPumpkinFieldBackAfterFiveSeconds)
{
    game::GFieldNode* pumpkins = field("2field");
    ASSERT_NE(pumpkins, nullptr);
    exhaust(pumpkins);
    ASSERT_EQ(pumpkins->getStage(), 3);
    EXPECT_FALSE(shown(pumpkins, "farm3"));
    game::GWeatherNode* rain = level()->createWeatherNode(game::WK_RAIN);
    ASSERT_TRUE(pumpkins->applyWeather(rain, over(pumpkins)));
    EXPECT_EQ(pumpkins->getWeatherNode(), rain);
    EXPECT_TRUE(shown(pumpkins, "farm3")) << "the pumpkins sprout under the rain";
    // No tooltip while the rain works.
    pumpkins->setFocused(true);
    EXPECT_FALSE(level()->getFocusBubble()->isVisible());
    pumpkins->setFocused(false);
    // The two ticks bracket the five seconds: at 4950 ms the stage is still 3, although the
    // sprouts already show, and at 4950 + 90 = 5040 ms it is 0.
    m_runner->tick(4950);
    EXPECT_EQ(pumpkins->getStage(), 3);
    m_runner->tick(90);
    EXPECT_EQ(pumpkins->getStage(), 0);
    EXPECT_EQ(pumpkins->getWeatherNode(), nullptr);
    EXPECT_FALSE(cloudListed(rain)) << "the spent cloud leaves the level";
    // Full again: it takes three workers.
    EXPECT_EQ(play("order harvest 2field 0\norder harvest 2field 0\norder harvest 2field 0\norder harvest 2field 0\n"
                   "expect orders.length == 3\n"),
              "");
}

TEST_F(FieldWeatherRunnerTest, RainOnAnExhaustedGroveGrowsItsTreesBack)
{
    game::GFieldNode* grove = field("5grove");
    ASSERT_NE(grove, nullptr);
    exhaust(grove);
    // The grove shows tree0 when bare and tree3 when full.
    EXPECT_TRUE(shown(grove, "tree0"));
    ASSERT_TRUE(grove->applyWeather(level()->createWeatherNode(game::WK_RAIN), over(grove)));
    m_runner->tick(5040);
    EXPECT_EQ(grove->getStage(), 0);
    EXPECT_TRUE(shown(grove, "tree3"));
    EXPECT_FALSE(shown(grove, "tree0"));
    EXPECT_FALSE(shown(grove, "hit"));
}

TEST_F(FieldWeatherRunnerTest, CloudsAFieldRefuses)
{
    struct Case
    {
        const char* what;
        const char* field;
        s32 weather;
        bool exhausted;
        bool outside; // dropped beside the field
        bool blocked;
        const char* blocker;
    };
    // Apart from the first row, every field is exhausted beforehand, so plain rain on it would be
    // accepted and the refusal comes from the reason the row names.
    const Case cases[] = {
        {"rain on a full field", "2field", game::WK_RAIN, false, false, false, ""},
        {"sun on a field without ice", "2field", game::WK_SUN, true, false, false, ""},
        {"wind", "2field", game::WK_WIND, true, false, false, ""},
        {"snow", "5grove", game::WK_SNOW, true, false, false, ""},
        {"lightning", "5grove", game::WK_LIGHTNING, true, false, false, ""},
        {"rain beside the field", "2field", game::WK_RAIN, true, true, false, ""},
        {"rain on a taken field", "2field", game::WK_RAIN, true, false, true, ""},
        {"rain on roots", "5grove", game::WK_RAIN, true, false, false, "ent"},
    };
    for (const Case& c : cases)
    {
        game::GFieldNode* target = field(c.field);
        ASSERT_NE(target, nullptr);
        if (c.exhausted)
            exhaust(target, c.blocker);
        // Blocking with false keeps the field exhausted, so the block itself is what turns the
        // rain away.
        if (c.blocked)
            target->block(core::stringc(), false);
        core::vector3df at = over(target);
        if (c.outside)
            at.x += 100;
        game::GWeatherNode* cloud = level()->createWeatherNode(c.weather);
        EXPECT_FALSE(target->applyWeather(cloud, at)) << c.what;
        EXPECT_EQ(target->getWeatherNode(), nullptr) << c.what;
        level()->removeWeatherNode(cloud);
        // Each row gets a fresh level, which is why the field is looked up again at the top of the
        // loop.
        SetUp();
    }
}

TEST_F(FieldWeatherRunnerTest, ASecondCloudWaitsForTheFirst)
{
    game::GFieldNode* pumpkins = field("2field");
    exhaust(pumpkins);
    game::GWeatherNode* first = level()->createWeatherNode(game::WK_RAIN);
    game::GWeatherNode* second = level()->createWeatherNode(game::WK_RAIN);
    ASSERT_TRUE(pumpkins->applyWeather(first, over(pumpkins)));
    // The field is still exhausted here, so the cloud already at work is the reason for the
    // refusal.
    EXPECT_FALSE(pumpkins->applyWeather(second, over(pumpkins)));
    EXPECT_EQ(pumpkins->getWeatherNode(), first);
}

TEST_F(FieldWeatherRunnerTest, SunMeltsTheIceAndRainStillGrowsTheFieldBack)
{
    game::GFieldNode* pumpkins = field("2field");
    exhaust(pumpkins, "yeti");
    ASSERT_TRUE(pumpkins->isFrozen());
    // Ice keeps workers off independently of the stage.
    EXPECT_FALSE(pumpkins->canTakeWorker());
    ASSERT_TRUE(pumpkins->applyWeather(level()->createWeatherNode(game::WK_SUN), over(pumpkins)));
    m_runner->tick(5040);
    EXPECT_FALSE(pumpkins->isFrozen());
    EXPECT_EQ(pumpkins->getStage(), 3) << "sun melts the ice; it grows nothing";
    EXPECT_EQ(pumpkins->getWeatherNode(), nullptr);
    ASSERT_TRUE(pumpkins->applyWeather(level()->createWeatherNode(game::WK_RAIN), over(pumpkins)));
    m_runner->tick(5040);
    EXPECT_EQ(pumpkins->getStage(), 0);
}

TEST_F(FieldWeatherRunnerTest, RainIsTakenOnIceAndTheIceStays)
{
    game::GFieldNode* grove = field("5grove");
    exhaust(grove, "yeti");
    ASSERT_TRUE(grove->applyWeather(level()->createWeatherNode(game::WK_RAIN), over(grove)));
    m_runner->tick(5040);
    EXPECT_EQ(grove->getStage(), 0);
    EXPECT_TRUE(grove->isFrozen());
    // Full at stage 0, yet closed to workers, because growth and ice are separate states and rain
    // changes only the first.
    EXPECT_FALSE(grove->canTakeWorker());
}

TEST_F(FieldWeatherRunnerTest, BlockingAFieldEndsItsRainAtOnce)
{
    game::GFieldNode* pumpkins = field("2field");
    exhaust(pumpkins);
    game::GWeatherNode* rain = level()->createWeatherNode(game::WK_RAIN);
    ASSERT_TRUE(pumpkins->applyWeather(rain, over(pumpkins)));
    m_runner->tick(1000);
    pumpkins->block(core::stringc(), false);
    EXPECT_EQ(pumpkins->getWeatherNode(), nullptr);
    EXPECT_FALSE(cloudListed(rain));
    pumpkins->unblock();
    // With the 1000 ms before the block this makes 7000 ms, more than the rain needs, so a rain
    // that was merely paused would have grown the field by now.
    m_runner->tick(6000);
    EXPECT_EQ(pumpkins->getStage(), 3);
}

// previewWeather() gets true while the cloud is dragged and false when the drag ends; the part
// "hit" is the highlight.
TEST_F(FieldWeatherRunnerTest, DraggedRainHighlightsOnlyAFieldThatWouldTakeIt)
{
    game::GFieldNode* pumpkins = field("2field");
    game::GWeatherNode* rain = level()->createWeatherNode(game::WK_RAIN);
    game::GWeatherNode* sun = level()->createWeatherNode(game::WK_SUN);
    pumpkins->previewWeather(rain, over(pumpkins), true);
    EXPECT_FALSE(shown(pumpkins, "hit")) << "a full field takes no rain";
    exhaust(pumpkins);
    pumpkins->previewWeather(sun, over(pumpkins), true);
    EXPECT_FALSE(shown(pumpkins, "hit"));
    pumpkins->previewWeather(rain, over(pumpkins), true);
    EXPECT_TRUE(shown(pumpkins, "hit"));
    // Sun over it keeps the highlight as it is.
    pumpkins->previewWeather(sun, over(pumpkins), true);
    EXPECT_TRUE(shown(pumpkins, "hit"));
    core::vector3df beside = over(pumpkins);
    beside.x += 100;
    pumpkins->previewWeather(rain, beside, true);
    EXPECT_FALSE(shown(pumpkins, "hit"));
    // Switches the highlight on again, so that the closing call with false has something to clear.
    pumpkins->previewWeather(rain, over(pumpkins), true);
    pumpkins->previewWeather(rain, over(pumpkins), false);
    EXPECT_FALSE(shown(pumpkins, "hit")) << "dropped or let go";
}
} // namespace
