/*
 * Checks the behaviour that level scripts inherit from QXTutorial: the opening dialog, timed
 * steps, hint panel and arrow, part dialogs and the hints setting. Dialog lines are set before the
 * level starts; a test that needs known steps then swaps in a probe script, advances time or
 * clicks a panel, and reads the script's state beside the HUD's. Time counts toward a step only
 * once the dialog is closed, so the order of clicks and advances matters. The last tests leave
 * that pattern: one calls the script without a scene, one tries the factory's index limits, and
 * one records the events a running level sends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/EventNode.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/BaseNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/objects/ObjectNode.h"
#include "game/scripts/Tutorial.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
// A level script of the usual shape: the opening dialog, then step 1 waits
// 1000 ms and shows a hint with the arrow on map object 0 (step 2); step 2
// moves on to 3 after another 1000 ms.
class CProbeScript : public game::QXTutorial
{
public:
    // Sets the level number directly instead of going through the factory, so the probe can act as
    // the script of whichever level a test names.
    explicit CProbeScript(s32 level) : QXTutorial(content::SContentRef(), nullptr, nullptr)
    {
        levelNumber = level;
    }
    void init(game::GGamePlayScene* playScene) override
    {
        // The base init comes first because the lookup of map object 0 needs the scene it is
        // given.
        QXTutorial::init(playScene);
        // The target is the object's place plus the offset: the object at (600, 300) gives (610,
        // 260), the point the hints test expects.
        m_target = arrowTarget(mapObject(0), 10, -40);
        startDialog("teacher", "worker");
    }
    bool update(u32 ms) override
    {
        // Leaving before the timer is touched means paused time is not counted at all. A step
        // therefore still needs its full 1000 ms after a pause.
        if (isLevelPaused())
            return true;
        stepTimer += ms;
        // The two branches exclude each other, so one call moves at most one step: a single call
        // with 2500 ms goes from 1 to 2, not to 3. The timer restarts at zero, so time beyond the
        // limit is dropped and not carried into the next step.
        if (TutorialStep == 1 && stepTimer >= 1000)
        {
            TutorialStep = 2;
            stepTimer = 0;
            hint("Monolog50_1");
            pointArrow(m_target, "micro_work");
        }
        else if (TutorialStep == 2 && stepTimer >= 1000)
        {
            TutorialStep = 3;
            stepTimer = 0;
        }
        return true;
    }
    core::vector3df m_target;
};

// Builds level 50 with one swamp as map object 0, which is the arrow's target and also the object
// whose clickability is checked. The dialog is left to each test, which must call dialog() before
// the level starts.
class TutorialBaseTest : public game::test::CScriptFixture
{
protected:
    void SetUp() override
    {
        CScriptFixture::SetUp();
        setLevel(50);
        m_objectPoint = object("GObjectSwampNode", "swamp", 600, 300);
        text("Monolog50_1", "Drag the rain cloud to the field.");
    }

    // Starts the level and puts the probe in the place of its script.
    CProbeScript* startWithProbe()
    {
        if (!start())
            return nullptr;
        // The local reference ends with this function, so the returned raw pointer relies on the
        // level keeping the script. useScript also runs the probe's init, so with dialog lines set
        // the probe's own dialog is up on return.
        auto probe = core::ref_ptr<CProbeScript>::adopt(new CProbeScript(50));
        useScript(probe.get());
        return probe.get();
    }

    // Map object 0 stands for them all here: its canBeHit shows whether the level's objects take
    // clicks.
    bool objectsEnabled() const { return level()->getMapObjects()[0]->canBeHit(); }
    long cues(const char* name) const
    {
        // The cast is there because runner() cannot be called on a const fixture; the list of
        // played cues is only read.
        const auto& played = const_cast<TutorialBaseTest*>(this)->runner().getCuesPlayed();
        return std::count(played.begin(), played.end(), name);
    }

    int m_objectPoint = 0;
};

TEST_F(TutorialBaseTest, AMissingFirstLineSkipsTheDialog)
{
    // With an empty list there is no line to show, so the script must reach step 1 without a
    // click, play no cue and leave the objects clickable.
    dialog({});
    ASSERT_TRUE(start());
    game::QXTutorial* script = this->script();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getScriptLevel(), 50);
    EXPECT_FALSE(script->isDialogActive());
    EXPECT_EQ(script->getStep(), 1);
    EXPECT_FALSE(hudVisible("tutorial"));
    EXPECT_FALSE(hudVisible("tutorial_right"));
    EXPECT_TRUE(objectsEnabled());
    EXPECT_EQ(cues("Dialog"), 0);
    // The level runs.
    advance(300);
    EXPECT_GE(level()->getElapsed(), 300u);
}

// The level's first press creates its script with the player's hints
// setting; the opening dialog shows with hints off too.
TEST_F(TutorialBaseTest, TheFirstPressCreatesTheScriptWithThePlayersSetting)
{
    // The setting has to be in place before start(), since the script reads it when it is created.
    setHintsSetting(false);
    dialog({"One"});
    ASSERT_TRUE(start());
    game::QXTutorial* script = this->script();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getGameScene(), level());
    EXPECT_EQ(script->getParent(), level()->getLevelRoot());
    EXPECT_FALSE(script->areHintsEnabled());
    EXPECT_TRUE(script->isDialogActive());
    EXPECT_TRUE(hudVisible("tutorial"));
    // A second start makes no second script.
    level()->createTutorial();
    EXPECT_EQ(this->script(), script);
}

TEST_F(TutorialBaseTest, LinesAlternateLeftAndRightAndTheLineAfterTheLastCloses)
{
    dialog({"One", "Two", "Three"});
    ASSERT_TRUE(start());
    game::QXTutorial* script = this->script();
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->isDialogActive());
    EXPECT_FALSE(objectsEnabled());
    EXPECT_TRUE(hudVisible("tutorial"));
    EXPECT_TRUE(hudVisible("tutorial_right"));
    // Level 50's speakers: the warrior on the left, the teacher on the right.
    EXPECT_EQ(speakers("tutorial"), "warrior");
    EXPECT_EQ(speakers("tutorial_right"), "teacher");

    struct SLine
    {
        const char* text;
        bool left;
    };
    const SLine lines[] = {{"One", true}, {"Two", false}, {"Three", true}};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(lines[i].text);
        const char* shown = lines[i].left ? "tutorial" : "tutorial_right";
        const char* other = lines[i].left ? "tutorial_right" : "tutorial";
        EXPECT_TRUE(hudVisible(shown, "bubble"));
        EXPECT_FALSE(hudVisible(other, "bubble"));
        EXPECT_EQ(hudText(shown), lines[i].text);
        // One cue is expected per line shown, so the count is i + 1 before the click: 1 for "One",
        // 2 for "Two", 3 for "Three". The click after "Three" closes the dialog without a cue,
        // which is why the total is still 3 after the loop.
        EXPECT_EQ(cues("Dialog"), static_cast<long>(i + 1));
        EXPECT_TRUE(script->isDialogActive());
        clickPanel();
    }
    EXPECT_FALSE(script->isDialogActive());
    EXPECT_EQ(script->getStep(), 1);
    EXPECT_TRUE(objectsEnabled());
    EXPECT_FALSE(hudVisible("tutorial"));
    EXPECT_FALSE(hudVisible("tutorial_right"));
    EXPECT_EQ(cues("Dialog"), 3);
}

TEST_F(TutorialBaseTest, TheLevelStandsStillWhileTheDialogIsUp)
{
    dialog({"One", "Two"});
    ASSERT_TRUE(start());
    ASSERT_TRUE(script()->isDialogActive());
    // Both clocks are compared, so the test would notice if the countdown ran on while the elapsed
    // time stood still.
    const float remaining = level()->getRemaining();
    advance(5000);
    EXPECT_EQ(level()->getElapsed(), 0u);
    EXPECT_EQ(level()->getRemaining(), remaining);
    clickPanel();
    clickPanel();
    ASSERT_FALSE(script()->isDialogActive());
    advance(600);
    EXPECT_GE(level()->getElapsed(), 600u);
}

// The steps advance the same with hints on and off; only what is shown
// differs, and the opening dialog shows either way.
class TutorialHintsTest : public TutorialBaseTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TutorialHintsTest, HintsOffStillAdvanceTheSteps)
{
    const bool hints = GetParam();
    setHintsSetting(hints);
    dialog({"One"});
    CProbeScript* probe = startWithProbe();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->areHintsEnabled(), hints);
    EXPECT_TRUE(probe->isDialogActive());
    EXPECT_TRUE(hudVisible("tutorial"));
    clickPanel();
    ASSERT_EQ(probe->getStep(), 1);

    // 990 ms stays below the 1000 ms limit and the next 30 ms bring the sum to 1020, so the change
    // to step 2 is caught on both sides of the limit.
    advance(990);
    EXPECT_EQ(probe->getStep(), 1);
    advance(30);
    EXPECT_EQ(probe->getStep(), 2);
    EXPECT_EQ(hudVisible("tutorial_list"), hints);
    EXPECT_EQ(hudVisible("arrow_tutorial"), hints);
    if (hints)
    {
        EXPECT_EQ(hudText("tutorial_list"), "Drag the rain cloud to the field.");
        const core::vector3df at = hud("arrow_tutorial")->getPosition();
        EXPECT_EQ(at.x, 610.0f);
        EXPECT_EQ(at.y, 260.0f);
        EXPECT_EQ(at.z, 5050.0f);
    }
    advance(1005);
    EXPECT_EQ(probe->getStep(), 3);
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, TutorialHintsTest, ::testing::Bool());

TEST_F(TutorialBaseTest, SwitchingHintsOffHidesTheHintAtOnce)
{
    dialog({});
    CProbeScript* probe = startWithProbe();
    ASSERT_NE(probe, nullptr);
    advance(1020);
    ASSERT_TRUE(hudVisible("tutorial_list"));
    // Hints go off only through the HUD's button and its confirmation, so both clicks are run. The
    // checks below cover the script, the screen and the player's profile, where the choice is
    // stored.
    EXPECT_EQ(run("click delete_tutorial\nclick deleteTutor_yes"), "");
    EXPECT_FALSE(probe->areHintsEnabled());
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_FALSE(hudVisible("arrow_tutorial"));
    EXPECT_FALSE(getDevice()->getProfileManager()->getActiveProfile()->getBool("TutorialActive"));
    EXPECT_TRUE(objectsEnabled());
}

// Back from the game menu the script follows the setting the player may
// have changed there.
TEST_F(TutorialBaseTest, ComingBackToTheLevelTakesTheHintsSettingAgain)
{
    dialog({});
    CProbeScript* probe = startWithProbe();
    ASSERT_NE(probe, nullptr);
    advance(1020);
    ASSERT_TRUE(hudVisible("tutorial_list"));
    CProfile* player = getDevice()->getProfileManager()->getActiveProfile();
    // Off is tried before on, so the second pass shows that turning hints on again does not bring
    // back the hint that was closed. The step has already moved to 2 and the probe shows its hint
    // only on leaving step 1.
    for (bool setting : {false, true})
    {
        SCOPED_TRACE(setting);
        player->setBool("TutorialActive", setting);
        CEventNodeSceneTransitionNotify back(nullptr, level(), 1);
        level()->OnEventSceneNotifyNavigatePreview(&back);
        EXPECT_EQ(probe->areHintsEnabled(), setting);
        EXPECT_FALSE(hudVisible("tutorial_list"));
    }
}

// A HUD that lacks the hint panel and the arrow: the script shows what it
// can and its steps go on.
TEST_F(TutorialBaseTest, AHudWithoutTheHintPanelStillAdvancesTheSteps)
{
    dialog({"One"});
    ASSERT_TRUE(start());
    // The parts are removed before the probe is put in, so its init already meets the reduced HUD.
    for (const char* name : {"tutorial_list", "arrow_tutorial", "artef_panel"})
        hud(name)->removeFromParent();
    auto probe = core::ref_ptr<CProbeScript>::adopt(new CProbeScript(50));
    useScript(probe.get());
    ASSERT_TRUE(probe->isDialogActive());
    clickPanel();
    advance(1020);
    EXPECT_EQ(probe->getStep(), 2);
    // A click reported for a panel that does not exist must change nothing; the step below still
    // follows on time.
    probe->onPanelClick(true);
    advance(1005);
    EXPECT_EQ(probe->getStep(), 3);
}

TEST_F(TutorialBaseTest, OnlyAClickOnTheHintPanelClosesIt)
{
    dialog({});
    CProbeScript* probe = startWithProbe();
    ASSERT_NE(probe, nullptr);
    advance(1020);
    ASSERT_TRUE(hudVisible("tutorial_list"));
    // Neither a click on the dialog panel nor a panel click reported with false may close the
    // hint. Only the press on the hint panel itself does, and it takes the arrow along.
    clickPanel();
    probe->onPanelClick(false);
    EXPECT_TRUE(hudVisible("tutorial_list"));
    EXPECT_TRUE(hudVisible("arrow_tutorial"));
    pressHintPanel();
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_FALSE(hudVisible("arrow_tutorial"));
}

TEST_F(TutorialBaseTest, TheArtefactPanelHoldsTheStepsUntilClicked)
{
    dialog({});
    CProbeScript* probe = startWithProbe();
    ASSERT_NE(probe, nullptr);
    // The panel is opened by hand and the objects are switched off with it, so that the click
    // below has both to undo. The 3000 ms are three times the step's limit, yet the timer must
    // still read 0.
    hud("artef_panel")->setVisible(true);
    level()->setObjectsEnabled(false);
    advance(3000);
    EXPECT_EQ(probe->getStep(), 1);
    EXPECT_EQ(probe->getStepTimer(), 0u);
    clickPanel();
    EXPECT_FALSE(hudVisible("artef_panel"));
    EXPECT_TRUE(objectsEnabled());
    advance(1020);
    EXPECT_EQ(probe->getStep(), 2);
}

TEST_F(TutorialBaseTest, PartDialogsPlayWithoutFreezingTheLevel)
{
    dialog({});
    // The key is made of level, part and line: Dialog50_1_2 is the second line of part 1 on level
    // 50. Closing a part raises the part index, so the second call looks for part 2 and finds no
    // lines.
    text("Dialog50_1_1", "Part one");
    text("Dialog50_1_2", "Part two");
    CProbeScript* probe = startWithProbe();
    ASSERT_NE(probe, nullptr);
    probe->startPartDialog("ogre", "golem");
    EXPECT_TRUE(probe->isPartDialogActive());
    EXPECT_FALSE(probe->isDialogActive());
    EXPECT_EQ(speakers("tutorial"), "ogre");
    EXPECT_EQ(speakers("tutorial_right"), "golem");
    EXPECT_EQ(hudText("tutorial"), "Part one");
    EXPECT_FALSE(objectsEnabled());
    // The level keeps running; the level's own steps wait.
    advance(1500);
    EXPECT_GE(level()->getElapsed(), 1500u);
    EXPECT_EQ(probe->getStep(), 1);
    clickPanel();
    EXPECT_EQ(hudText("tutorial_right"), "Part two");
    EXPECT_TRUE(hudVisible("tutorial_right", "bubble"));
    EXPECT_FALSE(hudVisible("tutorial", "bubble"));
    clickPanel();
    EXPECT_FALSE(probe->isPartDialogActive());
    EXPECT_EQ(probe->getPartIndex(), 2u);
    EXPECT_TRUE(objectsEnabled());
    EXPECT_FALSE(hudVisible("tutorial"));
    // Part 2 has no lines: nothing opens.
    probe->startPartDialog("ogre", "golem");
    EXPECT_FALSE(probe->isPartDialogActive());
    EXPECT_FALSE(hudVisible("tutorial"));
    EXPECT_TRUE(objectsEnabled());
}

TEST_F(TutorialBaseTest, AMissingHintKeyShowsTheKey)
{
    dialog({});
    CProbeScript* probe = startWithProbe();
    ASSERT_NE(probe, nullptr);
    // A key without a text is shown between percent signs, so a gap in the texts is visible on
    // screen and does not leave an empty panel.
    probe->showHintText("Monolog50_99", "teacher", 0);
    EXPECT_TRUE(hudVisible("tutorial_list"));
    EXPECT_EQ(hudText("tutorial_list"), "%Monolog50_99%");
}

// Without a scene (or a HUD) the panel operations find nothing to show and
// do nothing else; the dialog still ends where its lines end.
TEST(LevelScriptWithoutHudTest, PanelCallsFindNothingAndDoNoHarm)
{
    // The probe is never given a scene and its init never runs, so each call below has to cope
    // with missing panels by itself.
    auto probe = core::ref_ptr<CProbeScript>::adopt(new CProbeScript(50));
    CProbeScript& script = *probe;
    script.startDialog("teacher", "worker");
    EXPECT_FALSE(script.isDialogActive());
    EXPECT_EQ(script.getStep(), 1);
    script.showHintText("Monolog50_1", "teacher", 1);
    script.onPanelClick(true);
    script.onPanelClick(false);
    script.startPartDialog("ogre", "golem");
    EXPECT_FALSE(script.isPartDialogActive());
    script.hidePanels();
    script.setHintsEnabled(false);
    EXPECT_FALSE(script.areHintsEnabled());
    // 1500 ms is beyond the 1000 ms limit of step 1, whose branch asks for a hint and an arrow.
    EXPECT_TRUE(script.update(1500));
}

// The level index picks the script: 0 to 49 give levels 1 to 50.
TEST(LevelScriptFactoryTest, IndexesOutsideTheLevelsGiveNoScript)
{
    struct SCase
    {
        s32 index;
        s32 level;
    };
    // Both ends are tried with their neighbours: 0 and 49 give levels 1 and 50, while -1 and 50
    // give nothing. A level of 0 in the table means that no script is expected.
    for (const SCase& c : {SCase{-1, 0}, SCase{0, 1}, SCase{49, 50}, SCase{50, 0}})
    {
        SCOPED_TRACE(c.index);
        auto parent = core::ref_ptr<scene::CBaseNode>::adopt(new scene::CBaseNode(content::SContentRef(), nullptr, nullptr));
        auto script = core::ref_ptr<game::QXTutorial>::adopt(game::createLevelScript(c.index, parent.get(), nullptr));
        if (c.level == 0)
        {
            EXPECT_EQ(script.get(), nullptr);
            // A refused index must also leave the parent without a child.
            EXPECT_EQ(parent->getChildCount(), 0u);
            continue;
        }
        ASSERT_NE(script.get(), nullptr);
        EXPECT_EQ(script->getScriptLevel(), c.level);
        EXPECT_EQ(script->getParent(), parent.get());
        EXPECT_TRUE(script->areHintsEnabled());
        EXPECT_FALSE(script->isDialogActive());
        // The parent holds the script as a child besides the reference adopted above, so it is
        // detached before both go out of scope.
        script->removeFromParent();
    }
}
} // namespace

namespace
{
// A script that keeps the codes of the level's events.
class CEventProbe : public game::QXTutorial
{
public:
    CEventProbe() : QXTutorial(content::SContentRef(), nullptr, nullptr) { levelNumber = 50; }
    using QXTutorial::onEvent;
    // Only records the code and does not call the base, so an event cannot move the script on. The
    // using line above keeps the base's other onEvent overloads visible, which this override would
    // otherwise hide.
    void onEvent(s32 code) override { events.push_back(code); }
    std::vector<s32> events;
};

class ScriptEventsTest : public game::test::CScriptFixture
{
};

// Gold a worker brings through the mine reaches the script as event 53,
// once per delivery.
TEST_F(ScriptEventsTest, TheMinesGoldIsAnnounced)
{
    setLevel(50);
    dialog({});
    building("GBuildingNode", "build_place", 420, 300);
    // field() returns the number that begins the node's name: a result of 2 makes the order below
    // go to "2mine_field".
    const int gold = field("mine_field", 700, 300);
    ASSERT_TRUE(start());
    auto probe = core::ref_ptr<CEventProbe>::adopt(new CEventProbe());
    // The probe is in place before the mine is built and the order given, so an event from either
    // would be recorded too.
    level()->setTutorial(probe.get());
    build(0, game::BK_MINE);
    ASSERT_NE(level()->getMine(), nullptr);
    EXPECT_EQ(run("order harvest " + std::to_string(gold) + "mine_field 3"), "");
    // The wait ends as soon as gold is in the stock, so one delivery is measured. The two checks
    // below belong together: one event carries code 53, and no other event came with it.
    ASSERT_TRUE(advanceUntil([&] { return level()->getGold() > 0; }, 120000));
    EXPECT_EQ(std::count(probe->events.begin(), probe->events.end(), 53), 1);
    EXPECT_EQ(probe->events.size(), 1u);
}
} // namespace
