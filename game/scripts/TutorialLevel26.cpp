#include "game/scripts/TutorialLevel26.h"

#include "game/objects/ObjectTeleportNode.h"

using namespace ketra;

namespace game
{
QXTutorial_level26::QXTutorial_level26(const content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                                       ketra::scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLaterLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = 26;
    TutorialStep = 31;
    stepTimer = 0;
}

void QXTutorial_level26::setUpMap(GGamePlayScene* playScene)
{
    QXTutorial::setUpMap(playScene);
    // Each pair glows in its own colour; the first of each waits for its repair.
    const struct
    {
        u32 index;
        s32 colour;
        bool broken;
    } teleports[] = {{3, 0, true}, {4, 0, false}, {5, 2, true}, {6, 2, false}};
    for (const auto& each : teleports)
        if (GObjectTeleportNode* teleport = mapObject<GObjectTeleportNode>(each.index))
        {
            teleport->setColour(each.colour);
            if (each.broken)
                teleport->setBroken(true);
        }
}

void QXTutorial_level26::init(GGamePlayScene* playScene)
{
    QXTutorial::init(playScene);
    startDialog("teacher", "monkey");
}

bool QXTutorial_level26::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    // The clock only runs on an empty map once the dam is gone, and keeps
    // its value while enemies are about.
    if (enemyCount() < 1 && isCleared(0))
    {
        waveTimer += static_cast<s32>(elapsedMs);
        if (waveTimer >= static_cast<s32>(kWaveMs))
        {
            if (standing(mapObject(1)))
                addEnemy("birdman", 0);
            if (standing(mapObject(2)))
                addEnemy("ent", 1);
            waveTimer = 0;
        }
    }
    applyFarmLimit(seenFarmOrders, kFarmLimit);
    return true;
}
} // namespace game
