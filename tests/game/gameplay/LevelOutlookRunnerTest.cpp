// A level whose stock can no longer reach the food its goal asks to hold
// says so on screen at that moment, and never says it of a level that can
// still be won.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/gameplay/RunnerFixture.h"

namespace
{
class LevelOutlookRunnerTest : public game::test::CRunningLevelTest
{
protected:
    LevelOutlookRunnerTest() : CRunningLevelTest("outlook_home_") {}

    // The sample level (two pumpkin fields of three harvests, 3 gold, one
    // build place) asking to hold `goal` food, with or without the mill.
    bool startWith(int goal, bool mill, bool player = false)
    {
        game::test::CDataFixture data = sampleCopy("outlook_");
        const auto graph = data.assets() / "scenes" / "Level1Graph.xml";
        replaceIn(graph, R"(Type="Obj_collect_food" Value="5")",
                  R"(Type="Obj_collect_food" Value=")" + std::to_string(goal) + "\"");
        if (!mill)
            replaceIn(graph, R"(<bool Name="level_script" Value="false"/>)",
                      R"(<bool Name="level_script" Value="false"/><bool Name="mill_button" Value="false"/>)");
        m_runner.reset();
        m_data = std::make_unique<game::test::CDataFixture>(std::move(data));
        game::runner::SRunnerOptions options = this->options(m_data->dir());
        options.templateFile = "scenes/TemplateCollection.kscn";
        options.player = player;
        return startRunner(options);
    }
};

TEST_F(LevelOutlookRunnerTest, TheLevelIsCalledLostExactlyWhenItsFieldsAndMillCannotReachTheGoal)
{
    struct SCase
    {
        int goal;
        bool mill;
        bool lost;
        const char* told; // the counts the notice names
    };
    // Without a mill each harvest brings 1; a mill the gold pays (2) brings
    // 3, an upgraded one (2 + 4 gold more than the level has) would bring 5.
    const SCase cases[] = {
        {6, false, false, ""},
        {7, false, true, "at most 6 food can still be brought in, and the goal asks the store to hold 7"},
        {7, true, false, ""},
        {18, true, false, ""},
        {19, true, true, "at most 18 food"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("goal " + std::to_string(c.goal) + (c.mill ? " with the mill" : " without the mill"));
        ASSERT_TRUE(startWith(c.goal, c.mill));
        // The judge speaks on the level's first update, or not at all.
        EXPECT_EQ(play(std::string("start\ntick 1000\nexpect levelLost == ") + (c.lost ? "true" : "false") +
                       "\nexpect scenes == " + (c.lost ? R"(["Level1","LevelLostScene"])" : R"(["Level1"])") + "\n"),
                  "");
        if (c.lost)
            EXPECT_EQ(play(std::string("expect lostNotice contains ") + c.told + "\n"), "");
    }
}

TEST_F(LevelOutlookRunnerTest, TheNoticeComesAtTheMomentTheStockFallsShort)
{
    ASSERT_TRUE(startWith(6, false));
    // One field harvested bare: 3 in store, 3 more in the other field.
    EXPECT_EQ(play("start\npress 2field\npress 2field\npress 2field\n"
                   "wait 60000 stock.food == 3\n"
                   "expect levelLost == false\n"
                   // One food less leaves 5 within reach of the 6 asked.
                   "stock food 2\nwait 1000 levelLost == true\n"
                   "expect lostNotice contains at most 5 food\n"),
              "");
}

TEST_F(LevelOutlookRunnerTest, ThePlayerGoesOnOrRestartsFromTheNotice)
{
    ASSERT_TRUE(startWith(7, false, true));
    // Go on: the notice closes and is not shown again; the level plays on.
    EXPECT_EQ(play("start\nwait 1000 levelLost == true\npress NoButton\n"
                   "wait 2000 scenes == [\"Level1\"]\n"
                   "press 2field\nwait 30000 stock.food == 1\n"
                   "expect scenes == [\"Level1\"]\n"),
              "");
    ASSERT_TRUE(startWith(7, false, true));
    EXPECT_EQ(play("start\nwait 1000 levelLost == true\npress ReplayButton\n"
                   "wait 5000 navigations contains IntroScene\n"),
              "");
}
#ifdef NIMBARA_DATA_DIR
// Two campaign openings whose levels tell the player instead of growing food
// back: the yetis' ice on both fields after the cave is paid, and harvests
// taken before a mill after the east rockfall is paid.
TEST_F(LevelOutlookRunnerTest, CampaignOpeningsThatStrandTheLevelAreTold)
{
    struct SCase
    {
        int level;
        const char* opening;
        const char* told;
    };
    const SCase cases[] = {
        {36, "press_object 0\npress_object 0\npress_object 0\n", "the goal asks the store to hold 15"},
        {42, "press_object 1\npress 2fieldN\npress 2fieldN\npress 3fieldS\n", "the goal asks the store to hold 30"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("level " + std::to_string(c.level));
        game::runner::SRunnerOptions options;
        options.dataFolder = NIMBARA_DATA_DIR;
        options.level = c.level;
        options.templateFile = "scenes/TemplateCollection.kscn";
        options.player = true;
        ASSERT_TRUE(startRunner(options));
        std::string script = "start\ntick 15\n";
        for (int line = 0; line < 6; ++line)
            script += "mouse press 683 760\n";
        EXPECT_EQ(play(script + "wait 2000 script.dialog == false\n" + c.opening +
                       "wait 300000 levelLost == true\n"
                       "expect lostNotice contains " +
                       c.told + "\n"),
                  "");
    }
}
#endif
} // namespace
