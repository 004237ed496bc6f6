/*
 * Sets out the level's enemies and readies the swamp, then leaves the rest to bigTree, which
 * update drives with the elapsed time of unpaused calls.
 */
#include "game/scripts/TutorialLevel29.h"

#include "game/objects/ObjectSwampNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level29::QXTutorial_level29(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 29;
    TutorialStep = 2;
    stepTimer = 0;
}

void QXTutorial_level29::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    addEnemy("superent", 0);
    addEnemy("superent", 1);
    addEnemy("superent", 2);
    // The lookup can come back null, and then no rain is readied. kSwamp also builds bigTree, so
    // both mean the same map object.
    if (GObjectSwampNode* swamp = mapObject<GObjectSwampNode>(kSwamp))
        swamp->setRainReady(true);
    startDialog("monkey", "warrior");
}

bool QXTutorial_level29::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    bigTree.update(*this, elapsedMs);
    return true;
}
} // namespace game
