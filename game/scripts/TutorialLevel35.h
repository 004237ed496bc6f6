#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 35: a balloon holds an obstacle up and sinks once the barrier is
// gone; once it has flown it sets the obstacle back.  Two yetis set out once
// the player has begun; then the lair sends a yeti every 35 seconds while
// fewer than two walk, until it is wrecked.  The fallen tree holds the east
// way.
class QXTutorial_level35 : public QXLaterLevelScript
{
public:
    QXTutorial_level35(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    const SCarriedNode& getCarried() const { return carried; }
    bool isSwitchPending() const { return !switchedOff; }

private:
    GObjectNode* carriedObject = nullptr;
    GObjectNode* carrier = nullptr;
    SCarriedNode carried;
    bool carrierDown = false;
    bool switchedOff = false;
    bool yetisSent = false;
};
} // namespace game
