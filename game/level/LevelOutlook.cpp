#include "game/level/LevelOutlook.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/content/Dictionary.h"
#include "engine/scene/EngineRegistry.h"
#include "game/level/CastlePeopleNode.h"
#include "game/level/FarmNode.h"
#include "game/level/FieldNode.h"
#include "game/level/GameConfiguration.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/level/LevelServices.h"
#include "game/level/LumberCampNode.h"
#include "game/level/MapObjectKinds.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/ObjectEggNode.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/ObjectTeleportNode.h"
#include "game/objects/ThreeWorkerSite.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/MainAltarNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WeatherNode.h"
#include "game/units/WeatherTowerNode.h"

using namespace ketra;

// What can still be had is an upper bound: it adds up every unit of food,
// gold or wood the level can still bring in, however the player goes on.
// The stock only grows by harvests, pickups (also those a script or an
// object has yet to show), eggs and what is given back.  What a building
// not yet standing gives back when it is pulled down or its order dropped is
// never more than was paid for it, so it is left out; what every standing
// building and every order held now may still give back is counted.
// Anything that renews a resource (a mine field, a cloud, an altar, the grow
// spell, the crystal) or that the bound cannot follow leaves it unbounded.
//
// What the goals take is a lower bound.  Every job the castle orders walks
// the castle's one route to its target (the graph never changes, and the
// route is always the same shortest one), and an order is refused while an
// object stands active on a point of that route; a native waits while one
// stands on its own route home.  So every active object on such a route has
// to be opened first, and what opening it takes is known where only a
// worker's paid job opens it: a priced obstacle the player can press (a dam,
// a fallen tree, a bridge, a box, a nest, a broken teleport) and a site the
// workers pay for unit by unit.  An object that weather, a switch or the
// level's script opens (a swamp, ice, stone gates, an object with no look of
// its own or hidden, which scripts open beside its partner) takes nothing
// that is known, unless the script says it shows the hidden object once
// what stands before it is cleared, to be opened for its price.  The things every way of meeting the goals takes are paid
// once each however many goals need them; where a goal may choose among
// candidates (any of three lairs), only what no choice avoids is counted.
// Paid prices of orders still held count as given back above, and as still
// to pay here, so an order under way weighs the same as one not yet made.

