/*
 * Runs the lair level: init starts at step 2 and shifts the hint panel, and each unpaused update
 * advances the hint steps, then checks the lair, the map objects to be cleared and the next ogre.
 * All the waits use the one stepTimer, so a step change also puts off the ogre: a rescue noticed
 * in step 3, 20000 ms after the last one, moves the next to 55000 ms.
 */
#include "game/scripts/TutorialLevel6.h"

#include <algorithm>

#include "game/level/ObjectAborigenNode.h"
#include "game/objects/MapObjects.h"

using namespace ketra;

namespace game
{
namespace
{
// The room the moved hint panel leaves beside the goals panel.
constexpr f32 kHintGap = 8;
} // namespace

QXTutorial_level6::QXTutorial_level6(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 6;
    stepTimer = 0;
}

void QXTutorial_level6::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    // Set after the base init, so it replaces whatever step that call left.
    TutorialStep = 2;
    playHud("active_panel", "default");
    ogreAt(1);
    startDialog("warrior", "teacher");
    // The hint panel stands further left for the rest of the level, as far
    // as the goals panel's right edge: over it, it would hide the goals.
    if (ketra::scene::CBaseNode* list = hud("tutorial_list"))
    {
        core::vector3df at = list->getPosition();
        // Takes the further right of two places, but never moves the panel right. With the panel
        // at 600 and goals at 200 that are 120 wide, 600 - 350 = 250 loses to 200 + 120 + 8 = 328;
        // a result above 600 would leave the panel where it is.
        f32 left = at.x - 350;
        if (ketra::scene::CBaseNode* goals = hud("task_panel"))
            left = std::max(left, goals->getPosition().x + goals->getBounds().x + kHintGap);
        at.x = std::min(at.x, left);
        list->setPosition(at);
    }
}

s32 QXTutorial_level6::lairWorkers()
{
    GObjectLairNode* lair = mapObject<GObjectLairNode>(0);
    return lair ? lair->getAssignedWorkers() : 0;
}

void QXTutorial_level6::runStep()
{
    switch (TutorialStep)
    {
    case 1:
        if (stepTimer >= 3000)
        {
            TutorialStep = 2;
            if (hintsEnabled)
                showHintText("Monolog6_1", "teacher", 0);
            stepTimer = 0;
        }
        break;
    case 2:
        if (stepTimer >= 4000)
        {
            TutorialStep = 3;
            hidePanels();
            stepTimer = 0;
        }
        break;
    case 3:
    {
        GObjectAborigenNode* native = mapObject<GObjectAborigenNode>(5);
        if (native && native->isRescued())
        {
            TutorialStep = 4;
            if (hintsEnabled)
                showHintText("Monolog6_2", "teacher", 0);
            alignHintText(0);
            showHudPart("tutorial_list", "lair", true);
            stepTimer = 0;
        }
        break;
    }
    case 4:
        if (stepTimer >= 4000)
        {
            TutorialStep = 5;
            hidePanels();
        }
        break;
    default:
        break;
    }
}

// Answers true for rain alone, and turns false once update has seen map object 4 cleared.
bool QXTutorial_level6::mayStillUnlockAltar(s32 weather) const
{
    return weather == WK_RAIN && !rainUnlocked;
}

bool QXTutorial_level6::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    runStep();

    // The latch holds after the workers leave, so calling them back does not stop the later ogres.
    // The timer restarts here, which keeps the check below from sending a second ogre in the same
    // update.
    if (once(lairOgreSent, lairWorkers() != 0))
    {
        ogreAt(0);
        stepTimer = 0;
    }
    if (once(switchedOff, isCleared(3)))
        switchOff(2);
    if (once(rainUnlocked, isCleared(4)) && scene)
        scene->unlockRainAltars();
    // While the lair stands an ogre comes every 35 s of the shared timer.
    GObjectNode* lair = mapObject(0);
    if (stepTimer >= 35000 && lair && lair->isActive() && lairOgreSent)
    {
        // Restarted before the enemies are counted: with two or more about, this turn is lost and
        // the next chance comes a full 35 seconds later.
        stepTimer = 0;
        if (enemyCount() < 2)
            ogreAt(0);
    }
    return true;
}
} // namespace game
