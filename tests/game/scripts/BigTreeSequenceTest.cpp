// The great tree by the swamp on small levels: the steps in their order, the
// delay counted once or twice, the hints with their timer, and a level that
// lacks the tree, the field or the swamp.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/scene/Animator.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/scripts/BigTreeSequence.h"
#include "game/scripts/LaterLevelScript.h"
#include "tests/game/scripts/ScriptFixture.h"

using namespace ketra;

namespace
{
// A script that plays only the great tree, past the usual frame gate; with
// ownTimer it also runs its step timer itself, as a level may.
// A level whose own script only opens its dialog and runs its clock, so
// that nothing but the sequence under test acts on the map (the level's
// real script is replaced, but its start-up would already have sent enemies
// onto the fields or moved them).
constexpr ketra::s32 kQuietLevel = 18;

class CBigTreeScript : public game::QXLaterLevelScript
{
public:
    CBigTreeScript(const game::CBigTreeSequence& sequence, bool ownTimer)
        : QXLaterLevelScript(content::SContentRef(), nullptr, nullptr, true), m_sequence(sequence), m_ownTimer(ownTimer)
    {
        levelNumber = kQuietLevel;
        TutorialStep = 1;
    }

    bool update(u32 ms) override
    {
        if (isLevelPaused())
            return true;
        if (m_ownTimer)
            stepTimer += ms;
        m_sequence.update(*this, ms);
        return true;
    }

    const game::CBigTreeSequence& sequence() const { return m_sequence; }

private:
    game::CBigTreeSequence m_sequence;
    bool m_ownTimer;
};

struct STreeCase
{
    const char* name;
    unsigned swamp;
    unsigned delayMs;
    bool withHints;    // the sequence is given hints
    bool hintsSetting; // the player's setting
    bool ownTimer;
    unsigned playMs; // from the tree standing to the scroll
};

void PrintTo(const STreeCase& c, std::ostream* out)
{
    *out << c.name;
}

class BigTreeSequenceTest : public game::test::CScriptFixture
{
protected:
    // Three swamps (map objects 0-2), three fields (2 by the tree), one
    // enemy point; the tree only when asked.
    CBigTreeScript* startWith(const game::CBigTreeSequence& sequence, bool ownTimer, bool hintsSetting = true,
                              bool withTree = true, bool withFields = true)
    {
        setLevel(kQuietLevel);
        dialog({});
        setHintsSetting(hintsSetting);
        text("Tree_withers", "The tree withers.");
        text("Tree_water", "Water it.");
        for (int i = 0; i < 3; ++i)
            object("GObjectSwampNode", "swamp", 700 + 100 * i, 250);
        if (withFields)
            for (int i = 0; i < 3; ++i)
                field("pumpkin_field", 400, 300 + 150 * i, "");
        enemyPoint(1250, 300);
        if (withTree)
            levelChild(bigTreeNode());
        if (!start())
            return nullptr;
        m_script = core::ref_ptr<CBigTreeScript>::adopt(new CBigTreeScript(sequence, ownTimer));
        useScript(m_script.get());
        return m_script.get();
    }
    scene::CBaseNode* tree() const
    {
        scene::CBaseNode* node = level()->getLevelRoot()->findChild(core::NameId("big_tree"), 1);
        return node ? node->findChild(core::NameId("img"), 1) : nullptr;
    }

