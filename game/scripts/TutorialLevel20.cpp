#include "game/scripts/TutorialLevel20.h"

#include "game/gameplay/GamePlayScene.h"
#include "game/objects/ObjectTeleportNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level20::QXTutorial_level20(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 20;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level20::setUpMap(GGamePlayScene* playScene)
{
    QXTutorial::setUpMap(playScene);
    if (GObjectTeleportNode* teleport = mapObject<GObjectTeleportNode>(0))
    {
        teleport->setColour(2);
        teleport->setBroken(true);
    }
    if (GObjectTeleportNode* teleport = mapObject<GObjectTeleportNode>(1))
        teleport->setColour(2);
}

void QXTutorial_level20::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    allowLevelEnd(false);
    ship = levelPath("tutorial", "ship");
    startDialog("teacher", "worker");
}

bool QXTutorial_level20::update(u32)
{
    if (isLevelPaused())
        return true;
    if (!ship)
        return true;
    // Each stop in turn; a leg that ends at once may meet the next stop's
    // test in the same update.  Once the goals are met the ship waits at no
    // stop: the fallen tree is no goal of the level, and a player who met
    // the goals with it still lying there has won all the same.
    const bool goalsMet = scene && scene->isLevelEnded();
    if (currentState(ship) == "stop1")
        play(ship, "work1");
    if (currentState(ship) == "stop2" && (goalsMet || isCleared(2)))
        play(ship, "work2");
    if (currentState(ship) == "stop3" && (goalsMet || isCleared(3)))
        play(ship, "work3");
    if (currentState(ship) == "stop4" && (goalsMet || isCleared(4)))
    {
        play(ship, "work4");
        if (scene)
            scene->stopAllUnits();
        allowLevelEnd(true);
    }
    return true;
}
} // namespace game
