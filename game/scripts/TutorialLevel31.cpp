#include "game/scripts/TutorialLevel31.h"

#include "game/gameplay/GamePlayScene.h"
#include "game/units/MainAltarNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level31::QXTutorial_level31(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 31;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level31::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("yeti", 0);
    startDialog("teacher", "monkey");
}

void QXTutorial_level31::addWave()
{
    switch (waveIndex)
    {
    case 0:
        addEnemy("yeti", 1);
        addEnemy("yeti", 2);
        break;
    case 1:
        addEnemy("yeti", 2);
        addEnemy("yeti", 1);
        break;
    default:
        // The south road sends its own once its barrier is gone.
        addEnemy("yeti", isCleared(2) ? 3 : 0);
        addEnemy("yeti", 1);
        break;
    }
    waveIndex = (waveIndex + 1) % 3;
}

bool QXTutorial_level31::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;

    // The east gate thaws once the dam before it is gone.
    if (once(switchedOff, isCleared(1)))
        switchOff(0);

    // The next wave after more than seven seconds of empty map.
    if (enemyCount() == 0)
    {
        stepTimer += elapsedMs;
        if (stepTimer > 7000)
        {
            stepTimer = 0;
            addWave();
        }
    }

    GMainAltarNode* altar = scene ? scene->getMainAltar() : nullptr;
    if (once(altarHintShown, altar && !altar->isBroken()))
        showTimedHint("Monolog31_1", "teacher", hintTimer, 1);
    // Hints hide themselves only once the altar stands again.
    if (altarHintShown)
        tickHintTimer(hintTimer, elapsedMs);

    if (once(object3HintDone, isCleared(3)))
        showTimedHint("Monolog31_2", "teacher", hintTimer, 1);

    applyFarmLimit(seenFarmOrders, 2);
    return true;
}
} // namespace game
