#pragma once

#include <optional>

#include "engine/core/Vector3d.h"
#include "game/scripts/LevelScript.h"

namespace game
{
// Level 5: the sun tower.  Once the player has taken the fourth pickup the
// script points at the first build place, then waits for a sun tower and
// points at the sun altar; a lumber camp built at any time brings its hint
// once.  Clearing map object 1 also takes map object 0 out of the way, and
// the player may hold two farm orders.
class QXTutorial_level5 : public QXLevelScript
{
public:
    QXTutorial_level5(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* playScene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isLumberHintShown() const { return lumberHintShown; }
    bool isDeactivatePending() const { return !switchedOff; }

private:
    void runStep();
    bool hasSunTower();

    bool switchedOff = false;
    bool lumberHintShown = false;
    std::optional<ketra::s32> seenFarmOrders = 0;
    ketra::core::vector3df buildingTarget;
};
} // namespace game
