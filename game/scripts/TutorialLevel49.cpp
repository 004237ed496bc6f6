/*
 * Places three golems and opens a dialog, after which each unpaused update looks for the clearing
 * of map object 0 and applies the farm limit, with no clock involved.
 */
#include "game/scripts/TutorialLevel49.h"

using namespace ketra;

namespace game
{
QXTutorial_level49::QXTutorial_level49(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 49;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level49::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("golem", 0);
    addEnemy("golem", 1);
    addEnemy("golem", 2);
    startDialog("teacher", "warrior");
}

bool QXTutorial_level49::update(u32 elapsedMs)
{
    (void)elapsedMs;
    if (isLevelPaused())
        return true;
    // Polled rather than notified: the latch turns a lasting condition into one single call of
    // switchOff.
    if (once(switchDone, isCleared(0)))
        switchOff(1);
    applyFarmLimit(seenFarmOrders, 3);
    return true;
}
} // namespace game
