/*
 * Keeps two ogres on the map: init places one at each of two points, and update replaces losses
 * from alternating points.
 */
#include "game/scripts/TutorialLevel10.h"

using namespace ketra;

namespace game
{
QXTutorial_level10::QXTutorial_level10(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 10;
    stepTimer = 0;
}

void QXTutorial_level10::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    TutorialStep = 2;
    playHud("active_panel", "default");
    ogreAt(0);
    ogreAt(1);
    startDialog("warrior", "teacher");
}

bool QXTutorial_level10::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    // Two ogres are always about, coming in turn at the first two points.
    if (enemyCount() < 2)
    {
        // At most one ogre comes per update, so an empty map takes two updates to refill. The flag
        // starts true: the first replacement comes at point 0, the next at point 1.
        ogreAt(spawnAtFirstPoint ? 0 : 1);
        spawnAtFirstPoint = !spawnAtFirstPoint;
    }
    applyFarmLimit(seenFarmOrders, 1);
    return true;
}
} // namespace game
