#include "game/scripts/TutorialLevel1.h"

#include "game/level/GraphMov.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/units/WeatherTowerNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level1::QXTutorial_level1(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, bool mostDerived)
    : QXSteppedLevelScript(1, ref, parent, sceneManager, mostDerived)
{
}

void QXTutorial_level1::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    TutorialStep = 0;
    // The first field starts used up, and looks it while the opening
    // dialog calls it dry: it has to be watered before it bears.
    if (GFieldNode* first = field(0))
        first->startUsedUp();
    pickupArrow = arrowTarget(pickup(1), 20, 0);
    fieldArrow = arrowTarget(field(0), 50, 20);
    mineArrow = arrowTarget(field(2), 40, 10);
    buildArrow = arrowTarget(building(0), 40, 10);
    woodArrow = arrowTarget(pickup(4), 15, 0);
    boxArrow = arrowTarget(mapObject<GObjectNode>(0), 30, 0);
    startDialog("teacher", "worker");
}

void QXTutorial_level1::setFarmButton(bool on) const
{
    if (GGraphMov* graph = scene ? scene->getLevelGraph() : nullptr)
        graph->farmButton = on;
    if (scene)
        scene->refreshBuildMenus();
}

const char* QXTutorial_level1::lockedBuildingKey(s32 kind) const
{
    return kind == BK_FARM ? "Build_locked_box" : QXSteppedLevelScript::lockedBuildingKey(kind);
}

void QXTutorial_level1::afterSteps()
{
    if (once(pickupRevealed, isCleared(0)))
    {
        showPickup(0);
        setFarmButton(true);
    }
}

void QXTutorial_level1::runStep()
{
    switch (TutorialStep)
    {
    case 3:
        // A step that only leads on to the next one.
        goToStep(TutorialStep + 1);
        break;
    case 9:
        // The scroll read, the wood pile on the road is next: the player is
        // not left to find it alone.
        goToStep(10);
        if (!isPickupGone(4))
        {
            hint("Monolog1_2");
            pointArrow(woodArrow, "big_work");
        }
        break;
    case 11:
        // Then the second basket and the box it pays for.
        goToStep(12);
        if (!isCleared(0))
        {
            hint("Monolog1_3");
            pointArrow(boxArrow, "big_work");
        }
        break;
    case 1:
        goToStep(2);
        hint("Monolog1_1");
        pointArrow(pickupArrow, "big_work");
        break;
    case 2:
        if (!isPickupGone(1))
            break;
        // The basket is gone: the hint and its arrow go with it.
        goToStep(3);
        hideHints();
        break;
    case 4:
        // Reached: a worker's way freed the native and he runs home.
        if (auto* native = mapObject<GObjectAborigenNode>(1); !native || !native->isReached())
            break;
        goToStep(5);
        break;
    case 5:
        if (auto* native = mapObject<GObjectAborigenNode>(1); !native || !native->isRescued())
            break;
        TutorialStep = 6;
        break;
    case 6:
        TutorialStep = 7;
        break;
    case 7:
        if (!isPickupGone(3))
            break;
        goToStep(8);
        hideHints();
        if (scene)
            scene->setFirstScroll(true);
        break;
    case 8:
        if (scene && scene->hasScroll(0))
            TutorialStep = 9;
        break;
    case 10:
        if (!isPickupGone(4))
            break;
        goToStep(11);
        break;
    case 12:
        if (!isCleared(0))
            break;
        goToStep(13);
        hideHints();
        hideArrow();
        // Only a first reveal: the check after the steps may have shown the
        // artefact long ago, and it may be taken by now.
        if (!pickupRevealed)
            showPickup(0);
        break;
    case 13:
        if (!isPickupGone(0))
            break;
        goToStep(14);
        hideHints();
        break;
    case 14:
        // Waits for the altar event (onEvent).
        break;
    case 15:
        if (GFieldNode* first = field(0); !first || !first->getWeatherNode())
            break;
        goToStep(16);
        hideHints();
        pointArrow(fieldArrow, "micro_work");
        hideArrow();
        break;
    case 16:
        if (GFieldNode* first = field(0); !first || first->getStage() != 0)
            break;
        TutorialStep = 17;
        hint("Monolog1_8");
        pointArrow(fieldArrow, "big_work");
        break;
    case 17:
        if (GFieldNode* first = field(0); !first || first->getStage() != 1)
            break;
        hideHints();
        goldAtStep17 = scene ? scene->getGold() : 0;
        TutorialStep = goldAtStep17 >= 1 ? 19 : 18;
        break;
    case 18:
        TutorialStep = 19;
        if (hintsEnabled)
        {
            hint("Monolog1_9");
            if (scene::CBaseNode* panel = hud("active_panel"))
                panel->playState(core::NameId("default"));
            setFarmButton(true);
            pointArrow(mineArrow, "big_work");
        }
        break;
    case 19:
        if (goldAtStep17 >= 1)
        {
            TutorialStep = 20;
            hint("Monolog1_10");
            pointArrow(buildArrow, "big_work");
            setFarmButton(true);
        }
        else if (scene && scene->getGold() >= 1)
        {
            TutorialStep = 20;
            hint("Monolog1_10");
            pointArrow(buildArrow, "big_work");
        }
        break;
    case 20:
        // While the farm is under way its place is out of the list.
        if (GBuildingNode* place = listedBuilding(0); !place || place->getKind() != BK_FARM)
            break;
        goToStep(21);
        hint("Monolog1_12");
        pointArrow(buildArrow, "micro_work");
        hideArrow();
        break;
    case 21:
        if (stepTimer < 4000)
            break;
        TutorialStep = 22;
        hideHints();
        hideArrow();
        break;
    default:
        break;
    }
}

void QXTutorial_level1::onEvent(s32 code)
{
    if (!once(altarCharged, code == SE_ALTAR_CHARGED))
        return;
    if (hintsEnabled)
    {
        hidePanels();
        hint("Monolog1_7");
        if (GWeatherTowerNode* altar = scene ? scene->findRainAltar() : nullptr)
            altar->showHint();
        pointArrow(fieldArrow, "big_work");
    }
    TutorialStep = 15;
}
} // namespace game
