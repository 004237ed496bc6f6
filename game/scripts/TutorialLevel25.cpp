#include "game/scripts/TutorialLevel25.h"

#include <algorithm>

#include "game/objects/ObjectStoneGatesNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level25::QXTutorial_level25(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 25;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level25::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("birdman", 0);
    addEnemy("birdman", 1);
    allowLevelEnd(false);
    stoneGates = mapObject<GObjectStoneGatesNode>(0);
    // The level end waits for the script, not for the third figure alone.
    boarding.bind(playScene, 1, 2, 3, false);
    startDialog("birdman", "monkey");
}

void QXTutorial_level25::runStep()
{
    switch (TutorialStep)
    {
        case 1:
            // No hint timer: step 2 puts the text away.
            hint("Monolog25_1", "monkey", 0);
            TutorialStep = 2;
            break;
        case 2:
            // The step timer is not reset by the steps: the hint goes 7000 ms
            // after the first update past the dialog.
            if (stepTimer >= kHintMs)
            {
                hidePanels();
                TutorialStep = 3;
            }
            break;
        default:
            break;
    }
}

u32 QXTutorial_level25::workersToOpen(const GObjectNode& object) const
{
    return &object == stoneGates && object.isActive() ? kGateSwitches : 0u;
}

bool QXTutorial_level25::paidOnceShown(const GObjectNode& object) const
{
    return &object == mapObject(8) && object.isActive();
}

bool QXTutorial_level25::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    runStep();

    // The ent's minute runs once the player has begun, so a newcomer who
    // reads the map first still finds the grove and the fields whole; a
    // restart of the shared timer (the natives' walk) restarts it too.  The
    // ent's reset also restarts the natives' timing if they are on their
    // way.
    if (!entSent && playerHasBegun())
        entTimer += elapsedMs;
    entTimer = std::min(entTimer, stepTimer);
    if (once(entSent, entTimer >= kEntMs))
    {
        stepTimer = 0;
        addEnemy("ent", 2);
    }
    if (boarding.allRescued() && stoneGates && !stoneGates->isActive())
        boarding.send(stepTimer, kVillagePoint, true, false);
    boarding.advance(elapsedMs, stepTimer);
    if (boarding.isFinished() && stepTimer >= kEndDelayMs)
        allowLevelEnd(true);

    if (once(swapped, isCleared(7)))
    {
        if (GObjectNode* covering = mapObject(7))
            covering->setVisible(false);
        if (GObjectNode* uncovered = mapObject(8))
            uncovered->setVisible(true);
    }
    applyFarmLimit(seenFarmOrders, kFarmLimit);
    return true;
}
} // namespace game
