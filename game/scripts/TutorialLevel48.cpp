/*
 * Sends three enemies and opens a dialog, then polls map object 0 on each unpaused update; nothing
 * here is timed, so the elapsed time is ignored.
 */
#include "game/scripts/TutorialLevel48.h"

using namespace ketra;

namespace game
{
QXTutorial_level48::QXTutorial_level48(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 48;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level48::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("ogre", 0);
    addEnemy("ogre", 1);
    addEnemy("golem", 2);
    startDialog("warrior", "teacher");
}

bool QXTutorial_level48::update(u32 elapsedMs)
{
    (void)elapsedMs;
    if (isLevelPaused())
        return true;
    // switchDone latches the clearing, so later updates do not switch object 1 off again.
    if (once(switchDone, isCleared(0)))
        switchOff(1);
    applyFarmLimit(seenFarmOrders, 2);
    return true;
}
} // namespace game
