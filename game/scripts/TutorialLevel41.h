#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 41: the hint panel opens with the egg nests' picture for seven
// seconds; clearing map objects 0 and 1 wakes a golem each (points 2 and 3),
// and whenever the map is empty a golem comes, by turns from points 0 and 1.
// Once the main altar stands again a hint tells what it gives.  Three farms.
class QXTutorial_level41 : public QXLaterLevelScript
{
public:
    QXTutorial_level41(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isGolemAdded(int object) const { return object == 0 ? golem2Added : golem3Added; }
    // The point the next empty-map golem comes from: false 0, true 1.
    bool isAlternatePoint() const { return alternatePoint; }
    bool isAltarHintPending() const { return !altarHintShown; }
    ketra::s32 getHintTimer() const { return hintTimer; }

private:
    void runOpeningHint();

    bool golem2Added = false;
    bool golem3Added = false;
    bool alternatePoint = false;
    bool altarHintShown = false;
    ketra::s32 hintTimer = 0;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
