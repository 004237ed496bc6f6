#pragma once

#include <array>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace game
{
class GBuildingNode;
class GEnemyNode;
class GFieldNode;
class GGraphMov;
class GLevelServices;
class GObjectNode;
class GWeatherTowerNode;
class ILevelObjective;

// Whether the level can still be won.  Two sides are weighed for food, gold
// and wood alike: an upper bound of what the stock can still reach, however
// the player goes on, and a lower bound of what the open goals still take:
// what a goal asks the store to hold, and what meeting the other goals still
// spends (the price of every object a goal names and of every priced object
// on the only way to it, a lair's or a nest's food, a named building's price,
// the warriors a goal needs).  Food a goal asks the store to hold counts
// the harvests of fields behind priced obstacles only beyond the food those
// take: they are paid before the fields behind them bear.  The level is
// lost once the bound of what can still be had falls short of what the
// goals take, or a named building has no place left.  Anything the weighing cannot follow (a resource that
// renews, an object that weather, a switch or the level's own script opens)
// counts as plenty on the side of what can be had and as nothing on the side
// of what is taken, so a level that can still be won is never called lost.
// A field, grove or mine field behind priced objects yields only while they
// can still be paid; a tower fights only while a cloud of its weather can be
// had; a locked altar makes clouds only while what unlocks it can still
// come; and a way the level's script opens only while several workers hold
// its switches takes that many workers.  Enemies leave the map only when
// killed, so where the level's script sends more only while fewer than so
// many stand, that many that nothing can kill keep the rest away for good.
// Last, what can still be bought is weighed as a whole: the level is lost
// when no choice of the purchases still possible (the mill, the lumber camp,
// their upgrades, farms for their workers, objects on the way to fields,
// groves and artefacts), each paid in some order from what is held and what
// those before it bring in, leaves what the goals take; where a goal's
// gates rise only while workers hold the level's switches at one time, only
// a choice that brings that many workers (farms and their upgrades) counts.
//
// It reads the level only through the services the level's things ask, and
// keeps the routes it has asked the level's graph for: they never change
// while the graph stays the same.
class GLevelOutlook
{
public:
    // No bound: the resource renews, or the bound cannot follow it.
    static constexpr ketra::u32 kUnbounded = std::numeric_limits<ketra::u32>::max();

    explicit GLevelOutlook(GLevelServices& level);

    // An upper bound of the food the stock can still reach: the stock, the
    // harvests the fields still hold at the best mill the level's gold and
    // wood can pay, the food pickups and loads on their way, and the food of
    // orders that may yet be dropped and refunded; no bound where food
    // renews.
    ketra::u32 foodStillObtainable();
    // The same for gold or wood (RK_GOLD, RK_WOOD; RK_FOOD answers the
    // food's): the stock, the pickups and loads on their way, the eggs'
    // gold, the harvests the groves still hold at the best lumber camp the
    // level can still pay and place, and what every standing building and
    // every order still held would give back; no bound for gold while a mine
    // field is on the map whose way can still be paid (it opens again and
    // again), nor for wood where something grows such groves back.
    ketra::u32 stillObtainable(ketra::s32 resource);
    // The least of a resource (RK_FOOD, RK_GOLD, RK_WOOD) the open goals
    // still take: what one of them asks the store to hold, or what meeting
    // them spends, whichever is more (a goal met by holding leaves the
    // stock free for the others).
    ketra::u32 stillNeeded(ketra::s32 resource);
    // What the player is told when the level can no longer be won: the goal
    // that cannot be met and the numbers; empty while it can.
    ketra::core::stringw judge();

private:
    // One thing the open goals must have paid for (an object to open, a
    // building, a warrior), with what it still takes: gold, wood, food.
    struct SCost
    {
        const void* thing;
        ketra::u32 part[3];
    };
    // Everything one way of meeting (part of) a goal takes.
    using CWay = std::vector<SCost>;
    // What an open goal still takes: `needed` of its `ways` (each way a
    // candidate the goal counts: a native, a lair, a dam), and what it asks
    // the store to hold.
    struct SDemand
    {
        ILevelObjective* goal = nullptr;
        std::vector<CWay> ways;
        ketra::u32 needed = 0;
        ketra::u32 hold[3] = {};
        // A building the goal names has no place left.
        bool noPlace = false;
        // Too few enemies are left to drive off, and none will come.
        bool noEnemies = false;
        // Too few enemies are left to drive off, and only such as nothing
        // can kill will come.
        bool noneToKillCome = false;
        // Too few of the objects the goal counts are left outside a castle
        // door an enemy shuts for good.
        bool shutOut = false;
        // The workers the goal takes on the level's switches at one time.
        ketra::u32 crew = 0;
    };
    // What the demands take: the things every way of meeting them takes,
    // and beyond them the most any one goal must still add.
    struct SSpending
    {
        ketra::u32 total[3] = {};
        // Per demand, what it takes on its own.
        std::vector<std::array<ketra::u32, 3>> alone;
        // The things counted in `total` because every way takes them.
        std::vector<const void*> certain;
    };

    // ---- one function per kind of goal ----
    void holdInStore(SDemand& demand, int part);
    void bringNativesHome(SDemand& demand, ketra::u32 wanted);
    void freeLockedWorker(SDemand& demand);
    void recruitWarriors(SDemand& demand, ketra::u32 wanted);
    void killEnemies(SDemand& demand);
    // What opens a way for the warriors to the enemies of a kill goal.
    void reachEnemies(SDemand& demand);
    // Something can still kill the enemy: a tower, the attack spell, or a
    // warrior that can hurt it and reach it past the obstacles it can pay.
    bool enemyCanBeKilled(const GEnemyNode& enemy);
    // The level's script sends only one kind of enemy from now on, and
    // nothing can kill that kind: no tower, attack spell or frost can be
    // had, and no warrior hurts it.
    bool comingCannotBeKilled();
    // No enemy will come again: the level's script sends them only while
    // fewer than so many stand, and at least that many stand that nothing
    // can still kill.
    bool enemiesStayForGood();
    // The points next to the castle where an enemy paces for good: nothing
    // can kill it, it walks between the castle and that point because no
    // field it may go for is left, and none can come free again (roots
    // whose worker would pass it, while none already past it clears them,
    // ice no sun can melt, an enemy nothing can kill that sits for good).
    // Every worker sent that way meets it and is struck.
    std::vector<ketra::s32> shutDoorways();
    // The castle's route to the point passes one of the doorways, or ends
    // there.
    bool behindDoorways(ketra::s32 point, const std::vector<ketra::s32>& doorways) const;
    // The point next to the castle that the enemy walks to and from, as one
    // that found no field to go for does; -1 when it walks elsewhere.
    ketra::s32 pacedDoorway(const GEnemyNode& enemy) const;
    void build(SDemand& demand, ketra::s32 kind);
    // Gates the level's script raises while workers hold its switches take
    // that many workers at one time.
    void holdSwitches(SDemand& demand);
    void mendMainAltar(SDemand& demand);
    // Goals met by objects no longer active: dams, bridges, lairs, nests,
    // sites to repair or break, balloons.  `wanted` of those `counted`
    // (0: one is enough).
    void finishObjects(SDemand& demand, bool (*counted)(const GObjectNode&), ketra::u32 wanted);

    // An enemy with no field left that it may take walks for good between
    // the castle and the point next to it, and sends home every worker who
    // passes there: the goals whose every way takes a job beyond that door
    // also take what drives it off, a warrior, while none is at hand (nor a
    // tower that fights, nor the attack spell), and no worker already past
    // the door may go on to such a job from where he stands.
    void driveOffDoorKeeper(std::vector<SDemand>& all);
    // The point next to the castle such an enemy walks to and fro from; -1
    // when none does.
    ketra::s32 doorKept() const;
    // The same, with the enemy that keeps it.
    ketra::s32 doorKept(const GEnemyNode*& keeper) const;
    // No route the enemy pacing at `door` may walk leads to the field: an
    // object stands on it that only a worker passing the door opens.
    bool outOfPacersReach(const GFieldNode& field, ketra::s32 door) const;
    // The object opens only while workers hold the level's switches, fewer
    // than it takes hold them, and every free switch lies past `door`: a
    // worker must pass the door before it opens.
    bool switchesPastTheDoor(const GObjectNode& object, ketra::s32 door) const;
    // What a worker sent to the field must have paid first while an enemy
    // keeps the castle door and nothing else drives it off: a warrior's
    // food, added to `way`; false when no warrior can beat it (the field
    // stays out of reach).  A worker already past the door is no matter.
    bool passingTheDoor(const GFieldNode& field, CWay& way) const;
    // A worker at a priced job past `door`, or clearing a field's roots
    // there, may take an order for the target (a map object, a field) next,
    // from where he stands, on a way that does not run through the door.
    bool takenUpPastTheDoor(const GBuildingNode* target, ketra::s32 door) const;
    // The roots on a field past `door` come off without a worker passing the
    // door: one is on his way to them or at work on them, or may take the
    // field's order next (takenUpPastTheDoor).  The field is then free for
    // an enemy to take again.
    bool rootsClearedPastTheDoor(const GFieldNode& field, ketra::s32 door) const;
    // The enemies that keep the castle door while nothing else drives them
    // off, as the notice names them ("Yetis"); empty when none do.
    ketra::core::stringw doorKeepersNamed() const;
    // The castle's route to the point runs through `door`.
    bool routeRunsThrough(ketra::s32 point, ketra::s32 door) const;
    // A warrior stands, something else drives enemies off (a tower that
    // fights or can still be put up, the attack spell), or the level has no
    // warriors to train.
    bool warriorAtHandOrNoNeed() const;

    // Fills `all` with the demands of the level's goals.  The ways of the
    // demands it held before go to the spare room below, which the new
    // ways are built in: the judge asks every frame.
    void demands(std::vector<SDemand>& all);
    // An empty way, and an empty list of ways, in room kept from earlier
    // demands when there is some.
    CWay takeWay();
    std::vector<CWay> takeWays();
    // Empties the ways into that room.
    void giveBack(std::vector<CWay>& ways);
    SSpending spending(const std::vector<SDemand>& demands) const;

    // ---- what goals take ----
    // What a worker's job at the object still takes; false when something
    // else may open it (weather, a switch, the level's script) or no job
    // can be ordered there, and it then takes nothing that is known.
    bool jobPrice(const GObjectNode& object, SCost& cost) const;
    // Adds what opening the object takes to `way`: its job's price and
    // what opens the castle's way to it.
    void addOpening(GObjectNode* object, CWay& way, int depth) const;
    // Adds what opens every object standing on a route (as the graph gives
    // it, its target first) to `way`; the target's own point is left out.
    void addRouteOpenings(const ketra::core::array<ketra::s32>& route, CWay& way, int depth) const;
    // The graph's route between two points, its target first.
    const ketra::core::array<ketra::s32>& route(ketra::s32 from, ketra::s32 to) const;
    ketra::s32 castlePoint() const;
    // A free build place, a building whose delete control frees its place,
    // or an order that may yet be dropped.
    bool placeCanBeHad() const;
    bool buildingStandsOrIsOrdered(ketra::s32 kind, bool orElseOrdered = true) const;
    // The most workers an object on the route (its target left out) needs
    // at once on the level's switches before it opens.
    ketra::u32 workersOnRoute(const ketra::core::array<ketra::s32>& way) const;
    // The castle has that many workers or can still have them without a new
    // farm: a farm stands or is ordered, or locked workers are still to free.
    bool workersCanBeHad(ketra::u32 crew) const;

    // ---- what can still be had ----
    // The most food the store can hold at one moment: harvests behind
    // priced obstacles count only beyond the food the obstacles take.
    ketra::u32 foodHeldAtOnce();
    // The most a pumpkin harvest can bring in through the best mill the
    // level can still pay and place.
    ketra::u32 foodLoad() const;
    // The field still bears harvests a worker may take.
    bool fieldBears(const GFieldNode& field) const;
    // The castle's way to the field is open, or the priced objects on it
    // take no more gold than `gold`, nor more wood and food than can still
    // be had at all (a bound that follows no price of its own): a field
    // behind some of them pays only for those beyond.
    bool wayCanBePaid(const GFieldNode& field, ketra::u32 gold) const;
    // Something may grow fields and groves back: a rain cloud or altar,
    // locked or not, the crystal, the main altar of a grow level.
    bool mayRenew() const;
    // An enemy that stays until it is driven off (an ogre, a golem) sits on
    // the field.
    bool sitsForGood(const GFieldNode& field) const;
    // A sun cloud or a sun altar can melt a yeti's ice.
    bool sunCanShine() const;
    // A cloud of the weather is on the map, or an altar of it can charge one.
    bool weatherCanBeHad(ketra::s32 weather) const;
    // The altar charges clouds: it is unlocked, or what unlocks it (its
    // artefact on the map or carried home, the level's script) can still
    // come.
    bool altarCanCharge(const GWeatherTowerNode& altar) const;
    // A pickup of that order kind lies on the map (or is yet to show there),
    // or a worker carries one home.
    bool pickupStillComes(ketra::s32 orderKind) const;
    // A tower standing or ordered can fight: a cloud of its weather can
    // still be had.
    bool towerFights() const;
    // A tower that can fight can still be put up: it is offered, a place can
    // be had, a cloud of its weather too, and `gold` pays it (or gold
    // flows from a mine).
    bool fightingTowerCanBePutUp(ketra::u32 gold, bool goldFlows) const;
    ketra::u32 goldStillObtainable() const;
    ketra::u32 weighGold() const;
    ketra::u32 woodStillObtainable(ketra::u32 load) const;
    // The bound of the wood the stock can still reach (as stillObtainable
    // gives it) where at most `food` can still come in for a lumber camp;
    // while judge weighs the level, each bound is weighed once
    // (weighGold, weighWood weigh it afresh).
    ketra::u32 woodWithFood(ketra::u32 food) const;
    ketra::u32 weighWood(ketra::u32 food) const;
    // The gold a lumber camp can still be paid out of: `gold` less what the
    // cheapest way to a grove that still bears takes.
    ketra::u32 goldBesideGroveWay(ketra::u32 gold) const;
    // A resource held, plus what of it lies about (pickups, also those yet to
    // show), is on its way home (a harvest load bringing in `load`) and what
    // standing buildings and the castle's orders give back.
    ketra::u32 heldOrWithinReach(ketra::s32 resource, ketra::u32 held, ketra::u32 load) const;
    // The main altar stands mended, is ordered mended or its wood can still
    // be had; and something grows spent fields and groves back.
    bool mainAltarCanStand() const;
    bool growsBack() const;
    // The most a pumpkin harvest behind obstacles brings in once they are
    // paid: `load`, unless the gold or wood left after them (`gold`, `wood`:
    // what can be had at all, what the standing mill gives back included)
    // no longer pays for the mill, which was then pulled down to pay them.
    ketra::u32 loadOnceMillPaysTheWay(ketra::u32 load, ketra::u32 gold, ketra::u32 wood) const;
    // The most food the store can hold at once: the harvests of the fields
    // the castle reaches, less the food of the priced obstacles that stand
    // on the way to them (and to the groves whose wood may pay the mill),
    // whichever of those obstacles are opened; no bound where food renews
    // or too many obstacles stand on those ways to weigh each choice.
    ketra::u32 mostFoodHeldAtOnce();
    // A field or grove with harvests left, and the obstacles on the castle's
    // way to it (each one a bit of a choice of them).
    struct SHeldPatch
    {
        bool grove;
        ketra::u32 harvests;
        ketra::u32 obstacles;
    };
    // Adds what the obstacles of the bits `chosen` take to `sum`.
    static void sumOf(const std::vector<SCost>& obstacles, ketra::u32 chosen, ketra::u32 sum[3]);
    // The food the store can hold once the obstacles `choice` are paid (the
    // gold and wood that can be had at all: `gold`, `wood`) where the mill
    // is put up first and pulled down for its price once the fields it
    // reaches are harvested; 0 where no mill can be put up.
    ketra::u32 millFirstThenPulledDown(const std::vector<SHeldPatch>& patches, const std::vector<SCost>& obstacles,
                                       ketra::u32 choice, ketra::u32 gold, ketra::u32 wood) const;
    // foodStillObtainable's weighing itself.
    ketra::u32 weighFoodStillObtainable();

    // ---- what can still be bought, weighed as a whole ----
    // One purchase the player may still make: the mill, the lumber camp or
    // an upgrade of one, pulling one down for its price and building it
    // again, a farm or its upgrade for the worker it brings, an object on
    // the way to fields, groves or an artefact.  A building that stands or
    // is ordered is weighed as bought again out of what pulling it down or
    // dropping its order gives back.
    struct SPurchase
    {
        const void* thing = nullptr;
        // What pulling down gives back counts as a price below nothing.
        ketra::s64 price[3] = {};
        // The purchases made before it (bits of their places in the list).
        ketra::u32 after = 0;
        ketra::u32 workers = 0;
        // A build place taken (1) or given back (-1).
        int places = 0;
    };
    // The purchases of the mill or the lumber camp: built, upgraded, pulled
    // down for its price, built again and pulled down again; -1 where the
    // level has none to buy.  An upgrade counts again once it is built again.
    struct SProcessing
    {
        int built = -1;
        int upgraded = -1;
        int pulledDown = -1;
        int rebuilt = -1;
        int pulledDownAgain = -1;
        ketra::s64 upgradedLoad = 0;
    };
    // The harvests a field or grove still holds, once the purchases of
    // `opens` are made and the castle has `crew` workers.
    struct SPatch
    {
        int part = 0;
        ketra::s64 harvests = 0;
        ketra::u32 opens = 0;
        ketra::u32 crew = 0;
    };
    struct SShop
    {
        // What comes in whatever is bought: the stock, pickups, loads on
        // their way, eggs, what standing buildings and orders give back.
        ketra::s64 base[3] = {};
        std::vector<SPurchase> purchases;
        std::vector<SPatch> patches;
        // Sets of purchases each of which unlocks an altar that grows
        // fields and groves back.
        std::vector<ketra::u32> renewals;
        ketra::u32 workers = 0;
        ketra::u32 places = 0;
        // The most workers a goal takes at one time, and the goal.
        ketra::u32 crew = 0;
        ILevelObjective* crewGoal = nullptr;
        // The mill for food, the lumber camp for wood.
        SProcessing mill;
        SProcessing camp;
        // Purchases the goals take whatever is chosen, weighed here at their
        // price rather than with the goals' spending (they bring something
        // in once paid): only a choice that holds them all meets the goals.
        ketra::u32 required = 0;
        ketra::s64 paidEarly[3] = {};
    };
    // Gathers the purchases and what they open; false when there are too
    // many to weigh each choice.
    bool fillShop(SShop& shop, const std::vector<SDemand>& all, const SSpending& spent);
    // The place of the purchase of `thing` in the list, added when new.
    ketra::u32 purchaseOf(SShop& shop, const void* thing, const ketra::u32 price[3], bool paidByGoals) const;
    // The purchases an artefact's or object's way takes, added as needed.
    // With `spent`, what the goals take anyway is paid when it is bought
    // (see payWhenBought).
    ketra::u32 wayPurchases(SShop& shop, const ketra::core::array<ketra::s32>& route, const std::vector<const void*>& paidByGoals,
                            const SSpending* spent = nullptr) const;
    // A purchase the goals take anyway (`bit`, at `price`) that brings
    // something in once paid: weighed at its price when it is bought rather
    // than with the goals' spending at the end, and held by every choice that
    // meets the goals.
    static void payWhenBought(SShop& shop, ketra::u32 bit, const ketra::u32 price[3]);
    // The altars whose unlocking takes a purchase: each with the sets of
    // purchases any of which unlocks it.
    void lockedAltars(SShop& shop, const std::vector<const void*>& paidByGoals);
    // What a harvest of a part brings in while the purchases `chosen` stand.
    ketra::s64 loadOf(const SShop& shop, ketra::u32 chosen, int part) const;
    // The patch's harvests may be taken once the purchases are made and the
    // castle has `workers` workers.
    static bool opened(const SPatch& patch, ketra::u32 chosen, ketra::u32 workers);
    // The notice when no choice of the purchases still possible, each paid
    // from what is held and what those before it brought in, leaves what
    // the goals take; empty while one does.
    ketra::core::stringw judgePurchases(const std::vector<SDemand>& all, const SSpending& spent);
    // The search itself, over the purchases of `shop`: with `apart`, the
    // stocks of different orders of the same purchases are kept apart (the
    // dearer search), else merged; `gaveUp` when it weighed too many.
    ketra::core::stringw searchPurchases(const std::vector<SDemand>& all, const SSpending& spent, const SShop& shop,
                                         const ketra::s64 hold[3], const ketra::s64 spend[3], bool apart,
                                         bool& gaveUp) const;
    // The demand that takes most of a part on its own, and how many take
    // some; the demands' count when none does.
    size_t largestTaker(const std::vector<SDemand>& all, const SSpending& spent, int part, ketra::u32& takers) const;

    GLevelServices& m_level;
    // While the purchases are weighed: the altars that charge no cloud until
    // what unlocks them is bought.
    std::vector<const GWeatherTowerNode*> m_heldLocked;
    // What the last search weighed, and its verdict.
    std::vector<ketra::s64> m_searched;
    ketra::core::stringw m_searchVerdict;
    // What this frame's search would weigh, built where the last frame's
    // was: the judge runs every frame and keeps its room.
    std::vector<ketra::s64> m_searchKey;
    // The shop each frame fills, its lists' room kept from frame to frame.
    SShop m_shop;
    // The demands each frame's judgement weighs, and the room of the ways
    // of earlier demands (see demands).
    std::vector<SDemand> m_judgedDemands;
    std::vector<CWay> m_spareWays;
    std::vector<std::vector<CWay>> m_spareWayLists;
    // While judge weighs the level, which stands still meanwhile: the food
    // bound once weighed, which the weighing asks for again and again.
    bool m_judging = false;
    std::optional<ketra::u32> m_judgedFood;
    // The gold bound and the wood bound (by the food it is weighed with)
    // once weighed in this judgement, by how many altars are held locked.
    mutable std::map<size_t, ketra::u32> m_judgedGold;
    mutable std::map<std::pair<size_t, ketra::u32>, ketra::u32> m_judgedWood;
    // The routes asked so far, for the graph they were found on.
    mutable const GGraphMov* m_routesGraph = nullptr;
    mutable std::map<std::pair<ketra::s32, ketra::s32>, ketra::core::array<ketra::s32>> m_routes;
};
} // namespace game
