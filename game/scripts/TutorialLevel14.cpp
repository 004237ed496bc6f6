/*
 * Places one ogre at point 0 at the start, then lets update send more from point 2 once object 0
 * is cleared.
 */
#include "game/scripts/TutorialLevel14.h"

using namespace ketra;

namespace game
{
QXTutorial_level14::QXTutorial_level14(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 14;
    stepTimer = 0;
}

void QXTutorial_level14::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    ogreAt(0);
    startDialog("monkey", "teacher");
}

bool QXTutorial_level14::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;

    if (isCleared(0) && stepTimer > 30000)
    {
        if (enemyCount() < 2)
            ogreAt(2);
        // Reset even when two ogres are present: a full map skips its turn and the next try is 30
        // seconds away.
        stepTimer = 0;
    }
    return true;
}
} // namespace game
