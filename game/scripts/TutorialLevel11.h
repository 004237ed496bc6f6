#pragma once

#include <optional>

#include "game/scripts/NativesWalkOff.h"
#include "game/scripts/LevelScript.h"

namespace game
{
// Level 11: ogres come in waves from two camps while they stand; when every
// objective is met the three rescued natives walk off the map before the
// level may end.  Farms are limited to two.
class QXTutorial_level11 : public QXLevelScript
{
public:
    QXTutorial_level11(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    ketra::u32 getSpawnTimer() const { return spawnTimer; }
    const CNativesWalkOff& getWalkOff() const { return walkOff; }

private:
    ketra::u32 spawnTimer = 0;
    CNativesWalkOff walkOff;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