    core::ref_ptr<CBigTreeScript> m_script;
};

class BigTreeCases : public BigTreeSequenceTest, public ::testing::WithParamInterface<STreeCase>
{
};

TEST_P(BigTreeCases, WithersOnTheBlockedFieldStandsAgainWithTheSwampAndGivesTheScrollAfterTheDelay)
{
    const STreeCase& c = GetParam();
    std::optional<game::CBigTreeSequence::SHints> hints;
    if (c.withHints)
        hints = game::CBigTreeSequence::SHints{"Tree_withers", "Tree_water", "warrior"};
    CBigTreeScript* script = startWith(game::CBigTreeSequence(c.swamp, c.delayMs, hints), c.ownTimer, c.hintsSetting);
    ASSERT_NE(script, nullptr);
    const bool shown = c.withHints && c.hintsSetting;
    ASSERT_NE(addEnemy(0, "ent"), nullptr);

    // Nothing moves before the field is taken, not even a swamp cleared early.
    setActive(c.swamp, false);
    advance(3000);
    EXPECT_EQ(script->getStep(), 1);
    EXPECT_EQ(stateOf(tree()), "");
    setActive(c.swamp, true);

    level()->getFields()[game::CBigTreeSequence::kTreeField]->block("ent", false);
    ASSERT_TRUE(advanceUntil([&] { return script->getStep() == 2; }, 100));
    EXPECT_EQ(stateOf(tree()), "down");
    EXPECT_EQ(hudVisible("tutorial_list"), shown);
    EXPECT_EQ(script->sequence().getHintTimer() != 0, shown);
    if (shown)
    {
        EXPECT_EQ(hudText("tutorial_list"), "The tree withers.");
    }
    ASSERT_TRUE(advanceUntil([&] { return !hudVisible("tutorial_list"); }, 7100));
    EXPECT_EQ(script->sequence().getHintTimer(), 0);
    EXPECT_EQ(script->getStep(), 2) << "an enemy is still on the map";

    killEnemies();
    ASSERT_EQ(enemyCount(), 0);
    EXPECT_EQ(script->getStep(), 3);
    EXPECT_EQ(hudVisible("tutorial_list"), shown);
    if (shown)
    {
        EXPECT_EQ(hudText("tutorial_list"), "Water it.");
    }
    // Another swamp does not count.
    setActive((c.swamp + 1) % 3, false);
    advance(9000);
    EXPECT_EQ(script->getStep(), 3);
    EXPECT_EQ(hudVisible("tutorial_list"), shown);

    setActive(c.swamp, false);
    ASSERT_TRUE(advanceUntil([&] { return script->getStep() == 4; }, 100));
    EXPECT_EQ(stateOf(tree()), "up");
    EXPECT_FALSE(hudVisible("tutorial_list"));
    EXPECT_FALSE(level()->hasScroll(0));
    const unsigned wait = timeUntil([&] { return level()->hasScroll(0); }, c.delayMs + 1000);
    EXPECT_GE(wait, c.playMs - 60);
    EXPECT_LE(wait, c.playMs + 30);
    EXPECT_EQ(script->getStep(), 5);
    advance(1000);
    EXPECT_EQ(script->getStep(), 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, BigTreeCases,
                         ::testing::Values(STreeCase{"QuietOnItsOwnTimer", 0, 6000, false, true, false, 6000},
                                           STreeCase{"HintsAndTheTimerCountedTwice", 2, 5000, true, true, true, 2500},
                                           STreeCase{"HintsSwitchedOff", 1, 3000, true, false, false, 3000}),
                         [](const ::testing::TestParamInfo<STreeCase>& info) { return std::string(info.param.name); });

TEST_F(BigTreeSequenceTest, ALevelWithoutTheTreeStillRunsTheStepsAndGivesTheScroll)
{
    CBigTreeScript* script = startWith(game::CBigTreeSequence(0, 1000), false, true, false);
    ASSERT_NE(script, nullptr);
    const u32 before = script->getWarningCount();
    level()->getFields()[game::CBigTreeSequence::kTreeField]->block("ent", false);
    ASSERT_TRUE(advanceUntil([&] { return script->getStep() == 3; }, 100));
    EXPECT_GT(script->getWarningCount(), before) << "the missing tree is reported";
    setActive(0, false);
    EXPECT_TRUE(advanceUntil([&] { return level()->hasScroll(0); }, 2000));
}

TEST_F(BigTreeSequenceTest, WithoutTheFieldTheTreeNeverWithers)
{
    CBigTreeScript* script = startWith(game::CBigTreeSequence(0, 1000), false, true, true, false);
    ASSERT_NE(script, nullptr);
    setActive(0, false);
    advance(3000);
    EXPECT_EQ(script->getStep(), 1);
    EXPECT_EQ(stateOf(tree()), "");
    EXPECT_FALSE(level()->hasScroll(0));
}

TEST_F(BigTreeSequenceTest, ASwampTheLevelLacksNeverRaisesTheTree)
{
    CBigTreeScript* script = startWith(game::CBigTreeSequence(7, 1000), false);
    ASSERT_NE(script, nullptr);
    level()->getFields()[game::CBigTreeSequence::kTreeField]->block("ent", false);
    advance(3000);
    EXPECT_EQ(script->getStep(), 3);
    EXPECT_EQ(stateOf(tree()), "down");
    EXPECT_FALSE(level()->hasScroll(0));
}
} // namespace
