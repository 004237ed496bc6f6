/*
 * Keeps ents coming to a thinly held map: init sets out the first enemies, and update runs a clock
 * in stepTimer under the same den test that mayStillSendEnemies answers with.
 */
#include "game/scripts/TutorialLevel28.h"

using namespace ketra;

namespace game
{
QXTutorial_level28::QXTutorial_level28(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 28;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level28::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("ogre", 0);
    addEnemy("birdman", 1);
    addEnemy("ent", 2);
    addEnemy("ent", 3);
    startDialog("teacher", "monkey");
}

bool QXTutorial_level28::mayStillSendEnemies() const
{
    return standing(mapObject(0));
}

bool QXTutorial_level28::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    if (standing(mapObject(0)) && enemyCount() <= 1)
    {
        // Time is only added here, so the count is held and not lost: 9000 ms, then a second
        // enemy, then 6000 ms more still brings the ent.
        stepTimer += elapsedMs;
        if (stepTimer >= kEntWaitMs)
        {
            addEnemy("ent", kEntPoint);
            stepTimer = 0;
        }
    }
    applyFarmLimit(seenFarmOrders, kFarmLimit);
    return true;
}
} // namespace game
