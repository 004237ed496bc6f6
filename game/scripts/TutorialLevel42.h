#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 42: three golems from the start; each of map objects 0, 1 and 2
// takes its far end (map objects 3, 4 and 5) out of the way with it.  Once
// map object 1 is gone, and for as long as the golems' den (map object 6)
// stands, a golem comes after 14 seconds of empty map.  Three farms.
class QXTutorial_level42 : public QXLaterLevelScript
{
public:
    QXTutorial_level42(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    // Map object 3, 4 or 5 has been switched off with its partner.
    bool isSwitchDone(ketra::u32 object) const;
    bool isGolemWatchArmed() const { return golemWatchArmed; }

private:
    bool switch3Done = false;
    bool switch4Done = false;
    bool switch5Done = false;
    bool golemWatchArmed = false;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
