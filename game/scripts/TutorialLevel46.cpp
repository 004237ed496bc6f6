#include "game/scripts/TutorialLevel46.h"

using namespace ketra;

namespace game
{
QXTutorial_level46::QXTutorial_level46(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 46;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level46::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("golem", 0);
    addEnemy("golem", 1);
    addEnemy("ogre", 2);
    startDialog("monkey", "warrior");
}

bool QXTutorial_level46::update(u32 elapsedMs)
{
    (void)elapsedMs;
    if (isLevelPaused())
        return true;

    if (once(switchDone, isCleared(0)))
        switchOff(1);

    // One golem per update until two enemies walk again: a map emptied at
    // once fills up over two updates.
    if (enemyCount() < 2)
        addEnemy("golem", 0);

    applyFarmLimit(seenFarmOrders, 2);
    return true;
}
} // namespace game
