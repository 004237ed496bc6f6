/*
 * Sets up a level of three ents, a pair of teleports and a sinking tree. setUpMap colours the
 * teleports and breaks the first, and init sends the ents and readies the swamp. update then
 * advances the shared stepTimer, lets bigTree run its sequence on this script, and swaps two map
 * objects once.
 */
#include "game/scripts/TutorialLevel22.h"

#include "game/objects/ObjectSwampNode.h"
#include "game/objects/ObjectTeleportNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level22::QXTutorial_level22(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 22;
    TutorialStep = 2;
    stepTimer = 0;
}

void QXTutorial_level22::setUpMap(GGamePlayScene* playScene)
{
    QXTutorial::setUpMap(playScene);
    if (GObjectTeleportNode* teleport = mapObject<GObjectTeleportNode>(2))
    {
        teleport->setColour(1);
        teleport->setBroken(true);
    }
    if (GObjectTeleportNode* teleport = mapObject<GObjectTeleportNode>(3))
        teleport->setColour(1);
}

void QXTutorial_level22::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    // The ents set off before the teleport broke.
    for (s32 point : {0, 1, 2})
        addEnemyBefore("superent", point, mapObject(2));
    if (GObjectSwampNode* swamp = mapObject<GObjectSwampNode>(4))
        swamp->setRainReady(true);
    startDialog("monkey", "teacher");
}

bool QXTutorial_level22::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    // bigTree's wait relies on this extra addition: without it, its 8000 ms would take 8000 ms of
    // play instead of 4000.
    stepTimer += elapsedMs;
    bigTree.update(*this, elapsedMs);

    if (once(swapped, isCleared(0)))
    {
        if (GObjectNode* covering = mapObject(0))
            covering->setVisible(false);
        if (GObjectNode* uncovered = mapObject(1))
            uncovered->setVisible(true);
    }
    return true;
}
} // namespace game
