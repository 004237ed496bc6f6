/*
 * Starts three ogres and a dialog, then polls the six watched map objects on each unpaused update.
 * The clock, the hint steps, the totem count and the lightning are handled in that order, so the
 * strike begins in the same update that counts the fourth totem. Hint steps and strike share
 * stepTimer: a strike 5000 ms into step 2 sets it back to 0, and that hint then stays 12000 ms
 * instead of 7000.
 */
#include "game/scripts/TutorialLevel47.h"

using namespace ketra;

namespace game
{
QXTutorial_level47::QXTutorial_level47(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 47;
    // 31 has no case in runStep, so no hint step runs while the step holds this value.
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level47::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    for (int i = 0; i < kWatched; ++i)
    {
        objects[i] = mapObject(static_cast<u32>(i));
        done[i] = false;
    }
    clearedCount = 0;
    lightningStarted = false;
    scrollDone = false;
    addEnemy("ogre", 1);
    addEnemy("ogre", 2);
    addEnemy("ogre", 3);
    startDialog("ogreboss", "warrior");
}

void QXTutorial_level47::runStep()
{
    switch (TutorialStep)
    {
        case 1:
            if (hintsEnabled)
            {
                showHintText("Monolog47_1", "monkey", 0);
                alignHintText(0);
                showHudPart("tutorial_list", "button", true);
            }
            stepTimer = 0;
            TutorialStep = 2;
            break;
        case 2:
            if (stepTimer >= 7000)
            {
                hidePanels();
                TutorialStep = 3;
            }
            break;
        default:
            break;
    }
}

void QXTutorial_level47::countClearedObjects()
{
    for (int i = 0; i < kWatched; ++i)
    {
        // A totem the level lacks is never counted.
        if (!once(done[i], objects[i] && !objects[i]->isActive()))
            continue;
        ++clearedCount;
        // The fourth totem calls down the lightning instead of a birdman.
        if (clearedCount != 4)
            addEnemy("birdman", 0);
    }
}

bool QXTutorial_level47::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    runStep();

    countClearedObjects();
    // Two totems broken in one update take the count past four without
    // stopping at it; the strike still comes, once.
    if (once(lightningStarted, clearedCount >= 4))
    {
        play(levelPath("immune_ogre", "lightning"), "work");
        stepTimer = 0;
    }
    // The flag is tested first because stepTimer may already be past 3000 before any strike. The
    // reset above gives the lightning its full time: at 16 ms an update the scroll comes 188
    // updates later, at 3008 ms.
    if (lightningStarted && once(scrollDone, stepTimer >= kStrikeMs))
    {
        completeScroll();
        play(levelPath("immune_ogre", "lightning"), "default");
    }
    applyFarmLimit(seenFarmOrders, 1);
    return true;
}
} // namespace game
