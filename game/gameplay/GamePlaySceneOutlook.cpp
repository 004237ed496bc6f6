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
// up every unit of food, gold or wood the level can still bring in, however
// the player goes on, and calls the level lost only when even that falls
// short of what an objective asks the stock to hold.  Anything that renews
// a resource (a field of it, a cloud, an altar) or that the bound cannot
// follow keeps the level open.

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

u32 whole(f32 value)
{
    return value > 0 ? static_cast<u32>(value) : 0u;
}

u32 addCapped(u32 a, u32 b)
{
    return a > kUnbounded - b ? kUnbounded : a + b;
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

// The gold (0) or wood (1) an order of the kind can give back at most: both
// its prices, however far it got, which is more than dropping it returns;
// or, for a standing building, its first price, which pulling it down
// returns (a farm gives nothing back).
u32 mostGivenBack(const GGameConfiguration& config, s32 kind, int part, bool standing)
{
    if (standing && kind == BK_FARM)
        return 0;
    using Price = core::vector3df GGameConfiguration::*;
    struct SPrices
    {
        s32 kind;
        Price first;
        Price second;
    };
    static const SPrices kPrices[] = {
        {BK_FARM, &GGameConfiguration::farm1Cost, &GGameConfiguration::farm2Cost},
        {BK_MILL, &GGameConfiguration::mill1Cost, &GGameConfiguration::mill2Cost},
        {BK_MINE, &GGameConfiguration::mine1Cost, &GGameConfiguration::mine2Cost},
        {BK_LUMBER_CAMP, &GGameConfiguration::lumbercamp1Cost, &GGameConfiguration::lumbercamp2Cost},
        {BK_SUN_TOWER, &GGameConfiguration::sunTower1Cost, &GGameConfiguration::sunTower2Cost},
        {BK_LIGHTNING_TOWER, &GGameConfiguration::lightningTower1Cost, &GGameConfiguration::lightningTower2Cost},
        {BK_WIND_TOWER, &GGameConfiguration::windTower1Cost, &GGameConfiguration::windTower2Cost},
        {BK_SNOW_TOWER, &GGameConfiguration::snowTower1Cost, &GGameConfiguration::snowTower2Cost},
    };
    for (const SPrices& entry : kPrices)
        if (entry.kind == kind)
        {
            const core::vector3df& first = config.*entry.first;
            const core::vector3df second = standing ? core::vector3df() : config.*entry.second;
            return part == 0 ? addCapped(whole(first.x), whole(second.x)) : addCapped(whole(first.y), whole(second.y));
        }
    // The map objects an order pays for.
    switch (kind)
    {
    case MK_DAM_TREE: return part == 0 ? 3 : 0;
    case BK_MAIN_ALTAR:
    case MK_TELEPORT: return part == 1 ? 3 : 0;
    case BK_BRIDGE: return part == 1 ? 5 : 0;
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
    for (GBuildingNode* building : m_buildings)
    {
        freePlace = freePlace || building->isBuildPlace();
        tower = tower || (building->getKind() >= BK_SUN_TOWER && building->getKind() <= BK_SNOW_TOWER);
    }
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
        if (pickup->isVisible())
        {
            gold = addCapped(gold, pickup->getOrderKind() == RK_GOLD ? 1u : 0u);
            woodPickup = woodPickup || pickup->getOrderKind() == RK_WOOD;
        }
    if (mineField)
        gold = kUnbounded;
    // A built mill gives its first price back when it is pulled down.
    if (m_mill && config)
        gold = addCapped(gold, whole(config->mill1Cost.x));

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
    u32 food = addCapped(m_food, refunds);
    for (GResourceNode* pickup : m_pickups)
        if (pickup->isVisible() && pickup->getOrderKind() == RK_FOOD)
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
    const bool altarStands =
        m_mainAltar && (!m_mainAltar->isBroken() || repairOrdered || m_wood >= 3 || woodField || woodPickup);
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
        if (pickup->isVisible() && pickup->getOrderKind() == RK_GOLD)
            handGold = addCapped(handGold, 1);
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

u32 GGamePlayScene::getStillObtainable(s32 resource) const
{
    const GGameConfiguration* config = m_configuration.get();
    if (!m_castle || !config || (resource != RK_GOLD && resource != RK_WOOD))
        return kUnbounded;
    const bool gold = resource == RK_GOLD;
    const int part = gold ? 0 : 1;
    // A mine field opens again and again, and trees may grow back.
    for (GFieldNode* field : m_fields)
        if (field->getFieldType() == (gold ? GFieldNode::FK_MINE : GFieldNode::FK_TREE))
            return kUnbounded;
    u32 total = gold ? m_gold : m_wood;
    for (GResourceNode* pickup : m_pickups)
        if (pickup->isVisible() && pickup->getOrderKind() == resource)
            total = addCapped(total, 1);
    for (GCastlePeopleNode* walker : m_castle->getFieldWorkers())
        if (walker->orderKind == resource && walker->carrying && walker->deliveryStage != 2)
        {
            if (!walker->isPickup)
                return kUnbounded;
            total = addCapped(total, 1);
        }
    // An egg nest gives up to three gold once it is paid.
    if (gold)
        for (GObjectNode* object : m_mapObjects)
            if (object && object->getKind() == MK_EGG)
                total = addCapped(total, 3);
    for (GBuildingNode* building : m_buildings)
        if (!building->isBuildPlace())
            total = addCapped(total, mostGivenBack(*config, building->getKind(), part, true));
    for (const auto* list : {&m_castle->getOrders(), &m_castle->getBuildingWorkers()})
        for (GCastlePeopleNode* record : *list)
            total = addCapped(total, mostGivenBack(*config, record->orderKind, part, false));
    return total;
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
