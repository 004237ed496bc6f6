/*
 * Forbids the grow spell at the start, then runs two separate threads on each unpaused update: the
 * lair with its ogres, driven by TutorialStep and stepTimer, and the main altar's hint, driven by
 * two flags and hintTimer. The separate timers keep a new ogre from lengthening the hint.
 */
#include "game/scripts/TutorialLevel8.h"

#include "game/objects/MapObjects.h"
#include "game/units/MainAltarNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level8::QXTutorial_level8(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 8;
    stepTimer = 0;
}

void QXTutorial_level8::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    TutorialStep = 2;
    playHud("active_panel", "default");
    if (GMainAltarNode* altar = scene ? scene->getMainAltar() : nullptr)
        altar->setGrowAvailable(false);
    else
        warnOnce("the level has no main altar");
    startDialog("monkey", "worker");
}

bool QXTutorial_level8::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    // Step 1 waits for the first worker; moving to 32 makes the ogres independent of whether
    // workers stay.
    if (TutorialStep == 1)
    {
        GObjectLairNode* lair = mapObject<GObjectLairNode>(0);
        if (lair && lair->getAssignedWorkers() != 0)
        {
            TutorialStep = 32;
            ogreAt(0);
            stepTimer = 0;
        }
    }
    // Step 32 is tested in the same tick: while the lair stands an ogre
    // comes every 35 s when none is about.
    if (TutorialStep == 32)
    {
        GObjectNode* lair = mapObject(0);
        if (stepTimer >= 35000 && lair && lair->isActive())
        {
            // Restarted even when an enemy is about, so a missed turn costs another 35 seconds.
            stepTimer = 0;
            if (enemyCount() == 0)
                ogreAt(0);
        }
    }

    GMainAltarNode* altar = scene ? scene->getMainAltar() : nullptr;
    if (once(altarHintShown, altar && !altar->isBroken()))
    {
        if (hintsEnabled)
        {
            showHintText("Monolog8_1", "worker", 0);
            hintTimer = 0;
        }
    }
    if (altarHintShown)
    {
        // The update that shows the hint already counts: at 16 ms each, the panels close in the
        // 313th, at 5008 ms.
        hintTimer += elapsedMs;
        if (once(hintClosed, hintTimer >= 5000))
            hidePanels();
    }
    applyFarmLimit(seenFarmOrders, 3);
    return true;
}
} // namespace game
