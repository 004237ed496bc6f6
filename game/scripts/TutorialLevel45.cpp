/*
 * Places six enemies in init; after that update has nothing timed to do, and just switches off the
 * far obstacles and applies the farm limit.
 */
#include "game/scripts/TutorialLevel45.h"

using namespace ketra;

namespace game
{
QXTutorial_level45::QXTutorial_level45(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 45;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level45::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("ogre", 0);
    addEnemy("ogre", 1);
    addEnemy("golem", 2);
    addEnemy("ogre", 3);
    addEnemy("golem", 4);
    addEnemy("golem", 5);
    startDialog("worker", "warrior");
}

bool QXTutorial_level45::update(u32 elapsedMs)
{
    (void)elapsedMs;
    if (isLevelPaused())
        return true;

    // The two pairs are independent, so the player may clear them in either order; each flag keeps
    // switchOff from being called again.
    if (once(switch2Done, isCleared(0)))
        switchOff(2);
    if (once(switch3Done, isCleared(1)))
        switchOff(3);

    applyFarmLimit(seenFarmOrders, 2);
    return true;
}
} // namespace game
