/*
 * Opens the level with a dialog and from then on only counts time in stepTimer; it sends no
 * enemies and switches no objects itself.
 */
#include "game/scripts/TutorialLevel18.h"

using namespace ketra;

namespace game
{
QXTutorial_level18::QXTutorial_level18(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 18;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level18::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    startDialog("ogreboss", "teacher");
}

bool QXTutorial_level18::update(u32 elapsedMs)
{
    // Returning before the addition keeps paused time out of stepTimer.
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    return true;
}
} // namespace game
