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
#include "game/level/MapObjectKinds.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/ObjectNode.h"
#include "game/units/MainAltarNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WeatherNode.h"
#include "game/units/WeatherTowerNode.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

// Whether the level can still be won.  The judge is an upper bound: it adds
// up every unit of food the level can still bring in, however the player
// goes on, and calls the level lost only when even that falls short of what
// an objective asks the stock to hold.  Anything that renews food (a cloud,
// an altar) or that the bound cannot follow keeps the level open.

namespace game
{
namespace
{
constexpr u32 kUnbounded = std::numeric_limits<u32>::max();
// The most a load brings in through a mill upgraded once.
constexpr u32 kBestMillLoad = 5;
constexpr u32 kFirstMillLoad = 3;
// A warrior's price, as the castle's button charges it.
constexpr u32 kWarriorFood = 5;
// The least gold a defence tower costs (the wind tower).
constexpr u32 kCheapestTowerGold = 4;
// The main altar offers the grow spell from this level on, the attack spell
// from the second.
constexpr s32 kFirstGrowLevel = 31;
constexpr s32 kFirstAttackLevel = 41;
// The wood a worker mends the main altar for.
constexpr u32 kAltarRepairWood = 3;

u32 whole(f32 value)
{
    return value > 0 ? static_cast<u32>(value) : 0u;
}

u32 addCapped(u32 a, u32 b)
{
    return a > kUnbounded - b ? kUnbounded : a + b;
}

// What a building gives back: standing, pulled down through its delete
// control, its first price (a tower, the mill, a mine, a lumber camp; a farm
// has no such control); as an order the castle still holds, what dropping it
// returns.
core::vector3df priceGivenBack(const GGameConfiguration* config, s32 kind, bool standing)
{
    if (!config)
        return core::vector3df();
    switch (kind)
    {
    case BK_FARM: return standing ? core::vector3df() : config->farm1Cost;
    case BK_MILL: return config->mill1Cost;
    case BK_LUMBER_CAMP: return config->lumbercamp1Cost;
    case BK_MINE: return config->mine1Cost;
    case BK_SUN_TOWER: return config->sunTower1Cost;
    case BK_LIGHTNING_TOWER: return config->lightningTower1Cost;
    case BK_WIND_TOWER: return config->windTower1Cost;
    case BK_SNOW_TOWER: return config->snowTower1Cost;
    default: break;
    }
    if (standing)
        return core::vector3df();
    switch (kind)
    {
    case BK_MAIN_ALTAR: return core::vector3df(0, kAltarRepairWood, 0);
    case MK_TELEPORT: return core::vector3df(0, 3, 0);
    case BK_BRIDGE: return core::vector3df(0, 5, 0);
    case MK_DAM_TREE: return core::vector3df(3, 0, 0);
    default: return core::vector3df();
    }
}

// The food an order the castle still holds gives back when it is dropped.
u32 refundableFood(const GGameConfiguration* config, s32 orderKind)
{
    switch (orderKind)
    {
    case BK_LUMBER_CAMP: return config ? whole(config->lumbercamp1Cost.z) : 0;
    case BK_MINE: return config ? whole(config->mine1Cost.z) : 0;
    case BK_SNOW_TOWER: return config ? whole(config->snowTower1Cost.z) : 0;
    case BK_FARM: return config ? whole(config->farm1Cost.z) : 0;
    case BK_MILL: return config ? whole(config->mill1Cost.z) : 0;
    case BK_BOX: return 3;
    case MK_DAM: return 6;
    case MK_EGG: return 3;
    default: return 0;
    }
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

    bool freePlace = false;
    bool tower = false;
    // Pulling a building down gives its price back and frees its place.
    core::vector3df demolition;
    for (GBuildingNode* building : m_buildings)
    {
        freePlace = freePlace || building->isBuildPlace();
        tower = tower || (building->getKind() >= BK_SUN_TOWER && building->getKind() <= BK_SNOW_TOWER);
        const core::vector3df back =
            building->isBuildPlace() ? core::vector3df() : priceGivenBack(config, building->getKind(), true);
        if (back != core::vector3df())
        {
            demolition += back;
            freePlace = true;
        }
    }
    // A pickup lies on the map, or hides under an object still standing on
    // its point (a box, a tree) and shows when that is cleared.
    auto withinReach = [this](GResourceNode* pickup) {
        if (pickup->isVisible())
            return true;
        for (GObjectNode* object : m_mapObjects)
            if (object && object->isActive() && object->getPointId() == pickup->getPointId())
                return true;
        return false;
    };
    core::vector3df ordersBack;
    // The mill's own price never pays for its upgrade: it comes back only
    // with the mill gone.
    u32 millGold = m_mill ? whole(priceGivenBack(config, BK_MILL, true).x) : 0;
    bool millOrdered = false;
    bool repairOrdered = false;
    u32 refunds = 0;
    for (const auto* list : {&m_castle->getOrders(), &m_castle->getBuildingWorkers()})
        for (GCastlePeopleNode* record : *list)
        {
            millOrdered = millOrdered || record->orderKind == BK_MILL;
            repairOrdered = repairOrdered || record->orderKind == BK_MAIN_ALTAR;
            tower = tower || (record->orderKind >= BK_SUN_TOWER && record->orderKind <= BK_SNOW_TOWER);
            refunds = addCapped(refunds, refundableFood(config, record->orderKind));
            if (record->targetField)
                continue;
            ordersBack += priceGivenBack(config, record->orderKind, false);
            if (record->orderKind == BK_MILL)
                millGold = addCapped(millGold, whole(priceGivenBack(config, BK_MILL, false).x));
            // Its place is free again when the order is called back (a
            // right click does it while no worker has taken it) or the
            // building it raises is pulled down.
            if (priceGivenBack(config, record->orderKind, true) != core::vector3df() ||
                (list == &m_castle->getOrders() && record->orderKind == BK_FARM))
                freePlace = true;
        }

    // Gold: a mine field opens again and again; otherwise the stock and the
    // gold lying on the map.
    bool mineField = false;
    bool woodField = false;
    u32 gold = m_gold;
    for (GFieldNode* field : m_fields)
    {
        mineField = mineField || field->getFieldType() == GFieldNode::FK_MINE;
        woodField = woodField || (field->getFieldType() == GFieldNode::FK_TREE && field->getStage() < 3);
    }
    bool woodPickup = false;
    for (GResourceNode* pickup : m_pickups)
        if (withinReach(pickup))
        {
            gold = addCapped(gold, pickup->getOrderKind() == RK_GOLD ? 1u : 0u);
            woodPickup = woodPickup || pickup->getOrderKind() == RK_WOOD;
        }
    if (mineField)
        gold = kUnbounded;
    // What the standing buildings and the castle's orders give back.
    const u32 goldBack = addCapped(whole(demolition.x), whole(ordersBack.x));
    gold = addCapped(gold, goldBack - std::min(goldBack, millGold));
    // Gold on the way home, and an egg nest's three eggs.
    for (GCastlePeopleNode* walker : m_castle->getFieldWorkers())
        if (walker->orderKind == RK_GOLD && walker->carrying && walker->deliveryStage != 2)
            gold = addCapped(gold, walker->isPickup ? 1 : kBestMillLoad);
    for (GObjectNode* object : m_mapObjects)
        if (object && object->getKind() == MK_EGG)
            gold = addCapped(gold, 3);

    // The most a harvest load can still bring in.
    u32 load = 1;
    const u32 millUpgrade = config ? whole(config->mill2Cost.x) : 0;
    const u32 millFirst = config ? whole(config->mill1Cost.x) : 0;
    if (m_mill && m_mill->getLevel() >= 2)
        load = kBestMillLoad;
    else if (m_mill || millOrdered)
        load = gold >= millUpgrade ? kBestMillLoad : kFirstMillLoad;
    else if (m_graph && m_graph->millButton && freePlace)
        load = gold >= addCapped(millFirst, millUpgrade) ? kBestMillLoad : gold >= millFirst ? kFirstMillLoad : 1;

    // A field an enemy took is used up (it bears again only when it grows
    // back), so a field counts for the harvests it still holds; one under a
    // yeti's ice takes no worker until a sun cloud melts it.
    bool sun = false;
    for (u32 i = 0; i < m_clouds.size(); ++i)
        sun = sun || m_clouds[i]->getWeatherKind() == WK_SUN;
    for (GWeatherTowerNode* altar : m_altars)
        sun = sun || altar->getWeatherKind() == WK_SUN;
    u32 food = addCapped(addCapped(m_food, refunds), whole(demolition.z));
    for (GResourceNode* pickup : m_pickups)
        if (withinReach(pickup) && pickup->getOrderKind() == RK_FOOD)
            food = addCapped(food, 1);
    for (GCastlePeopleNode* walker : m_castle->getFieldWorkers())
        if (walker->orderKind == RK_FOOD && walker->carrying && walker->deliveryStage != 2)
            food = addCapped(food, walker->isPickup ? 1 : load);
    for (GFieldNode* field : m_fields)
    {
        if (field->getFieldType() != GFieldNode::FK_PUMPKIN || field->getStage() >= 3 || (field->isFrozen() && !sun))
            continue;
        const u32 harvests = static_cast<u32>(3 - std::max(field->getStage(), 0));
        food = addCapped(food, harvests * load);
    }

    // Food renews where something grows pumpkin fields back: a rain cloud,
    // a rain altar (also a locked one: what opens it is not followed), or the
    // main altar's grow spell once it stands repaired or can be.
    const s32 levelNumber = getLevelNumber();
    bool renews = false;
    for (u32 i = 0; i < m_clouds.size(); ++i)
        renews = renews || m_clouds[i]->getWeatherKind() == WK_RAIN;
    for (GWeatherTowerNode* altar : m_altars)
        renews = renews || altar->getWeatherKind() == WK_RAIN;
    // The wood within reach for mending it: the stock, loads on the way home
    // (a lumber camp may swell them), and what buildings and orders give back.
    u32 wood = addCapped(addCapped(m_wood, whole(demolition.y)), whole(ordersBack.y));
    for (GCastlePeopleNode* walker : m_castle->getFieldWorkers())
        if (walker->orderKind == RK_WOOD && walker->carrying && walker->deliveryStage != 2)
            wood = addCapped(wood, walker->isPickup ? 1 : kBestMillLoad);
    const bool altarStands = m_mainAltar && (!m_mainAltar->isBroken() || repairOrdered || wood >= kAltarRepairWood ||
                                             woodField || woodPickup);
    if (altarStands && levelNumber >= kFirstGrowLevel)
        renews = true;
    if (!renews)
        return food;
    // It only helps on a field no enemy sits on for good (an ogre stays until
    // it is driven off; others move on) and no ice covers (a sun cloud melts
    // it), or where the sitter can be driven off: by a warrior, at hand or
    // bought, a tower the gold can pay for, or the attack spell.
    u32 handGold = m_gold;
    for (GResourceNode* pickup : m_pickups)
        if (withinReach(pickup) && pickup->getOrderKind() == RK_GOLD)
            handGold = addCapped(handGold, 1);
    handGold = addCapped(handGold, goldBack);
    const u32 mineFood = config ? whole(config->mine1Cost.z) : 0;
    const bool goldFlows = m_mine || (mineField && freePlace && m_graph && m_graph->mineButton && food >= mineFood);
    const bool towerPaid = freePlace && m_graph &&
                           (m_graph->sunButton || m_graph->lightningButton || m_graph->windButton || m_graph->snowButton) &&
                           (goldFlows || handGold >= kCheapestTowerGold);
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

void GGamePlayScene::judgeLevelOutlook()
{
    if (m_levelLost || m_levelEnded || m_waitingForStart)
        return;
    const u32 asked = getFoodToHold();
    if (asked == 0 || m_food >= asked)
        return;
    const u32 obtainable = getFoodStillObtainable();
    if (obtainable >= asked)
        return;
    m_levelLost = true;
    const core::stringw text = formatted("LevelLost_Food", obtainable, asked);
    CLogger::getInstance()->log(core::stringw(u"Level lost: ") + text, LOG_INFO);
    scene::CSceneNode* notice = shell::openOver(this, u"scenes/LevelLostScene.kscn", true, "NoTransTo", "NavTo");
    scene::CBaseNode* root = notice ? notice->findChild(core::NameId("Scene"), 1) : nullptr;
    if (auto* question = scene::nodeCast<scene::CTextNode>(root ? root->findChild(core::NameId("Question"), 1) : nullptr))
        question->setText(shell::escapeDictionaryText(text));
}
} // namespace game
