#include <algorithm>
#include <limits>

#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/CastlePeopleNode.h"
#include "game/level/FarmNode.h"
#include "game/level/FieldNode.h"
#include "game/level/GameConfiguration.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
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
#include "game/shell/ShellSupport.h"

using namespace ketra;

// Whether the level can still be won.  The judge is an upper bound: it adds
// up every unit of food, gold or wood the level can still bring in, however
// the player goes on, and calls the level lost only when even that falls
// short of what an objective asks the stock to hold, or of the wood that
// mending the main altar an objective asks for takes.  Anything that renews
// a resource (a mine field, a cloud, an altar, the grow spell, the crystal)
// or that the bound cannot follow keeps the level open.
//
// Why a bound of what still comes in bounds the stock at every later
// moment: the stock only grows by harvests, pickups (also those a script or
// an object has yet to show), eggs and what is given back.  What a building not yet standing gives back when it is pulled down
// or its order dropped is never more than was paid for it, so it is left
// out; what every standing building and every order held now may still give
// back is counted.

namespace game
{
namespace
{
constexpr u32 kUnbounded = std::numeric_limits<u32>::max();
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

// The gold (0), wood (1) or food (2) of a price.
u32 partOf(const core::vector3df& price, int part)
{
    return whole(part == 0 ? price.x : part == 1 ? price.y : price.z);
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
    switch (kind)
    {
    case BK_MAIN_ALTAR:
    case MK_TELEPORT: return part == 1 ? 3 : 0;
    case BK_BRIDGE: return part == 1 ? 5 : 0;
    case MK_DAM_TREE: return part == 0 ? 3 : 0;
    case BK_BOX:
    case MK_EGG: return part == 2 ? 3 : 0;
    case MK_DAM: return part == 2 ? 6 : 0;
    default: return 0;
    }
}

// Whether a place to build on can still be had: a free build place, a
// building whose delete control frees its place (the mill, the mine, the
// lumber camp, a tower), or an order that may yet be dropped.
bool placeCanBeHad(const core::array<GBuildingNode*>& buildings, const GObjectCastleNode* castle)
{
    for (GBuildingNode* building : buildings)
        if (building->isBuildPlace() || (building->getKind() != BK_FARM && pricesOf(building->getKind())))
            return true;
    if (castle)
        for (const auto* list : {&castle->getOrders(), &castle->getBuildingWorkers()})
            for (GCastlePeopleNode* record : *list)
                if (pricesOf(record->orderKind))
                    return true;
    return false;
}

// What the castle's orders may still give back, of one part.
u32 givenBackByOrders(const GGameConfiguration* config, const GObjectCastleNode* castle, int part)
{
    u32 total = 0;
    for (const auto* list : {&castle->getOrders(), &castle->getBuildingWorkers()})
        for (GCastlePeopleNode* record : *list)
            total = addCapped(total, givenBackOrdered(config, record->orderKind, part));
    return total;
}

bool ordered(const GObjectCastleNode* castle, s32 kind)
{
    for (const auto* list : {&castle->getOrders(), &castle->getBuildingWorkers()})
        for (GCastlePeopleNode* record : *list)
            if (record->orderKind == kind)
                return true;
    return false;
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
        return gold >= partOf(price, 0) && wood >= partOf(price, 1) && food >= partOf(price, 2);
    };
    if (!standing && !isOrdered && !(offered && place && affords(first)))
        return 1;
    return affords(first + second) ? kBestLoad : kFirstLoad;
}

core::stringw formatted(const char* key, u32 first, u32 second)
{
    IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
    if (!dictionary)
        return core::stringw(core::stringc(key));
    return dictionary->formatText(core::stringc(key), core::stringw(first), core::stringw(second));
}
} // namespace

u32 GGamePlayScene::getFoodToHold() const
{
    u32 asked = 0;
    if (!m_graph || !m_graph->getObjectives())
        return 0;
    const GLevelObjectives& objectives = *m_graph->getObjectives();
    for (u32 i = 0; i < objectives.size(); ++i)
        asked = std::max(asked, objectives[i]->getFoodToHold());
    return asked;
}

