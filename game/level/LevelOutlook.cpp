#include "game/level/LevelOutlook.h"

#include <algorithm>
#include <string>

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
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/ObjectEggNode.h"
#include "game/objects/ObjectNode.h"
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


namespace game
{
namespace
{
constexpr u32 kUnbounded = GLevelOutlook::kUnbounded;
// The most a load brings in through a mill, mine or lumber camp upgraded
// once, and through one not upgraded.
constexpr u32 kBestLoad = 5;
constexpr u32 kFirstLoad = 3;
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
// The parts of a price: gold, wood, food.
constexpr int kGold = 0;
constexpr int kWood = 1;
constexpr int kFood = 2;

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

// The same for an order the castle still holds: at most both prices of the
// kind (the record does not say how far it got), or what dropping a map
// object's order gives back.
u32 givenBackOrdered(const GGameConfiguration* config, s32 kind, int part)
{
    if (const SPrices* prices = pricesOf(kind))
        return config ? addCapped(partOf(config->*prices->first, part), partOf(config->*prices->second, part)) : 0;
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

// What the castle's orders may still give back, of one part.
u32 givenBackByOrders(const GGameConfiguration* config, const GObjectCastleNode* castle, int part)
{
    u32 total = 0;
    anyOrder(castle, [&](const GCastlePeopleNode& record) {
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

IDictionary* dictionary()
{
    return getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
}

core::stringw formatted(const char* key, const core::stringw& first, const core::stringw& second)
{
    IDictionary* texts = dictionary();
    if (!texts)
        return core::stringw(core::stringc(key));
    return texts->formatText(core::stringc(key), first, second);
}

} // namespace

GLevelOutlook::GLevelOutlook(GLevelServices& level) : m_level(level)
{
}

// ---- what can still be had --------------------------------------------------

u32 GLevelOutlook::foodStillObtainable()
{
    GObjectCastleNode* castle = m_level.getCastle();
    if (!castle)
        return kUnbounded;
    const GGameConfiguration* config = m_level.getGameConfiguration();
    const GGraphMov* graph = m_level.getLevelGraph();

    const bool place = placeCanBeHad();
    bool tower = false;
    for (GBuildingNode* building : m_level.getBuildings())
        tower = tower || isTower(building->getKind());
    tower = tower || anyOrder(castle, [](const GCastlePeopleNode& record) { return isTower(record.orderKind); });
    bool mineField = false;
    for (GFieldNode* field : m_level.getFields())
        mineField = mineField || field->getFieldType() == GFieldNode::FK_MINE;
    const u32 gold = goldStillObtainable();

    // The most a harvest load can still bring in: the mill's wood is left
    // out of what it takes to pay for it.
    const u32 load = bestLoad(config, BK_MILL, m_level.getMill(), ordered(castle, BK_MILL), graph && graph->millButton,
                              place, gold, kUnbounded, kUnbounded);

    // A field an enemy took is used up (it bears again only when it grows
    // back), so a field counts for the harvests it still holds; one under a
    // yeti's ice takes no worker until a sun cloud melts it.
    bool sun = false;
    for (GWeatherNode* cloud : m_level.getClouds())
        sun = sun || cloud->getWeatherKind() == WK_SUN;
    for (GWeatherTowerNode* altar : m_level.getAltars())
        sun = sun || altar->getWeatherKind() == WK_SUN;
    u32 food = heldOrWithinReach(RK_FOOD, m_level.getFood(), load);
    for (GFieldNode* field : m_level.getFields())
    {
        if (field->getFieldType() != GFieldNode::FK_PUMPKIN || field->getStage() >= 3 || (field->isFrozen() && !sun))
            continue;
        const u32 harvests = static_cast<u32>(3 - std::max(field->getStage(), 0));
        food = addCapped(food, harvests * load);
    }

    // Food renews where something grows pumpkin fields back.
    if (!growsBack())
        return food;
    // It only helps on a field no enemy sits on for good (an ogre stays until
    // it is driven off; others move on) and no ice covers (a sun cloud melts
    // it), or where the sitter can be driven off: by a warrior, at hand or
    // bought, a tower the gold can pay for, or the attack spell.
    const u32 mineFood = config ? whole(config->mine1Cost.z) : 0;
    const bool goldFlows = m_level.getMine() || (mineField && place && graph && graph->mineButton && food >= mineFood);
    const bool towerPaid = place && graph &&
                           (graph->sunButton || graph->lightningButton || graph->windButton || graph->snowButton) &&
                           (goldFlows || gold >= kCheapestTowerGold);
    GWarriorController* warriors = m_level.getWarriorController();
    const bool driveOff = (warriors && (!warriors->getWarriors().empty() || food >= kWarriorFood)) || tower ||
                          towerPaid || (mainAltarCanStand() && m_level.getLevelNumber() >= kFirstAttackLevel);
    for (GFieldNode* field : m_level.getFields())
    {
        if (field->getFieldType() != GFieldNode::FK_PUMPKIN)
            continue;
        if (field->isFrozen() ? sun : (driveOff || !field->isBlocked() || field->isRooted()))
            return kUnbounded;
    }
    return food;
}

u32 GLevelOutlook::goldStillObtainable() const
{
    // A mine field opens again and again.
    for (GFieldNode* field : m_level.getFields())
        if (field->getFieldType() == GFieldNode::FK_MINE)
            return kUnbounded;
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
    return total;
}

u32 GLevelOutlook::woodStillObtainable(u32 load) const
{
    u32 total = heldOrWithinReach(RK_WOOD, m_level.getWood(), load);
    // The harvests the groves still hold (a grove an enemy took is used up;
    // one under roots or ice counts all the same).
    for (GFieldNode* field : m_level.getFields())
        if (field->getFieldType() == GFieldNode::FK_TREE && field->getStage() < 3)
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
    // A rain cloud, a rain altar (also a locked one: what opens it is not
    // followed), the crystal (mended, every sun cloud on it grows the fields
    // back), or the main altar's grow spell once it stands or can be mended.
    for (GWeatherNode* cloud : m_level.getClouds())
        if (cloud->getWeatherKind() == WK_RAIN)
            return true;
    for (GWeatherTowerNode* altar : m_level.getAltars())
        if (altar->getWeatherKind() == WK_RAIN)
            return true;
    for (GObjectNode* object : m_level.getMapObjects())
        if (object && object->getKind() == MK_CRYSTAL)
            return true;
    return m_level.getLevelNumber() >= kFirstGrowLevel && mainAltarCanStand();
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
    const u32 gold = goldStillObtainable();
    if (resource == RK_GOLD)
        return gold;

    // Wood renews where a grove grows back.
    bool grove = false;
    for (GFieldNode* field : m_level.getFields())
        grove = grove || field->getFieldType() == GFieldNode::FK_TREE;
    const u32 plain = woodStillObtainable(1);
    if (grove && growsBack())
        return kUnbounded;
    // Each harvest brings in what the best lumber camp the level can still
    // have makes of it: the camp is paid out of the wood that comes in
    // before it stands, its upgrade out of what comes in while it does.
    const u32 food = foodStillObtainable();
    const bool place = placeCanBeHad();
    const bool isOrdered = ordered(m_level.getCastle(), BK_LUMBER_CAMP);
    const GGraphMov* graph = m_level.getLevelGraph();
    const bool offered = graph && graph->lumbercampButton;
    const GGameConfiguration* config = m_level.getGameConfiguration();
    const GBuildingNode* camp = m_level.getLumberCamp();
    u32 load = bestLoad(config, BK_LUMBER_CAMP, camp, isOrdered, offered, place, gold, plain, food);
    if (load == kFirstLoad)
        load = bestLoad(config, BK_LUMBER_CAMP, camp, isOrdered, offered, place, gold, woodStillObtainable(kFirstLoad),
                        food);
    return load == 1 ? plain : woodStillObtainable(load);
}

// ---- places and buildings ---------------------------------------------------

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

core::stringw GLevelOutlook::judge()
{
    const GGraphMov* graph = m_level.getLevelGraph();
    const GLevelObjectives* objectives = graph ? graph->getObjectives() : nullptr;
    if (!objectives)
        return core::stringw();
    // The first goal the stock can no longer reach, with what it asks and
    // what is still within reach.
    for (u32 i = 0; i < objectives->size(); ++i)
    {
        const ILevelObjective& goal = *(*objectives)[i];
        const std::string type = goal.getType();
        const u32 asked = goal.getValue() > 0 ? static_cast<u32>(std::min<s64>(goal.getValue(), kUnbounded)) : 0;
        // Mending the main altar takes wood in the stock.
        GMainAltarNode* altar = m_level.getMainAltar();
        if (type == "Obj_repair_altar" && altar && altar->isBroken() && m_level.getWood() < kAltarRepairWood)
        {
            const u32 within = stillObtainable(RK_WOOD);
            if (within < kAltarRepairWood)
                return formatted("LevelLost_Altar", core::stringw(within), core::stringw(kAltarRepairWood));
        }
        struct SAsk
        {
            const char* type;
            const char* key;
            u32 held;
            s32 resource;
        };
        const SAsk asks[] = {
            {"Obj_collect_food", "LevelLost_Food", m_level.getFood(), RK_FOOD},
            {"Obj_collect_gold", "LevelLost_Gold", m_level.getGold(), RK_GOLD},
            {"Obj_collect_wood", "LevelLost_Wood", m_level.getWood(), RK_WOOD},
        };
        for (const SAsk& ask : asks)
        {
            if (type != ask.type || asked == 0 || ask.held >= asked)
                continue;
            const u32 within = stillObtainable(ask.resource);
            if (within < asked)
                return formatted(ask.key, core::stringw(within), core::stringw(asked));
        }
    }
    return core::stringw();
}
} // namespace game
