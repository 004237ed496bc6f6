#include "game/scripts/TutorialLevel19.h"

#include "game/objects/ObjectAerostatNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level19::QXTutorial_level19(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 19;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level19::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    allowLevelEnd(false);
    aerostat = mapObject<GObjectAerostatNode>(0);
    landingPointSet = false;
    // The natives of map objects 1, 2 and 3 board in that order; the level
    // end waits for the balloon to rise, not for the last of them.
    boarding.bind(playScene, 1, 2, 3, false);
    boardingDone = false;
    startDialog("teacher", "monkey");
    addEnemy("ogre", 0);
}

void QXTutorial_level19::onBoarded(u32 figure)
{
    switch (figure)
    {
    case 0:
        play(objectPart(0, "aborigen"), "work");
        break;
    case 1:
        if (scene::CBaseNode* seat = objectPart(0, "aborigen1"))
            seat->setVisible(true);
        break;
    default:
        if (scene::CBaseNode* seat = objectPart(0, "aborigen2"))
            seat->setVisible(true);
        play(aerostat, "up2");
        play(objectPart(0, "shadow"), "up");
        stepTimer = 0;
        boardingDone = true;
        break;
    }
}

bool QXTutorial_level19::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;

    if (once(stoneBlockShown, isCleared(4)))
    {
        if (scene::CBaseNode* block = levelPath("stone_block"))
            block->setVisible(true);
    }
    if (once(switchedOff, isCleared(5)))
        switchOff(6);
    // The first worker the balloon carries is set down on the hill.
    if (once(landingPointSet, aerostat && aerostat->getCarriedWorker()))
        aerostat->setLandingPoint(kHillPoint);
    if (boarding.allRescued() && aerostat && !aerostat->isActive())
        boarding.send(stepTimer, kHillPoint, true, true);
    const u32 arrived = boarding.advance(elapsedMs, stepTimer);
    for (u32 i = 0; i < 2; ++i)
        if (arrived & (1u << i))
            onBoarded(i);
    // A third native without a figure has boarded as soon as he is sent.
    if (!boardingDone && ((arrived & 4u) || boarding.isFinished()))
        onBoarded(2);
    if (boardingDone && stepTimer >= 5000)
        allowLevelEnd(true);
    return true;
}
} // namespace game