namespace game
{
namespace
{
constexpr u32 kUnbounded = GLevelOutlook::kUnbounded;
// The most a load brings in through a mill, mine or lumber camp upgraded
// once, and through one not upgraded.
constexpr u32 kBestLoad = 5;
constexpr u32 kFirstLoad = 3;
// The enemy timing of a level whose enemy controller sends none by itself.
constexpr s32 kNoTimedEnemies = -10000;
// A warrior's price, as the castle's button charges it.
constexpr u32 kWarriorFood = 5;
// The least gold a defence tower costs (the wind tower).
constexpr u32 kCheapestTowerGold = 4;
// The wood the main altar's repair takes.
constexpr u32 kAltarRepairWood = 3;
// An egg nest holds three eggs, each one gold.
constexpr u32 kEggsInANest = 3;
// The main altar offers the grow spell from this level on, the attack spell
// from the second.
constexpr s32 kFirstGrowLevel = 31;
constexpr s32 kFirstAttackLevel = 41;
// The castle's stage whose warriors are strongest.
constexpr s32 kStrongestCastleStage = 3;
// How deep the ways to the obstacles on a way are followed.
constexpr int kDeepestWay = 16;
// The parts of a price: gold, wood, food.
constexpr int kGold = 0;
constexpr int kWood = 1;
constexpr int kFood = 2;

// Things a goal needs that are no node: the warriors still to recruit (the
// n-th one from now), the building of a kind the goals name.
char kWarriorsToCome[64];
char kBuildingsNamed[16];
// The farm whose worker a job of several workers at once still lacks.
char kFarmForAWorker;
// Purchases the search weighs that are no node: farms still to build for
// their workers, and the upgrades of the mill, the lumber camp and new farms.
char kFarmsToBuy[2];
char kFarmUpgradesToBuy[2];
// The mill's and the lumber camp's: built again, pulled down, pulled down
// again, upgraded.
char kMillSteps[4];
char kCampSteps[4];

u32 whole(f32 value)
{
    return value > 0 ? static_cast<u32>(value) : 0u;
}

u32 addCapped(u32 a, u32 b)
{
    return a > kUnbounded - b ? kUnbounded : a + b;
}

u32 timesCapped(u32 a, u32 b)
{
    return b != 0 && a > kUnbounded / b ? kUnbounded : a * b;
}

int partOfResource(s32 resource)
{
    return resource == RK_GOLD ? kGold : resource == RK_WOOD ? kWood : kFood;
}

// The gold (0), wood (1) or food (2) of a price.
u32 partOf(const core::vector3df& price, int part)
{
    return whole(part == kGold ? price.x : part == kWood ? price.y : price.z);
}

// The prices of the kinds the build places offer: to build, to upgrade.
struct SPrices
{
    s32 kind;
    core::vector3df GGameConfiguration::*first;
    core::vector3df GGameConfiguration::*second;
};
constexpr SPrices kPrices[] = {
    {BK_FARM, &GGameConfiguration::farm1Cost, &GGameConfiguration::farm2Cost},
    {BK_MILL, &GGameConfiguration::mill1Cost, &GGameConfiguration::mill2Cost},
    {BK_MINE, &GGameConfiguration::mine1Cost, &GGameConfiguration::mine2Cost},
    {BK_LUMBER_CAMP, &GGameConfiguration::lumbercamp1Cost, &GGameConfiguration::lumbercamp2Cost},
    {BK_SUN_TOWER, &GGameConfiguration::sunTower1Cost, &GGameConfiguration::sunTower2Cost},
    {BK_LIGHTNING_TOWER, &GGameConfiguration::lightningTower1Cost, &GGameConfiguration::lightningTower2Cost},
    {BK_WIND_TOWER, &GGameConfiguration::windTower1Cost, &GGameConfiguration::windTower2Cost},
    {BK_SNOW_TOWER, &GGameConfiguration::snowTower1Cost, &GGameConfiguration::snowTower2Cost},
};

const SPrices* pricesOf(s32 kind)
{
    for (const SPrices& entry : kPrices)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

bool isTower(s32 kind)
{
    return kind >= BK_SUN_TOWER && kind <= BK_SNOW_TOWER;
}

// The weather of the clouds a tower of that kind fights with.
s32 towerWeather(s32 kind)
{
    switch (kind)
    {
    case BK_SUN_TOWER: return WK_SUN;
    case BK_LIGHTNING_TOWER: return WK_LIGHTNING;
    case BK_WIND_TOWER: return WK_WIND;
    default: return WK_SNOW;
    }
}

// The pickup whose delivery unlocks the altars of a weather.
s32 artefactOf(s32 weather)
{
    switch (weather)
    {
    case WK_RAIN: return 15;
    case WK_SUN: return 16;
    case WK_WIND: return 17;
    case WK_SNOW: return 18;
    default: return 19;
    }
}

// The gold (0), wood (1) or food (2) a standing building gives back when it
// is pulled down: its first price; a farm, which has no delete control, and
// every kind the build places do not offer give nothing.
u32 givenBackStanding(const GGameConfiguration* config, s32 kind, int part)
{
    const SPrices* prices = pricesOf(kind);
    if (!config || !prices || kind == BK_FARM)
        return 0;
    return partOf(config->*prices->first, part);
}

// The same for an order the castle still holds: a building is only ever
// ordered to be built (an upgrade is paid and made at once), and dropping
// the order gives back its first price; or what dropping a map object's
// order gives back.
u32 givenBackOrdered(const GGameConfiguration* config, s32 kind, int part)
{
    if (const SPrices* prices = pricesOf(kind))
        return config ? partOf(config->*prices->first, part) : 0;
    return partOf(GObjectCastleNode::orderPrice(kind), part);
}

template <class Test>
bool anyOrder(const GObjectCastleNode* castle, Test test)
{
    if (!castle)
        return false;
    for (const auto* list : {&castle->getOrders(), &castle->getBuildingWorkers()})
        for (GCastlePeopleNode* record : *list)
            if (test(*record))
                return true;
    return false;
}

bool ordered(const GObjectCastleNode* castle, s32 kind)
{
    return anyOrder(castle, [kind](const GCastlePeopleNode& record) { return record.orderKind == kind; });
}

// What the castle's orders may still give back, of one part: a worker on
// his way home has finished his job, or given it back already.
u32 givenBackByOrders(const GGameConfiguration* config, const GObjectCastleNode* castle, int part)
{
    u32 total = 0;
    anyOrder(castle, [&](const GCastlePeopleNode& record) {
        if (record.state != WS_GOING_HOME)
            total = addCapped(total, givenBackOrdered(config, record.orderKind, part));
        return false;
    });
    return total;
}

// The most one harvest load can bring in through the level's processing
// building of a kind (the mill, the lumber camp): 5 where it stands
// upgraded, or stands, is ordered or can still be paid and placed and its
// upgrade can still be paid; 3 where only it can; 1 where it never stands.
// `gold`, `wood` and `food` bound what the stock can ever hold: a building
// not yet standing is paid out of that, and its upgrade on top of it while
// it stands.
u32 bestLoad(const GGameConfiguration* config, s32 kind, const GBuildingNode* standing, bool isOrdered, bool offered,
             bool place, u32 gold, u32 wood, u32 food)
{
    if (standing && standing->getLevel() >= 2)
        return std::max(kBestLoad, static_cast<u32>(std::max(standing->getDeliveryAmount(), 0)));
    const SPrices* prices = pricesOf(kind);
    if (!config || !prices)
        return kBestLoad;
    const core::vector3df& first = config->*prices->first;
    const core::vector3df& second = config->*prices->second;
    auto affords = [&](const core::vector3df& price) {
        return gold >= partOf(price, kGold) && wood >= partOf(price, kWood) && food >= partOf(price, kFood);
    };
    if (!standing && !isOrdered && !(offered && place && affords(first)))
        return 1;
    return affords(first + second) ? kBestLoad : kFirstLoad;
}

// Whether the player can press the object: it is shown and has a look to
// press.  An object without one (a partner that the level's script opens
// with the object beside it) or hidden is opened by something else.
bool pressable(const GObjectNode& object)
{
    if (!object.isVisible())
        return false;
    if (filledTemplateRoot(&object))
        return true;
    for (const char* area : {"look", "img"})
        if (object.findChild(core::NameId(area), 1))
            return true;
    return false;
}

IDictionary* dictionary()
{
    return getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
}

core::stringw formatted(const char* key, const core::stringw& first, const core::stringw& second,
                        const core::stringw& third = core::stringw(), const core::stringw& fourth = core::stringw())
{
    IDictionary* texts = dictionary();
    if (!texts)
        return core::stringw(core::stringc(key));
    return texts->formatText(core::stringc(key), first, second, third, fourth);
}

// ---- the kinds of goal ----

bool isDam(const GObjectNode& object)
{
    return object.getObjectType() == OT_DAM;
}
bool isBrokenBridge(const GObjectNode& object)
{
    return object.getObjectType() == OT_BRIDGE;
}
bool isBarrierOrBridge(const GObjectNode& object)
{
    return object.getObjectType() == OT_DAM && object.getTemplateName().getText() != "dam";
}
template <s32 Kind>
bool isOfKind(const GObjectNode& object)
{
    return object.getKind() == Kind;
}
} // namespace

GLevelOutlook::GLevelOutlook(GLevelServices& level) : m_level(level)
{
}

// ---- what can still be had --------------------------------------------------

u32 GLevelOutlook::foodLoad() const
{
    const GObjectCastleNode* castle = m_level.getCastle();
    const GGraphMov* graph = m_level.getLevelGraph();
    // The mill is paid out of the most gold and wood the stock can reach,
    // whatever food may still come.
    return bestLoad(m_level.getGameConfiguration(), BK_MILL, m_level.getMill(), ordered(castle, BK_MILL),
                    graph && graph->millButton, placeCanBeHad(), goldStillObtainable(), woodWithFood(kUnbounded),
                    kUnbounded);
}

bool GLevelOutlook::fieldBears(const GFieldNode& field) const
{
    // A field an enemy took is used up (it bears again only when it grows
    // back), so a field counts for the harvests it still holds; one under an
    // ent's roots holds none (the worker who clears them comes home empty);
    // one under a yeti's ice takes no worker until a sun cloud melts it.
    if (field.getFieldType() != GFieldNode::FK_PUMPKIN || field.getStage() >= 3 || field.isRooted())
        return false;
    return !field.isFrozen() || sunCanShine();
}

bool GLevelOutlook::sitsForGood(const GFieldNode& field) const
{
    const GEnemyController* enemies = m_level.getEnemyController();
    if (!enemies)
        return false;
    for (const GEnemyNode* enemy : enemies->getEnemies())
        if (enemy && !enemy->isDying() && enemy->holdsField() && enemy->getTargetField() == &field)
        {
            const core::stringc& kind = enemy->getKindName();
            if (kind != "yeti" && kind != "ent" && kind != "birdman")
                return true;
        }
    return false;
}

bool GLevelOutlook::sunCanShine() const
{
    return weatherCanBeHad(WK_SUN);
}

bool GLevelOutlook::altarCanCharge(const GWeatherTowerNode& altar) const
{
    if (std::find(m_heldLocked.begin(), m_heldLocked.end(), &altar) != m_heldLocked.end())
        return false;
    if (!altar.isLocked())
        return true;
    const s32 weather = altar.getWeatherKind();
    return pickupStillComes(artefactOf(weather)) || m_level.mayStillUnlockAltar(weather);
}

bool GLevelOutlook::pickupStillComes(s32 orderKind) const
{
    for (GResourceNode* pickup : m_level.getPickups())
        if (!pickup->isPickedUp() && pickup->getOrderKind() == orderKind)
            return true;
    // Taken from the map, it is still on its way until the castle has it: a
    // worker struck on his way home keeps what he carries.
    const GObjectCastleNode* castle = m_level.getCastle();
    if (castle)
        for (const GCastlePeopleNode* walker : castle->getFieldWorkers())
            if (walker->isPickup && walker->orderKind == orderKind && walker->carrying && walker->deliveryStage != 2)
                return true;
    return false;
}

bool GLevelOutlook::weatherCanBeHad(s32 weather) const
{
    for (GWeatherNode* cloud : m_level.getClouds())
        if (cloud->getWeatherKind() == weather)
            return true;
    for (GWeatherTowerNode* altar : m_level.getAltars())
        if (altar->getWeatherKind() == weather && altarCanCharge(*altar))
            return true;
    return false;
}

bool GLevelOutlook::towerFights() const
{
    for (GBuildingNode* building : m_level.getBuildings())
        if (isTower(building->getKind()) && weatherCanBeHad(towerWeather(building->getKind())))
            return true;
    return anyOrder(m_level.getCastle(), [this](const GCastlePeopleNode& record) {
        return isTower(record.orderKind) && weatherCanBeHad(towerWeather(record.orderKind));
    });
}

bool GLevelOutlook::fightingTowerCanBePutUp(u32 gold, bool goldFlows) const
{
    const GGraphMov* graph = m_level.getLevelGraph();
    if (!graph || !placeCanBeHad())
        return false;
    const GGameConfiguration* config = m_level.getGameConfiguration();
    const std::pair<s32, bool> offered[] = {{BK_SUN_TOWER, graph->sunButton},
                                            {BK_LIGHTNING_TOWER, graph->lightningButton},
                                            {BK_WIND_TOWER, graph->windButton},
                                            {BK_SNOW_TOWER, graph->snowButton}};
    for (const auto& [kind, button] : offered)
    {
        const u32 price = config ? partOf(config->*pricesOf(kind)->first, kGold) : kCheapestTowerGold;
        if (button && weatherCanBeHad(towerWeather(kind)) && (goldFlows || gold >= price))
            return true;
    }
    return false;
}

u32 GLevelOutlook::foodStillObtainable()
{
    if (!m_judging)
        return weighFoodStillObtainable();
    if (!m_judgedFood)
        m_judgedFood = weighFoodStillObtainable();
    return *m_judgedFood;
}

u32 GLevelOutlook::weighFoodStillObtainable()
{
    GObjectCastleNode* castle = m_level.getCastle();
    if (!castle)
        return kUnbounded;
    const GGameConfiguration* config = m_level.getGameConfiguration();
    const GGraphMov* graph = m_level.getLevelGraph();

    const bool place = placeCanBeHad();
    // A tower fights only with a cloud of its own weather.
    const bool tower = towerFights();
    bool mineField = false;
    for (GFieldNode* field : m_level.getFields())
        mineField = mineField || field->getFieldType() == GFieldNode::FK_MINE;
    const u32 gold = goldStillObtainable();

    // The most a harvest load can still bring in.
    const u32 load = foodLoad();
    const bool sun = sunCanShine();
    u32 food = heldOrWithinReach(RK_FOOD, m_level.getFood(), load);
    // A field behind priced objects bears only while they can still be paid;
    // one an enemy sits on for good (an ogre stays until it is driven off;
    // others move on) only where the sitter can be driven off: by a warrior,
    // at hand or bought out of the other fields' food, a tower the gold can
    // pay for and a cloud of its weather serve, or the attack spell.
    u32 heldForGood = 0;
    for (GFieldNode* field : m_level.getFields())
    {
        if (!fieldBears(*field) || !wayCanBePaid(*field, gold))
            continue;
        const u32 harvests = static_cast<u32>(3 - std::max(field->getStage(), 0)) * load;
        if (sitsForGood(*field))
            heldForGood = addCapped(heldForGood, harvests);
        else
            food = addCapped(food, harvests);
    }
    const u32 mineFood = config ? whole(config->mine1Cost.z) : 0;
    const bool goldFlows = m_level.getMine() || (mineField && place && graph && graph->mineButton && food >= mineFood);
    const bool towerPaid = fightingTowerCanBePutUp(gold, goldFlows);
    GWarriorController* warriors = m_level.getWarriorController();
    const bool driveOff = (warriors && (!warriors->getWarriors().empty() || food >= kWarriorFood)) || tower ||
                          towerPaid || (mainAltarCanStand() && m_level.getLevelNumber() >= kFirstAttackLevel);
    if (driveOff)
        food = addCapped(food, heldForGood);

    // Food renews where something grows pumpkin fields back, on a field no
    // enemy sits on for good and no ice covers (a sun cloud melts it), or
    // where the sitter can be driven off.
    if (!growsBack())
        return food;
    for (GFieldNode* field : m_level.getFields())
    {
        if (field->getFieldType() != GFieldNode::FK_PUMPKIN || !wayCanBePaid(*field, gold))
            continue;
        if (field->isFrozen() ? sun : (driveOff || !field->isBlocked() || field->isRooted()))
            return kUnbounded;
    }
    return food;
}

u32 GLevelOutlook::foodHeldAtOnce()
{
    const u32 food = foodStillObtainable();
    if (food == kUnbounded || !m_level.getCastle())
        return food;
    // A field behind priced obstacles is harvested only once the food they
    // take is paid, so before the store holds the most it ever will, the
    // fields harvested behind them bring in what they hold beyond it.  The
    // fields no such obstacle shuts count whole; of the others the best
    // choice of fields counts, each obstacle paid once for all of them.
    const u32 load = foodLoad();
    u32 held = heldOrWithinReach(RK_FOOD, m_level.getFood(), load);
    struct SGated
    {
        u32 harvests;
        std::vector<std::pair<const void*, u32>> costs;
    };
    std::vector<SGated> gated;
    for (GFieldNode* field : m_level.getFields())
    {
        if (!fieldBears(*field))
            continue;
        const u32 harvests = timesCapped(static_cast<u32>(3 - std::max(field->getStage(), 0)), load);
        CWay way;
        addRouteOpenings(route(castlePoint(), field->getPointId()), way, 0);
        if (!passingTheDoor(*field, way))
            continue;
        SGated entry{harvests, {}};
        for (const SCost& cost : way)
            if (cost.part[kFood] > 0)
                entry.costs.emplace_back(cost.thing, cost.part[kFood]);
        if (entry.costs.empty())
            held = addCapped(held, harvests);
        else
            gated.push_back(std::move(entry));
    }
    // Too many to weigh every choice: each counts whole.
    constexpr size_t kMostWeighed = 12;
    if (gated.size() > kMostWeighed)
        return food;
    u32 best = 0;
    for (u32 choice = 1; choice < (1u << gated.size()); ++choice)
    {
        u32 harvests = 0;
        u32 paid = 0;
        std::vector<const void*> things;
        for (size_t i = 0; i < gated.size(); ++i)
        {
            if (!(choice & (1u << i)))
                continue;
            harvests = addCapped(harvests, gated[i].harvests);
            for (const auto& [thing, price] : gated[i].costs)
                if (std::find(things.begin(), things.end(), thing) == things.end())
                {
                    things.push_back(thing);
                    paid = addCapped(paid, price);
                }
        }
        if (harvests > paid)
            best = std::max(best, harvests - paid);
    }
    return std::min(food, addCapped(held, best));
}

u32 GLevelOutlook::goldStillObtainable() const
{
    if (!m_judging)
        return weighGold();
    if (const auto found = m_judgedGold.find(m_heldLocked.size()); found != m_judgedGold.end())
        return found->second;
    const u32 gold = weighGold();
    m_judgedGold.emplace(m_heldLocked.size(), gold);
    return gold;
}

u32 GLevelOutlook::weighGold() const
{
    // Gold carried home is a piece or an egg (a harvest only comes from a
    // mine field).
    u32 total = heldOrWithinReach(RK_GOLD, m_level.getGold(), kBestLoad);
    // The eggs still in the nests.
    for (GObjectNode* object : m_level.getMapObjects())
        if (object && object->getKind() == MK_EGG)
        {
            const auto* nest = dynamic_cast<const GObjectEggNode*>(object);
            total = addCapped(total, nest ? static_cast<u32>(std::max(nest->getEggsLeft(), 0)) : kEggsInANest);
        }
    // A mine field opens again and again, once the way to it is paid out of
    // the gold besides it.
    for (GFieldNode* field : m_level.getFields())
        if (field->getFieldType() == GFieldNode::FK_MINE && wayCanBePaid(*field, total))
            return kUnbounded;
    return total;
}

bool GLevelOutlook::mayRenew() const
{
    for (GWeatherNode* cloud : m_level.getClouds())
        if (cloud->getWeatherKind() == WK_RAIN)
            return true;
    for (GWeatherTowerNode* altar : m_level.getAltars())
        if (altar->getWeatherKind() == WK_RAIN)
            return true;
    for (GObjectNode* object : m_level.getMapObjects())
        if (object && object->getKind() == MK_CRYSTAL)
            return true;
    return m_level.getLevelNumber() >= kFirstGrowLevel && m_level.getMainAltar();
}

bool GLevelOutlook::wayCanBePaid(const GFieldNode& field, u32 gold) const
{
    CWay way;
    addRouteOpenings(route(castlePoint(), field.getPointId()), way, 0);
    u32 paid[3] = {0, 0, 0};
    for (const SCost& cost : way)
        for (int part : {kGold, kWood, kFood})
            paid[part] = addCapped(paid[part], cost.part[part]);
    if (paid[kGold] > gold)
        return false;
    if (paid[kWood] == 0 && paid[kFood] == 0)
        return true;
    // A field behind some of the way's priced objects bears only once they
    // are open: neither its harvests nor its growing back pay for them, only
    // for the way's objects beyond (the field's own way pays for none).
    const auto partOfField = [](const GFieldNode& each) {
        return each.getFieldType() == GFieldNode::FK_TREE      ? kWood
               : each.getFieldType() == GFieldNode::FK_PUMPKIN ? kFood
                                                               : kGold;
    };
    const auto paysAtMost = [&](const GFieldNode& each, int part) {
        if (&each == &field)
            return u32{0};
        CWay its;
        addRouteOpenings(route(castlePoint(), each.getPointId()), its, 0);
        u32 beyond = 0;
        for (const SCost& priced : way)
            if (std::none_of(its.begin(), its.end(), [&](const SCost& cost) { return cost.thing == priced.thing; }))
                beyond = addCapped(beyond, priced.part[part]);
        return beyond;
    };
    // The most wood and food the level holds at all: the stock, what lies
    // about and is given back, and every harvest left at the best load;
    // without a bound where something grows the fields back.
    const bool renews = mayRenew();
    u32 most[3] = {gold, heldOrWithinReach(RK_WOOD, m_level.getWood(), kBestLoad),
                   heldOrWithinReach(RK_FOOD, m_level.getFood(), kBestLoad)};
    for (GFieldNode* each : m_level.getFields())
    {
        const int part = partOfField(*each);
        if (part == kGold || most[part] >= paid[part] || (!renews && each->getStage() >= 3))
            continue;
        const u32 harvests =
            renews ? kUnbounded : timesCapped(static_cast<u32>(3 - std::max(each->getStage(), 0)), kBestLoad);
        most[part] = addCapped(most[part], std::min(harvests, paysAtMost(*each, part)));
    }
    return paid[kWood] <= most[kWood] && paid[kFood] <= most[kFood];
}

u32 GLevelOutlook::woodStillObtainable(u32 load) const
{
    u32 total = heldOrWithinReach(RK_WOOD, m_level.getWood(), load);
    // The harvests the groves still hold (a grove an enemy took is used up,
    // one under roots holds none; one under ice counts all the same; one
    // behind priced objects only while they can still be paid).
    const u32 gold = goldStillObtainable();
    for (GFieldNode* field : m_level.getFields())
        if (field->getFieldType() == GFieldNode::FK_TREE && field->getStage() < 3 && !field->isRooted() &&
            wayCanBePaid(*field, gold))
            total = addCapped(total, timesCapped(static_cast<u32>(3 - std::max(field->getStage(), 0)), load));
    return total;
}

bool GLevelOutlook::mainAltarCanStand() const
{
    GMainAltarNode* altar = m_level.getMainAltar();
    if (!altar)
        return false;
    if (!altar->isBroken() || ordered(m_level.getCastle(), BK_MAIN_ALTAR))
        return true;
    // The wood for mending it: the stock, pickups, loads on the way home (a
    // lumber camp may swell them), the groves and what buildings and orders
    // give back.
    for (GResourceNode* pickup : m_level.getPickups())
        if (!pickup->isPickedUp() && pickup->getOrderKind() == RK_WOOD)
            return true;
    return woodStillObtainable(kBestLoad) >= kAltarRepairWood;
}

bool GLevelOutlook::growsBack() const
{
    // A rain cloud, a rain altar (a locked one only while what unlocks it
    // can still come), the crystal (mended, every sun cloud on it grows the
    // fields back), or the main altar's grow spell once it stands or can be
    // mended.
    if (weatherCanBeHad(WK_RAIN))
        return true;
    for (GObjectNode* object : m_level.getMapObjects())
        if (object && object->getKind() == MK_CRYSTAL)
            return true;
    return m_level.getLevelNumber() >= kFirstGrowLevel && mainAltarCanStand();
}

u32 GLevelOutlook::mostFoodHeldAtOnce()
{
    GObjectCastleNode* castle = m_level.getCastle();
    const GGameConfiguration* config = m_level.getGameConfiguration();
    const GGraphMov* graph = m_level.getLevelGraph();
    if (!castle || !graph || growsBack() || foodStillObtainable() == kUnbounded)
        return kUnbounded;
    const bool sun = sunCanShine();

    std::vector<SHeldPatch> patches;
    std::vector<SCost> obstacles;
    constexpr size_t kMostObstacles = 10;
    for (GFieldNode* field : m_level.getFields())
    {
        const bool grove = field->getFieldType() == GFieldNode::FK_TREE;
        if ((!grove && field->getFieldType() != GFieldNode::FK_PUMPKIN) || field->getStage() >= 3 ||
            (!grove && field->isFrozen() && !sun))
            continue;
        CWay way;
        const core::array<s32>& to = route(castlePoint(), field->getPointId());
        addRouteOpenings(to, way, 0);
        if (!passingTheDoor(*field, way))
            continue;
        // A way that opens only while several workers hold its switches at
        // once takes a farm's worker where the castle cannot have them
        // otherwise, and stays shut where no farm can be had either.
        if (const u32 crew = workersOnRoute(to); crew > 0 && !workersCanBeHad(crew))
        {
            const bool farm = config && graph->farmButton && placeCanBeHad();
            if (!farm)
                continue;
            SCost cost{&kFarmForAWorker, {0, 0, 0}};
            for (int part : {kGold, kWood, kFood})
                cost.part[part] = partOf(config->farm1Cost, part);
            way.push_back(cost);
        }
        SHeldPatch patch{grove, static_cast<u32>(3 - std::max(field->getStage(), 0)), 0};
        for (const SCost& cost : way)
        {
            size_t at = 0;
            while (at < obstacles.size() && obstacles[at].thing != cost.thing)
                ++at;
            if (at == obstacles.size())
            {
                if (obstacles.size() == kMostObstacles)
                    return kUnbounded;
                obstacles.push_back(cost);
            }
            patch.obstacles |= 1u << at;
        }
        patches.push_back(patch);
    }

    // A harvest of wood brings in at most what an upgraded lumber camp makes
    // of it wherever one can stand; the mill is paid out of the wood and
    // gold left once the obstacles chosen are paid.
    const GBuildingNode* camp = m_level.getLumberCamp();
    const bool campCanStand = camp || ordered(castle, BK_LUMBER_CAMP) || (graph->lumbercampButton && placeCanBeHad());
    const u32 woodLoad =
        campCanStand ? std::max(kBestLoad, camp ? static_cast<u32>(std::max(camp->getDeliveryAmount(), 0)) : 0u) : 1;
    const u32 gold = goldStillObtainable();
    const bool place = placeCanBeHad();
    u32 most = 0;
    for (u32 choice = 0; choice < (1u << obstacles.size()); ++choice)
    {
        u32 paid[3] = {0, 0, 0};
        sumOf(obstacles, choice, paid);
        u32 wood = heldOrWithinReach(RK_WOOD, m_level.getWood(), woodLoad);
        for (const SHeldPatch& patch : patches)
            if (patch.grove && (patch.obstacles & ~choice) == 0)
                wood = addCapped(wood, timesCapped(patch.harvests, woodLoad));
        if (gold < paid[kGold] || wood < paid[kWood])
            continue;
        const u32 load = bestLoad(config, BK_MILL, m_level.getMill(), ordered(castle, BK_MILL), graph->millButton,
                                  place, gold == kUnbounded ? gold : gold - paid[kGold],
                                  wood == kUnbounded ? wood : wood - paid[kWood], kUnbounded);
        u32 food = heldOrWithinReach(RK_FOOD, m_level.getFood(), load);
        for (const SHeldPatch& patch : patches)
            if (!patch.grove && (patch.obstacles & ~choice) == 0)
            {
                // A field is harvested through the mill only where paying its
                // own way leaves the mill standing.
                u32 way[3] = {0, 0, 0};
                sumOf(obstacles, patch.obstacles, way);
                const u32 through = loadOnceMillPaysTheWay(load, gold == kUnbounded ? gold : gold - way[kGold],
                                                           wood == kUnbounded ? wood : wood - way[kWood]);
                food = addCapped(food, timesCapped(patch.harvests, through));
            }
        food = std::max(food, millFirstThenPulledDown(patches, obstacles, choice, gold, wood));
        if (food == kUnbounded)
            return kUnbounded;
        if (food >= paid[kFood])
            most = std::max(most, food - paid[kFood]);
    }
    return most;
}

void GLevelOutlook::sumOf(const std::vector<SCost>& obstacles, u32 chosen, u32 sum[3])
{
    for (size_t at = 0; at < obstacles.size(); ++at)
        if (chosen & (1u << at))
            for (int part : {kGold, kWood, kFood})
                sum[part] = addCapped(sum[part], obstacles[at].part[part]);
}

u32 GLevelOutlook::millFirstThenPulledDown(const std::vector<SHeldPatch>& patches, const std::vector<SCost>& obstacles,
                                           u32 choice, u32 gold, u32 wood) const
{
    // A mill yet to be put up may stand while the fields it reaches are
    // harvested through it and then be pulled down: its first price comes
    // back and pays the way to the rest, harvested at one food each.  Its
    // upgrade's price does not come back.
    const GGameConfiguration* config = m_level.getGameConfiguration();
    const GGraphMov* graph = m_level.getLevelGraph();
    const SPrices* prices = pricesOf(BK_MILL);
    if (!config || !graph || !prices || m_level.getMill() || ordered(m_level.getCastle(), BK_MILL) ||
        !graph->millButton || !placeCanBeHad())
        return 0;
    u32 paid[3] = {0, 0, 0};
    sumOf(obstacles, choice, paid);
    u32 most = 0;
    for (const bool upgraded : {false, true})
    {
        u32 first[3] = {0, 0, 0};
        u32 kept[3] = {0, 0, 0};
        for (int part : {kGold, kWood})
        {
            first[part] = partOf(config->*prices->first, part);
            kept[part] = upgraded ? partOf(config->*prices->second, part) : 0;
        }
        const auto less = [](u32 have, u32 take) { return have == kUnbounded ? have : have - take; };
        // The mill (and its upgrade) paid at first, the way paid once the
        // upgrade's price is gone for good.
        if (gold < addCapped(first[kGold], kept[kGold]) || wood < addCapped(first[kWood], kept[kWood]) ||
            less(gold, kept[kGold]) < paid[kGold] || less(wood, kept[kWood]) < paid[kWood])
            continue;
        const u32 load = upgraded ? kBestLoad : kFirstLoad;
        u32 food = heldOrWithinReach(RK_FOOD, m_level.getFood(), load);
        for (const SHeldPatch& patch : patches)
            if (!patch.grove && (patch.obstacles & ~choice) == 0)
            {
                // Through the mill where its own way leaves the mill's price.
                u32 way[3] = {0, 0, 0};
                sumOf(obstacles, patch.obstacles, way);
                const bool through = less(gold, kept[kGold]) >= addCapped(way[kGold], first[kGold]) &&
                                     less(wood, kept[kWood]) >= addCapped(way[kWood], first[kWood]);
                food = addCapped(food, timesCapped(patch.harvests, through ? load : 1));
            }
        most = std::max(most, food);
    }
    return most;
}

u32 GLevelOutlook::loadOnceMillPaysTheWay(u32 load, u32 gold, u32 wood) const
{
    // The wood and gold that can be had count what pulling the standing mill
    // down gives back, its first price: when less than that is left once the
    // way is paid, the mill no longer stands by the time the fields behind it
    // are harvested, and no other can be paid.  An upgraded mill is left as
    // it is.
    const GBuildingNode* mill = m_level.getMill();
    const GGameConfiguration* config = m_level.getGameConfiguration();
    if ((mill ? mill->getLevel() >= 2 : !ordered(m_level.getCastle(), BK_MILL)) || !config)
        return load;
    const bool paysForItself =
        gold >= givenBackStanding(config, BK_MILL, kGold) && wood >= givenBackStanding(config, BK_MILL, kWood);
    return paysForItself ? load : 1;
}

u32 GLevelOutlook::heldOrWithinReach(s32 resource, u32 held, u32 load) const
{
    const int part = partOfResource(resource);
    const GGameConfiguration* config = m_level.getGameConfiguration();
    const GObjectCastleNode* castle = m_level.getCastle();
    u32 total = held;
    for (GResourceNode* pickup : m_level.getPickups())
        if (!pickup->isPickedUp() && pickup->getOrderKind() == resource)
            total = addCapped(total, 1);
    if (castle)
        for (GCastlePeopleNode* walker : castle->getFieldWorkers())
            if (walker->orderKind == resource && walker->carrying && walker->deliveryStage != 2)
                total = addCapped(total, walker->isPickup ? 1 : load);
    for (GBuildingNode* building : m_level.getBuildings())
        total = addCapped(total, givenBackStanding(config, building->getKind(), part));
    return addCapped(total, givenBackByOrders(config, castle, part));
}

u32 GLevelOutlook::stillObtainable(s32 resource)
{
    if (resource == RK_FOOD)
        return foodStillObtainable();
    if (!m_level.getCastle() || (resource != RK_GOLD && resource != RK_WOOD))
        return kUnbounded;
    if (resource == RK_GOLD)
        return goldStillObtainable();
    return woodWithFood(foodStillObtainable());
}

u32 GLevelOutlook::woodWithFood(u32 food) const
{
    if (!m_judging)
        return weighWood(food);
    const std::pair<size_t, u32> key{m_heldLocked.size(), food};
    if (const auto found = m_judgedWood.find(key); found != m_judgedWood.end())
        return found->second;
    const u32 wood = weighWood(food);
    m_judgedWood.emplace(key, wood);
    return wood;
}

u32 GLevelOutlook::weighWood(u32 food) const
{
    const u32 gold = goldStillObtainable();
    // Wood renews where a grove the castle can still reach grows back.
    bool grove = false;
    for (GFieldNode* field : m_level.getFields())
        grove = grove || (field->getFieldType() == GFieldNode::FK_TREE && wayCanBePaid(*field, gold));
    const u32 plain = woodStillObtainable(1);
    if (grove && growsBack())
        return kUnbounded;
    // Each harvest brings in what the best lumber camp the level can still
    // have makes of it: the camp is paid out of the wood that comes in
    // before it stands, its upgrade out of what comes in while it does.
    const bool place = placeCanBeHad();
    const GBuildingNode* camp = m_level.getLumberCamp();
    // The camp's gold is what the way to a grove leaves.  An order of it
    // stands only while that gold still holds its price, which the gold
    // counts as given back.
    const GGameConfiguration* config = m_level.getGameConfiguration();
    const u32 campGold = goldBesideGroveWay(gold);
    const SPrices* campPrices = pricesOf(BK_LUMBER_CAMP);
    const u32 orderGold = config && campPrices ? partOf(config->*campPrices->first, kGold) : 0;
    const bool isOrdered = ordered(m_level.getCastle(), BK_LUMBER_CAMP);
    if (isOrdered && !camp && campGold < orderGold)
        return plain;
    const GGraphMov* graph = m_level.getLevelGraph();
    const bool offered = graph && graph->lumbercampButton;
    u32 load = bestLoad(config, BK_LUMBER_CAMP, camp, isOrdered, offered, place, campGold, plain, food);
    if (load == kFirstLoad)
        load = bestLoad(config, BK_LUMBER_CAMP, camp, isOrdered, offered, place, campGold,
                        woodStillObtainable(kFirstLoad), food);
    return load == 1 ? plain : woodStillObtainable(load);
}

u32 GLevelOutlook::goldBesideGroveWay(u32 gold) const
{
    // A camp swells only harvests, so the gold of the cheapest way to a
    // grove that still bears is spent whatever it swells.
    u32 least = kUnbounded;
    for (GFieldNode* field : m_level.getFields())
    {
        if (field->getFieldType() != GFieldNode::FK_TREE || field->getStage() >= 3 || field->isRooted() ||
            !wayCanBePaid(*field, gold))
            continue;
        CWay way;
        addRouteOpenings(route(castlePoint(), field->getPointId()), way, 0);
        u32 wayGold = 0;
        for (const SCost& cost : way)
            wayGold = addCapped(wayGold, cost.part[kGold]);
        least = std::min(least, wayGold);
    }
    if (least == kUnbounded)
        return gold;
    return gold > least ? gold - least : 0;
}

// ---- what can still be bought, weighed as a whole ----------------------------

namespace
{
// What a part comes to where it renews or the bounds cannot follow it.
constexpr s64 kPlenty = s64{1} << 40;
// The most purchases whose every choice is weighed.
constexpr size_t kMostPurchases = 14;
// The most farms weighed for the workers a way takes.
constexpr u32 kMostFarms = 2;

s64 plentyOr(u32 bound, u32 value)
{
    return bound == kUnbounded ? kPlenty : static_cast<s64>(value);
}

bool among(const std::vector<const void*>& things, const void* thing)
{
    return std::find(things.begin(), things.end(), thing) != things.end();
}

void priceParts(const core::vector3df& price, u32 parts[3])
{
    for (int part : {kGold, kWood, kFood})
        parts[part] = partOf(price, part);
}

// The notices of a part: the store short of a goal, one goal's spending,
// several goals' spending.
struct SNotices
{
    const char* hold;
    const char* goal;
    const char* goals;
    const char* after;
    // What is left once the farms for a goal's workers are paid.
    const char* crew;
};
constexpr SNotices kNotices[3] = {
    {"LevelLost_Gold", "LevelLost_GoldGoal", "LevelLost_GoldGoals", "LevelLost_GoldAfter", "LevelLost_GoldCrew"},
    {"LevelLost_Wood", "LevelLost_WoodGoal", "LevelLost_WoodGoals", "LevelLost_WoodAfter", "LevelLost_WoodCrew"},
    {"LevelLost_Food", "LevelLost_FoodGoal", "LevelLost_FoodGoals", "LevelLost_FoodAfter", "LevelLost_FoodCrew"},
};
} // namespace

u32 GLevelOutlook::purchaseOf(SShop& shop, const void* thing, const u32 price[3], bool paidByGoals) const
{
    for (size_t i = 0; i < shop.purchases.size(); ++i)
        if (shop.purchases[i].thing == thing)
            return i < 32 ? 1u << i : 0u;
    SPurchase purchase;
    purchase.thing = thing;
    // What the goals pay for anyway is weighed with them.
    for (int part : {kGold, kWood, kFood})
        purchase.price[part] = paidByGoals ? 0 : price[part];
    shop.purchases.push_back(purchase);
    const size_t at = shop.purchases.size() - 1;
    return at < 32 ? 1u << at : 0u;
}

u32 GLevelOutlook::wayPurchases(SShop& shop, const core::array<s32>& to, const std::vector<const void*>& paidByGoals,
                                const SSpending* spent) const
{
    CWay way;
    addRouteOpenings(to, way, 0);
    u32 opens = 0;
    for (const SCost& cost : way)
    {
        const u32 bit = purchaseOf(shop, cost.thing, cost.part, among(paidByGoals, cost.thing));
        if (spent && among(spent->certain, cost.thing))
            payWhenBought(shop, bit, cost.part);
        opens |= bit;
    }
    return opens;
}

void GLevelOutlook::payWhenBought(SShop& shop, u32 bit, const u32 price[3])
{
    if (bit == 0 || (shop.required & bit) != 0)
        return;
    shop.required |= bit;
    SPurchase& bought = shop.purchases[static_cast<size_t>(std::countr_zero(bit))];
    for (int part : {kGold, kWood, kFood})
    {
        bought.price[part] = price[part];
        shop.paidEarly[part] += price[part];
    }
}

void GLevelOutlook::lockedAltars(SShop& shop, const std::vector<const void*>& paidByGoals)
{
    // A locked rain or sun altar grows fields and groves back (or melts
    // their ice) only once its artefact is home: where every artefact of its
    // weather lies behind objects to pay for, those are bought first.  One
    // carried home, one on open ground or the level's script may unlock it
    // whatever is bought.
    const GObjectCastleNode* castle = m_level.getCastle();
    for (GWeatherTowerNode* altar : m_level.getAltars())
    {
        const s32 weather = altar->getWeatherKind();
        if (!altar->isLocked() || (weather != WK_RAIN && weather != WK_SUN) || m_level.mayStillUnlockAltar(weather))
            continue;
        const s32 artefact = artefactOf(weather);
        bool carried = false;
        if (castle)
            for (GCastlePeopleNode* walker : castle->getFieldWorkers())
                carried = carried || (walker->orderKind == artefact && walker->carrying);
        if (carried)
            continue;
        std::vector<u32> ways;
        bool free = false;
        for (GResourceNode* pickup : m_level.getPickups())
            if (!pickup->isPickedUp() && pickup->getOrderKind() == artefact)
            {
                const u32 opens = wayPurchases(shop, route(castlePoint(), pickup->getPointId()), paidByGoals);
                free = free || opens == 0;
                ways.push_back(opens);
            }
        if (free)
            continue;
        m_heldLocked.push_back(altar);
        shop.renewals.insert(shop.renewals.end(), ways.begin(), ways.end());
    }
}

bool GLevelOutlook::fillShop(SShop& shop, const std::vector<SDemand>& all, const SSpending& spent)
{
    GObjectCastleNode* castle = m_level.getCastle();
    const GGameConfiguration* config = m_level.getGameConfiguration();
    const GGraphMov* graph = m_level.getLevelGraph();
    if (!castle || !config || !graph)
        return false;
    std::vector<const void*> paidByGoals;
    for (const SDemand& demand : all)
        for (const CWay& way : demand.ways)
            for (const SCost& cost : way)
                paidByGoals.push_back(cost.thing);
    lockedAltars(shop, paidByGoals);

    // Today's bounds, with the altars above held locked, say which parts
    // cannot be followed; the others come from the stock, pickups, loads on
    // their way, eggs and what is given back, and from the harvests below.
    const u32 food = weighFoodStillObtainable();
    const u32 gold = goldStillObtainable();
    const u32 wood = woodWithFood(kUnbounded);
    shop.base[kFood] = plentyOr(food, heldOrWithinReach(RK_FOOD, m_level.getFood(), kBestLoad));
    shop.base[kGold] = plentyOr(gold, gold);
    shop.base[kWood] = plentyOr(wood, heldOrWithinReach(RK_WOOD, m_level.getWood(), kBestLoad));

    u32 mostCrew = 0;
    bool groves = false;
    bool fieldsToHarvest = false;
    for (GFieldNode* field : m_level.getFields())
    {
        const bool grove = field->getFieldType() == GFieldNode::FK_TREE;
        const int part = grove ? kWood : kFood;
        if ((!grove && field->getFieldType() != GFieldNode::FK_PUMPKIN) || shop.base[part] == kPlenty)
            continue;
        if (grove ? field->getStage() >= 3 || field->isRooted() : !fieldBears(*field))
            continue;
        const core::array<s32>& to = route(castlePoint(), field->getPointId());
        // Enemies pacing before the castle door let no worker out until
        // something drives them off: the warrior who does is bought before
        // the patch bears, whatever the goals pay for him afterwards.
        CWay door;
        if (!passingTheDoor(*field, door))
            continue;
        SPatch patch;
        patch.part = part;
        patch.harvests = 3 - std::max(field->getStage(), 0);
        // An object the goals open anyway and the patch lies behind is paid
        // before its harvests come in, not out of what they bring.
        patch.opens = wayPurchases(shop, to, paidByGoals, &spent);
        for (const SCost& cost : door)
            patch.opens |= purchaseOf(shop, cost.thing, cost.part, false);
        patch.crew = workersOnRoute(to);
        mostCrew = std::max(mostCrew, patch.crew);
        groves = groves || grove;
        fieldsToHarvest = fieldsToHarvest || !grove;
        shop.patches.push_back(patch);
    }

    // A pickup the level's script shows only once a priced object is
    // cleared comes in after that object's price is paid, never before: it
    // is weighed as bought with the object (a box's wood is no wood for the
    // mill while the box's food is all the store still lacks).  One whose
    // object has an order on its way is left where the bounds count it.
    // Where every way of the goals opens the object too, its price is paid
    // when it is bought, not with the goals' spending at the end: the
    // pickup's yield comes no sooner than that.
    for (GResourceNode* pickup : m_level.getPickups())
    {
        const s32 kind = pickup->getOrderKind();
        if (pickup->isPickedUp() || pickup->isVisible() || (kind != RK_FOOD && kind != RK_GOLD && kind != RK_WOOD))
            continue;
        const int part = partOfResource(kind);
        const GObjectNode* cover = m_level.pickupShownBy(*pickup);
        SCost cost;
        if (shop.base[part] == kPlenty || shop.base[part] <= 0 || !cover || !jobPrice(*cover, cost) ||
            anyOrder(castle, [cover](const GCastlePeopleNode& record) {
                return record.targetBuilding == cover || record.targetField == cover;
            }))
            continue;
        const u32 way = wayPurchases(shop, route(castlePoint(), cover->getPointId()), paidByGoals);
        const u32 bit = purchaseOf(shop, cover, cost.part, among(paidByGoals, cover));
        if (bit == 0)
            return false;
        SPurchase& bought = shop.purchases[static_cast<size_t>(std::countr_zero(bit))];
        bought.after |= way;
        if (among(spent.certain, cover))
            payWhenBought(shop, bit, cost.part);
        bought.price[part] -= 1;
        shop.base[part] -= 1;
    }

    // A goal's crew is weighed as a way's is.
    for (const SDemand& demand : all)
        if (demand.crew > shop.crew)
        {
            shop.crew = demand.crew;
            shop.crewGoal = demand.goal;
        }
    mostCrew = std::max(mostCrew, shop.crew);

    // The workers the castle has or will have without a purchase: its own,
    // the locked ones still to free, those standing farms still promise.
    shop.workers = static_cast<u32>(std::max(castle->getWorkerCount(), 0));
    for (GObjectNode* object : m_level.getMapObjects())
        if (object && object->getObjectType() == OT_LOCKED_WORKER)
            if (const auto* locked = dynamic_cast<const GObjectLockedWorkerNode*>(object); locked && !locked->isFreed())
                ++shop.workers;
    // The build places: free ones, and those a building or an order gives
    // back when it is pulled down or dropped (a farm has no delete control).
    std::vector<GFarmNode*> farms;
    for (GBuildingNode* building : m_level.getBuildings())
    {
        if (building->getKind() == BK_FARM && !building->isBuildPlace())
        {
            if (auto* farm = dynamic_cast<GFarmNode*>(building))
            {
                shop.workers += farm->getPendingWorkers();
                farms.push_back(farm);
            }
            continue;
        }
        if (building->isBuildPlace() || pricesOf(building->getKind()))
            ++shop.places;
    }
    anyOrder(castle, [&shop](const GCastlePeopleNode& record) {
        shop.places += pricesOf(record.orderKind) ? 1u : 0u;
        return false;
    });

    // Past this many, every choice is not weighed; the few buildings below
    // keep the list short of the bits a choice has.
    if (shop.purchases.size() > kMostPurchases)
        return false;
    u32 price[3];
    // The mill and the lumber camp, each with its upgrade.
    const auto processing = [&](s32 kind, const GBuildingNode* standing, bool offered, SProcessing& steps,
                                char (&things)[4]) {
        if (!standing && !ordered(castle, kind) && !offered)
            return;
        const SPrices* prices = pricesOf(kind);
        priceParts(config->*prices->first, price);
        const auto add = [&](const void* thing, bool paid, u32 after, int places) {
            const int at = std::countr_zero(purchaseOf(shop, thing, price, paid));
            shop.purchases[static_cast<size_t>(at)].after = after;
            shop.purchases[static_cast<size_t>(at)].places = places;
            return at;
        };
        steps.built = add(&kBuildingsNamed[kind], among(paidByGoals, &kBuildingsNamed[kind]), 0, 1);
        const SPurchase built = shop.purchases[static_cast<size_t>(steps.built)];
        steps.rebuilt = add(&things[0], false, 0, 1);
        // Pulling down gives back the first price.
        for (int part : {kGold, kWood, kFood})
            price[part] = 0;
        steps.pulledDown = add(&things[1], false, 1u << steps.built, -1);
        steps.pulledDownAgain = add(&things[2], false, 1u << steps.rebuilt, -1);
        for (int step : {steps.pulledDown, steps.pulledDownAgain})
            for (int part : {kGold, kWood, kFood})
                shop.purchases[static_cast<size_t>(step)].price[part] = -built.price[part];
        shop.purchases[static_cast<size_t>(steps.rebuilt)].after = 1u << steps.pulledDown;
        const bool upgraded = standing && standing->getLevel() >= 2;
        priceParts(config->*prices->second, price);
        steps.upgraded = add(&things[3], upgraded, 1u << steps.built, 0);
        steps.upgradedLoad = upgraded ? std::max<s64>(kBestLoad, standing->getDeliveryAmount()) : kBestLoad;
    };
    if (fieldsToHarvest)
        processing(BK_MILL, m_level.getMill(), graph->millButton, shop.mill, kMillSteps);
    if (groves)
        processing(BK_LUMBER_CAMP, m_level.getLumberCamp(), graph->lumbercampButton, shop.camp, kCampSteps);

    // Farms and their upgrades, for the workers a way takes at once.
    if (mostCrew > shop.workers)
    {
        const u32 lacking = std::min(mostCrew - shop.workers, kMostFarms);
        priceParts(config->farm2Cost, price);
        for (size_t i = 0; i < farms.size() && i < lacking; ++i)
            if (farms[i]->getLevel() < 2)
                shop.purchases[static_cast<size_t>(std::countr_zero(purchaseOf(shop, farms[i], price, false)))]
                    .workers = 1;
        // A farm order held may be dropped and the farm bought again, where
        // the level lets no more farms be ordered meanwhile.
        const bool farmOffered = graph->farmButton || ordered(castle, BK_FARM);
        for (u32 i = 0; farmOffered && i < lacking; ++i)
        {
            priceParts(config->farm1Cost, price);
            const void* thing = i == 0 ? static_cast<const void*>(&kBuildingsNamed[BK_FARM]) : &kFarmsToBuy[i];
            const u32 farmBit = purchaseOf(shop, thing, price, among(paidByGoals, thing));
            SPurchase& farm = shop.purchases[static_cast<size_t>(std::countr_zero(farmBit))];
            farm.workers = 1;
            farm.places = 1;
            priceParts(config->farm2Cost, price);
            SPurchase& upgrade =
                shop.purchases[static_cast<size_t>(std::countr_zero(purchaseOf(shop, &kFarmUpgradesToBuy[i], price, false)))];
            upgrade.workers = 1;
            upgrade.after = farmBit;
        }
    }
    return shop.purchases.size() <= kMostPurchases;
}

s64 GLevelOutlook::loadOf(const SShop& shop, u32 chosen, int part) const
{
    const SProcessing& steps = part == kFood ? shop.mill : shop.camp;
    const auto bought = [chosen](int at) { return at >= 0 && (chosen & (1u << at)) != 0; };
    const bool working = (bought(steps.built) && !bought(steps.pulledDown)) ||
                         (bought(steps.rebuilt) && !bought(steps.pulledDownAgain));
    return !working ? 1 : bought(steps.upgraded) ? steps.upgradedLoad : kFirstLoad;
}

bool GLevelOutlook::opened(const SPatch& patch, u32 chosen, u32 workers)
{
    return (patch.opens & ~chosen) == 0 && workers >= patch.crew;
}

core::stringw GLevelOutlook::judgePurchases(const std::vector<SDemand>& all, const SSpending& spent)
{
    // A goal met by holding is met at one moment, after which its stock is
    // free again: each asks only that some choice reach it.  What the goals
    // spend comes out of what the last choice leaves, of every part at once.
    const u32 held[3] = {m_level.getGold(), m_level.getWood(), m_level.getFood()};
    s64 hold[3] = {};
    s64 spend[3] = {};
    bool wanting = false;
    for (int part : {kGold, kWood, kFood})
    {
        for (const SDemand& demand : all)
            hold[part] = std::max<s64>(hold[part], demand.hold[part]);
        spend[part] = spent.total[part];
        wanting = wanting || std::max(hold[part], spend[part]) > held[part];
    }
    // A goal that takes several workers at once may want the farms that
    // bring them, whatever the stock holds.
    const bool crewed = std::any_of(all.begin(), all.end(), [](const SDemand& demand) { return demand.crew > 0; });
    if (!wanting && !crewed)
        return core::stringw();
    struct SHeldLocked
    {
        std::vector<const GWeatherTowerNode*>& altars;
        ~SHeldLocked() { altars.clear(); }
    } heldLocked{m_heldLocked};
    // A fresh shop, its lists' room kept from the frame before.
    SShop& shop = m_shop;
    shop.purchases.clear();
    shop.patches.clear();
    shop.renewals.clear();
    {
        SShop fresh;
        fresh.purchases.swap(shop.purchases);
        fresh.patches.swap(shop.patches);
        fresh.renewals.swap(shop.renewals);
        shop = std::move(fresh);
    }
    if (!fillShop(shop, all, spent) || (!wanting && shop.workers >= shop.crew))
        return core::stringw();
    // A warrior the goals spend food on, who must first drive the enemies
    // from the castle door, is paid as the purchase that lets workers out:
    // the goals' spending leaves him out.
    for (const SPurchase& purchase : shop.purchases)
        if (purchase.thing == &kWarriorsToCome[0] && purchase.price[kFood] > 0)
            for (const SDemand& demand : all)
                if (std::any_of(demand.ways.begin(), demand.ways.end(), [](const CWay& way) {
                        return std::any_of(way.begin(), way.end(),
                                           [](const SCost& cost) { return cost.thing == &kWarriorsToCome[0]; });
                    }))
                {
                    spend[kFood] = std::max<s64>(0, spend[kFood] - purchase.price[kFood]);
                    break;
                }
    // What the goals take anyway and the shop weighs as bought with what it
    // brings in is paid there.
    for (int part : {kGold, kWood, kFood})
        spend[part] = std::max<s64>(0, spend[part] - shop.paidEarly[part]);
    // The level stands still between most frames: a search over the same
    // purchases and needs comes to the same verdict.
    std::vector<s64>& key = m_searchKey;
    key.assign({static_cast<s64>(shop.workers), static_cast<s64>(shop.places), static_cast<s64>(shop.crew)});
    for (int part : {kGold, kWood, kFood})
    {
        key.insert(key.end(), {shop.base[part], hold[part], spend[part]});
        for (const auto& alone : spent.alone)
            key.push_back(alone[static_cast<size_t>(part)]);
    }
    for (const SPurchase& purchase : shop.purchases)
        key.insert(key.end(), {purchase.price[kGold], purchase.price[kWood], purchase.price[kFood], purchase.after,
                               purchase.workers, purchase.places});
    for (const SPatch& patch : shop.patches)
        key.insert(key.end(), {patch.part, patch.harvests, patch.opens, patch.crew});
    key.insert(key.end(), shop.renewals.begin(), shop.renewals.end());
    key.push_back(shop.required);
    if (key == m_searched)
        return m_searchVerdict;
    m_searched.swap(key);
    // Each order of the purchases weighed apart first; where that takes too
    // many stocks, orders that reach the same purchases merged.
    bool gaveUp = false;
    m_searchVerdict = searchPurchases(all, spent, shop, hold, spend, true, gaveUp);
    if (gaveUp)
        m_searchVerdict = searchPurchases(all, spent, shop, hold, spend, false, gaveUp);
    return m_searchVerdict;
}

core::stringw GLevelOutlook::searchPurchases(const std::vector<SDemand>& all, const SSpending& spent, const SShop& shop,
                                             const s64 hold[3], const s64 spend[3], bool apart, bool& gaveUp) const
{
    gaveUp = false;
    // Purchases are made one after another, and between two of them the
    // player harvests at the loads the purchases made so far give.  A state
    // is the purchases made and the goals of holding already met; for each
    // part it keeps, for every count of harvests still left on the patches
    // those purchases open, the most the store can then hold.  A harvest
    // taken to pay a price is gone: it never comes in again through a mill
    // bought later.  A goal met by holding is met at one moment, after which
    // its stock is free for the others; what the goals spend comes out of
    // what is left once every such goal has been met.  Where two sequences
    // reach the same state, `apart` keeps the stocks of each unless one holds
    // as much of every part at every count as the other: the food one order
    // brings in then never pays for what only the wood of another paid.
    // Merged, each count keeps the better stock of either.  Either way the
    // weighing stays an upper bound of what the player can reach.
    constexpr s64 kNone = std::numeric_limits<s64>::min() / 4;
    const size_t count = size_t{1} << shop.purchases.size();
    // The parts a goal asks the store to hold beyond what it holds now.
    std::vector<int> holds;
    for (int part : {kFood, kGold, kWood})
        if (hold[part] > 0)
            holds.push_back(part);
    const u32 holdMasks = 1u << holds.size();
    const u32 allHeld = holdMasks - 1;

    // What a choice takes of workers and build places, and the harvests its
    // open patches hold, per part.
    struct SChoice
    {
        u32 workers = 0;
        int places = 0;
        u32 harvests[3] = {0, 0, 0};
    };
    std::vector<SChoice> choices(count);
    choices[0].workers = shop.workers;
    for (u32 chosen = 0; chosen < count; ++chosen)
    {
        SChoice& choice = choices[chosen];
        if (chosen != 0)
        {
            const SPurchase& first = shop.purchases[static_cast<size_t>(std::countr_zero(chosen))];
            choice.workers = choices[chosen & (chosen - 1)].workers + first.workers;
            choice.places = choices[chosen & (chosen - 1)].places + first.places;
        }
        for (const SPatch& patch : shop.patches)
            if (opened(patch, chosen, choice.workers))
                choice.harvests[patch.part] += static_cast<u32>(std::max<s64>(patch.harvests, 0));
    }
    // A state's stocks: gold alone (no patch bears gold), then wood and food
    // by the harvests left.
    const auto width = [&](u32 chosen) {
        return size_t{3} + choices[chosen].harvests[kWood] + choices[chosen].harvests[kFood];
    };
    const auto offsetOf = [&](u32 chosen, int part) {
        return part == kGold ? size_t{0} : part == kWood ? size_t{1} : size_t{2} + choices[chosen].harvests[kWood];
    };
    // Past this many stocks weighed at once the search gives up (`gaveUp`):
    // the level is then not told lost.
    constexpr size_t kMostStocks = size_t{1} << 22;
    // A state's stocks, each set in the pool behind the place of the state's
    // next set (-1 after the last).
    std::vector<s64> pool;
    std::vector<s32> at(count * holdMasks, -1);
    const auto nextOf = [&](s32 index) -> s64& { return pool[static_cast<size_t>(index)]; };
    const auto stocksAt = [&](s32 index) { return pool.data() + index + 1; };
    std::vector<s32> kept;
    // Sets of stocks kept apart: one that another of the state holds as
    // much of everything is left out, and those it holds as much of are
    // dropped.  Merged: one set, the best of each.
    const auto addStocks = [&](u32 chosen, u32 met, const s64* stocks) {
        const size_t w = width(chosen);
        s32& first = at[chosen * holdMasks + met];
        const auto covers = [w](const s64* a, const s64* b) {
            for (size_t i = 0; i < w; ++i)
                if (a[i] < b[i])
                    return false;
            return true;
        };
        if (!apart && first >= 0)
        {
            s64* into = stocksAt(first);
            for (size_t i = 0; i < w; ++i)
                into[i] = std::max(into[i], stocks[i]);
            return true;
        }
        for (s32 index = first; index >= 0; index = static_cast<s32>(nextOf(index)))
            if (covers(stocksAt(index), stocks))
                return true;
        // The first set dropped gives its place; the others leave the chain.
        s32 place = -1;
        kept.clear();
        for (s32 index = first; index >= 0; index = static_cast<s32>(nextOf(index)))
        {
            if (!covers(stocks, stocksAt(index)))
                kept.push_back(index);
            else if (place < 0)
                place = index;
        }
        if (place < 0)
        {
            if (pool.size() + w + 1 > kMostStocks)
                return false;
            place = static_cast<s32>(pool.size());
            pool.resize(pool.size() + w + 1, kNone);
        }
        std::copy(stocks, stocks + w, stocksAt(place));
        s64 next = -1;
        for (size_t k = kept.size(); k-- > 0;)
        {
            nextOf(kept[k]) = next;
            next = kept[k];
        }
        nextOf(place) = next;
        first = place;
        return true;
    };
    std::vector<s64> candidate;
    {
        candidate.assign(width(0), kNone);
        for (int part : {kGold, kWood, kFood})
            candidate[offsetOf(0, part) + (part == kGold ? 0 : choices[0].harvests[part])] = shop.base[part];
        addStocks(0, 0, candidate.data());
    }

    s64 most[3] = {-1, -1, -1};
    s64 mostAfterOthers[3] = {-1, -1, -1};
    s64 mostBeside[3] = {-1, -1, -1};
    // Some choice paid for has the workers the goals take at one time.
    bool manned = shop.crew == 0;
    bool won = false;
    std::vector<s64> reach;
    for (u32 chosen = 0; chosen < count && !won; ++chosen)
    {
        const SChoice& choice = choices[chosen];
        bool any = false;
        for (u32 met = 0; met < holdMasks && !any; ++met)
            any = at[chosen * holdMasks + met] >= 0;
        if (!any || choice.places > static_cast<int>(shop.places))
            continue;
        s64 load[3] = {0, 0, 0};
        for (int part : {kWood, kFood})
            load[part] = loadOf(shop, chosen, part);
        bool renewed = false;
        for (u32 renewal : shop.renewals)
            renewed = renewed || (renewal & ~chosen) == 0;
        // The choice's sets of stocks, those of each set of goals met in turn.
        u32 met = 0;
        for (s32 index = at[chosen * holdMasks]; !won; index = static_cast<s32>(nextOf(index)))
        {
            while (index < 0 && ++met < holdMasks)
                index = at[chosen * holdMasks + met];
            if (index < 0)
                break;
            // Harvests taken now: with fewer left, the store holds more.
            reach.assign(stocksAt(index), stocksAt(index) + width(chosen));
            for (int part : {kWood, kFood})
            {
                s64* stock = reach.data() + offsetOf(chosen, part);
                for (size_t left = choice.harvests[part]; left-- > 0;)
                    if (stock[left + 1] > kNone)
                        stock[left] = std::max(stock[left], stock[left + 1] + load[part]);
                if (renewed)
                    for (size_t left = 0; left <= choice.harvests[part]; ++left)
                        stock[left] = std::max(stock[left], kPlenty);
            }
            s64 best[3];
            for (int part : {kGold, kWood, kFood})
                best[part] = reach[offsetOf(chosen, part)];
            for (int part : {kGold, kWood, kFood})
                most[part] = std::max(most[part], best[part]);
            // Only a choice with the workers the goals take at once meets
            // them, and says what is left beside.
            if (met == allHeld && choice.workers >= shop.crew)
                manned = true;
            // A choice without what the goals take anyway meets nothing yet.
            if (met == allHeld && choice.workers >= shop.crew && (chosen & shop.required) == shop.required)
            {
                bool met3[3];
                for (int part : {kGold, kWood, kFood})
                    met3[part] = best[part] >= spend[part];
                won = met3[kGold] && met3[kWood] && met3[kFood];
                for (int part : {kGold, kWood, kFood})
                    if (met3[(part + 1) % 3] && met3[(part + 2) % 3])
                        mostBeside[part] = std::max(mostBeside[part], best[part]);
            }
            // A goal of holding met now: the state goes on with it met, its
            // part kept only where the store held enough.
            for (size_t h = 0; h < holds.size(); ++h)
            {
                const u32 bit = 1u << h;
                const int part = holds[h];
                if (met & bit)
                    continue;
                if ((met | bit) == allHeld)
                    mostAfterOthers[part] = std::max(mostAfterOthers[part], best[part]);
                if (best[part] < hold[part])
                    continue;
                // Merged into its own choice's later state: the masks with
                // more goals met come later in this loop.
                candidate.assign(reach.size(), kNone);
                for (size_t i = 0; i < reach.size(); ++i)
                {
                    const bool held = part == kGold || i < offsetOf(chosen, part) ||
                                      i > offsetOf(chosen, part) + choice.harvests[part] || reach[i] >= hold[part];
                    if (held)
                        candidate[i] = reach[i];
                }
                if (!addStocks(chosen, met | bit, candidate.data()))
                {
                    gaveUp = true;
                    return core::stringw();
                }
            }
            // A purchase made next, paid from the stocks the harvests give.
            for (size_t i = 0; i < shop.purchases.size(); ++i)
            {
                const u32 bit = 1u << i;
                const SPurchase& purchase = shop.purchases[i];
                if ((chosen & bit) || (purchase.after & ~chosen) != 0 || best[kGold] < purchase.price[kGold] ||
                    best[kWood] < purchase.price[kWood] || best[kFood] < purchase.price[kFood])
                    continue;
                const u32 then = chosen | bit;
                if (choices[then].places > static_cast<int>(shop.places))
                    continue;
                candidate.assign(width(then), kNone);
                // Patches it opens come with every harvest they hold.
                for (int part : {kGold, kWood, kFood})
                {
                    const s64* from = reach.data() + offsetOf(chosen, part);
                    s64* to = candidate.data() + offsetOf(then, part);
                    const size_t opened = part == kGold ? 0 : choices[then].harvests[part] - choice.harvests[part];
                    const size_t lefts = part == kGold ? 1 : choice.harvests[part] + 1;
                    for (size_t left = 0; left < lefts; ++left)
                        if (from[left] >= purchase.price[part] && from[left] > kNone)
                            to[left + opened] = std::max(to[left + opened], from[left] - purchase.price[part]);
                }
                if (!addStocks(then, met, candidate.data()))
                {
                    gaveUp = true;
                    return core::stringw();
                }
            }
        }
    }
    if (won)
        return core::stringw();
    const auto within = [](s64 value) { return core::stringw(static_cast<u32>(std::clamp<s64>(value, 0, kUnbounded - 1))); };
    for (int part : {kFood, kGold, kWood})
        if (hold[part] > 0 && most[part] < hold[part])
            return formatted(kNotices[part].hold, within(most[part]), core::stringw(static_cast<u32>(hold[part])));
    // Each goal of holding can be met, but not each in turn: the harvests
    // one takes are gone for the other.
    for (int part : {kFood, kGold, kWood})
        if (hold[part] > 0 && mostAfterOthers[part] < hold[part])
            return formatted(kNotices[part].after, within(mostAfterOthers[part]), core::stringw(static_cast<u32>(hold[part])));
    // No choice that can be paid for brings the workers a goal takes at once.
    if (!manned)
        return formatted("LevelLost_Crew", shop.crewGoal ? shop.crewGoal->getInfoText() : core::stringw(),
                         core::stringw(shop.crew));
    // The part told: the first that falls short where the others are met.
    int told = -1;
    for (int part : {kFood, kGold, kWood})
        if (told < 0 && mostBeside[part] >= 0 && mostBeside[part] < spend[part])
            told = part;
    // What the farms for those workers leave falls short.
    if (told >= 0 && shop.crew > shop.workers && shop.crewGoal)
        return formatted(kNotices[told].crew, shop.crewGoal->getInfoText(), core::stringw(shop.crew),
                         within(mostBeside[told]), core::stringw(static_cast<u32>(spend[told])));
    u32 takers = 0;
    const size_t largest = told < 0 ? all.size() : largestTaker(all, spent, told, takers);
    if (largest == all.size())
        return core::stringw();
    ILevelObjective* goal = all[largest].goal;
    const SNotices& notices = kNotices[told];
    const core::stringw spending(spent.total[told]);
    if (takers == 1)
        return formatted(notices.goal, goal->getInfoText(), spending, within(mostBeside[told]));
    return formatted(notices.goals, spending, core::stringw(spent.alone[largest][static_cast<size_t>(told)]),
                     goal->getInfoText(), within(mostBeside[told]));
}

size_t GLevelOutlook::largestTaker(const std::vector<SDemand>& all, const SSpending& spent, int part, u32& takers) const
{
    size_t largest = all.size();
    takers = 0;
    for (size_t d = 0; d < all.size(); ++d)
    {
        const u32 share = spent.alone[d][static_cast<size_t>(part)];
        if (share == 0)
            continue;
        ++takers;
        if (largest == all.size() || share > spent.alone[largest][static_cast<size_t>(part)])
            largest = d;
    }
    return largest;
}

// ---- places and buildings ---------------------------------------------------

u32 GLevelOutlook::workersOnRoute(const core::array<s32>& way) const
{
    u32 most = 0;
    for (u32 i = 1; i < way.size(); ++i)
        for (GObjectNode* object : m_level.getMapObjects())
            if (object && object->isActive() && object->getPointId() == way[i])
                most = std::max(most, m_level.workersToOpen(*object));
    return most;
}

bool GLevelOutlook::workersCanBeHad(u32 crew) const
{
    GObjectCastleNode* castle = m_level.getCastle();
    if (!castle)
        return true;
    // A farm standing or ordered may still bring workers; a locked worker
    // still to free joins the castle.
    for (GBuildingNode* building : m_level.getBuildings())
        if (building->getKind() == BK_FARM)
            return true;
    if (ordered(castle, BK_FARM))
        return true;
    u32 workers = static_cast<u32>(std::max(castle->getWorkerCount(), 0));
    for (GObjectNode* object : m_level.getMapObjects())
        if (object && object->getObjectType() == OT_LOCKED_WORKER)
            if (const auto* locked = dynamic_cast<const GObjectLockedWorkerNode*>(object); locked && !locked->isFreed())
                ++workers;
    return workers >= crew;
}

bool GLevelOutlook::placeCanBeHad() const
{
    // A free build place, a building whose delete control frees its place
    // (the mill, the mine, the lumber camp, a tower), or an order that may
    // yet be dropped.
    for (GBuildingNode* building : m_level.getBuildings())
        if (building->isBuildPlace() || (building->getKind() != BK_FARM && pricesOf(building->getKind())))
            return true;
    return anyOrder(m_level.getCastle(),
                    [](const GCastlePeopleNode& record) { return pricesOf(record.orderKind) != nullptr; });
}

bool GLevelOutlook::buildingStandsOrIsOrdered(s32 kind, bool orElseOrdered) const
{
    for (GBuildingNode* building : m_level.getBuildings())
        if (building->getKind() == kind)
            return true;
    return orElseOrdered && ordered(m_level.getCastle(), kind);
}

// ---- what goals take ----------------------------------------------------------

s32 GLevelOutlook::castlePoint() const
{
    const GObjectCastleNode* castle = m_level.getCastle();
    return castle ? castle->getPointId() : 0;
}

const core::array<s32>& GLevelOutlook::route(s32 from, s32 to) const
{
    static const core::array<s32> kNone;
    GGraphMov* graph = m_level.getLevelGraph();
    if (!graph)
        return kNone;
    if (graph != m_routesGraph)
    {
        m_routes.clear();
        m_routesGraph = graph;
    }
    const auto key = std::make_pair(from, to);
    auto found = m_routes.find(key);
    if (found == m_routes.end())
        found = m_routes.emplace(key, graph->findPathIds(from, to)).first;
    return found->second;
}

bool GLevelOutlook::jobPrice(const GObjectNode& object, SCost& cost) const
{
    cost = SCost{&object, {0, 0, 0}};
    if (!object.isActive() || !(pressable(object) || m_level.paidOnceShown(object)))
        return false;
    switch (object.getKind())
    {
    case MK_DAM:
    case MK_DAM_TREE:
    case BK_BRIDGE:
    case BK_BOX:
    case MK_EGG:
    {
        const core::vector3df price = GObjectCastleNode::orderPrice(object.getKind());
        for (int part : {kGold, kWood, kFood})
            cost.part[part] = partOf(price, part);
        return true;
    }
    // A broken teleport is mended for its price; one mended wakes up by
    // itself.
    case MK_TELEPORT:
    {
        const auto* teleport = dynamic_cast<const GObjectTeleportNode*>(&object);
        if (!teleport || !teleport->isBroken())
            return false;
        cost.part[kWood] = partOf(GObjectCastleNode::orderPrice(MK_TELEPORT), kWood);
        return true;
    }
    // A balloon takes one worker up.
    case MK_AEROSTAT: return true;
    default: break;
    }
    // A site the workers pay for unit by unit (or push away for nothing).
    if (const auto* site = dynamic_cast<const GThreeWorkerSite*>(&object))
    {
        const SSiteTraits& traits = site->getTraits();
        if (traits.paid && traits.resource)
        {
            const u32 units = static_cast<u32>(std::max(site->getUnitsLeft(), 0));
            cost.part[std::strcmp(traits.resource, "gold") == 0 ? kGold : kFood] = units;
        }
        return true;
    }
    return false;
}

void GLevelOutlook::addRouteOpenings(const core::array<s32>& way, CWay& costs, int depth) const
{
    // The route's first point is its target (the castle, for a figure's
    // way home), which nothing there blocks.
    for (u32 i = 1; i < way.size(); ++i)
        for (GObjectNode* object : m_level.getMapObjects())
            if (object && object->isActive() && object->getPointId() == way[i])
                addOpening(object, costs, depth + 1);
}

void GLevelOutlook::addOpening(GObjectNode* object, CWay& way, int depth) const
{
    SCost cost;
    if (depth > kDeepestWay || !jobPrice(*object, cost))
        return;
    for (const SCost& each : way)
        if (each.thing == cost.thing)
            return;
    way.push_back(cost);
    addRouteOpenings(route(castlePoint(), object->getPointId()), way, depth);
}

void GLevelOutlook::holdInStore(SDemand& demand, int part)
{
    const s64 value = demand.goal->getValue();
    demand.hold[part] = value > 0 ? static_cast<u32>(std::min<s64>(value, kUnbounded)) : 0;
}

void GLevelOutlook::bringNativesHome(SDemand& demand, u32 wanted)
{
    u32 home = 0;
    for (GObjectNode* object : m_level.getMapObjects())
    {
        const auto* native = object && object->getObjectType() == OT_NATIVE
                                 ? dynamic_cast<const GObjectAborigenNode*>(object)
                                 : nullptr;
        if (!native)
            continue;
        if (native->isRescued())
        {
            ++home;
            continue;
        }
        // One on its way takes nothing more; one waiting, everything that
        // stands on its way home.
        CWay way = takeWay();
        if (!native->isRunning())
            addRouteOpenings(route(native->getPointId(), castlePoint()), way, 0);
        demand.ways.push_back(std::move(way));
    }
    demand.needed = wanted > home ? wanted - home : 0;
}

void GLevelOutlook::freeLockedWorker(SDemand& demand)
{
    for (GObjectNode* object : m_level.getMapObjects())
    {
        const auto* worker = object && object->getObjectType() == OT_LOCKED_WORKER
                                 ? dynamic_cast<const GObjectLockedWorkerNode*>(object)
                                 : nullptr;
        if (!worker)
            continue;
        if (worker->isFreed())
            return;
        CWay way = takeWay();
        if (!worker->isRunning())
            addRouteOpenings(route(worker->getPointId(), castlePoint()), way, 0);
        demand.ways.push_back(std::move(way));
    }
    demand.needed = 1;
}

void GLevelOutlook::recruitWarriors(SDemand& demand, u32 wanted)
{
    GWarriorController* warriors = m_level.getWarriorController();
    if (!warriors)
        return;
    const u32 recruited = static_cast<u32>(std::max(warriors->getWarriorCount(), 0));
    CWay way = takeWay();
    for (u32 next = 0; recruited + next < wanted && next < sizeof(kWarriorsToCome); ++next)
        way.push_back(SCost{&kWarriorsToCome[next], {0, 0, kWarriorFood}});
    demand.ways.push_back(std::move(way));
    demand.needed = 1;
}

void GLevelOutlook::killEnemies(SDemand& demand)
{
    // Warriors, towers and the main altar's attack spell kill.  Only a level
    // with none of them at hand and no tower that can still be put up (a
    // place and the gold for it) needs a warrior bought (a tower would be
    // paid in gold and wood instead).
    GWarriorController* warriors = m_level.getWarriorController();
    const GGraphMov* graph = m_level.getLevelGraph();
    if (!warriors || !graph)
        return;
    const bool golems = std::string(demand.goal->getType()) == "Obj_kill_enemy_golem";
    const s64 killed = golems ? warriors->getGolemsKilled() : warriors->getEnemiesKilled();
    if (demand.goal->getValue() <= killed)
        return;
    // Every enemy on the map not yet falling may still be driven off (of
    // whatever kind), and more come while the enemy timing runs or the
    // level's script may send them, unless nothing can kill the one kind it
    // still sends.
    const GEnemyController* enemies = m_level.getEnemyController();
    const bool noneCome = !m_level.mayStillSendEnemies() || enemiesStayForGood();
    if (enemies && enemies->getSpawnCountdown() == kNoTimedEnemies && (noneCome || comingCannotBeKilled()))
    {
        s64 left = 0;
        for (const GEnemyNode* enemy : enemies->getEnemies())
            left += enemy && !enemy->isDying() && enemyCanBeKilled(*enemy) ? 1 : 0;
        if (killed + left < demand.goal->getValue())
            (noneCome ? demand.noEnemies : demand.noneToKillCome) = true;
    }
    if (!warriors->getWarriors().empty())
        return;
    // A tower kills only with a cloud of its own weather; one still to put
    // up needs a place and its gold besides.
    if (towerFights() || fightingTowerCanBePutUp(goldStillObtainable(), false))
        return;
    if (m_level.getLevelNumber() >= kFirstAttackLevel && mainAltarCanStand())
        return;
    CWay way = takeWay();
    way.push_back(SCost{&kWarriorsToCome[0], {0, 0, kWarriorFood}});
    demand.ways.push_back(std::move(way));
    demand.needed = 1;
}

bool GLevelOutlook::enemiesStayForGood()
{
    // An enemy leaves the map only when it is killed.  A script that sends
    // enemies only while fewer than so many stand sends none again once that
    // many stand that nothing can kill.
    const u32 limit = m_level.enemiesComeWhileFewerThan();
    const GEnemyController* enemies = m_level.getEnemyController();
    if (limit == 0 || !enemies)
        return false;
    u32 staying = 0;
    for (const GEnemyNode* enemy : enemies->getEnemies())
        staying += enemy && !enemy->isDying() && !enemyCanBeKilled(*enemy) ? 1u : 0u;
    return staying >= limit;
}

bool GLevelOutlook::behindDoorways(s32 point, const std::vector<s32>& doorways) const
{
    return std::any_of(doorways.begin(), doorways.end(),
                       [this, point](s32 doorway) { return routeRunsThrough(point, doorway); });
}

s32 GLevelOutlook::pacedDoorway(const GEnemyNode& enemy) const
{
    const s32 castle = castlePoint();
    if (castle < 0 || enemy.isDying() || enemy.getTargetCode() != ETC_CASTLE)
        return -1;
    const s32 from = enemy.getFromPoint();
    const s32 to = enemy.getToPoint();
    const s32 doorway = from == castle ? to : to == castle ? from : -1;
    return doorway >= 0 && doorway != castle && route(castle, doorway).size() == 2 ? doorway : -1;
}

std::vector<s32> GLevelOutlook::shutDoorways()
{
    std::vector<s32> doorways;
    const GEnemyController* enemies = m_level.getEnemyController();
    const s32 castle = castlePoint();
    if (!enemies || castle < 0)
        return doorways;
    // An enemy that sits on the field for good and that nothing can kill.
    const auto sitterStays = [this, enemies](const GFieldNode& field) {
        if (!sitsForGood(field))
            return false;
        for (const GEnemyNode* sitter : enemies->getEnemies())
            if (sitter && !sitter->isDying() && sitter->holdsField() && sitter->getTargetField() == &field &&
                enemyCanBeKilled(*sitter))
                return false;
        return true;
    };
    for (const GEnemyNode* enemy : enemies->getEnemies())
    {
        // An enemy that finds no field to go for walks to the castle and
        // back, and looks again each time it is back; it never looks again
        // at the field it last went for.
        if (!enemy || (enemy->getState() != ES_WALKING && enemy->getState() != ES_RETURNING))
            continue;
        const s32 doorway = pacedDoorway(*enemy);
        if (doorway < 0 || enemyCanBeKilled(*enemy))
            continue;
        bool staysShut = true;
        for (const GFieldNode* field : m_level.getFields())
        {
            if (!field || field == enemy->getTargetField())
                continue;
            const bool rootsStay = field->isRooted() && routeRunsThrough(field->getPointId(), doorway) &&
                                   !rootsClearedPastTheDoor(*field, doorway);
            const bool iceStays = field->isFrozen() && !sunCanShine();
            if (!rootsStay && !iceStays && !sitterStays(*field))
            {
                staysShut = false;
                break;
            }
        }
        if (staysShut)
            doorways.push_back(doorway);
    }
    return doorways;
}

void GLevelOutlook::reachEnemies(SDemand& demand)
{
    // A warrior is sent at an enemy only when no map object stands on the
    // road between them, and an enemy walks only where none stands.  While
    // every enemy about and every point where enemies come in lies behind
    // objects, some of them must be opened (a tower or the attack spell
    // strikes across them).
    GWarriorController* warriors = m_level.getWarriorController();
    const GGraphMov* graph = m_level.getLevelGraph();
    if (!warriors || !graph)
        return;
    const bool golems = std::string(demand.goal->getType()) == "Obj_kill_enemy_golem";
    if (demand.goal->getValue() <= (golems ? warriors->getGolemsKilled() : warriors->getEnemiesKilled()))
        return;
    if (towerFights() || fightingTowerCanBePutUp(goldStillObtainable(), false))
        return;
    if (m_level.getLevelNumber() >= kFirstAttackLevel && mainAltarCanStand())
        return;
    // Where no more enemies come, only those on the map that something can
    // still kill are worth reaching.
    const GEnemyController* enemies = m_level.getEnemyController();
    const bool moreCome = !enemies || enemies->getSpawnCountdown() != kNoTimedEnemies ||
                          (m_level.mayStillSendEnemies() && !enemiesStayForGood());
    std::vector<s32> comings;
    if (moreCome)
        for (const core::vector2di& point : graph->getEnemyPoints())
            comings.push_back(point.y);
    if (enemies)
        for (const GEnemyNode* enemy : enemies->getEnemies())
            if (enemy && !enemy->isDying() && (moreCome || enemyCanBeKilled(*enemy)))
                comings.push_back(enemy->getNextPointId(graph));
    std::vector<CWay> ways = takeWays();
    for (s32 point : comings)
    {
        // Listed from the castle's end: every point after it, the enemy's
        // own among them.
        const core::array<s32>& way = route(point, castlePoint());
        CWay openings = takeWay();
        if (way.size() > 1)
            addRouteOpenings(way, openings, 0);
        ways.push_back(std::move(openings));
        // A free road, or one whose objects nobody pays to open.
        if (ways.back().empty())
        {
            giveBack(ways);
            return;
        }
    }
    demand.ways = std::move(ways);
    demand.needed = demand.ways.empty() ? 0 : 1;
}

bool GLevelOutlook::comingCannotBeKilled()
{
    const char* kind = m_level.kindOfEnemiesStillToCome();
    if (!kind || towerFights() || fightingTowerCanBePutUp(goldStillObtainable(), false) ||
        weatherCanBeHad(WK_SNOW) || (m_level.getLevelNumber() >= kFirstAttackLevel && mainAltarCanStand()))
        return false;
    return core::stringc(kind) == "birdman" ||
           GEnemyController::damageOfKind(kind) >= GWarriorController::healthForStage(kStrongestCastleStage);
}

bool GLevelOutlook::enemyCanBeKilled(const GEnemyNode& enemy)
{
    // A tower with a cloud of its weather, or the attack spell, strikes
    // wherever the enemy walks; frost holds it while warriors strike.
    if (towerFights() || fightingTowerCanBePutUp(goldStillObtainable(), false) || weatherCanBeHad(WK_SNOW) ||
        (m_level.getLevelNumber() >= kFirstAttackLevel && mainAltarCanStand()))
        return true;
    // Else only warriors fight, and never a birdman.  An enemy whose first blow knocks out the
    // strongest warrior is never hurt: the blows fall at the same moment and
    // the enemy's lands first, and after a knock-out its next one falls at
    // once.
    if (enemy.getKindName() == "birdman" ||
        enemy.getDamage() >= GWarriorController::healthForStage(kStrongestCastleStage))
        return false;
    // A warrior reaches an enemy behind priced obstacles only once each of
    // them is paid, from one of the two points it walks between.
    auto reachable = [this](s32 point) {
        const core::array<s32>& way = route(point, castlePoint());
        // No route known (a point off the graph): nothing is known to stand
        // in the way.
        if (point < 0 || way.empty())
            return true;
        // The route's first point is the castle and its last the enemy's
        // own, where a warrior meets it whatever stands there.
        for (u32 i = 1; i + 1 < way.size(); ++i)
            for (GObjectNode* object : m_level.getMapObjects())
            {
                SCost cost;
                if (object && object->getPointId() == way[i] && jobPrice(*object, cost) &&
                    (cost.part[kGold] > stillObtainable(RK_GOLD) || cost.part[kWood] > stillObtainable(RK_WOOD) ||
                     cost.part[kFood] > stillObtainable(RK_FOOD)))
                    return false;
            }
        return true;
    };
    return reachable(enemy.getFromPoint()) || reachable(enemy.getToPoint());
}

void GLevelOutlook::build(SDemand& demand, s32 kind)
{
    const SPrices* prices = pricesOf(kind);
    const GGameConfiguration* config = m_level.getGameConfiguration();
    if (!prices || !config || static_cast<size_t>(kind) >= sizeof(kBuildingsNamed))
        return;
    for (GBuildingNode* building : m_level.getBuildings())
        if (building->getKind() == kind)
            return;
    if (!buildingStandsOrIsOrdered(kind) && !placeCanBeHad())
        demand.noPlace = true;
    SCost cost{&kBuildingsNamed[kind], {0, 0, 0}};
    for (int part : {kGold, kWood, kFood})
        cost.part[part] = partOf(config->*prices->first, part);
    CWay way = takeWay();
    way.push_back(cost);
    demand.ways.push_back(std::move(way));
    demand.needed = 1;
}

void GLevelOutlook::holdSwitches(SDemand& demand)
{
    for (GObjectNode* object : m_level.getMapObjects())
        if (object && object->isActive() && object->getKind() == MK_STONE_GATES)
            demand.crew = std::max(demand.crew, m_level.workersToOpen(*object));
}

void GLevelOutlook::mendMainAltar(SDemand& demand)
{
    GMainAltarNode* altar = m_level.getMainAltar();
    if (!altar || !altar->isBroken())
        return;
    CWay way = takeWay();
    way.push_back(SCost{altar, {0, kAltarRepairWood, 0}});
    addRouteOpenings(route(castlePoint(), altar->getPointId()), way, 0);
    demand.ways.push_back(std::move(way));
    demand.needed = 1;
}

void GLevelOutlook::finishObjects(SDemand& demand, bool (*counted)(const GObjectNode&), u32 wanted)
{
    u32 done = 0;
    u32 open = 0;
    const std::vector<s32> doorways = shutDoorways();
    for (GObjectNode* object : m_level.getMapObjects())
    {
        if (!object || !counted(*object))
            continue;
        if (!object->isActive())
        {
            ++done;
            continue;
        }
        open += doorways.empty() || !behindDoorways(object->getPointId(), doorways) ? 1u : 0u;
        CWay way;
        addOpening(object, way, 0);
        demand.ways.push_back(std::move(way));
    }
    // A goal that any one object meets is met once one is done.
    const u32 asked = std::max(wanted, 1u);
    demand.needed = wanted == 0 && done > 0 ? 0 : asked > done ? asked - done : 0;
    demand.shutOut = open < demand.needed;
}

GLevelOutlook::CWay GLevelOutlook::takeWay()
{
    if (m_spareWays.empty())
        return CWay();
    CWay way = std::move(m_spareWays.back());
    m_spareWays.pop_back();
    return way;
}

std::vector<GLevelOutlook::CWay> GLevelOutlook::takeWays()
{
    if (m_spareWayLists.empty())
        return std::vector<CWay>();
    std::vector<CWay> ways = std::move(m_spareWayLists.back());
    m_spareWayLists.pop_back();
    return ways;
}

void GLevelOutlook::giveBack(std::vector<CWay>& ways)
{
    for (CWay& way : ways)
    {
        way.clear();
        m_spareWays.push_back(std::move(way));
    }
    ways.clear();
    m_spareWayLists.push_back(std::move(ways));
}

void GLevelOutlook::demands(std::vector<SDemand>& all)
{
    for (SDemand& old : all)
        giveBack(old.ways);
    all.clear();
    const GGraphMov* graph = m_level.getLevelGraph();
    const GLevelObjectives* objectives = graph ? graph->getObjectives() : nullptr;
    if (!objectives)
        return;
    for (u32 i = 0; i < objectives->size(); ++i)
    {
        SDemand demand;
        demand.ways = takeWays();
        demand.goal = (*objectives)[i];
        const std::string_view type = demand.goal->getType();
        const s64 value = demand.goal->getValue();
        const u32 count = value > 0 ? static_cast<u32>(std::min<s64>(value, 1000)) : 0;
        if (type == "Obj_collect_food")
            holdInStore(demand, kFood);
        else if (type == "Obj_collect_gold")
            holdInStore(demand, kGold);
        else if (type == "Obj_collect_wood")
            holdInStore(demand, kWood);
        else if (type == "Obj_save_aborigen")
            bringNativesHome(demand, 1);
        else if (type == "Obj_save_some_aborigen")
            bringNativesHome(demand, count);
        else if (type == "Obj_save_worker")
            freeLockedWorker(demand);
        else if (type == "Obj_add_warrior")
            recruitWarriors(demand, 1);
        else if (type == "Obj_add_some_warrior")
            recruitWarriors(demand, count);
        else if (type == "Obj_kill_enemy" || type == "Obj_kill_enemy_golem")
        {
            killEnemies(demand);
            SDemand reach;
            reach.goal = demand.goal;
            reachEnemies(reach);
            if (reach.needed > 0)
                all.push_back(std::move(reach));
        }
        else if (type == "Obj_build_farm")
            build(demand, BK_FARM);
        else if (type == "Obj_build_mill")
            build(demand, BK_MILL);
        else if (type == "Obj_build_lumbercamp")
            build(demand, BK_LUMBER_CAMP);
        else if (type == "Obj_build_mine")
            build(demand, BK_MINE);
        else if (type == "Obj_build_sun_tower")
            build(demand, BK_SUN_TOWER);
        else if (type == "Obj_build_lightning_tower")
            build(demand, BK_LIGHTNING_TOWER);
        else if (type == "Obj_build_wind_tower")
            build(demand, BK_WIND_TOWER);
        else if (type == "Obj_build_snow_tower")
            build(demand, BK_SNOW_TOWER);
        else if (type == "Obj_repair_altar")
            mendMainAltar(demand);
        else if (type == "Obj_open_stone_gates")
            holdSwitches(demand);
        else if (type == "Obj_break_dam")
            finishObjects(demand, isDam, 0);
        else if (type == "Obj_repair_bridges")
            finishObjects(demand, isBrokenBridge, count);
        else if (type == "Obj_repair_bridges_dam")
            finishObjects(demand, isBarrierOrBridge, count);
        else if (type == "Obj_break_lair")
            finishObjects(demand, isOfKind<MK_LAIR>, 0);
        else if (type == "Obj_break_some_lair")
            finishObjects(demand, isOfKind<MK_LAIR>, count);
        else if (type == "Obj_break_some_eggs")
            finishObjects(demand, isOfKind<MK_EGG>, count);
        else if (type == "Obj_break_wood_gates")
            finishObjects(demand, isOfKind<MK_WOOD_GATES>, 0);
        else if (type == "Obj_break_spell")
            finishObjects(demand, isOfKind<MK_ENT_BOSS>, 0);
        else if (type == "Obj_repair_big_bridge")
            finishObjects(demand, isOfKind<MK_BIG_BRIDGE>, 0);
        else if (type == "Obj_repair_statue")
            finishObjects(demand, isOfKind<MK_STATUE>, 0);
        else if (type == "Obj_repair_crystal")
            finishObjects(demand, isOfKind<MK_CRYSTAL>, 0);
        else if (type == "Obj_fly_aerostat")
            finishObjects(demand, isOfKind<MK_AEROSTAT>, 0);
        // The other kinds (weather on swamps, smog and wells, switches,
        // bosses, artefacts and scrolls a script may hand out, workers a
        // building may bring) are not weighed.
        all.push_back(std::move(demand));
    }
    driveOffDoorKeeper(all);
}

bool GLevelOutlook::warriorAtHandOrNoNeed() const
{
    GWarriorController* warriors = m_level.getWarriorController();
    if (!warriors || !warriors->getWarriors().empty())
        return true;
    if (towerFights() || fightingTowerCanBePutUp(goldStillObtainable(), false))
        return true;
    return m_level.getLevelNumber() >= kFirstAttackLevel && mainAltarCanStand();
}

s32 GLevelOutlook::doorKept() const
{
    const GEnemyNode* keeper = nullptr;
    return doorKept(keeper);
}

s32 GLevelOutlook::doorKept(const GEnemyNode*& keeper) const
{
    keeper = nullptr;
    const GEnemyController* enemies = m_level.getEnemyController();
    const s32 castle = castlePoint();
    if (!enemies || castle < 0)
        return -1;
    for (const GEnemyNode* enemy : enemies->getEnemies())
    {
        const s32 door = enemy ? pacedDoorway(*enemy) : -1;
        if (door < 0)
            continue;
        // A field frees it only where it may take one again: the roots a
        // worker clears (he must pass it to reach them, unless one is past
        // it already), the ice a sun cloud melts.  A golem of the plain kind
        // takes no field at all.
        const bool takesFields = enemy->getKindName() != "golem" || enemy->isSuper();
        bool fieldLeft = false;
        for (GFieldNode* field : m_level.getFields())
        {
            if (!takesFields || fieldLeft)
                break;
            const bool rootedBehind = field->isRooted() && routeRunsThrough(field->getPointId(), door) &&
                                      !rootsClearedPastTheDoor(*field, door);
            fieldLeft = !rootedBehind && !(field->isFrozen() && !sunCanShine()) && field != enemy->getTargetField() &&
                        !outOfPacersReach(*field, door);
        }
        if (!fieldLeft)
        {
            keeper = enemy;
            return door;
        }
    }
    return -1;
}

bool GLevelOutlook::outOfPacersReach(const GFieldNode& field, s32 door) const
{
    // The enemy walks only where no map object stands; one that a worker's
    // paid job opens stays while its worker would have to pass the door.
    const core::array<s32>& way = route(door, field.getPointId());
    if (way.empty())
        return field.getPointId() != door;
    for (u32 i = 1; i < way.size(); ++i)
        for (GObjectNode* object : m_level.getMapObjects())
        {
            if (!object || !object->isActive() || object->getPointId() != way[i])
                continue;
            SCost cost;
            if ((jobPrice(*object, cost) && routeRunsThrough(way[i], door)) || switchesPastTheDoor(*object, door))
                return true;
        }
    return false;
}

bool GLevelOutlook::switchesPastTheDoor(const GObjectNode& object, s32 door) const
{
    const u32 crew = m_level.workersToOpen(object);
    if (crew == 0)
        return false;
    // A switch held, or one a worker already walks to, counts as held.
    const GObjectCastleNode* castle = m_level.getCastle();
    u32 held = 0;
    for (GObjectNode* button : m_level.getMapObjects())
    {
        if (!button || button->getKind() != MK_STONE_BUTTON)
            continue;
        bool manned = !button->isActive();
        if (castle)
            for (const GCastlePeopleNode* walker : castle->getBuildingWorkers())
                manned = manned || walker->targetBuilding == button;
        if (manned)
            ++held;
        else if (!routeRunsThrough(button->getPointId(), door))
            return false;
    }
    return held < crew;
}

bool GLevelOutlook::passingTheDoor(const GFieldNode& field, CWay& way) const
{
    const GEnemyNode* keeper = nullptr;
    const s32 door = doorKept(keeper);
    if (door < 0 || !keeper || !routeRunsThrough(field.getPointId(), door) || warriorAtHandOrNoNeed())
        return true;
    // A worker already past the door brings his load home.
    if (const GObjectCastleNode* castle = m_level.getCastle())
        for (const GCastlePeopleNode* walker : castle->getFieldWorkers())
            if (walker->targetField == &field && !walker->carrying)
                return true;
    if (takenUpPastTheDoor(&field, door))
        return true;
    // Else a warrior drives the enemy off first, where one can beat it.
    if (keeper->getKindName() == "birdman" ||
        keeper->getDamage() >= GWarriorController::healthForStage(kStrongestCastleStage))
        return false;
    way.push_back(SCost{&kWarriorsToCome[0], {0, 0, kWarriorFood}});
    return true;
}

bool GLevelOutlook::rootsClearedPastTheDoor(const GFieldNode& field, s32 door) const
{
    // A worker on his way to the roots or at work on them clears them; the
    // enemy may then take the field.
    if (const GObjectCastleNode* castle = m_level.getCastle())
        for (const GCastlePeopleNode* walker : castle->getFieldWorkers())
            if (walker->targetField == &field && !walker->fled && !walker->isPickup &&
                (walker->state == WS_GOING_OUT || walker->state == WS_WORKING))
                return true;
    return takenUpPastTheDoor(&field, door);
}

bool GLevelOutlook::takenUpPastTheDoor(const GBuildingNode* target, s32 door) const
{
    const GObjectCastleNode* castle = m_level.getCastle();
    const s32 point = target ? target->getPointId() : -1;
    if (!castle || point < 0)
        return false;
    // A worker ends a priced job, or clears a field's roots, where he stands
    // and sets out from there for the oldest order held: one at such a job
    // past the door (on his way or at work) takes an order held or placed
    // before he is done without passing the door again.
    const auto goesOnFrom = [&](const GBuildingNode* site, const GCastlePeopleNode& walker) {
        if (!site || walker.fled || (walker.state != WS_GOING_OUT && walker.state != WS_WORKING) ||
            !routeRunsThrough(site->getPointId(), door))
            return false;
        const core::array<s32>& onward = route(site->getPointId(), point);
        return std::find(onward.begin(), onward.end(), door) == onward.end();
    };
    for (const GCastlePeopleNode* walker : castle->getBuildingWorkers())
    {
        auto* site = dynamic_cast<const GObjectNode*>(walker->targetBuilding);
        SCost cost;
        if (site && jobPrice(*site, cost) && goesOnFrom(site, *walker))
            return true;
    }
    for (const GCastlePeopleNode* walker : castle->getFieldWorkers())
    {
        auto* field = dynamic_cast<const GFieldNode*>(walker->targetField);
        if (field && field->isRooted() && !walker->isPickup && goesOnFrom(field, *walker))
            return true;
    }
    return false;
}

core::stringw GLevelOutlook::doorKeepersNamed() const
{
    const GEnemyNode* keeper = nullptr;
    if (doorKept(keeper) < 0 || !keeper || warriorAtHandOrNoNeed())
        return core::stringw();
    IDictionary* texts = dictionary();
    if (!texts)
        return core::stringw(u"LevelLost_Keepers");
    const core::stringw named = texts->getText(core::stringc("LevelLost_Keepers_") + keeper->getKindName());
    // A kind the dictionary lacks comes back as "%key%".
    return named.empty() || named[0] == u'%' ? texts->getText("LevelLost_Keepers") : named;
}

bool GLevelOutlook::routeRunsThrough(s32 point, s32 door) const
{
    if (point == door)
        return true;
    const core::array<s32>& way = route(castlePoint(), point);
    for (u32 i = 0; i < way.size(); ++i)
        if (way[i] == door)
            return true;
    return false;
}

void GLevelOutlook::driveOffDoorKeeper(std::vector<SDemand>& all)
{
    const s32 door = doorKept();
    if (door < 0 || warriorAtHandOrNoNeed())
        return;
    // A job beyond the door is done only once the enemy is driven off,
    // unless a worker already stands at it.
    const GObjectCastleNode* castle = m_level.getCastle();
    auto beyondTheDoor = [&](const SCost& cost) {
        for (GObjectNode* object : m_level.getMapObjects())
        {
            if (!object || static_cast<const void*>(object) != cost.thing || !routeRunsThrough(object->getPointId(), door))
                continue;
            if (castle)
                for (const auto* list : {&castle->getBuildingWorkers(), &castle->getFieldWorkers()})
                    for (const GCastlePeopleNode* walker : *list)
                        if (walker->targetBuilding == object)
                            return false;
            return !takenUpPastTheDoor(object, door);
        }
        return false;
    };
    for (const SDemand& demand : all)
    {
        if (demand.needed == 0)
            continue;
        u32 open = 0;
        for (const CWay& way : demand.ways)
            open += std::none_of(way.begin(), way.end(), beyondTheDoor) ? 1 : 0;
        if (open >= demand.needed)
            continue;
        SDemand drive;
        drive.goal = demand.goal;
        drive.ways = takeWays();
        CWay way = takeWay();
        way.push_back(SCost{&kWarriorsToCome[0], {0, 0, kWarriorFood}});
        drive.ways.push_back(std::move(way));
        drive.needed = 1;
        all.push_back(std::move(drive));
        return;
    }
}

GLevelOutlook::SSpending GLevelOutlook::spending(const std::vector<SDemand>& all) const
{
    SSpending result;
    result.alone.assign(all.size(), {0, 0, 0});
    // How many of a demand's ways take each thing.
    auto uses = [](const SDemand& demand) {
        std::vector<std::pair<const SCost*, u32>> counts;
        for (const CWay& way : demand.ways)
            for (const SCost& cost : way)
            {
                auto known = std::find_if(counts.begin(), counts.end(),
                                          [&](const auto& entry) { return entry.first->thing == cost.thing; });
                if (known == counts.end())
                    counts.emplace_back(&cost, 1);
                else
                    ++known->second;
            }
        return counts;
    };
    // A thing is taken whichever `needed` of the `n` ways are chosen when
    // more than n - needed of them take it.
    std::vector<const SCost*> certain;
    std::vector<std::vector<const SCost*>> certainOf(all.size());
    for (size_t d = 0; d < all.size(); ++d)
    {
        const SDemand& demand = all[d];
        const u32 n = static_cast<u32>(demand.ways.size());
        const u32 needed = std::min(demand.needed, n);
        if (needed == 0)
            continue;
        for (const auto& entry : uses(demand))
        {
            const SCost* cost = entry.first;
            if (entry.second <= n - needed)
                continue;
            certainOf[d].push_back(cost);
            if (std::none_of(certain.begin(), certain.end(),
                             [cost](const SCost* each) { return each->thing == cost->thing; }))
                certain.push_back(cost);
        }
    }
    for (const SCost* cost : certain)
    {
        result.certain.push_back(cost->thing);
        for (int part : {kGold, kWood, kFood})
            result.total[part] = addCapped(result.total[part], cost->part[part]);
    }
    // Beyond the certain things each demand still takes its `needed`
    // cheapest ways, counting in each way only the things no other way of
    // it shares (whatever the choice, those are paid apart).  Demands may
    // choose the same things, so only the largest of them is added.
    u32 extra[3] = {0, 0, 0};
    for (size_t d = 0; d < all.size(); ++d)
    {
        const SDemand& demand = all[d];
        const u32 n = static_cast<u32>(demand.ways.size());
        const u32 needed = std::min(demand.needed, n);
        if (needed == 0)
            continue;
        const auto counts = uses(demand);
        auto isCertain = [&](const void* thing, const std::vector<const SCost*>& among) {
            return std::any_of(among.begin(), among.end(), [&](const SCost* each) { return each->thing == thing; });
        };
        for (int part : {kGold, kWood, kFood})
        {
            std::vector<u32> own;
            std::vector<u32> ownAlone;
            for (const CWay& way : demand.ways)
            {
                u32 sum = 0;
                u32 sumAlone = 0;
                for (const SCost& cost : way)
                {
                    const auto entry = std::find_if(counts.begin(), counts.end(),
                                                    [&](const auto& each) { return each.first->thing == cost.thing; });
                    if (entry->second != 1)
                        continue;
                    if (!isCertain(cost.thing, certainOf[d]))
                        sumAlone = addCapped(sumAlone, cost.part[part]);
                    if (!isCertain(cost.thing, certain))
                        sum = addCapped(sum, cost.part[part]);
                }
                own.push_back(sum);
                ownAlone.push_back(sumAlone);
            }
            std::sort(own.begin(), own.end());
            std::sort(ownAlone.begin(), ownAlone.end());
            u32 cheapest = 0;
            u32 cheapestAlone = 0;
            for (u32 i = 0; i < needed; ++i)
            {
                cheapest = addCapped(cheapest, own[i]);
                cheapestAlone = addCapped(cheapestAlone, ownAlone[i]);
            }
            extra[part] = std::max(extra[part], cheapest);
            u32 alone = cheapestAlone;
            for (const SCost* cost : certainOf[d])
                alone = addCapped(alone, cost->part[part]);
            result.alone[d][static_cast<size_t>(part)] = alone;
        }
    }
    for (int part : {kGold, kWood, kFood})
        result.total[part] = addCapped(result.total[part], extra[part]);
    return result;
}

u32 GLevelOutlook::stillNeeded(s32 resource)
{
    const int part = partOfResource(resource);
    std::vector<SDemand> all;
    demands(all);
    u32 hold = 0;
    for (const SDemand& demand : all)
        hold = std::max(hold, demand.hold[part]);
    return std::max(hold, spending(all).total[part]);
}

core::stringw GLevelOutlook::judge()
{
    struct SJudging
    {
        GLevelOutlook& outlook;
        explicit SJudging(GLevelOutlook& judged) : outlook(judged) { outlook.m_judging = true; }
        ~SJudging()
        {
            outlook.m_judging = false;
            outlook.m_judgedFood.reset();
            outlook.m_judgedGold.clear();
            outlook.m_judgedWood.clear();
        }
    } judging(*this);
    std::vector<SDemand>& all = m_judgedDemands;
    demands(all);
    for (SDemand& demand : all)
    {
        if (demand.noPlace)
            return formatted("LevelLost_Place", demand.goal->getInfoText(), core::stringw());
        if (demand.noEnemies)
            return formatted("LevelLost_Enemies", demand.goal->getInfoText(), core::stringw());
        if (demand.noneToKillCome)
            return formatted("LevelLost_EnemiesToCome", demand.goal->getInfoText(), core::stringw());
        if (demand.shutOut)
            return formatted("LevelLost_Door", demand.goal->getInfoText(), core::stringw());
    }
    const SSpending spent = spending(all);
    struct SPart
    {
        int part;
        s32 resource;
        u32 held;
        const char* holdKey;
        const char* goalKey;
        const char* goalsKey;
    };
    const SPart parts[] = {
        {kFood, RK_FOOD, m_level.getFood(), "LevelLost_Food", "LevelLost_FoodGoal", "LevelLost_FoodGoals"},
        {kGold, RK_GOLD, m_level.getGold(), "LevelLost_Gold", "LevelLost_GoldGoal", "LevelLost_GoldGoals"},
        {kWood, RK_WOOD, m_level.getWood(), "LevelLost_Wood", "LevelLost_WoodGoal", "LevelLost_WoodGoals"},
    };
    for (const SPart& each : parts)
    {
        u32 hold = 0;
        for (const SDemand& demand : all)
            hold = std::max(hold, demand.hold[each.part]);
        const u32 spend = spent.total[each.part];
        const u32 need = std::max(hold, spend);
        // What is held is within reach: only a stock short of the need is
        // weighed further.
        if (need <= each.held)
            continue;
        const u32 within = stillObtainable(each.resource);
        // Food the store must hold at one moment comes only from fields the
        // castle reaches, each counting what it brings beyond the price of
        // the way to it, and from what the fields and groves behind priced
        // obstacles bring once the way is paid: both bounds are weighed.
        const u32 holdable = each.part == kFood && hold > each.held
                                 ? std::min({within, foodHeldAtOnce(), mostFoodHeldAtOnce()})
                                 : within;
        if (holdable < hold)
        {
            if (each.part == kFood)
                if (const core::stringw keepers = doorKeepersNamed(); !keepers.empty())
                    return formatted("LevelLost_DoorFood", keepers, core::stringw(holdable), core::stringw(hold));
            return formatted(each.holdKey, core::stringw(holdable), core::stringw(hold));
        }
        if (within >= need)
            continue;
        if (hold >= spend)
            return formatted(each.holdKey, core::stringw(within), core::stringw(hold));
        // The goals that take some of it, the largest share first.
        u32 takers = 0;
        const size_t largest = largestTaker(all, spent, each.part, takers);
        if (largest == all.size())
            continue;
        ILevelObjective* goal = all[largest].goal;
        if (takers == 1 && each.part == kWood && std::string(goal->getType()) == "Obj_repair_altar")
            return formatted("LevelLost_Altar", core::stringw(within), core::stringw(spend));
        if (takers == 1)
            return formatted(each.goalKey, goal->getInfoText(), core::stringw(spend), core::stringw(within));
        return formatted(each.goalsKey, core::stringw(spend),
                         core::stringw(spent.alone[largest][static_cast<size_t>(each.part)]), goal->getInfoText(),
                         core::stringw(within));
    }
    return judgePurchases(all, spent);
}
} // namespace game
