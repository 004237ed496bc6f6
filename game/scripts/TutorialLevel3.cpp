/*
 * Runs the level as a chain of numbered steps. init looks up the objects and arrow targets that
 * the later code needs, runStep tests what the current step waits for and moves on, and afterSteps
 * handles the two events that do not depend on the step. Each runStep call makes one move at most,
 * and a number without a case, such as 0 or 14, waits.
 */
#include "game/scripts/TutorialLevel3.h"

#include "game/level/ObjectAborigenNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level3::QXTutorial_level3(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, bool mostDerived)
    : QXSteppedLevelScript(3, ref, parent, sceneManager, mostDerived)
{
}

void QXTutorial_level3::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    TutorialStep = 0;
    unlockObject = nullptr;
    if (scene)
    {
        const core::array<GObjectNode*>& objects = scene->getMapObjects();
        // The loop runs to the end, so of several objects named 28 the last one is kept.
        for (u32 i = 0; i < objects.size(); ++i)
            if (objects[i] && objects[i]->getName().getText() == "28")
                unlockObject = objects[i];
    }
    if (!unlockObject)
        logLine("level 3: no map object named 28; the sun altars stay as they are", LOG_WARNING);
    sunUnlocked = false;
    objectArrow = arrowTarget(mapObject(3), 35, 20);
    buildArrow = arrowTarget(building(0), 35, 20);
    startDialog("monkey", "teacher");
}

void QXTutorial_level3::runStep()
{
    switch (TutorialStep)
    {
    case 4:
    case 10:
        // Steps that only lead on to the next one.
        goToStep(TutorialStep + 1);
        break;
    case 1:
    case 2:
        if (stepTimer == 0)
            break;
        goToStep(TutorialStep + 1);
        break;
    case 3:
        if (auto* native = mapObject<GObjectAborigenNode>(7); !native || !native->isRescued())
            break;
        TutorialStep = 4;
        break;
    case 5:
    case 6:
        // Steps 5 and 6 wait on the same object, so once it is cleared they pass in two successive
        // calls.
        if (!isCleared(0))
            break;
        goToStep(TutorialStep + 1);
        break;
    case 7:
    {
        scene::CBaseNode* panel = hud("artef_panel");
        GResourceNode* item = pickup(0);
        // A hidden pickup counts as taken, so afterSteps must have shown pickup 0 before this step
        // is reached. A missing panel does not block the step, a missing pickup does.
        if ((panel && panel->isVisible()) || !item || item->isVisible())
            break;
        TutorialStep = 8;
        break;
    }
    case 8:
        if (stepTimer <= 7000)
            break;
        goToStep(9);
        hint("Monolog3_3", "monkey");
        pointArrow(objectArrow, "big_work");
        break;
    case 9:
        if (stepTimer <= 5000)
            break;
        goToStep(10);
        hideHints();
        pointArrow(objectArrow, "micro_work");
        break;
    case 11:
        if (stepTimer == 0)
            break;
        goToStep(12);
        hidePanels();
        break;
    case 12:
        if (!isCleared(12))
            break;
        goToStep(13);
        // A mill built early skips the hint, and step 13 then passes on its next call.
        if (GBuildingNode* place = listedBuilding(0); !(place && place->getKind() == BK_MILL))
        {
            hint("Monolog3_5", "monkey");
            pointArrow(buildArrow, "big_work");
        }
        break;
    case 13:
        if (GBuildingNode* place = listedBuilding(0); !place || place->getKind() != BK_MILL)
            break;
        goToStep(14);
        hideHints();
        pointArrow(buildArrow, "micro_work");
        hideArrow();
        break;
    default:
        break;
    }
}

bool QXTutorial_level3::mayStillUnlockAltar(s32 weather) const
{
    return weather == WK_SUN && !sunUnlocked;
}

void QXTutorial_level3::afterSteps()
{
    if (once(pickup0Revealed, isCleared(0)))
        showPickup(0);
    // once sets sunUnlocked, which also turns the answer of mayStillUnlockAltar to false; a null
    // unlockObject never gets that far.
    if (once(sunUnlocked, unlockObject && !unlockObject->isActive()) && scene)
        scene->unlockSunAltars();
}
} // namespace game
