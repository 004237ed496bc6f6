/*
 * The level's build menu and the life of a building are driven from one table, with a row for each
 * kind that can be built. A row ties the kind to its HUD child names, prices, node type and
 * placement offset, and the kind number leads back to it through buildKind. Ordering charges the
 * price and hands the selected place to the castle, completion swaps that place for the finished
 * building, and demolition puts a place back. The offered flags in m_graph are shared state: these
 * steps write them, and refreshBuildMenus turns them and the current stock into signs, buttons and
 * cost texts.
 */
#include <cstdio>

#include "engine/audio/SoundManager.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/FileSystem.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FarmNode.h"
#include "game/level/GameConfiguration.h"
#include "game/level/GraphMov.h"
#include "game/level/LumberCampNode.h"
#include "game/level/MineNode.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/ObjectNode.h"
#include "game/shell/Campaign.h"
#include "game/shell/GameController.h"
#include "game/units/MainAltarNode.h"
#include "game/units/TowerNode.h"

using namespace ketra;

namespace game
{
namespace
{
using Price = core::vector3df GGameConfiguration::*;
using Offered = bool GGraphMov::*;
using MakeBuilding = GBuildingNode* (*)(scene::CBaseNode* parent, scene::CSceneManager* manager);

// Gives each table row a plain function pointer with one signature, whatever the node type. The
// caller receives the new object's own reference and has to take it over, as completeBuilding does
// with core::adopt.
template <class T>
GBuildingNode* makeBuilding(scene::CBaseNode* parent, scene::CSceneManager* manager)
{
    return new T(content::SContentRef(), parent, manager);
}

// One entry of the build menu.  The menu always handles them in this order.
struct SBuildKind
{
    // This is the key buildKind searches by, so it must be unique in the table; with duplicates
    // only the first row would be found.
    s32 kind;
    Offered offered;          // the level's live flag: the entry is offered
    // This and the next two are child names under "active_panel". The sign shows while the entry
    // is closed, and the bubble, which holds the cost texts, shows while it is open.
    const char* closedSign;
    const char* button;
    const char* bubble;
    // A member pointer, so the price is read from the level's configuration at the moment of use.
    // In the vector x is gold, y is wood and z is food.
    Price price;
    Price upgradePrice;       // null: no upgrade
    const char* templateName;
    // Rows may share a factory: farm and mill both make a GFarmNode, and the four towers a
    // GTowerNode. Such rows still differ in kind, template name and offset.
    MakeBuilding make;
    f32 offsetX;              // from the build place to the building
    f32 offsetY;
};

const SBuildKind kBuildKinds[] = {
    {BK_FARM, &GGraphMov::farmButton, "close_farm", "farm_build", "farm_bubble", &GGameConfiguration::farm1Cost,
     &GGameConfiguration::farm2Cost, "farm", makeBuilding<GFarmNode>, 30, 20},
    {BK_MILL, &GGraphMov::millButton, "close_mill", "mill_build", "mill_bubble", &GGameConfiguration::mill1Cost,
     &GGameConfiguration::mill2Cost, "mill", makeBuilding<GFarmNode>, 0, -50},
    {BK_MINE, &GGraphMov::mineButton, "close_mine", "mine_build", "mine_bubble", &GGameConfiguration::mine1Cost,
     &GGameConfiguration::mine2Cost, "mine", makeBuilding<GMineNode>, 5, -15},
    {BK_LUMBER_CAMP, &GGraphMov::lumbercampButton, "close_lumbercamp", "lumbercamp_build", "lumber_bubble",
     &GGameConfiguration::lumbercamp1Cost, &GGameConfiguration::lumbercamp2Cost, "lumbercamp",
     makeBuilding<GLumberCampNode>, -20, -70},
    {BK_SUN_TOWER, &GGraphMov::sunButton, "close_sun", "sun_build", "sun_bubble", &GGameConfiguration::sunTower1Cost,
     nullptr, "sun_tower", makeBuilding<GTowerNode>, 50, -40},
    {BK_LIGHTNING_TOWER, &GGraphMov::lightningButton, "close_lightning", "lightning_build", "lightning_bubble",
     &GGameConfiguration::lightningTower1Cost, nullptr, "lightning_tower", makeBuilding<GTowerNode>, 60, -40},
    {BK_WIND_TOWER, &GGraphMov::windButton, "close_wind", "wind_build", "wind_bubble",
     &GGameConfiguration::windTower1Cost, nullptr, "wind_tower", makeBuilding<GTowerNode>, 50, -40},
    {BK_SNOW_TOWER, &GGraphMov::snowButton, "close_snow", "snow_build", "snow_bubble",
     &GGameConfiguration::snowTower1Cost, nullptr, "snow_tower", makeBuilding<GTowerNode>, 50, -40},
};

// Returns null for a kind that has no row, and callers must check for that before they use the
// entry.
const SBuildKind* buildKind(s32 kind)
{
    for (const SBuildKind& entry : kBuildKinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

// These kinds close their menu entry when ordered and open it again when demolished. Farms and
// towers can be ordered repeatedly.
bool isOnePerLevel(s32 kind)
{
    return kind == BK_MILL || kind == BK_MINE || kind == BK_LUMBER_CAMP;
}

// Components run alpha, red, green, blue.
const video::SColor kBlack(255, 0, 0, 0);
const video::SColor kRed(255, 255, 0, 0);

GGameController* gameController()
{
    return GGameController::getInstance();
}

// Accepts a null parent and returns null for it, so lookups can be chained on a panel that was not
// found and need only one check at the end.
scene::CBaseNode* childOf(const scene::CBaseNode* parent, const char* name)
{
    return parent ? parent->findChild(core::NameId(name), 1) : nullptr;
}

// A price as the cost texts show it: six decimals, then the zeros at the
// end and a bare decimal point removed (3 -> "3", 2.5 -> "2.5").
core::stringw costText(f32 value)
{
    // The longest float printed by "%f" has a sign, 39 digits, a point and six decimals, 47
    // characters in all, so the text always fits.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
    size_t length = 0;
    while (buffer[length])
        ++length;
    // The loop stops at the decimal point, so zeros of the integer part survive: 100 prints as
    // "100.000000", becomes "100." here and "100" after the next step.
    while (length > 0 && buffer[length - 1] == '0')
        --length;
    if (length > 0 && buffer[length - 1] == '.')
        --length;
    buffer[length] = 0;
    return core::stringw(core::stringc(buffer));
}

// What is paid or given back of a price component: truncated toward zero,
// and nothing for a negative one.
u32 whole(f32 value)
{
    // Testing before the cast also keeps negative values and NaN away from it, since converting
    // those to unsigned is undefined. For example 2.9 gives 2 and 0.5 gives 0.
    return value >= 1.0f ? static_cast<u32>(value) : 0u;
}

// Fills the gap with the last element, so the order of the list is not kept: removing A from [A,
// B, C] leaves [C, B]. One match at most is removed, and a node that is not listed changes
// nothing. The node itself is neither deleted nor detached.
void removeFromList(core::array<GBuildingNode*>& list, GBuildingNode* node)
{
    for (u32 i = list.size(); i > 0; --i)
        if (list[i - 1] == node)
        {
            list[i - 1] = list[list.size() - 1];
            list.erase(list.size() - 1);
            return;
        }
}
} // namespace

// Prepares the HUD for a fresh level: starting stock, closed menu entries, then the start card.
// Each part copes with missing nodes, so an incomplete HUD costs a log line or a picture but does
// not stop the setup.
void GGamePlayScene::setupLevelHud()
{
    if (m_graph)
    {
        // Negative starting amounts become 0 before the cast, because -5 as an unsigned number
        // would be an enormous stock.
        setGold(static_cast<u32>(m_graph->startGold > 0 ? m_graph->startGold : 0));
        setWood(static_cast<u32>(m_graph->startWood > 0 ? m_graph->startWood : 0));
        setFood(static_cast<u32>(m_graph->startFood > 0 ? m_graph->startFood : 0));
    }

    scene::CBaseNode* panel = hudChild("active_panel");
    if (!panel && m_hud)
        logLine("Level HUD has no build menu \"active_panel\"", LOG_ERROR);
    for (const SBuildKind& entry : kBuildKinds)
    {
        // Only closed entries are touched here; open ones keep the state the scene gave them until
        // refreshBuildMenus runs with the menu open.
        if (!m_graph || m_graph.get()->*entry.offered)
            continue;
        if (scene::CBaseNode* sign = childOf(panel, entry.closedSign))
            sign->setVisible(true);
        if (auto* button = scene::nodeCast<scene::CButtonNode>(childOf(panel, entry.button)))
            button->setEnabled(false);
        if (scene::CBaseNode* bubble = childOf(panel, entry.bubble))
            bubble->setVisible(false);
    }

    const s32 level = getLevelNumber();
    const core::stringc number(level);
    scene::CBaseNode* start = hudChild("start_panel");
    if (start)
    {
        GGameController* game = gameController();
        content::CContentManager* contents = game ? game->getContentManager() : nullptr;
        const core::stringw pictureName(core::stringc("images/start_panel/img/") + number + ".png");
        // Checking for the file first means a level without its own picture keeps the one already
        // on the card. For level 12 the name is "images/start_panel/img/12.png".
        if (contents && getDevice() && getDevice()->getFileSystem() &&
            getDevice()->getFileSystem()->exists(pictureName))
        {
            auto loaded = core::adopt<content::IContentObject>(
                contents->getContent(content::CT_ATLAS_TEXTURE, pictureName, false));
            auto* picture = dynamic_cast<scene::SAtlasTexture*>(loaded.get());
            if (auto* sprite = scene::nodeCast<scene::CSpriteNode>(childOf(start, "img")); sprite && picture)
                sprite->setAtlasTexture(picture);
        }
        if (IDictionary* dictionary = getEngineRegistry()->getDictionary())
        {
            if (auto* text = scene::nodeCast<scene::CTextNode>(childOf(start, "level")))
                text->setText(dictionary->formatText(core::stringc("Episode"), core::stringw(number)));
            // Title and text keys are built from the level number, for example "Level12Title" and
            // "Level12Text".
            if (auto* text = scene::nodeCast<scene::CTextNode>(childOf(start, "title")))
                text->setText(dictionary->getText(core::stringc("Level") + number + "Title"));
            if (auto* text = scene::nodeCast<scene::CTextNode>(childOf(start, "text")))
                text->setText(dictionary->getText(core::stringc("Level") + number + "Text"));
        }
        start->setVisible(true);
    }
    else if (m_hud)
        logLine("Level HUD has no \"start_panel\"", LOG_ERROR);

    // The card holds the level: nothing under it takes a press or a hover
    // until the card is pressed and put away.
    setObjectsEnabled(false);
    // Makes updateEndOfLevel show the closing panel and wait for a press before the results of the
    // last level open.
    if (level == kLevelCount)
        m_finalPicturePending = true;
}

// Brings whatever is open on the HUD up to date with the current stock and offered flags. It opens
// nothing itself: each block first checks that its bubble or menu is already showing.
void GGamePlayScene::refreshBuildMenus()
{
    ++m_menuRefreshes;
    if (!m_hud)
        return;

    if (scene::CBaseNode* bubble = hudChild("bubble"); bubble && bubble->isVisible())
    {
        // The bubble is one shared HUD node, so its owner is found as the first building whose
        // upgrade button is visible.
        for (GBuildingNode* building : m_buildings)
        {
            scene::CButtonNode* upgrade = building->getUpgradeButton();
            if (upgrade && upgrade->isVisible())
            {
                building->showUpgradeBubble(true);
                break;
            }
        }
    }

    if (scene::CBaseNode* focus = hudChild("focus_bubble"); focus && focus->isVisible())
    {
        // Setting the focus again on an object that already has it repeats the work of focusing
        // with the current stock. The castle and the main altar are not among the map objects, so
        // they are handled separately.
        for (GObjectNode* object : m_mapObjects)
            if (object->getFocusedFlag())
                object->setFocused(true);
        if (m_castle && m_castle->getUpgradeButton() && m_castle->getUpgradeButton()->isVisible())
            m_castle->showUpgradeBubble(true);
        if (m_mainAltar && m_mainAltar->getFocusedFlag())
            m_mainAltar->setFocused(true);
    }

    if (!isBuildMenuOpen())
        return;
    scene::CBaseNode* panel = hudChild("active_panel");
    for (const SBuildKind& entry : kBuildKinds)
    {
        scene::CBaseNode* sign = childOf(panel, entry.closedSign);
        auto* button = scene::nodeCast<scene::CButtonNode>(childOf(panel, entry.button));
        scene::CBaseNode* bubble = childOf(panel, entry.bubble);
        // Without a graph every entry counts as closed, unlike in setupLevelHud, which then leaves
        // the entries alone.
        const bool offered = m_graph && m_graph.get()->*entry.offered;
        if (!offered)
        {
            if (sign)
                sign->setVisible(true);
            if (button)
                button->setEnabled(false);
            if (bubble)
                bubble->setVisible(false);
            continue;
        }
        const core::vector3df price = m_configuration ? m_configuration.get()->*entry.price : core::vector3df();
        // The comparison uses the untruncated price although whole() decides what is paid: at a
        // price of 2.5 with 2 gold the entry is short, while with 3 gold it opens and 2 are taken.
        const bool goldShort = price.x > static_cast<f32>(m_gold);
        const bool woodShort = price.y > static_cast<f32>(m_wood);
        const bool foodShort = price.z > static_cast<f32>(m_food);
        if (sign)
            sign->setVisible(false);
        if (bubble)
            bubble->setVisible(true);
        // Pairs each text child with its vector component; food is z and gold is x, so the order
        // here is the reverse of the vector's.
        const struct
        {
            const char* name;
            f32 amount;
            bool isShort;
        } costs[3] = {{"food", price.z, foodShort}, {"wood", price.y, woodShort}, {"gold", price.x, goldShort}};
        for (const auto& cost : costs)
            if (auto* text = scene::nodeCast<scene::CTextNode>(childOf(bubble, cost.name)))
            {
                text->setText(costText(cost.amount));
                text->setTintColor(cost.isShort ? kRed : kBlack);
            }
        // One missing resource is enough to disable the button, while the cost texts turn red only
        // for the resources that are short.
        if (button)
            button->setEnabled(!goldShort && !woodShort && !foodShort);
    }
}

// Starts a building on the selected place. The stock is not compared with the price here; that is
// the job of refreshBuildMenus, which enables a button only when all three resources suffice.
void GGamePlayScene::orderBuilding(s32 kind)
{
    const SBuildKind* entry = buildKind(kind);
    GBuildingNode* place = m_selectedBuilding;
    if (!entry || !place)
        return;
    place->setEnabled(false);
    place->setCanBeHit(false);

    // Being in m_buildings marks a place as still free to order. The place leaves the list just
    // below, before anything is charged, so one place cannot be paid for twice.
    bool listed = false;
    for (GBuildingNode* building : m_buildings)
        listed = listed || building == place;
    if (!listed)
        return;
    removeFromList(m_buildings, place);

    const core::vector3df price = m_configuration ? m_configuration.get()->*entry->price : core::vector3df();
    spendGold(whole(price.x));
    spendWood(whole(price.y));
    spendFood(whole(price.z));

    // A one-per-level kind closes at the order, not at completion, so a second one cannot be
    // ordered while the first is under construction.
    if (kind == BK_FARM)
        ++m_farmsOrdered;
    else if (isOnePerLevel(kind) && m_graph)
        m_graph.get()->*entry->offered = false;

    // The place is off the list but still stands on the map; completeBuilding later removes it and
    // puts the building there.
    if (m_castle)
        m_castle->orderWork(place, kind);
    else
        logLine("Level has no castle to take the building order", LOG_ERROR);
    m_selectedBuilding = nullptr;
}

// Replaces an ordered place with the finished building. Position and point id are copied first,
// because the new node takes them over from the one being removed.
void GGamePlayScene::completeBuilding(GBuildingNode* target, s32 kind)
{
    const SBuildKind* entry = buildKind(kind);
    if (!entry || !target)
        return;
    const core::vector3df at = target->getPosition();
    const s32 pointId = target->getPointId();
    ++m_buildingsBuilt;

    // The castle's records may still name the place this tick.
    m_retiredBuildings.push_back(core::share(target));
    removeFromList(m_buildings, target);
    if (m_selectedBuilding == target)
        m_selectedBuilding = nullptr;
    target->removeFromParent();

    GGameController* game = gameController();
    // The local reference ends with this method. After that the parent keeps the building alive,
    // since m_buildings holds plain pointers.
    const auto made = core::adopt(entry->make(m_hud.get(), game ? game->getSceneManager() : nullptr));
    GBuildingNode* building = made.get();
    building->setTemplateName(core::NameId(entry->templateName));
    building->setName(core::NameId(core::stringc(pointId).c_str()));
    // demolishBuilding subtracts the same offset, so the place returns to its old spot: a farm
    // ordered at (100, 200) stands at (130, 220) and leaves a place at (100, 200).
    building->setPosition(core::vector3df(at.x + entry->offsetX, at.y + entry->offsetY, at.z));
    building->init(this);
    m_buildings.push_back(building);
    // With no parent nothing else would own the node, and the pointer just listed would dangle
    // once the local reference goes.
    if (!building->getParent())
        m_retiredBuildings.push_back(made);

    switch (kind)
    {
    case BK_FARM:
        if (auto* farm = scene::nodeCast<GFarmNode>(building))
            farm->scheduleWorkerSoon();
        break;
    case BK_MILL:
    case BK_MINE:
    case BK_LUMBER_CAMP:
    {
        // The scene keeps a direct pointer to each one-per-level building; demolishBuilding must
        // clear the matching one.
        if (kind == BK_MILL)
            m_mill = scene::nodeCast<GFarmNode>(building);
        else if (kind == BK_MINE)
            m_mine = scene::nodeCast<GMineNode>(building);
        else
            m_lumberCamp = scene::nodeCast<GLumberCampNode>(building);
        if (m_graph)
            m_graph.get()->*entry->offered = false;
        // The entry is closed on the panel directly, because refreshBuildMenus skips the panel
        // while the menu is shut.
        scene::CBaseNode* panel = hudChild("active_panel");
        if (scene::CBaseNode* sign = childOf(panel, entry->closedSign))
            sign->setVisible(true);
        if (auto* button = scene::nodeCast<scene::CButtonNode>(childOf(panel, entry->button)))
            button->setEnabled(false);
        if (scene::CBaseNode* bubble = childOf(panel, entry->bubble))
            bubble->setVisible(false);
        break;
    }
    default: break;
    }
    playCue(SoundCueIds::BuildingReady);
}

// Does nothing if the kind has no upgrade price, as with the towers, or if any resource is short.
// The stock is checked in full before the first spend, so a refused upgrade costs nothing.
void GGamePlayScene::upgradeBuilding(GBuildingNode* building)
{
    if (!building || !m_configuration)
        return;
    const SBuildKind* entry = buildKind(building->getKind());
    if (!entry || !entry->upgradePrice)
        return;
    const core::vector3df price = m_configuration.get()->*entry->upgradePrice;
    if (price.x > static_cast<f32>(m_gold) || price.y > static_cast<f32>(m_wood) ||
        price.z > static_cast<f32>(m_food))
        return;
    spendGold(whole(price.x));
    spendWood(whole(price.y));
    spendFood(whole(price.z));
    building->upgrade();
}

// Takes a building down, puts a fresh build place where it stood and, for every kind but the farm,
// returns the base price.
void GGamePlayScene::demolishBuilding(GBuildingNode* building)
{
    if (!building)
        return;
    // Kind, position and point id are read while the building is still in place; the new place and
    // the refund depend on them.
    const s32 kind = building->getKind();
    const core::vector3df at = building->getPosition();
    const s32 pointId = building->getPointId();

    removeFromList(m_buildings, building);
    m_selectedBuilding = nullptr;
    if (scene::CBaseNode* bubble = hudChild("del_bubble"))
        bubble->setVisible(false);

    const SBuildKind* entry = buildKind(kind);
    if (!entry)
        return;
    // The range test relies on the four tower kinds being consecutive, with sun first and snow
    // last.
    if (entry->kind >= BK_SUN_TOWER && entry->kind <= BK_SNOW_TOWER)
        if (auto* tower = scene::nodeCast<GTowerNode>(building))
            tower->removeWeatherEffect();

    // The building's buttons stand on the level map, not in the building:
    // they go with it, and so does the selection marker over it.
    for (scene::CButtonNode* button : {building->getUpgradeButton(), building->getDeleteButton()})
        if (button)
            button->removeFromParent();
    if (scene::CBaseNode* marker = getActiveBuildingMarker())
        marker->setVisible(false);
    // The extra reference is taken before the node leaves its parent, which may hold the last one;
    // callers further up may still be using the building.
    m_retiredBuildings.push_back(core::share(building));
    building->removeFromParent();

    GGameController* game = gameController();
    const auto place = core::adopt(new GBuildingNode(content::SContentRef(), m_hud.get(), game ? game->getSceneManager() : nullptr));
    place->setTemplateName(core::NameId("build_place"));
    playPart(place.get(), "break", "work");
    playCue(SoundCueIds::TreeFalling);
    place->setName(core::NameId(core::stringc(pointId).c_str()));
    place->setPosition(core::vector3df(at.x - entry->offsetX, at.y - entry->offsetY, at.z));
    place->init(this);
    m_buildings.push_back(place.get());
    if (!place->getParent())
        m_retiredBuildings.push_back(place);

    // Undoes what the order and completion did for a one-per-level kind: the direct pointer is
    // cleared and the entry is offered again. The panel shows it at the next refresh with the menu
    // open.
    if (isOnePerLevel(kind))
    {
        if (kind == BK_MILL)
            m_mill = nullptr;
        else if (kind == BK_MINE)
            m_mine = nullptr;
        else
            m_lumberCamp = nullptr;
        if (m_graph)
            m_graph.get()->*entry->offered = true;
    }
    if (kind != BK_FARM)
    {
        // The refund is truncated just as the payment was, so a price of 2.5 took 2 and returns 2.
        // Only the base price comes back, not what an upgrade cost.
        const core::vector3df price = m_configuration ? m_configuration.get()->*entry->price : core::vector3df();
        if (whole(price.x))
            addGold(whole(price.x));
        if (whole(price.y))
            addWood(whole(price.y));
        if (whole(price.z))
            addFood(whole(price.z));
        // Takes back the count completeBuilding added, so a refunded building is missing from the
        // figure the results scene receives. A demolished farm stays counted.
        --m_buildingsBuilt;
    }
}
} // namespace game
