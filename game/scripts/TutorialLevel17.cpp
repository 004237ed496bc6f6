#include "game/scripts/TutorialLevel17.h"

#include "game/gameplay/GamePlayScene.h"

using namespace ketra;

namespace game
{
QXTutorial_level17::QXTutorial_level17(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 17;
    stepTimer = 0;
}

void QXTutorial_level17::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    if (playScene)
        playScene->setLevelMayEnd(false);
    ogreAt(0);
    ogreAt(1);
    // The natives of map objects 3, 4 and 5 leave in that order.
    walkOff.bind(playScene, 3, 4, 5);
    startDialog("monkey", "teacher");
}

bool QXTutorial_level17::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;

    // The camp sends an ogre every 15 seconds while the map is empty of them.
    if (standing(mapObject(2)) && enemyCount() == 0)
    {
        spawnTimer += elapsedMs;
        if (spawnTimer >= 15000)
        {
            spawnTimer = 0;
            ogreAt(0);
        }
    }

    if (once(switchedOff, isCleared(0)))
        switchOff(1);

    // The closing walk once the natives are home and the last obstacle is gone.
    if (walkOff.allRescued() && isCleared(6))
        walkOff.send(stepTimer, 33, true);
    walkOff.advance(elapsedMs, stepTimer);
    return true;
}
} // namespace game
