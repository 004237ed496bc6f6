#include "game/scripts/TutorialLevel36.h"

using namespace ketra;

namespace game
{
QXTutorial_level36::QXTutorial_level36(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 36;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level36::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("yeti", 0);
    addEnemy("yeti", 1);
    startDialog("monkey", "teacher");
}

bool QXTutorial_level36::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    // The cave's clock only runs while the map is nearly empty; with two or
    // more yetis about it keeps its value.
    if (standing(mapObject(0)) && enemyCount() < 2)
    {
        stepTimer += elapsedMs;
        if (stepTimer >= 20000)
        {
            addEnemy("yeti", 1);
            stepTimer = 0;
        }
    }
    return true;
}
} // namespace game
