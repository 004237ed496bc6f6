/*
 * Reads and changes the play scene's map objects, pickups, units and HUD for a level script.
 * Lookups are tested for null, so an absent thing gives a neutral answer such as false or 0, or a
 * skipped action. Enemies go through enemySender, which decides whether one may be sent at all.
 * applyFarmLimit and playerHasBegun are made for repeated calls and compare the scene with what
 * they remembered.
 */
#include "game/scripts/LevelScript.h"

#include "engine/core/Logger.h"
#include "engine/scene/TextNode.h"
#include "game/level/GraphMov.h"
#include "game/level/ObjectCastleNode.h"
#include "game/units/EnemyController.h"
#include "game/units/WarriorController.h"

using namespace ketra;

namespace game
{
bool QXLevelScript::standing(const GObjectNode* object)
{
    return object && object->isActive();
}

// Not the opposite of standing: for a missing object both answer false.
bool QXLevelScript::isCleared(u32 index) const
{
    GObjectNode* object = mapObject(index);
    return object && !object->isActive();
}

void QXLevelScript::switchOff(u32 index) const
{
    if (GObjectNode* object = mapObject(index))
        object->setActive(false);
}

bool QXLevelScript::isPickupGone(u32 index) const
{
    GResourceNode* item = pickup(index);
    return item && !item->isVisible();
}

void QXLevelScript::showPickup(u32 index) const
{
    if (GResourceNode* item = pickup(index))
        item->setVisible(true);
}

GEnemyController* QXLevelScript::enemySender(const char* kind)
{
    if (!scene)
        return nullptr;
    GEnemyController* enemies = scene->getEnemyController();
    if (!enemies)
    {
        warnOnce(std::string("the level has no enemy controller; no ") + kind + " comes");
        return nullptr;
    }
    // An enemy sent now would stand at its point beneath the results.
    return scene->areUnitsStopped() ? nullptr : enemies;
}

void QXLevelScript::ogreAt(s32 point)
{
    if (GEnemyController* enemies = enemySender("ogre"))
        enemies->addEnemyOfKind(point, core::stringc("ogre"));
}

// Without a scene or controller the count is 0, so a script waiting for the enemies to be gone
// moves straight on.
s32 QXLevelScript::enemyCount() const
{
    GEnemyController* enemies = scene ? scene->getEnemyController() : nullptr;
    return enemies ? enemies->getEnemyCount() : 0;
}

s32 QXLevelScript::warriorCount() const
{
    GWarriorController* warriors = scene ? scene->getWarriorController() : nullptr;
    return warriors ? warriors->getWarriorCount() : 0;
}

void QXLevelScript::playHud(const char* name, const char* state)
{
    if (scene::CBaseNode* node = hud(name))
        node->playState(core::NameId(state));
    else
        warnOnce(std::string("the HUD has no \"") + name + "\"");
}

void QXLevelScript::showHudPart(const char* name, const char* part, bool visible)
{
    if (scene::CBaseNode* node = hud(name, part))
        node->setVisible(visible);
    else
        warnOnce(std::string("the HUD has no \"") + name + "\"/\"" + part + "\"");
}

bool QXLevelScript::isHudVisible(const char* name) const
{
    scene::CBaseNode* node = hud(name);
    return node && node->isVisible();
}

void QXLevelScript::alignHintText(s32 alignment)
{
    if (auto* text = scene::nodeCast<scene::CTextNode>(hud("tutorial_list", "text")))
        text->setVerticalAlignment(alignment);
    else
        warnOnce("the HUD has no \"tutorial_list\"/\"text\"");
}

void QXLevelScript::applyFarmLimit(std::optional<s32>& seen, s32 limit)
{
    if (!scene)
        return;
    const s32 ordered = scene->getFarmsOrdered();
    // An empty seen lets the first call through, so the button is set even before a farm is
    // ordered. A changed limit alone has no effect while the count stays the same.
    if (seen && *seen == ordered)
        return;
    seen = ordered;
    // With a limit of 2 the button is offered at 0 or 1 orders and withdrawn at 2. It is set
    // before the refresh so that the menus are rebuilt from the new value.
    if (GGraphMov* graph = scene->getLevelGraph())
        graph->farmButton = ordered < limit;
    scene->refreshBuildMenus();
}

bool QXLevelScript::playerHasBegun()
{
    // The answer lags one call behind the discovery: if gold is 90 against a start of 100, this
    // call sets m_moveSeen and returns false, and the next returns true. A second call within the
    // same update would lose that delay.
    if (m_moveSeen || !scene)
    {
        m_begun = m_moveSeen;
        return m_begun;
    }
    const GGraphMov* graph = scene->getLevelGraph();
    // Negative start values count as 0; cast directly, -1 would become 4294967295 and never match
    // the stock.
    auto startOf = [](s32 start) { return static_cast<u32>(start > 0 ? start : 0); };
    const bool spent = graph && (scene->getFood() != startOf(graph->startFood) ||
                                 scene->getGold() != startOf(graph->startGold) ||
                                 scene->getWood() != startOf(graph->startWood));
    GObjectCastleNode* castle = scene->getCastle();
    const bool castleBusy = castle && (!castle->getOrders().empty() || !castle->getBuildingWorkers().empty() ||
                                       !castle->getFieldWorkers().empty());
    m_moveSeen = spent || castleBusy || warriorCount() > 0;
    return false;
}

void QXLevelScript::warnOnce(const std::string& what)
{
    // Texts are compared whole, so a message containing a changing number would be logged again
    // for each new value.
    for (const std::string& seen : m_warned)
        if (seen == what)
            return;
    m_warned.push_back(what);
    logLine(core::stringc(("Level script " + std::to_string(levelNumber) + ": " + what).c_str()), LOG_WARNING);
}
} // namespace game