u32 GGamePlayScene::getFoodStillObtainable() const
{
    if (!m_castle)
        return kUnbounded;
    const GGameConfiguration* config = m_configuration.get();

    const bool place = placeCanBeHad(m_buildings, m_castle);
    bool tower = false;
    for (GBuildingNode* building : m_buildings)
        tower = tower || (building->getKind() >= BK_SUN_TOWER && building->getKind() <= BK_SNOW_TOWER);
    for (const auto* list : {&m_castle->getOrders(), &m_castle->getBuildingWorkers()})
        for (GCastlePeopleNode* record : *list)
            tower = tower || (record->orderKind >= BK_SUN_TOWER && record->orderKind <= BK_SNOW_TOWER);
    bool mineField = false;
    for (GFieldNode* field : m_fields)
        mineField = mineField || field->getFieldType() == GFieldNode::FK_MINE;
    const u32 gold = goldStillObtainable();

    // The most a harvest load can still bring in: the mill's wood is left
    // out of what it takes to pay for it.
    const u32 load =
        bestLoad(config, BK_MILL, m_mill, ordered(m_castle, BK_MILL), m_graph && m_graph->millButton, place, gold,
                 kUnbounded, kUnbounded);

    // A field an enemy took is used up (it bears again only when it grows
    // back), so a field counts for the harvests it still holds; one under a
    // yeti's ice takes no worker until a sun cloud melts it.
    bool sun = false;
    for (u32 i = 0; i < m_clouds.size(); ++i)
        sun = sun || m_clouds[i]->getWeatherKind() == WK_SUN;
    for (GWeatherTowerNode* altar : m_altars)
        sun = sun || altar->getWeatherKind() == WK_SUN;
    u32 food = heldOrWithinReach(RK_FOOD, m_food, load);
    for (GFieldNode* field : m_fields)
    {
        if (field->getFieldType() != GFieldNode::FK_PUMPKIN || field->getStage() >= 3 || (field->isFrozen() && !sun))
            continue;
        const u32 harvests = static_cast<u32>(3 - std::max(field->getStage(), 0));
        food = addCapped(food, harvests * load);
    }

    // Food renews where something grows pumpkin fields back.
    const s32 levelNumber = getLevelNumber();
    const bool altarStands = mainAltarCanStand();
    if (!growsBack())
        return food;
    // It only helps on a field no enemy sits on for good (an ogre stays until
    // it is driven off; others move on) and no ice covers (a sun cloud melts
    // it), or where the sitter can be driven off: by a warrior, at hand or
    // bought, a tower the gold can pay for, or the attack spell.
    const u32 mineFood = config ? whole(config->mine1Cost.z) : 0;
    const bool goldFlows = m_mine || (mineField && place && m_graph && m_graph->mineButton && food >= mineFood);
    const bool towerPaid = place && m_graph &&
                           (m_graph->sunButton || m_graph->lightningButton || m_graph->windButton || m_graph->snowButton) &&
                           (goldFlows || gold >= kCheapestTowerGold);
    const bool driveOff = (m_warriorController && (!m_warriorController->getWarriors().empty() || food >= kWarriorFood)) ||
                          tower || towerPaid || (altarStands && levelNumber >= kFirstAttackLevel);
    for (GFieldNode* field : m_fields)
    {
        if (field->getFieldType() != GFieldNode::FK_PUMPKIN)
            continue;
        if (field->isFrozen() ? sun : (driveOff || !field->isBlocked() || field->isRooted()))
            return kUnbounded;
    }
    return food;
}

u32 GGamePlayScene::goldStillObtainable() const
{
    // A mine field opens again and again.
    for (GFieldNode* field : m_fields)
        if (field->getFieldType() == GFieldNode::FK_MINE)
            return kUnbounded;
    // Gold carried home is a piece or an egg (a harvest only comes from a
    // mine field).
    u32 total = heldOrWithinReach(RK_GOLD, m_gold, kBestLoad);
    // The eggs still in the nests.
    for (GObjectNode* object : m_mapObjects)
        if (object && object->getKind() == MK_EGG)
        {
            const auto* nest = dynamic_cast<const GObjectEggNode*>(object);
            total = addCapped(total, nest ? static_cast<u32>(std::max(nest->getEggsLeft(), 0)) : kEggsInANest);
        }
    return total;
}

u32 GGamePlayScene::woodStillObtainable(u32 load) const
{
    u32 total = heldOrWithinReach(RK_WOOD, m_wood, load);
    // The harvests the groves still hold (a grove an enemy took is used up;
    // one under roots or ice counts all the same).
    for (GFieldNode* field : m_fields)
        if (field->getFieldType() == GFieldNode::FK_TREE && field->getStage() < 3)
            total = addCapped(total, timesCapped(static_cast<u32>(3 - std::max(field->getStage(), 0)), load));
    return total;
}

bool GGamePlayScene::mainAltarCanStand() const
{
    if (!m_mainAltar)
        return false;
    if (!m_mainAltar->isBroken() || ordered(m_castle, BK_MAIN_ALTAR))
        return true;
    // The wood for mending it: the stock, pickups, loads on the way home (a
    // lumber camp may swell them), the groves and what buildings and orders
    // give back.
    for (GResourceNode* pickup : m_pickups)
        if (!pickup->isPickedUp() && pickup->getOrderKind() == RK_WOOD)
            return true;
    return woodStillObtainable(kBestLoad) >= kAltarRepairWood;
}

bool GGamePlayScene::growsBack() const
{
    // A rain cloud, a rain altar (also a locked one: what opens it is not
    // followed), the crystal (mended, every sun cloud on it grows the fields
    // back), or the main altar's grow spell once it stands or can be mended.
    for (u32 i = 0; i < m_clouds.size(); ++i)
        if (m_clouds[i]->getWeatherKind() == WK_RAIN)
            return true;
    for (GWeatherTowerNode* altar : m_altars)
        if (altar->getWeatherKind() == WK_RAIN)
            return true;
    for (GObjectNode* object : m_mapObjects)
        if (object && object->getKind() == MK_CRYSTAL)
            return true;
    return getLevelNumber() >= kFirstGrowLevel && mainAltarCanStand();
}

