/*
 * Runs a timed hint, a stone lift and ogre spawning side by side from update. TutorialStep takes
 * the hint from 1 to 3, while clearing object 0 starts the lift. Both measure their delay with the
 * same stepTimer, so whichever starts later restarts the count for the other.
 */
#include "game/scripts/TutorialLevel15.h"

#include "engine/scene/BaseNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level15::QXTutorial_level15(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 15;
    stepTimer = 0;
}

void QXTutorial_level15::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    ogreAt(0);
    ogreAt(1);
    ogreAt(2);
    startDialog("ogre", "ogre");
}

bool QXTutorial_level15::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;

    // The stone block hint, shown for seven seconds.
    if (TutorialStep == 1)
    {
        TutorialStep = 2;
        if (hintsEnabled)
        {
            showHintText("Monolog15_1", "ogre", 0);
            alignHintText(0);
            showHudPart("tutorial_list", "stone_block", true);
        }
        stepTimer = 0;
    }
    if (TutorialStep == 2 && stepTimer >= 7000)
    {
        TutorialStep = 3;
        hidePanels();
    }

    // The lift: the first object cleared lifts the stone; 5.5 seconds later
    // its way is open for good.
    if (once(lifted, isCleared(0)))
    {
        if (ketra::scene::CBaseNode* stone = liftPart("stone"))
        {
            stone->setVisible(true);
            stone->playState(core::NameId("work"));
        }
        if (ketra::scene::CBaseNode* lift = liftPart("lift"))
            lift->playState(core::NameId("up"));
        if (GObjectNode* winch = mapObject(4))
            winch->playState(core::NameId("work"));
        // Without this reset the check below could pass in the same update and open the way at
        // once. It also prolongs a hint still showing: one 5000 ms old stays another 7000.
        stepTimer = 0;
    }
    if (lifted && stepTimer >= 5500)
    {
        // No flag ends this branch, so it repeats on each update while stepTimer is at 5500 or
        // more.
        switchOff(1);
        if (GObjectNode* winch = mapObject(4))
            winch->playState(core::NameId("default"));
    }

    if (once(switchedOff, isCleared(3)))
        switchOff(2);

    // Ogres come in pairs.
    if (enemyCount() < 2)
    {
        // A pair is added even when one ogre is left, so the count can go from 1 to 3.
        ogreAt(0);
        ogreAt(1);
    }
    return true;
}
} // namespace game

namespace game
{
ketra::scene::CBaseNode* QXTutorial_level15::liftPart(const char* name)
{
    ketra::scene::CBaseNode* lift = levelNode("tutorial");
    lift = lift ? lift->findChild(core::NameId("lift"), 1) : nullptr;
    // A missing parent passes null down the chain, so one warning covers every gap; callers must
    // check for null.
    ketra::scene::CBaseNode* part = lift ? lift->findChild(core::NameId(name), 1) : nullptr;
    if (!part)
        warnOnce(std::string("the level has no \"tutorial\"/\"lift\"/\"") + name + "\"");
    return part;
}
} // namespace game
