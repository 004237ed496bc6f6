/*
 * Teaches the second level as a numbered sequence. Each runStep call handles the current
 * TutorialStep, testing the map, the castle, the food store or stepTimer, and moves on when the
 * test holds; otherwise the step is tried again on the next call. afterSteps does the work that
 * does not depend on the step, and onEvent carries step 14 to 15. The bool flags passed to once
 * keep their actions from repeating.
 */
#include "game/scripts/TutorialLevel2.h"

#include "engine/scene/TextNode.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level2::QXTutorial_level2(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, bool mostDerived)
    : QXSteppedLevelScript(2, ref, parent, sceneManager, mostDerived)
{
}

void QXTutorial_level2::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    // Steps 7 and 8 both read this spot, so it must be set before runStep reaches them.
    damArrow = arrowTarget(mapObject(2), 50, 0);
    startDialog("monkey", "teacher");
}

void QXTutorial_level2::showListPart(const char* name, bool visible) const
{
    if (scene::CBaseNode* part = hud("tutorial_list", name))
        part->setVisible(visible);
}

void QXTutorial_level2::setListTextAlignment(s32 align) const
{
    if (auto* text = scene::nodeCast<scene::CTextNode>(hud("tutorial_list", "text")))
        text->setVerticalAlignment(align);
}

void QXTutorial_level2::runStep()
{
    switch (TutorialStep)
    {
    // A call runs one case, so step 10 needs two calls to reach 12.
    case 1:
    case 6:
    case 10:
    case 11:
        // Steps that only lead on to the next one.
        goToStep(TutorialStep + 1);
        break;
    case 2:
        // A missing worker counts as not freed, and the tutorial then stays at step 2.
        if (auto* worker = mapObject<GObjectLockedWorkerNode>(3); !worker || !worker->isFreed())
            break;
        TutorialStep = 3;
        break;
    case 3:
        if (!scene || !scene->getCastle() || scene->getCastle()->getWorkerCount() <= 1)
            break;
        goToStep(4);
        if (hintsEnabled)
        {
            hint("Dialog2_1_1", "monkey");
            setListTextAlignment(0);
            showListPart("mouse_left", true);
            showListPart("farm", true);
        }
        break;
    case 4:
        // Only one branch runs per call. If the list is hidden at 2000 ms, the else branch goes
        // straight to step 5; if it is still up at 5000 ms, the panels are closed and a later call
        // that finds the list hidden moves on.
        if (once(hintClosed, stepTimer >= 5000))
        {
            // The first hint closes by itself once; the step stays.
            hidePanels();
        }
        else if (scene::CBaseNode* list = hud("tutorial_list"); list && !list->isVisible())
        {
            goToStep(5);
            hint("Dialog2_1_2", "monkey");
            showListPart("mouse_left", false);
            showListPart("farm", false);
            showListPart("mouse_right", true);
        }
        break;
    case 5:
        if (stepTimer < 5000)
            break;
        goToStep(6);
        hidePanels();
        setListTextAlignment(2);
        showListPart("mouse_right", false);
        break;
    case 7:
        if (!scene || scene->getFood() < 6)
            break;
        TutorialStep = 8;
        pointArrow(damArrow, "big_work");
        break;
    case 8:
        if (!isCleared(2))
            break;
        goToStep(9);
        pointArrow(damArrow, "micro_work");
        hideArrow();
        break;
    case 9:
        if (stepTimer > 3000)
            TutorialStep = 10;
        break;
    case 12:
        if (stepTimer > 1000)
            TutorialStep = 13;
        break;
    case 13:
        if (GResourceNode* item = pickup(0); !item || item->isVisible())
            break;
        TutorialStep = 14;
        hidePanels();
        break;
    case 14:
        // Waits for the altar event (onEvent).
        break;
    case 15:
        TutorialStep = 16;
        break;
    case 16:
        if (!isCleared(4))
            break;
        goToStep(17);
        hidePanels();
        break;
    case 17:
        if (stepTimer <= 1000)
            break;
        goToStep(18);
        break;
    case 18:
    {
        const GBuildingNode* first = listedBuilding(0);
        const GBuildingNode* second = listedBuilding(1);
        // Either build place will do, and a null one is skipped, so a mine in the second alone
        // passes.
        if (!(first && first->getKind() == BK_MINE) && !(second && second->getKind() == BK_MINE))
            break;
        goToStep(19);
        hint("Monolog2_6");
        break;
    }
    case 19:
        if (stepTimer < 4000)
            break;
        TutorialStep = 20;
        hidePanels();
        break;
    default:
        break;
    }
}

void QXTutorial_level2::afterSteps()
{
    // These tests ignore TutorialStep, so a pickup appears whichever step is current when its
    // object is cleared.
    if (once(pickup1Revealed, isCleared(1)))
        showPickup(1);
    if (once(pickup0Revealed, isCleared(0)))
        showPickup(0);
    // The farm button is open only while no farm order stands.
    applyFarmLimit(seenFarmOrders, 1);
}

void QXTutorial_level2::onEvent(s32 code)
{
    // The step is part of the condition, so a charge that comes before step 14 does not use up
    // altarCharged and a later one still counts.
    if (!once(altarCharged, code == SE_ALTAR_CHARGED && TutorialStep == 14))
        return;
    TutorialStep = 15;
}
} // namespace game
