/*
 * Forbids the grow spell, sends two ogres and opens a dialog; after that each unpaused update
 * waits for map object 0 to be cleared and applies the farm limit.
 */
#include "game/scripts/TutorialLevel9.h"

#include "game/units/MainAltarNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level9::QXTutorial_level9(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 9;
    stepTimer = 0;
}

void QXTutorial_level9::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    // The clearing is not looked at while the step is 2, since update tests for step 1.
    TutorialStep = 2;
    if (GMainAltarNode* altar = scene ? scene->getMainAltar() : nullptr)
        altar->setGrowAvailable(false);
    else
        warnOnce("the level has no main altar");
    playHud("active_panel", "default");
    ogreAt(0);
    ogreAt(1);
    startDialog("ogre", "worker");
}

bool QXTutorial_level9::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    // The one step; 31 has no branch.
    if (TutorialStep == 1 && isCleared(0))
    {
        // The step itself serves as the latch: once it is 31, object 1 is not switched off again.
        TutorialStep = 31;
        switchOff(1);
    }
    applyFarmLimit(seenFarmOrders, 3);
    return true;
}
} // namespace game
