#include "game/scripts/TutorialLevel39.h"

#include "game/objects/MapObjects.h"

using namespace ketra;

namespace game
{
QXTutorial_level39::QXTutorial_level39(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 39;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level39::setUpMap(GGamePlayScene* playScene)
{
    QXTutorial::setUpMap(playScene);
    // Both teleports glow red; the first one waits for its repair.
    if (auto* broken = mapObject<GObjectTeleportNode>(2))
    {
        broken->setColour(1);
        broken->setBroken(true);
    }
    if (auto* other = mapObject<GObjectTeleportNode>(3))
        other->setColour(1);
}

void QXTutorial_level39::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    startDialog("teacher", "worker");
}

bool QXTutorial_level39::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    // The clock runs on while a yeti is about; the yeti comes on the first
    // update that finds the map empty.
    if (standing(mapObject(0)) && isCleared(1))
    {
        stepTimer += elapsedMs;
        if (stepTimer >= 28000 && enemyCount() < 1)
        {
            addEnemy("yeti", 0);
            stepTimer = 0;
        }
    }
    return true;
}
} // namespace game
