#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 32: three balloons hold two obstacles and a pile up; each obstacle
// cleared lets the next balloon sink, and a balloon that has flown sets its
// load back where it lay.  Taking the pile opens the golem's hand and brings two
// golems; the hand closes three seconds after the second kill.  One farm.
class QXTutorial_level32 : public QXLaterLevelScript
{
public:
    QXTutorial_level32(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;
    // The two golems come once, when the hand opens; none follow.
    bool mayStillSendEnemies() const override { return !handOpened; }
    const char* kindOfEnemiesStillToCome() const override { return "golem"; }

    bool isHandPending() const { return !handOpened; }
    bool isKillsPending() const { return killsPending; }
    bool isHandClosePending() const { return handClosePending; }
    ketra::s32 getCloseTimer() const { return closeTimer; }
    const SCarriedNode& getCarried(ketra::u32 i) const { return carried[i < 3 ? i : 2]; }

private:
    // The object's pivot moved into its position, as the carried obstacles
    // are set back.
    static ketra::core::vector3df pivotCorrection(const GObjectNode* object);
    ketra::s32 enemiesKilled() const;

    GObjectNode* carrierA = nullptr;
    GObjectNode* carrierB = nullptr;
    GObjectNode* carrierC = nullptr;
    GObjectNode* object0 = nullptr;
    GObjectNode* object1 = nullptr;
    GObjectNode* object2 = nullptr;
    GResourceNode* pile = nullptr;
    // Object 1 on A, object 2 on B, pickup 0 on C.
    SCarriedNode carried[3];
    bool aDown = false, bDown = false, cDown = false;
    bool object0Shown = false;
    bool handOpened = false;
    bool killsPending = true;
    bool handClosePending = true;
    ketra::s32 closeTimer = 0;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
