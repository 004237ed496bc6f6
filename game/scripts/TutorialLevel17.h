#pragma once

#include "game/scripts/LevelScript.h"
#include "game/scripts/NativesWalkOff.h"

namespace game
{
// Level 17: an ogre every 15 seconds from the camp while none is on the map;
// once the three natives are home and the last obstacle is cleared they
// walk off the map before the level may end.
class QXTutorial_level17 : public QXLevelScript
{
public:
    QXTutorial_level17(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isDeactivatePending() const { return !switchedOff; }
    ketra::u32 getSpawnTimer() const { return spawnTimer; }
    const CNativesWalkOff& getWalkOff() const { return walkOff; }

private:
    bool switchedOff = false;
    ketra::u32 spawnTimer = 0;
    CNativesWalkOff walkOff;
};
} // namespace game
