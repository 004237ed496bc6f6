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
    startDialog("monkey", "worker");
}

bool QXTutorial_level40::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    // The two yetis set out, and the pass's clock starts, once the player
    // has begun: yetis sent while a newcomer still read the map would freeze
    // every field he can reach before a worker got there.
    if (!yetisSent)
    {
        if (!once(yetisSent, playerHasBegun()))
            return true;
        addEnemy("yeti", 0);
        addEnemy("yeti", 1);
    }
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
