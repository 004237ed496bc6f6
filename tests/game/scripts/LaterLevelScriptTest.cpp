/*
 * Drives a minimal script built on game::QXLaterLevelScript through the script fixture and checks
 * its timed hint, carried node, one-shot trigger and null-returning lookups. startWithIdioms
 * describes the level first, starts it, and then hands the script to the fixture. From there
 * advance() plays time, and CIdiomScript::update turns what the helpers report into plain
 * counters. The tests read those counters together with the scene and the HUD.
 */
#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "engine/scene/BaseNode.h"
#include "game/scripts/LaterLevelScript.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
// A later level's script reduced to the shared idioms: a timed hint, a node
// carried by map object 0 and a one-shot trigger on the same object.
class CIdiomScript : public game::QXLaterLevelScript
{
public:
    // The number has to agree with the setLevel(50) in startWithIdioms.
    CIdiomScript() : QXLaterLevelScript(content::SContentRef(), nullptr, nullptr, true) { levelNumber = 50; }

    bool update(u32 ms) override
    {
        // While the level is paused the hint timer stands still, and neither the drop nor the
        // trigger is polled.
        if (isLevelPaused())
            return true;
        tickHintTimer(hintTimer, ms);
        // Polled on each unpaused update; a true result counts as one drop. The vector is added to
        // the crate's old place, so 300;200 becomes 300;210.
        if (carried.dropWhenFree(core::vector3df(0, 10, 0)))
            ++drops;
        // isCleared(0) can stay true for many updates; triggerDone is what keeps the count at one.
        if (once(triggerDone, isCleared(0)))
            ++triggers;
        return true;
    }

    void hintNow() { showTimedHint("Idiom_hint", "teacher", hintTimer); }
    bool carryCrate() { return carried.carry(*this, levelPath("crate"), mapObject(0), "4"); }
    core::stringc stateOf(const char* a, const char* b) { return currentState(levelPath(a, b)); }

    s32 hintTimer = 0;
    game::SCarriedNode carried;
    bool triggerDone = false;
    int drops = 0;
    int triggers = 0;
};

class LaterLevelScriptTest : public game::test::CScriptFixture
{
protected:
    CIdiomScript* startWithIdioms(bool hintsOn = true)
    {
        setLevel(50);
        dialog({});
        setHintsSetting(hintsOn);
        text("Idiom_hint", "Mind the river.");
        // The dam's template has no "img": the object's own one is found.
        object("GObjectDamNode", "dam", 600, 300,
               R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="img"/></Properties>)"
               R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="4"/>)"
               R"(<vector3d Name="Position" Value="12;-30;0"/></Properties></SceneNode></SceneNode>)");
        levelChild(R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="crate"/>)"
                   R"(<vector3d Name="Position" Value="300;200;0"/></Properties></SceneNode>)");
        // A failed start gives null, so each test asserts the result before using it.
        if (!start())
            return nullptr;
        // m_script takes over the first reference and keeps the script alive, while the fixture is
        // handed the raw pointer.
        m_script = core::ref_ptr<CIdiomScript>::adopt(new CIdiomScript());
        useScript(m_script.get());
        return m_script.get();
    }

    core::ref_ptr<CIdiomScript> m_script;
};

TEST_F(LaterLevelScriptTest, ATimedHintHidesItselfAfterSevenSecondsAndNeverShowsWithHintsOff)
{
    CIdiomScript* script = startWithIdioms(true);
    ASSERT_NE(script, nullptr);
    script->hintNow();
    EXPECT_TRUE(hudVisible("tutorial_list"));
    EXPECT_EQ(hudText("tutorial_list"), "Mind the river.");
    // After 6000 ms the hint must still show, and it must go within 2000 ms more, which brackets
    // the seven seconds.
    advance(6000);
    EXPECT_TRUE(hudVisible("tutorial_list"));
    ASSERT_TRUE(advanceUntil([&] { return !hudVisible("tutorial_list"); }, 2000));
    EXPECT_EQ(script->hintTimer, 0);

    script->setHintsEnabled(false);
    script->hintNow();
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_EQ(script->hintTimer, 0) << "a hint that is not shown starts no timer";
}

TEST_F(LaterLevelScriptTest, ACarriedNodeRidesItsCarrierAndComesBackOnceTheCarrierIsCleared)
{
    CIdiomScript* script = startWithIdioms();
    ASSERT_NE(script, nullptr);
    scene::CBaseNode* crate = script->levelPath("crate");
    ASSERT_NE(crate, nullptr);
    scene::CBaseNode* home = scene::CBaseNode::getParentOf(crate);
    ASSERT_TRUE(script->carryCrate());
    EXPECT_EQ(scene::CBaseNode::getParentOf(crate), script->objectPart(0, "img"));
    // The crate takes the position of the part "4" inside "img", although its parent is "img"
    // itself.
    EXPECT_EQ(crate->getPosition(), core::vector3df(12, -30, 0));
    advance(1000);
    EXPECT_EQ(script->drops, 0);
    EXPECT_EQ(script->triggers, 0);

    setActive(0, false);
    advance(100);
    EXPECT_EQ(scene::CBaseNode::getParentOf(crate), home);
    EXPECT_EQ(crate->getPosition(), core::vector3df(300, 210, 0));
    advance(1000);
    EXPECT_EQ(script->drops, 1) << "the node comes back once";
    EXPECT_EQ(script->triggers, 1) << "a one-shot trigger fires once";
}

TEST_F(LaterLevelScriptTest, MissingPathsAndPartsAreNullWithOneWarningEach)
{
    CIdiomScript* script = startWithIdioms();
    ASSERT_NE(script, nullptr);
    // Warnings are compared as a difference, so those raised during the start do not matter.
    const u32 before = script->getWarningCount();
    EXPECT_EQ(script->levelPath("big_tree", "img"), nullptr);
    EXPECT_EQ(script->levelPath("big_tree", "img"), nullptr);
    EXPECT_EQ(script->objectPart(0, "img", "9"), nullptr);
    EXPECT_EQ(script->objectPart(7, "img"), nullptr);
    // Four failed lookups add two warnings, so not every miss is counted.
    EXPECT_EQ(script->getWarningCount(), before + 2);
    EXPECT_EQ(script->stateOf("big_tree", "img"), "");
    game::SCarriedNode lost;
    // A null node is refused, and the refused carry leaves nothing for dropWhenFree to bring back.
    EXPECT_FALSE(lost.carry(*script, nullptr, level()->getMapObjects()[0], "4"));
    EXPECT_FALSE(lost.dropWhenFree());
}
} // namespace
