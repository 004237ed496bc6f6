#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 46: two golems and an ogre from the start, and the quarry keeps at
// least two enemies on the map for the whole level: whenever fewer walk, a
// golem comes from enemy point 0.  The rockfall (map object 0) takes its far
// half (map object 1) with it; two farms at most.
class QXTutorial_level46 : public QXLaterLevelScript
{
public:
    QXTutorial_level46(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isSwitchDone() const { return switchDone; }

private:
    bool switchDone = false;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
