#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 44: three golems and an ogre from the start; the rockfall on the
// east road (map object 0) and the fallen pine on the north road (map
// object 1) each take their far half (map objects 2 and 3) with them; a
// golem every 40 seconds once at most one enemy is about; two farms at most.
class QXTutorial_level44 : public QXLaterLevelScript
{
public:
    QXTutorial_level44(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isSwitchDone(int object) const { return object == 2 ? switch2Done : switch3Done; }

private:
    bool switch2Done = false;
    bool switch3Done = false;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
