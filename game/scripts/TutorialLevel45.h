#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 45: three ogres and three golems from six points at the start; the
// two obstacles on the roads (map objects 0 and 1) each take their far half
// (map objects 2 and 3) with them; two farms at most.
class QXTutorial_level45 : public QXLaterLevelScript
{
public:
    QXTutorial_level45(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;
    // Its six enemies come at the start; no more follow.
    bool mayStillSendEnemies() const override { return false; }

    bool isSwitchDone(int object) const { return object == 2 ? switch2Done : switch3Done; }

private:
    bool switch2Done = false;
    bool switch3Done = false;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
