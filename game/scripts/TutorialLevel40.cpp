#include "game/scripts/TutorialLevel40.h"

using namespace ketra;

namespace game
{
QXTutorial_level40::QXTutorial_level40(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 40;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level40::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("yeti", 0);
    addEnemy("yeti", 1);
    startDialog("monkey", "worker");
}

bool QXTutorial_level40::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    if (stepTimer >= 50000 && enemyCount() < 2)
    {
        addEnemy("yeti", 0);
        stepTimer = 0;
    }
    // A look that finds two or more enemies lets the period pass.
    if (stepTimer >= 50000)
        stepTimer = 0;
    return true;
}
} // namespace game