u32 GGamePlayScene::heldOrWithinReach(s32 resource, u32 held, u32 load) const
{
    // The part of a price that is this resource: gold, wood, food.
    const int part = resource == RK_GOLD ? 0 : resource == RK_WOOD ? 1 : 2;
    const GGameConfiguration* config = m_configuration.get();
    u32 total = held;
    for (GResourceNode* pickup : m_pickups)
        if (!pickup->isPickedUp() && pickup->getOrderKind() == resource)
            total = addCapped(total, 1);
    for (GCastlePeopleNode* walker : m_castle->getFieldWorkers())
        if (walker->orderKind == resource && walker->carrying && walker->deliveryStage != 2)
            total = addCapped(total, walker->isPickup ? 1 : load);
    for (GBuildingNode* building : m_buildings)
        total = addCapped(total, givenBackStanding(config, building->getKind(), part));
    return addCapped(total, givenBackByOrders(config, m_castle, part));
}

u32 GGamePlayScene::getStillObtainable(s32 resource) const
{
    if (resource == RK_FOOD)
        return getFoodStillObtainable();
    if (!m_castle || (resource != RK_GOLD && resource != RK_WOOD))
        return kUnbounded;
    const u32 gold = goldStillObtainable();
    if (resource == RK_GOLD)
        return gold;

    // Wood renews where a grove grows back.
    bool grove = false;
    for (GFieldNode* field : m_fields)
        grove = grove || field->getFieldType() == GFieldNode::FK_TREE;
    const u32 plain = woodStillObtainable(1);
    if (grove && growsBack())
        return kUnbounded;
    // Each harvest brings in what the best lumber camp the level can still
    // have makes of it: the camp is paid out of the wood that comes in
    // before it stands, its upgrade out of what comes in while it does.
    const u32 food = getFoodStillObtainable();
    const bool place = placeCanBeHad(m_buildings, m_castle);
    const bool isOrdered = ordered(m_castle, BK_LUMBER_CAMP);
    const bool offered = m_graph && m_graph->lumbercampButton;
    u32 load = bestLoad(m_configuration.get(), BK_LUMBER_CAMP, m_lumberCamp, isOrdered, offered, place, gold, plain, food);
    if (load == kFirstLoad)
        load = bestLoad(m_configuration.get(), BK_LUMBER_CAMP, m_lumberCamp, isOrdered, offered, place, gold,
                        woodStillObtainable(kFirstLoad), food);
    return load == 1 ? plain : woodStillObtainable(load);
}

void GGamePlayScene::judgeLevelOutlook()
{
    if (m_levelLost || m_levelEnded || m_waitingForStart || !m_graph || !m_graph->getObjectives())
        return;
    // The first goal the stock can no longer reach, with what it asks and
    // what is still within reach.
    const char* key = nullptr;
    u32 asked = 0;
    u32 obtainable = kUnbounded;
    const GLevelObjectives& objectives = *m_graph->getObjectives();
    for (u32 i = 0; i < objectives.size() && !key; ++i)
    {
        const ILevelObjective& goal = *objectives[i];
        struct SAsk
        {
            const char* key;
            u32 asked;
            u32 held;
            s32 resource;
        };
        const SAsk asks[] = {
            {"LevelLost_Food", goal.getFoodToHold(), m_food, RK_FOOD},
            {"LevelLost_Gold", goal.getGoldToHold(), m_gold, RK_GOLD},
            {"LevelLost_Wood", goal.getWoodToHold(), m_wood, RK_WOOD},
        };
        // Mending the main altar takes wood in the stock.
        if (goal.asksAltarMended() && m_mainAltar && m_mainAltar->isBroken() && m_wood < kAltarRepairWood)
        {
            const u32 within = getStillObtainable(RK_WOOD);
            if (within < kAltarRepairWood)
            {
                key = "LevelLost_Altar";
                asked = kAltarRepairWood;
                obtainable = within;
                break;
            }
        }
        for (const SAsk& ask : asks)
        {
            if (ask.asked == 0 || ask.held >= ask.asked)
                continue;
            const u32 within = ask.resource == RK_FOOD ? getFoodStillObtainable() : getStillObtainable(ask.resource);
            if (within >= ask.asked)
                continue;
            key = ask.key;
            asked = ask.asked;
            obtainable = within;
            break;
        }
    }
    if (!key)
        return;
    m_levelLost = true;
    const core::stringw text = formatted(key, obtainable, asked);
    CLogger::getInstance()->log(core::stringw(u"Level lost: ") + text, LOG_INFO);
    scene::CSceneNode* notice = shell::openOver(this, u"scenes/LevelLostScene.kscn", true, "NoTransTo", "NavTo");
    scene::CBaseNode* root = notice ? notice->findChild(core::NameId("Scene"), 1) : nullptr;
    if (auto* question = scene::nodeCast<scene::CTextNode>(root ? root->findChild(core::NameId("Question"), 1) : nullptr))
        question->setText(shell::escapeDictionaryText(text));
}
} // namespace game
