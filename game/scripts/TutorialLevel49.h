#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 49: three golems from the start.  One fallen pine lies across two
// roads: the player clears it as map object 0, and the hidden map object 1
// that blocks the second road goes with it.  Three farms at most.
class QXTutorial_level49 : public QXLaterLevelScript
{
public:
    QXTutorial_level49(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isSwitchDone() const { return switchDone; }

private:
    bool switchDone = false;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
