/*
 * Prepares two teleports, then runs two separate jobs from update: sending ogres from a camp and
 * reacting once when object 1 is cleared. The camp is paced by stepTimer and the hint by
 * hintTimer, so neither delays the other.
 */
#include "game/scripts/TutorialLevel13.h"

#include "game/objects/MapObjects.h"

using namespace ketra;

namespace game
{
QXTutorial_level13::QXTutorial_level13(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 13;
    stepTimer = 0;
}

void QXTutorial_level13::setUpMap(GGamePlayScene* playScene)
{
    QXTutorial::setUpMap(playScene);
    // Both teleports glow yellow; the first one is broken.
    if (auto* first = mapObject<GObjectTeleportNode>(1))
    {
        first->setColour(0);
        first->setBroken(true);
    }
    if (auto* second = mapObject<GObjectTeleportNode>(2))
        second->setColour(0);
}

void QXTutorial_level13::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    ogreAt(0);
    ogreAt(1);
    startDialog("teacher", "monkey");
}

bool QXTutorial_level13::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;

    // The rear camp: one ogre at most every 35 seconds while it stands.
    if (isPickupGone(0) && stepTimer >= 35000 && enemyCount() <= 1 && standing(mapObject(0)))
    {
        // stepTimer also runs while the other conditions fail: if the pickup is first taken at
        // 50000 ms, an ogre comes without a further wait.
        stepTimer = 0;
        ogreAt(1);
    }

    // The repaired teleport opens the way behind it.
    if (once(switchedOff, isCleared(1)))
    {
        switchOff(3);
        if (hintsEnabled)
        {
            showHintText("Monolog13_1", "monkey", 0);
            // Zero means no hint is running. Starting at 1 lets the block below count; with hints
            // off it stays 0 and the panels are left alone.
            hintTimer = 1;
        }
    }
    if (switchedOff && hintTimer != 0)
    {
        hintTimer += elapsedMs;
        if (hintTimer >= 7000)
        {
            hintTimer = 0;
            hidePanels();
        }
    }
    return true;
}
} // namespace game
