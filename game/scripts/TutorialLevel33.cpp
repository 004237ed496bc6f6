/*
 * Counts empty-map time in waveTimer and spends it on a yeti when a road is open.
 */
#include "game/scripts/TutorialLevel33.h"

using namespace ketra;

namespace game
{
QXTutorial_level33::QXTutorial_level33(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 33;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level33::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    startDialog("monkey", "teacher");
}

bool QXTutorial_level33::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;

    // Time with enemies about is left out but does not reset the count: 10000 ms empty, a fight,
    // then 5000 ms empty arms the timer.
    if (enemyCount() == 0)
        waveTimer += elapsedMs;
    // Once armed the timer waits for an open road, enemies or not.
    if (waveTimer >= 15000)
    {
        // This pair is tested first, so with both roads open the yeti comes at point 2.
        if (isCleared(0) && isCleared(1))
        {
            addEnemy("yeti", 2);
            waveTimer = 0;
        }
        else if (isCleared(2) && isCleared(3))
        {
            addEnemy("yeti", 0);
            waveTimer = 0;
        }
    }
    return true;
}
} // namespace game
