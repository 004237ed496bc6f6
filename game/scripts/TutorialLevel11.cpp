#include "game/scripts/TutorialLevel11.h"

#include "game/gameplay/GamePlayScene.h"
#include "game/units/MainAltarNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level11::QXTutorial_level11(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 11;
    stepTimer = 0;
}

void QXTutorial_level11::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    ogreAt(0);
    ogreAt(1);
    if (GMainAltarNode* altar = playScene ? playScene->getMainAltar() : nullptr)
        altar->setGrowAvailable(false);
    if (playScene)
        playScene->setLevelMayEnd(false);
    // The natives of map objects 2, 1 and 0 leave in that order.
    walkOff.bind(playScene, 2, 1, 0);
    startDialog("teacher", "monkey");
}

bool QXTutorial_level11::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;

    // Waves from the two camps while the map is not crowded.
    if (enemyCount() <= 2)
    {
        spawnTimer += elapsedMs;
        if (spawnTimer >= 20000)
        {
            if (standing(mapObject(3)))
                ogreAt(0);
            if (standing(mapObject(4)))
                ogreAt(1);
            spawnTimer = 0;
        }
    }

    // The closing walk once every objective is met.
    if (scene && scene->isLevelEnded())
        walkOff.send(stepTimer, 40, false);
    walkOff.advance(elapsedMs, stepTimer);

    applyFarmLimit(seenFarmOrders, 2);
    return true;
}
} // namespace game
