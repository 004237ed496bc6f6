#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 48: two ogres and a golem from the start.  One rockfall lies across
// two roads: the player clears it as map object 0, and the hidden map
// object 1 that blocks the second road goes with it.  Two farms at most.
class QXTutorial_level48 : public QXLaterLevelScript
{
public:
    QXTutorial_level48(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isSwitchDone() const { return switchDone; }

private:
    bool switchDone = false;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
