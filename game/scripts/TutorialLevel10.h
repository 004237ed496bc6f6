#pragma once

#include <optional>

#include "game/scripts/LevelScript.h"

namespace game
{
// Level 10: two ogres are always about, the next one at the other of the
// first two enemy points; one farm order.
class QXTutorial_level10 : public QXLevelScript
{
public:
    QXTutorial_level10(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* playScene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isNextAtFirstPoint() const { return spawnAtFirstPoint; }

private:
    bool spawnAtFirstPoint = true;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
