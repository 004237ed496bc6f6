/*
 * Opens with two ogres and a dialog, then polls two independent pairs of map objects on each
 * unpaused update, where clearing one object switches off its partner.
 */
#include "game/scripts/TutorialLevel7.h"

using namespace ketra;

namespace game
{
QXTutorial_level7::QXTutorial_level7(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 7;
    stepTimer = 0;
}

void QXTutorial_level7::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    TutorialStep = 2;
    playHud("active_panel", "default");
    ogreAt(0);
    ogreAt(1);
    startDialog("ogre", "teacher");
}

bool QXTutorial_level7::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    // Each pair has its own latch, so the two can be cleared in either order, or both in one
    // update.
    if (once(switchedOff, isCleared(1)))
        switchOff(0);
    if (once(switched2Off, isCleared(3)))
        switchOff(2);
    applyFarmLimit(seenFarmOrders, 2);
    return true;
}
} // namespace game
