/*
 * Opens the level with three golems, then has update turn cleared map objects into lasting
 * changes. Each flag lets its change happen once: three far ends are switched off and the golem
 * watch is armed. From then on stepTimer measures how long the map has been empty.
 */
#include "game/scripts/TutorialLevel42.h"

using namespace ketra;

namespace game
{
QXTutorial_level42::QXTutorial_level42(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 42;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level42::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("golem", 0);
    addEnemy("golem", 1);
    addEnemy("golem", 2);
    startDialog("teacher", "worker");
}

bool QXTutorial_level42::isSwitchDone(u32 object) const
{
    switch (object)
    {
    case 3: return switch3Done;
    case 4: return switch4Done;
    case 5: return switch5Done;
    default: return false;
    }
}

bool QXTutorial_level42::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;

    if (once(switch3Done, isCleared(0)))
        switchOff(3);
    if (once(switch4Done, isCleared(1)))
        switchOff(4);
    if (once(switch5Done, isCleared(2)))
        switchOff(5);

    // stepTimer has been running since the level began. Without this restart, clearing map object
    // 1 after 60000 ms, with the den standing and no enemy about, would bring a golem in the same
    // update.
    if (once(golemWatchArmed, isCleared(1)))
        stepTimer = 0;
    // The den sends a golem only after 14 seconds without a single enemy on
    // the map; the golem it adds restarts the wait in the next update.
    if (golemWatchArmed && standing(mapObject(6)))
    {
        if (enemyCount() > 0)
            stepTimer = 0;
        else if (stepTimer >= 14000)
            addEnemy("golem", 0);
    }

    applyFarmLimit(seenFarmOrders, 3);
    return true;
}
} // namespace game
