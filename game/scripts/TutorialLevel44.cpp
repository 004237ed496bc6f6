/*
 * Opens with four enemies, then lets update switch off the far obstacles, once each by their
 * flags, and send golems on a timer.
 */
#include "game/scripts/TutorialLevel44.h"

using namespace ketra;

namespace game
{
QXTutorial_level44::QXTutorial_level44(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 44;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level44::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("golem", 0);
    addEnemy("golem", 1);
    addEnemy("golem", 2);
    addEnemy("ogre", 3);
    startDialog("monkey", "warrior");
}

bool QXTutorial_level44::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    // The clock runs whatever the map holds; it only waits to be used.
    stepTimer += elapsedMs;

    if (once(switch2Done, isCleared(0)))
        switchOff(2);
    if (once(switch3Done, isCleared(1)))
        switchOff(3);

    // Both tests must hold in the same update. With 55000 ms on the clock and two enemies about,
    // the fall of one brings a golem at once, and the extra 15000 ms are dropped.
    if (enemyCount() <= 1 && stepTimer >= 40000)
    {
        addEnemy("golem", 2);
        stepTimer = 0;
    }

    applyFarmLimit(seenFarmOrders, 2);
    return true;
}
} // namespace game
