/*
 * Starts with one ogre and adds more at the same point, while clearing object 0 switches off
 * object 1 a single time.
 */
#include "game/scripts/TutorialLevel16.h"

using namespace ketra;

namespace game
{
QXTutorial_level16::QXTutorial_level16(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 16;
    stepTimer = 0;
}

void QXTutorial_level16::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    ogreAt(0);
    startDialog("warrior", "worker");
}

bool QXTutorial_level16::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;

    // Up to three ogres, one every two seconds.
    if (enemyCount() < 3 && stepTimer > 2000)
    {
        // stepTimer keeps running while three ogres are about, so after more than two seconds at
        // full count a loss is replaced without delay.
        ogreAt(0);
        stepTimer = 0;
    }
    if (once(switchDone, isCleared(0)))
        switchOff(1);
    return true;
}
} // namespace game
