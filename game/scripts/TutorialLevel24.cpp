#include "game/scripts/TutorialLevel24.h"

#include "game/objects/ObjectTeleportNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level24::QXTutorial_level24(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 24;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level24::setUpMap(GGamePlayScene* playScene)
{
    QXTutorial::setUpMap(playScene);
    if (GObjectTeleportNode* teleport = mapObject<GObjectTeleportNode>(3))
    {
        teleport->setColour(3);
        teleport->setBroken(true);
    }
    if (GObjectTeleportNode* teleport = mapObject<GObjectTeleportNode>(4))
        teleport->setColour(3);
}

void QXTutorial_level24::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    // The ent slipped over before the teleport broke.
    addEnemyBefore("ent", 0, mapObject(3));
    startDialog("teacher", "warrior");
}

bool QXTutorial_level24::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;

    if (once(scrollCompleted, isCleared(0)))
    {
        completeScroll();
        if (scene::CBaseNode* block = levelPath("stone_block"))
            block->setVisible(true);
    }
    // The hollow tree sends an ent once the map has been empty for 30
    // seconds: an ent on the map keeps the count at nought, so a player who
    // has just felled one always has the half minute to reach the tree.
    if (enemyCount() >= 1)
        stepTimer = 0;
    if (stepTimer >= kLookMs && !scrollCompleted)
    {
        stepTimer = 0;
        addEnemy("ent", 0);
    }
    if (once(switchDone, isCleared(1)))
        switchOff(2);
    return true;
}
} // namespace game
