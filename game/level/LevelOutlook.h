#pragma once

#include <limits>

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace game
{
class GLevelServices;

// Whether the level can still be won.  An upper bound of what the stock can
// still reach, however the player goes on, is weighed against what the
// goals ask the store to hold and the wood that mending the main altar a
// goal asks for takes.  Anything the bound cannot follow (a resource that
// renews) counts as plenty, so a level that can still be won is never
// called lost.
//
// It reads the level only through the services the level's things ask.
class GLevelOutlook
{
public:
    // No bound: the resource renews, or the bound cannot follow it.
    static constexpr ketra::u32 kUnbounded = std::numeric_limits<ketra::u32>::max();

    explicit GLevelOutlook(GLevelServices& level);

    // An upper bound of the food the stock can still reach: the stock, the
    // harvests the fields still hold at the best mill the level's gold can
    // pay, the food pickups and loads on their way, and the food of orders
    // that may yet be dropped and refunded; no bound where food renews.
    ketra::u32 foodStillObtainable();
    // The same for gold or wood (RK_GOLD, RK_WOOD; RK_FOOD answers the
    // food's): the stock, the pickups and loads on their way, the eggs'
    // gold, the harvests the groves still hold at the best lumber camp the
    // level can still pay and place, and what every standing building and
    // every order still held would give back; no bound for gold while a mine
    // field is on the map (it opens again and again), nor for wood where
    // something grows groves back.
    ketra::u32 stillObtainable(ketra::s32 resource);
    // What the player is told when the level can no longer be won: the goal
    // that cannot be met and the numbers; empty while it can.
    ketra::core::stringw judge();

private:
    bool placeCanBeHad() const;
    ketra::u32 goldStillObtainable() const;
    ketra::u32 woodStillObtainable(ketra::u32 load) const;
    // A resource held, plus what of it lies about (pickups, also those yet to
    // show), is on its way home (a harvest load bringing in `load`) and what
    // standing buildings and the castle's orders give back.
    ketra::u32 heldOrWithinReach(ketra::s32 resource, ketra::u32 held, ketra::u32 load) const;
    // The main altar stands mended, is ordered mended or its wood can still
    // be had; and something grows spent fields and groves back.
    bool mainAltarCanStand() const;
    bool growsBack() const;

    GLevelServices& m_level;
};
} // namespace game
