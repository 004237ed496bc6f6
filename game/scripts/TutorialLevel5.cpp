/*
 * Leads the player from a pickup to a build place and on to the sun altar through numbered steps
 * that runStep advances on each unpaused update. Beside the steps, update watches for a lumber
 * camp and for the clearing of map object 1. Steps and lumber hint share stepTimer, so a camp
 * found 4000 ms into step 6 sets it back to 0 and makes that step last 10000 ms.
 */
#include "game/scripts/TutorialLevel5.h"

#include "game/units/WeatherTowerNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level5::QXTutorial_level5(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 5;
    stepTimer = 0;
}

void QXTutorial_level5::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    ogreAt(0);
    ogreAt(1);
    buildingTarget = arrowTarget(building(0), 35, 0);
    startDialog("warrior", "teacher");
}

// Searches the whole building list on each call, skipping null entries; without a scene the answer
// is false.
bool QXTutorial_level5::hasSunTower()
{
    if (!scene)
        return false;
    for (GBuildingNode* building : scene->getBuildings())
        if (building && building->getKind() == BK_SUN_TOWER)
            return true;
    return false;
}

void QXTutorial_level5::runStep()
{
    switch (TutorialStep)
    {
    case 1:
        // There is no step 2: the pickup leads straight to step 3.
        if (isPickupGone(3))
        {
            TutorialStep = 3;
            stepTimer = 0;
        }
        break;
    // Passes after one update. With the waits of 1000 and 2000 ms in steps 4 and 5, the first hint
    // appears about three seconds after the pickup is taken.
    case 3:
        TutorialStep = 4;
        stepTimer = 0;
        break;
    case 4:
        if (stepTimer >= 1000)
        {
            TutorialStep = 5;
            stepTimer = 0;
        }
        break;
    case 5:
        if (stepTimer >= 2000)
        {
            TutorialStep = 6;
            if (hintsEnabled)
            {
                showHintText("Monolog5_1", "teacher", 0);
                pointArrow(buildingTarget, "big_work");
            }
            stepTimer = 0;
        }
        break;
    case 6:
        if (stepTimer >= 6000)
        {
            TutorialStep = 7;
            if (hintsEnabled)
            {
                hidePanels();
                pointArrow(buildingTarget, "micro_work");
            }
            stepTimer = 0;
        }
        break;
    // Waits without a time limit. A tower that already stands when this step begins counts too,
    // and the step then ends in the next update.
    case 7:
        if (hasSunTower())
        {
            TutorialStep = 8;
            if (hintsEnabled)
            {
                showHintText("Monolog5_2", "teacher", 0);
                if (GWeatherTowerNode* altar = scene ? scene->findSunAltar() : nullptr)
                    altar->showHint();
                else
                    warnOnce("the level has no sun altar to point at");
            }
            stepTimer = 0;
        }
        break;
    case 8:
        if (stepTimer >= 5000)
        {
            TutorialStep = 9;
            hidePanels();
        }
        break;
    default:
        break;
    }
}

bool QXTutorial_level5::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    runStep();

    // The flag is set even with hints off, which ends the search for good; the break keeps a
    // second camp from repeating the hint.
    if (!lumberHintShown && scene)
        for (GBuildingNode* building : scene->getBuildings())
                if (building && building->getKind() == BK_LUMBER_CAMP)
                {
                    lumberHintShown = true;
                    stepTimer = 0;
                    if (hintsEnabled)
                        showHintText("Monolog5_3", "teacher", 0);
                    break;
                }
    // Closes a lumber hint that no step closes, as in step 7. It runs after runStep, which has by
    // then set the timer to 0 if step 6 has just ended.
    if (isHudVisible("tutorial_list") && stepTimer >= 6000)
        hidePanels();
    if (once(switchedOff, isCleared(1)))
        switchOff(0);
    applyFarmLimit(seenFarmOrders, 2);
    return true;
}
} // namespace game
