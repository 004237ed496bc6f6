/*
 * Links a chain of clearings to three carried loads, then to a fight. init must find the objects
 * before carry ties each load to its carrier; update then watches the obstacles, drops the loads
 * and runs the hand from opening to closing. Flags make each event happen once, while stepTimer
 * times the hint and closeTimer the closing of the hand.
 */
#include "game/scripts/TutorialLevel32.h"

#include "game/gameplay/GamePlayScene.h"
#include "game/units/WarriorController.h"

using namespace ketra;

namespace game
{
QXTutorial_level32::QXTutorial_level32(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 32;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level32::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    carrierA = mapObject(4);
    carrierB = mapObject(5);
    carrierC = mapObject(6);
    object0 = mapObject(0);
    object1 = mapObject(1);
    object2 = mapObject(2);
    pile = pickup(0);
    carried[0].carry(*this, object1, carrierA, "4");
    carried[1].carry(*this, object2, carrierB, "4");
    carried[2].carry(*this, pile, carrierC, "5");
    switchOff(7);
    startDialog("golem", "monkey");
}

// Gives the offset that goes with zeroing a load's pivot: a pivot of (12, 7) gives (-10, -5, 0),
// and a null object gives no offset. It has to be read before the pivot is zeroed.
core::vector3df QXTutorial_level32::pivotCorrection(const GObjectNode* object)
{
    if (!object)
        return {};
    const core::vector2df& pivot = object->getPivotPoint();
    return core::vector3df(-(pivot.x - 2.0f), -(pivot.y - 2.0f), 0.0f);
}

s32 QXTutorial_level32::enemiesKilled() const
{
    // Without a scene or controller the count is 0, so the hand stays open.
    GWarriorController* warriors = scene ? scene->getWarriorController() : nullptr;
    return warriors ? warriors->getEnemiesKilled() : 0;
}

bool QXTutorial_level32::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;

    // Clearing object 0 lowers carrier 4 with object 1, clearing 1 lowers carrier 5 with object 2,
    // and clearing 2 lowers carrier 6 with the pile.
    if (once(aDown, isCleared(0)))
        play(objectPart(4, "img"), "down");
    if (once(object0Shown, isCleared(3)) && object0)
        object0->setVisible(true);
    // A balloon that has flown sets its obstacle back, its pivot moved into its place.
    if (carried[0].dropWhenFree(pivotCorrection(object1)) && object1)
        object1->setPivotPoint(core::vector2df(0.0f, 0.0f));
    if (once(bDown, isCleared(1)))
        play(objectPart(5, "img"), "down");
    if (carried[1].dropWhenFree(pivotCorrection(object2)) && object2)
        object2->setPivotPoint(core::vector2df(0.0f, 0.0f));
    if (once(cDown, isCleared(2)))
        play(objectPart(6, "img"), "down");
    carried[2].dropWhenFree();

    if (once(handOpened, isPickupGone(0)))
    {
        play(levelPath("tutorial", "golem", "hand"), "open");
        addEnemy("golem", 0);
        addEnemy("golem", 1);
        if (hintsEnabled)
        {
            showHintText("Monolog32_1", "teacher", 1);
            // The clock has run since the level began, so without this the check below could hide
            // the new hint at once.
            stepTimer = 0;
        }
    }
    if (stepTimer >= 5000 && isHudVisible("tutorial_list"))
        hidePanels();

    // The hand closes three seconds after the second kill.
    if (killsPending && enemiesKilled() >= 2)
        killsPending = false;
    if (!killsPending && handClosePending)
    {
        closeTimer += static_cast<s32>(elapsedMs);
        if (closeTimer >= 3000)
        {
            play(levelPath("tutorial", "golem", "hand"), "close");
            handClosePending = false;
        }
    }

    applyFarmLimit(seenFarmOrders, 1);
    return true;
}
} // namespace game
