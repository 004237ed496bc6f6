/*
 * Turns orders into errands for the castle's workers. Placing an order checks its route and
 * appends a hidden record to m_orders; update() then confirms the records, hands the oldest
 * confirmed one to a worker at home and steps those under way. A worker usually passes from
 * WS_GOING_OUT through WS_WORKING to WS_GOING_HOME and WS_AT_HOME, and sits in m_buildingWorkers
 * or m_fieldWorkers according to his target. When a walk or a work time ends, the step method for
 * his list picks the next state. A worker who finishes can take the next confirmed order through
 * goToWork() without entering the castle.
 */
#include "game/level/ObjectCastleNode.h"

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/FarmNode.h"
#include "game/level/FieldNode.h"
#include "game/level/GraphMov.h"
#include "game/level/LumberCampNode.h"
#include "game/level/MapObjectKinds.h"
#include "game/level/MineNode.h"
#include "game/level/NodeParts.h"
#include "game/level/ResourceNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/ObjectBoxNode.h"
#include "game/objects/ObjectBridgeNode.h"
#include "game/objects/ObjectEggNode.h"
#include "game/objects/ObjectStoneButtonNode.h"
#include "game/objects/ObjectTeleportNode.h"
#include "game/objects/ObjectWellNode.h"
#include "game/level/NodeParts.h"
#include "game/level/ResourceNode.h"
#include "game/units/MainAltarNode.h"
#include "game/units/WarriorController.h"

using namespace ketra;

namespace game
{
namespace
{
// Reads a point id from the node's name, so names of nodes used this way have to be numbers. A
// null node gives 0.
s32 pointOfName(const scene::CBaseNode* node)
{
    return node ? core::parseInt(node->getName().getText().c_str()) : 0;
}

// Kinds of the sites that manage their own workers.
bool isSelfManagedSite(s32 kind)
{
    // These are the same kinds that siteWork() gives kEndlessWork. The two lists belong together:
    // a kind listed here but given a finite time would be ended by the timer in tickBuildingWork()
    // instead of by its site.
    switch (kind)
    {
    case MK_LAIR: case MK_ENT_BOSS: case MK_STATUE: case MK_WOOD_GATES: case MK_BIG_BRIDGE: case MK_STONE_BLOCK: case MK_STONE_BUTTON: case MK_AEROSTAT: case MK_CRYSTAL: return true;
    default: return false;
    }
}

// The object a worker serves when it manages its own workers, else null.
GObjectNode* selfManagedTarget(const GCastlePeopleNode* walker)
{
    // Gives null for pickups, for ordinary building sites and once targetBuilding has been
    // cleared, so callers have to ask before they overwrite the worker's target.
    GBuildingNode* target = walker ? walker->targetBuilding : nullptr;
    if (!target || walker->isPickup || !isSelfManagedSite(target->getKind()))
        return nullptr;
    return dynamic_cast<GObjectNode*>(target);
}


const f32 kWalkSpeed = 8.0f;
} // namespace

GObjectCastleNode::GObjectCastleNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_CASTLE))
{
}

GObjectCastleNode::~GObjectCastleNode()
{
    // Records are children of the castle as well as list entries, and dropRecord() undoes both.
    // Dropping from the end keeps the remaining indices valid.
    for (core::ref_array<GCastlePeopleNode>* list : {&m_orders, &m_buildingWorkers, &m_fieldWorkers})
        while (!list->empty())
            dropRecord(*list, list->size() - 1);
    // The button hangs under the level's "Scene" node, not under the castle, so it would outlive
    // the castle if it were not detached here.
    if (m_warriorButton)
        m_warriorButton->removeFromParent();
}

scene::CBaseNode* GObjectCastleNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

GGraphMov* GObjectCastleNode::graph() const
{
    return m_gameScene ? m_gameScene->getLevelGraph() : nullptr;
}

void GObjectCastleNode::refreshFigures()
{
    // First hides every figure, then shows one for each worker at home as far as the figures
    // reach: with 5 at home and 3 figures, 3 are shown. Must be called after each change of
    // m_workersAtHome.
    scene::CBaseNode* figures = templatePart(this, "workers");
    if (!figures)
        return;
    for (u32 i = 0; i < figures->getChildCount(); ++i)
        figures->getChild(i)->setVisible(false);
    for (u32 i = 0; i < m_workersAtHome && i < figures->getChildCount(); ++i)
        figures->getChild(i)->setVisible(true);
}

void GObjectCastleNode::init(GLevelServices* scene)
{
    m_workersAtHome = 1;
    m_workerCount = 1;
    if (auto* count = scene::nodeCast<scene::CTextNode>(templatePart(this, "workers_count_text")))
        count->setText(core::stringw(core::stringc(m_workersAtHome)));
    refreshFigures();
    m_gameScene = scene;
    m_kind = identity().kind;

    const s32 level = scene ? scene->getLevelNumber() : 1;
    // Levels 1 to 10 give stage 1, 11 to 30 stage 2, and from 31 on stage 3. The stage is also the
    // name of the child to show under "image", "hit" and "snow".
    m_castleStage = level >= 31 ? 3 : level >= 11 ? 2 : 1;
    const core::stringc stage(m_castleStage);
    if (scene::CBaseNode* image = templatePart(this, "image"))
    {
        if (scene::CBaseNode* look = image->findChild(core::NameId(stage.c_str()), 1))
            look->setVisible(true);
        // The look named "1" is hidden for the higher stages, as it would otherwise show together
        // with the look of the stage.
        if (m_castleStage > 1)
            if (scene::CBaseNode* first = image->findChild(core::NameId("1"), 1))
                first->setVisible(false);
    }
    if (scene::CBaseNode* hit = templatePart(this, "hit"))
        if (scene::CBaseNode* look = hit->findChild(core::NameId(stage.c_str()), 1))
            look->setVisible(true);
    // The third castle carries its worker and warrior figures 20 units less in y than the other
    // stages.
    if (m_castleStage == 3)
        for (const char* name : {"workers", "warriors"})
            if (scene::CBaseNode* node = templatePart(this, name))
                node->setPosition(node->getPosition() - core::vector3df(0, 20, 0));

    scene::CBaseNode* levelRoot = scene ? scene->getSceneNode()->findChild(core::NameId("Scene"), 1) : nullptr;
    // Made once and kept over a repeated init(). It starts hidden, and setSelected() is what shows
    // it.
    if (!m_warriorButton && levelRoot)
    {
        m_warriorButton = core::adopt(
            new scene::CButtonNode(content::SContentRef(), levelRoot, scene->getSceneNode()->getSceneManager()));
        m_pointId = pointOfName(this);
        core::vector3df at = getPosition() + core::vector3df(160, 70, 0);
        at.z = 100;
        m_warriorButton->setPosition(at);
        m_warriorButton->setTemplateName(core::NameId("warrior_button"));
        m_warriorButton->setName(core::NameId("add_warrior"));
        m_warriorButton->setVisible(false);
    }
    m_pointId = pointOfName(this);
    m_warriorsShown = 0;
    // Snow depends on the level and not on the stage: level 40 has it, level 41 does not, though
    // both use castle stage 3.
    if (level >= 31 && level <= 40)
        if (scene::CBaseNode* snow = templatePart(this, "snow"))
        {
            snow->setVisible(true);
            if (scene::CBaseNode* look = snow->findChild(core::NameId(stage.c_str()), 1))
                look->setVisible(true);
        }
}

void GObjectCastleNode::setSelected(bool on)
{
    // Until m_warriorsShown is set, selecting the castle leaves the button alone; init() puts it
    // back to 0.
    if (!m_warriorsShown || !m_warriorButton || !m_gameScene)
        return;
    const GWarriorController* warriors = m_gameScene->getWarriorController();
    // The stage is the number of warriors at which the button stops reacting: at stage 2 it
    // follows the selection with 0 or 1 warriors and is left as it stands with 2.
    if ((warriors ? warriors->getWarriorCount() : 0) != m_castleStage)
        m_warriorButton->setVisible(on);
}

void GObjectCastleNode::setFocused(bool focused)
{
    showPart(this, "hit", focused);
}

void GObjectCastleNode::addWorker()
{
    // The new worker is already inside, so both counts rise. addWorkerFromBuilding() raises the
    // total alone, because its worker still has to walk home and is counted in on arrival.
    ++m_workerCount;
    ++m_workersAtHome;
    refreshFigures();
}

// Builds a visible worker as a child of the castle, with neither route, speed nor state; the
// caller sets these and then puts him into one of the two lists with core::adopt, which takes over
// the reference that new created.
GCastlePeopleNode* GObjectCastleNode::makeWalker(GBuildingNode* building, GBuildingNode* field, s32 kind)
{
    auto* walker = new GCastlePeopleNode(content::SContentRef(), this, getSceneManager());
    walker->setTemplateName(core::NameId("worker"));
    if (scene::CBaseNode* timing = templatePart(walker, "timing"))
    {
        auto* control = scene::nodeCast<scene::CControlNode>(timing);
        // "timing" may be a control node with a template of its own or a plain node, and "full" is
        // looked up accordingly.
        scene::CBaseNode* full = control ? templatePart(control, "full") : timing->findChild(core::NameId("full"), 1);
        walker->barFill = scene::nodeCast<scene::CSpriteNode>(full);
        // The full size is remembered now, because advanceBar() shrinks the bar itself and needs
        // an unchanged size to scale from.
        if (walker->barFill)
            walker->barSize = walker->barFill->getBounds();
    }
    walker->setPathOffset(getPosition());
    walker->setAnimationPrefix(core::stringc());
    walker->targetBuilding = building;
    walker->targetField = field;
    walker->orderKind = kind;
    walker->heldBy = nullptr;
    walker->setPosition(core::vector3df(0, 0, 100));
    walker->setVisible(true);
    walker->setCanBeHit(false);
    return walker;
}

void GObjectCastleNode::addWorkerFromBuilding(GBuildingNode* building)
{
    if (!building)
        return;
    playCue(SoundCueIds::AddWorker);
    ++m_workerCount;
    GCastlePeopleNode* walker = makeWalker(building, nullptr, building->getKind());
    // The worker starts at the building's point and walks to the castle without any order. Being
    // in WS_GOING_HOME from the start, he goes through the usual end of a building job and becomes
    // a worker at home there.
    walker->moveTo(building->getPointId(), m_pointId, graph(), core::vector3df());
    walker->setSpeed(kWalkSpeed);
    walker->state = WS_GOING_HOME;
    m_buildingWorkers.push_back(core::adopt(walker));
}

void GObjectCastleNode::showWarriorTraining(s32 n, bool fast)
{
    scene::CBaseNode* warriors = templatePart(this, "warriors");
    // The figures are named "0" to "3"; other numbers are ignored.
    if (n < 0 || n > 3 || !warriors)
        return;
    scene::CBaseNode* figure = warriors->findChild(core::NameId(core::stringc(n).c_str()), 1);
    if (!figure)
        return;
    if (scene::CBaseNode* timing = figure->findChild(core::NameId("timing"), 1))
        timing->playState(core::NameId(fast ? "work_fast" : "work"));
    figure->setVisible(true);
}

void GObjectCastleNode::hideWarriorFigure(s32 n)
{
    scene::CBaseNode* warriors = templatePart(this, "warriors");
    if (n < 0 || n > 3 || !warriors)
        return;
    if (scene::CBaseNode* figure = warriors->findChild(core::NameId(core::stringc(n).c_str()), 1))
        figure->setVisible(false);
}

void GObjectCastleNode::lineUpWorkers()
{
    // The first figure stands at (50, 100, 100) from the castle, and each further one is moved by
    // (10, 10, 1), so the third is at (70, 120, 102). m_workersAtHome is left as it is, since
    // these figures are a display and not workers sent out.
    core::vector3df offset(50, 100, 100);
    for (u32 i = 0; i < m_workersAtHome; ++i)
    {
        auto* walker = new GCastlePeopleNode(content::SContentRef(), this, getSceneManager());
        walker->setTemplateName(core::NameId("worker"));
        walker->setPathOffset(getPosition());
        walker->placeAt(getPosition() + offset);
        walker->setVisible(true);
        // Lined-up figures are no workers coming home: the update must not
        // count them in a second time.
        walker->state = WS_LINED_UP;
        m_buildingWorkers.push_back(core::adopt(walker));
        offset += core::vector3df(10, 10, 1);
        logLine(core::stringc(static_cast<s32>(offset.x)), LOG_INFO);
    }
    showPart(this, "workers", false);
}

// ---- update -----------------------------------------------------------------

bool GObjectCastleNode::update(u32 elapsedMs)
{
    // Confirming comes first, because dispatch() takes confirmed records only. An order placed
    // since the last update can thus be confirmed, given to a worker at home and started on its
    // way in one update. The building list is stepped before the field list, so a worker who
    // changes from a building to a field job may be stepped a second time in the same update.
    confirmOrders();
    dispatch();
    stepWalkers(m_buildingWorkers, true, elapsedMs);
    stepWalkers(m_fieldWorkers, false, elapsedMs);
    return true;
}

void GObjectCastleNode::stepWalkers(core::ref_array<GCastlePeopleNode>& walkers, bool building, u32 ms)
{
    const GGraphMov* levelGraph = graph();
    // The factor speeds up work, not walking: with factor 2, an update of 16 ms adds 32 ms of work
    // while walkers still move by 16 ms.
    const s32 factor = levelGraph ? levelGraph->workSpeedFactor : 1;
    // Runs from the end, because a step may drop the current worker or move him to the other list.
    // Entries appended meanwhile wait for the next update, and the size check below covers a list
    // that shrank by more than the current entry.
    for (u32 i = walkers.size(); i > 0; --i)
    {
        if (i > walkers.size())
            continue;
        // Looks ahead in the direction of the loop, towards lower indices. The condition keeps the
        // index from running below zero: when i is one more than the distance, the entry fetched
        // is 0.
        if (i > GPeopleNode::kStepFetchAhead)
            walkers[i - 1 - GPeopleNode::kStepFetchAhead]->fetchStepLines();
        GCastlePeopleNode* walker = walkers[i - 1];
        showPart(walker, "aura", factor != 1);
        bool goOn = true;
        switch (walker->state)
        {
        case WS_AT_HOME:
            // A worker who came home in an earlier step is counted in here and can be dispatched
            // from the next update on. His node may be gone after the drop, hence the continue.
            dropRecord(walkers, i - 1);
            ++m_workersAtHome;
            refreshFigures();
            continue;
        case WS_GOING_OUT:
        case WS_GOING_HOME: goOn = walker->update(ms); break;
        case WS_WORKING:
            goOn = building ? tickBuildingWork(walker, ms * static_cast<u32>(factor))
                            : tickFieldWork(walker, ms * static_cast<u32>(factor));
            break;
        case WS_HELD: goOn = updateHeldWorker(walker); break;
        // Lined-up figures end here and stay where they were placed.
        default: continue;
        }
        // False means that the walk or the work time of the current state has ended. Held workers
        // do not get here, as updateHeldWorker() returns true in both of its branches.
        if (!goOn)
            building ? stepBuildingJob(walker) : stepFieldJob(walker);
    }
}

// ---- orders -------------------------------------------------------------------

core::vector3df GObjectCastleNode::orderPrice(s32 orderKind)
{
    // The parts are gold in x, wood in y and food in z: a dam costs 6 food, a dam tree 3 gold.
    // confirmOrders() checks and takes this price; kinds not listed cost nothing at that moment.
    switch (orderKind)
    {
    case MK_DAM: return core::vector3df(0, 0, 6);
    case MK_DAM_TREE: return core::vector3df(3, 0, 0);
    case MK_EGG: return core::vector3df(0, 0, 3);
    case BK_BRIDGE: return core::vector3df(0, 5, 0);
    case BK_BOX: return core::vector3df(0, 0, 3);
    case BK_MAIN_ALTAR:
    case MK_TELEPORT: return core::vector3df(0, 3, 0);
    default: return core::vector3df();
    }
}

void GObjectCastleNode::placeOrder(GBuildingNode* target, s32 kind, bool building, bool pickup, s32 pointId)
{
    if (!target)
        return;
    auto* record = new GCastlePeopleNode(content::SContentRef(), this, getSceneManager());
    record->setTemplateName(core::NameId("worker"));
    // Exactly one of the two targets is set. The rest of the class tells a building job from a
    // field job by which one it is, and it decides the list the worker goes into.
    record->targetBuilding = building ? target : nullptr;
    record->targetField = building ? nullptr : target;
    record->orderKind = kind;
    record->isPickup = pickup;
    record->setVisible(false);
    record->pending = true;
    record->blocked = false;

    // Every point of the route but the target's own, the castle's included.
    if (m_gameScene && graph())
    {
        // Index 0 is the target, which is left out because it would itself count as an obstacle.
        // For target 9 and castle 1, a route 9, 5, 1 is tested at 1 and then at 5, so the hint
        // appears at the obstacle nearest to the castle. At one point, pickups are tested before
        // map objects.
        const core::array<s32> route = graph()->findPathIds(m_pointId, pointId);
        for (u32 i = route.size(); i > 1 && !record->blocked; --i)
        {
            const s32 point = route[i - 1];
            for (GResourceNode* item : m_gameScene->getPickups())
                if (!record->blocked && item->getPointId() == point && item->isVisible())
                {
                    record->blocked = true;
                    item->showHint();
                }
            for (GObjectNode* object : m_gameScene->getMapObjects())
                if (!record->blocked && object->getPointId() == point && object->isActive())
                {
                    record->blocked = true;
                    object->showHint();
                }
        }
    }
    // A blocked order is stored as well: the next confirmOrders() resets its target and drops it.
    // Appending keeps the list in order of age, which oldestConfirmed() relies on.
    m_orders.push_back(core::adopt(record));
}

void GObjectCastleNode::orderWork(GBuildingNode* target, s32 kind)
{
    // Building targets pass their own point id, while harvests and pickups take theirs from the
    // node's name. A null target makes placeOrder() return without a record.
    placeOrder(target, kind, true, false, target ? target->getPointId() : 0);
}

s32 GObjectCastleNode::pendingOrdersFor(const GBuildingNode* target) const
{
    s32 count = 0;
    // Confirmed orders are left out, as their markers already show at the target. Building orders
    // do not count either, since the comparison is with targetField.
    for (const GCastlePeopleNode* record : m_orders)
        if (record->pending && record->targetField == target)
            ++count;
    return count;
}

bool GObjectCastleNode::orderHarvest(GBuildingNode* field, s32 kind)
{
    // Orders placed in this tick show their markers only when confirmed:
    // they count as promised workers here, so one tick never sends more
    // harvesters than the field has harvests.
    if (auto* harvest = scene::nodeCast<GFieldNode>(field))
        if (!harvest->canTakeWorker(pendingOrdersFor(field)))
            return false;
    placeOrder(field, kind, false, false, pointOfName(field));
    // True says that an order was recorded, not that it will be carried out: it may still be
    // blocked and dropped at the next update.
    return field != nullptr;
}

bool GObjectCastleNode::orderPickup(GBuildingNode* item, s32 kind)
{
    // One fetch per item, even for two presses before the claim shows.
    if (auto* pickup = scene::nodeCast<GResourceNode>(item))
        if (!pickup->isUnclaimed() || !pickup->isVisible() || pendingOrdersFor(item) > 0)
            return false;
    placeOrder(item, kind, false, true, pointOfName(item));
    return item != nullptr;
}

void GObjectCastleNode::dropRecord(core::ref_array<GCastlePeopleNode>& list, u32 index)
{
    // The local reference keeps the node alive while it is detached. After this call, raw pointers
    // to the record must not be used unless something else holds it.
    const auto record = list.take(index);
    record->removeFromParent();
}

void GObjectCastleNode::confirmOrders()
{
    // Walking from the end lets records be dropped on the way. It also means that the latest order
    // is charged first: with 3 food in stock and two orders for boxes at 3 food each, the one
    // placed last is confirmed and the other refused.
    for (u32 i = m_orders.size(); i > 0; --i)
    {
        GCastlePeopleNode* record = m_orders[i - 1];
        if (!record->pending)
            continue;
        GBuildingNode* building = record->targetBuilding;
        if (record->blocked)
        {
            if (building)
            {
                building->showWorkerMarkers(false);
                building->setEnabled(true);
                building->setCanBeHit(true);
                // No price has been taken at the castle for a blocked order, so money goes back
                // just for a target whose kind is still BK_NONE, a place without a building.
                if (building->getKind() == BK_NONE && m_gameScene)
                    m_gameScene->refundOrder(building, record->orderKind);
            }
            else if (record->targetField)
                record->targetField->showWorkerMarkers(false);
            dropRecord(m_orders, i - 1);
            continue;
        }
        const core::vector3df price = building ? orderPrice(record->orderKind) : core::vector3df();
        // A stock that equals the price is enough. Field and pickup orders have no price and skip
        // this test.
        if (building && m_gameScene &&
            (price.x > static_cast<f32>(m_gameScene->getGold()) || price.y > static_cast<f32>(m_gameScene->getWood()) ||
             price.z > static_cast<f32>(m_gameScene->getFood())))
        {
            // An earlier order of the same tick took what this one needs:
            // it is refused instead of overdrawing the stock.
            logLine(core::stringc("order refused, the stock does not cover its price: ") +
                        building->getName().getText(),
                    LOG_WARNING);
            building->releaseWorkerMarker();
            building->setEnabled(true);
            building->setCanBeHit(true);
            dropRecord(m_orders, i - 1);
            continue;
        }
        // From here on dispatch() and goToWork() may pick the record. Marker and payment follow in
        // the same pass, so no worker leaves for an order that has not been paid.
        record->pending = false;
        if (record->targetField)
            record->targetField->showWorkerMarkers(true);
        if (building)
        {
            building->showWorkerMarkers(true);
            if (m_gameScene)
            {
                if (price.z > 0)
                    m_gameScene->spendFood(static_cast<u32>(price.z));
                if (price.x > 0)
                    m_gameScene->spendGold(static_cast<u32>(price.x));
                if (price.y > 0)
                    m_gameScene->spendWood(static_cast<u32>(price.y));
            }
        }
    }
}

s32 GObjectCastleNode::oldestConfirmed() const
{
    // The list is in order of placing, so the first record that is no longer pending is the oldest
    // one. Returns -1 when there is none.
    for (u32 i = 0; i < m_orders.size(); ++i)
        if (!m_orders[i]->pending)
            return static_cast<s32>(i);
    return -1;
}

void GObjectCastleNode::dispatch()
{
    // Sends out at most one worker per update; with several orders and workers ready, they leave
    // the castle on successive updates.
    if (m_workersAtHome == 0)
        return;
    const s32 index = oldestConfirmed();
    if (index < 0)
        return;
    GCastlePeopleNode* record = m_orders[static_cast<u32>(index)];
    if (record->targetBuilding || record->targetField)
    {
        --m_workersAtHome;
        refreshFigures();
        GCastlePeopleNode* walker = makeWalker(record->targetBuilding, record->targetField, record->orderKind);
        if (GBuildingNode* target = record->targetBuilding)
        {
            // The place is taken when the worker is sent, not on arrival, and serves as the offset
            // of his route's end, so he walks to his own spot at the site.
            const core::vector3df place = target->takeWorkPosition();
            walker->moveTo(m_pointId, target->getPointId(), graph(), place);
            walker->workPlace = target->getWorkPlaceName();
            walker->setWorkSlot(target->getWorkerCount());
            m_buildingWorkers.push_back(core::adopt(walker));
        }
        else if (!record->isPickup)
        {
            GBuildingNode* field = record->targetField;
            const core::vector3df place = field->takeWorkPosition();
            walker->workPlace = field->getWorkPlaceName();
            walker->moveTo(m_pointId, pointOfName(field), graph(), place);
            walker->isPickup = false;
            m_fieldWorkers.push_back(core::adopt(walker));
        }
        else
        {
            // A pickup has no work place: the worker walks to the point itself.
            walker->moveTo(m_pointId, pointOfName(record->targetField), graph(), core::vector3df());
            walker->isPickup = true;
            m_fieldWorkers.push_back(core::adopt(walker));
        }
        walker->setSpeed(kWalkSpeed);
        walker->state = WS_GOING_OUT;
    }
    // Everything the worker needs has been copied to him, so the record can go. goToWork() ends in
    // the same way.
    dropRecord(m_orders, static_cast<u32>(index));
}

void GObjectCastleNode::moveBetween(GCastlePeopleNode* walker, bool toBuilding)
{
    // Called while stepWalkers() may be running over the list the worker leaves, which is why that
    // loop counts down and checks its index again. A worker who is not in the expected list is
    // left alone.
    core::ref_array<GCastlePeopleNode>& from = toBuilding ? m_fieldWorkers : m_buildingWorkers;
    core::ref_array<GCastlePeopleNode>& to = toBuilding ? m_buildingWorkers : m_fieldWorkers;
    for (u32 i = 0; i < from.size(); ++i)
        if (from[i] == walker)
        {
            to.push_back(from.take(i));
            return;
        }
}

// Gives a worker who is already outside the oldest confirmed order. Callers have set him on his
// way home first, so without an order he simply keeps walking. m_workersAtHome does not change, as
// he neither came in nor went out.
void GObjectCastleNode::goToWork(GCastlePeopleNode* walker)
{
    logLine("go to work", LOG_INFO);
    const s32 index = oldestConfirmed();
    if (index < 0 || !walker)
        return;
    GCastlePeopleNode* record = m_orders[static_cast<u32>(index)];
    // Read before the targets are overwritten, because it tells which list he is in now.
    const bool wasOnField = walker->targetField != nullptr;
    walker->setAnimationPrefix(core::stringc());
    walker->heldBy = nullptr;
    walker->orderKind = record->orderKind;
    // Traces of the last delivery are cleared; a leftover carrying flag would let deliver() credit
    // a load he does not have.
    walker->deliveryStage = 0;
    walker->carrying = false;
    if (GBuildingNode* target = record->targetBuilding)
    {
        walker->targetBuilding = target;
        walker->targetField = nullptr;
        walker->moveTo(walker->getStartId(), target->getPointId(), graph(), target->takeWorkPosition());
        walker->workPlace = target->getWorkPlaceName();
        walker->setWorkSlot(target->getWorkerCount());
        // The lists have to follow the target, since stepWalkers() picks the job steps by list and
        // not by worker.
        if (wasOnField)
            moveBetween(walker, true);
    }
    else if (GBuildingNode* field = record->targetField)
    {
        walker->targetField = field;
        walker->targetBuilding = nullptr;
        walker->isPickup = record->isPickup;
        if (record->isPickup)
        {
            logLine("go to work/// field!=0 res!=0", LOG_INFO);
            walker->moveTo(walker->getStartId(), pointOfName(field), graph(), core::vector3df());
        }
        else
        {
            walker->moveTo(walker->getStartId(), pointOfName(field), graph(), field->takeWorkPosition());
            walker->workPlace = field->getWorkPlaceName();
        }
        if (!wasOnField)
            moveBetween(walker, false);
    }
    walker->setSpeed(kWalkSpeed);
    walker->state = WS_GOING_OUT;
    dropRecord(m_orders, static_cast<u32>(index));
}

void GObjectCastleNode::cancelLastOrder()
{
    if (m_orders.empty())
        return;
    // The newest order still waiting is the one taken back. Orders already given to a worker have
    // left m_orders and are not touched.
    GCastlePeopleNode* record = m_orders[m_orders.size() - 1];
    if (GBuildingNode* target = record->targetBuilding)
    {
        target->setEnabled(true);
        target->setCanBeHit(true);
        if (record->pending)
        {
            // Not confirmed yet: no marker was shown and no price taken at
            // the castle; only what the build menu paid comes back.
            if (m_gameScene && GLevelServices::isPrepaidOrder(record->orderKind))
                m_gameScene->refundOrder(target, record->orderKind);
        }
        else
        {
            target->releaseWorkerMarker();
            if (m_gameScene)
                m_gameScene->refundOrder(target, record->orderKind);
        }
    }
    else if (record->targetField && !record->pending)
        record->targetField->releaseWorkerMarker();
    dropRecord(m_orders, m_orders.size() - 1);
}

void GObjectCastleNode::cancelFieldOrders(s32 pointId)
{
    // The waiting orders go first: sendWorkerHome() below ends in goToWork(), which could
    // otherwise give the recalled worker another order for the same field. Pickups at the point
    // are left alone.
    for (u32 i = m_orders.size(); i > 0; --i)
    {
        GCastlePeopleNode* record = m_orders[i - 1];
        if (record->targetField && !record->isPickup && record->targetField->getPointId() == pointId)
        {
            // A confirmed order promised the field a worker: the promise
            // goes with the order.
            if (!record->pending)
                record->targetField->releaseWorkerMarker();
            dropRecord(m_orders, i - 1);
        }
    }
    for (u32 i = m_fieldWorkers.size(); i > 0; --i)
    {
        // Sending one worker home can move him to the building list, so the index is checked
        // against the current size.
        if (i > m_fieldWorkers.size())
            continue;
        GCastlePeopleNode* walker = m_fieldWorkers[i - 1];
        if (!walker->isPickup && walker->targetField && walker->targetField->getPointId() == pointId)
            sendWorkerHome(walker);
    }
}

void GObjectCastleNode::cancelBuildingOrders(s32 pointId)
{
    // As with fields, orders are dropped before workers are recalled, so that a recalled worker
    // cannot pick one of them up again. Dropping changes nothing at the target; markers and
    // refunds are handled just for workers still on their way, through giveJobBack().
    for (u32 i = m_orders.size(); i > 0; --i)
    {
        GCastlePeopleNode* record = m_orders[i - 1];
        if (record->targetBuilding && record->targetBuilding->getPointId() == pointId)
            dropRecord(m_orders, i - 1);
    }
    for (u32 i = m_buildingWorkers.size(); i > 0; --i)
    {
        if (i > m_buildingWorkers.size())
            continue;
        GCastlePeopleNode* walker = m_buildingWorkers[i - 1];
        if (walker->targetBuilding && walker->targetBuilding->getPointId() == pointId)
            sendWorkerHome(walker);
    }
}

void GObjectCastleNode::giveJobBack(GCastlePeopleNode* walker)
{
    // The worker must have a target building. Callers use this while he is still on his way out,
    // so no work has been done and the whole order is undone.
    GBuildingNode* target = walker->targetBuilding;
    target->showWorkerMarkers(false);
    target->setEnabled(true);
    target->setCanBeHit(true);
    if (m_gameScene)
        m_gameScene->refundOrder(target, walker->orderKind);
}

void GObjectCastleNode::leaveField(GCastlePeopleNode* walker)
{
    // A harvester called off on his way or at work gives his place and his
    // marker back, and a woodcutter's chips stop.
    auto* field = scene::nodeCast<GFieldNode>(walker->targetField);
    // The state tells whether he still holds a place in the field, so this has to be called before
    // the caller sets WS_GOING_HOME.
    if (!field || (walker->state != WS_GOING_OUT && walker->state != WS_WORKING))
        return;
    field->leaveWorkPlace();
    if (walker->orderKind == RK_WOOD)
        field->showChopEffect(walker->getTargetOffset(), false);
}

void GObjectCastleNode::walkHome(GCastlePeopleNode* walker)
{
    walker->setAnimationPrefix(core::stringc());
    showPart(walker, "timing", false);
    // Changes the route and the look but not the state; both callers set WS_GOING_HOME just
    // before.
    walker->reroute(m_pointId, graph(), core::vector3df());
}

void GObjectCastleNode::sendWorkerHome(GCastlePeopleNode* walker)
{
    // Workers already on their way home or held at an object are not recalled a second time.
    if (!walker || walker->state == WS_GOING_HOME || walker->state == WS_HELD)
        return;
    walker->stopWorkSound();
    if (walker->targetField && walker->isPickup)
    {
        if (auto* item = scene::nodeCast<scene::CControlNode>(walker->targetField))
        {
            showPart(item, "g1", false);
            playPart(item, "n1", "open");
        }
        playCue(SoundCueIds::DeleteTarget);
    }
    else if (walker->targetField)
        leaveField(walker);
    else if (GBuildingNode* target = walker->targetBuilding)
    {
        if (!isSelfManagedSite(target->getKind()))
        {
            // A construction or repair under way goes on to its end.
            if (walker->state == WS_WORKING)
                return;
            if (walker->state == WS_GOING_OUT)
                giveJobBack(walker);
        }
    }
    // The order matters. The site is told after the state has changed, and goToWork() comes last
    // because it overwrites targetBuilding, which selfManagedTarget() still needs.
    walker->state = WS_GOING_HOME;
    walkHome(walker);
    if (GObjectNode* site = selfManagedTarget(walker))
        site->onWorkerLeft(walker);
    goToWork(walker);
}

void GObjectCastleNode::onWorkerHit(GCastlePeopleNode* walker)
{
    if (!walker)
        return;
    scene::CBaseNode* health = templatePart(walker, "health");
    // A visible "health" part marks a worker who has been hit already; further hits have no effect
    // on him.
    if (health && health->isVisible())
        return;
    if (walker->state == WS_GOING_HOME || walker->state == WS_HELD)
    {
        if (health)
            health->setVisible(true);
        playCue(SoundCueIds::Scary);
        // Stage 1 means a load on its way to a processing building. Back at stage 0 he carries it
        // straight to the castle, where deliver() credits 1 instead of the building's amount. The
        // fled flag stays unset here, so the load still counts.
        if (walker->deliveryStage == 1)
        {
            walker->deliveryStage = 0;
            walker->reroute(m_pointId, graph(), core::vector3df());
        }
        return;
    }
    // The flag makes deliver() credit nothing when he gets home. It is taken back below for a
    // worker busy on an ordinary site, who goes on working.
    walker->fled = true;
    walker->stopWorkSound();
    if (walker->targetField && walker->isPickup)
    {
        if (walker->targetField->getKind() == MK_EGG)
            walker->targetField->releaseWorkerMarker();
        else if (auto* item = scene::nodeCast<scene::CControlNode>(walker->targetField))
        {
            showPart(item, "g1", false);
            playPart(item, "n1", "open");
        }
        playCue(SoundCueIds::DeleteTarget);
    }
    else if (walker->targetField)
        leaveField(walker);
    else if (GBuildingNode* target = walker->targetBuilding)
    {
        if (!isSelfManagedSite(target->getKind()))
        {
            if (walker->state == WS_WORKING)
            {
                walker->fled = false;
                return;
            }
            if (walker->state == WS_GOING_OUT)
            {
                // He had not begun, so the job returns to the map with its refund, and the level
                // is told that the order was called off.
                giveJobBack(walker);
                if (m_gameScene)
                    m_gameScene->tellOrderCalledOff(target);
            }
        }
    }
    playCue(SoundCueIds::Scary);
    // Unlike sendWorkerHome(), this does not offer him the next order: a worker who was hit walks
    // all the way home.
    walker->state = WS_GOING_HOME;
    walkHome(walker);
    if (GObjectNode* site = selfManagedTarget(walker))
        site->onWorkerLeft(walker);
    if (health)
        health->setVisible(true);
}

void GObjectCastleNode::holdWorkerAtObject(GCastlePeopleNode* walker, GObjectNode* object)
{
    // Only a worker on his way home can be held. WS_GOING_HOME is therefore the one state saved,
    // and the state updateHeldWorker() brings back.
    if (!walker || !object || walker->state != WS_GOING_HOME)
        return;
    walker->savedState = WS_GOING_HOME;
    walker->state = WS_HELD;
    walker->placeAt(object->takeWorkPosition());
    walker->heldBy = object;
    walker->playStaticAnimation();
}

bool GObjectCastleNode::updateHeldWorker(GCastlePeopleNode* walker)
{
    // The hold lasts as long as the object is active. Once it is inactive, or no object is set, he
    // gets his saved state and a new route; he starts walking at the next update.
    if (walker->heldBy && walker->heldBy->isActive())
        return true;
    walker->state = walker->savedState;
    walker->setAnimationPrefix(core::stringc());
    walker->reroute(m_pointId, graph(), core::vector3df());
    return true;
}

// ---- job steps ------------------------------------------------------------------

namespace
{
// Work time of a site that releases its workers itself.
const u32 kEndlessWork = 900000;

// Sites that show their own progress instead of the walker's bar.
bool showsOwnProgress(s32 kind)
{
    // Differs from isSelfManagedSite() by MK_AEROSTAT, which is missing here, so a worker there
    // has his own "timing" part shown.
    switch (kind)
    {
    case MK_LAIR: case MK_ENT_BOSS: case MK_STATUE: case MK_WOOD_GATES: case MK_BIG_BRIDGE: case MK_STONE_BLOCK: case MK_STONE_BUTTON: case MK_CRYSTAL: return true;
    default: return false;
    }
}

// What a building job does when its worker arrives: the work sound (none
// when null) and how long the work lasts.
struct SSiteWork
{
    const char* sound;
    u32 durationMs;
};

SSiteWork siteWork(s32 kind)
{
    // Times are in milliseconds of work, so the graph's speed factor shortens them: 10000 takes 10
    // seconds at factor 1 and 5 at factor 2. Ordinary buildings fall under the default of 3
    // seconds.
    switch (kind)
    {
    case MK_DAM: case MK_EGG: case MK_TELEPORT: return {"Hammer_Stone", 10000};
    case MK_DAM_TREE: case BK_BRIDGE: return {"Hammer_Wood", 10000};
    case MK_AEROSTAT: return {nullptr, kEndlessWork};
    case MK_LAIR: case MK_ENT_BOSS: case MK_CRYSTAL: case MK_STATUE: case MK_BIG_BRIDGE: return {"Hammer_Stone", kEndlessWork};
    case MK_WOOD_GATES: return {"Hammer_Wood", kEndlessWork};
    case MK_STONE_BLOCK: case MK_STONE_BUTTON: return {nullptr, kEndlessWork};
    case BK_WELL: return {"Hammer_Wood", 3000};
    default: return {"Hammer_Stone", 3000};
    }
}
} // namespace

void GObjectCastleNode::startWorkSound(GCastlePeopleNode* walker, const char* cue)
{
    // The old sound is stopped before its reference is replaced; afterwards nothing here could
    // reach it. Without a device or sound manager, workSound becomes null.
    walker->stopWorkSound();
    CKetraDevice* device = getDevice();
    audio::CSoundManager* sounds = device ? device->getSoundManager() : nullptr;
    walker->workSound = core::share(sounds ? sounds->play(core::NameId(cue), false, 0) : nullptr);
}

void GObjectCastleNode::startWorkTimer(u32 durationMs, GCastlePeopleNode* walker)
{
    walker->workElapsed = 0;
    walker->workDuration = durationMs;
    if (!showsOwnProgress(walker->orderKind))
        showPart(walker, "timing", true);
}

void GObjectCastleNode::advanceBar(GCastlePeopleNode* walker)
{
    // Without a duration there is no share to show, and the division below would be by zero.
    if (!walker->barFill || walker->workDuration == 0)
        return;
    const f32 ratio = static_cast<f32>(walker->workElapsed) / static_cast<f32>(walker->workDuration);
    // Scales the remembered full width, not the current one, so the steps do not multiply up: 750
    // of 3000 ms gives a quarter, or 10 units of a bar 40 wide.
    walker->barFill->setBounds(core::vector3df(walker->barSize.x * ratio, walker->barSize.y, walker->barSize.z));
    walker->barFill->updateAbsoluteTransformation();
}

bool GObjectCastleNode::tickBuildingWork(GCastlePeopleNode* walker, u32 ms)
{
    // A worker on a stone button stands there for the whole time; the
    // other sites let their workers go themselves.
    if (walker->workDuration == kEndlessWork && walker->orderKind != MK_STONE_BUTTON)
        return true;
    walker->workElapsed += ms;
    advanceBar(walker);
    // Holds on each tick past the middle, so showHalfBuilt() is called repeatedly: for 10000 ms,
    // from 5001 ms of work until the end.
    if (walker->workElapsed > walker->workDuration / 2 && walker->targetBuilding)
        walker->targetBuilding->showHalfBuilt();
    // Returning false makes stepWalkers() go on to finishSiteWork() in the same update.
    if (walker->workElapsed >= walker->workDuration)
    {
        showPart(walker, "timing", false);
        return false;
    }
    return true;
}

bool GObjectCastleNode::tickFieldWork(GCastlePeopleNode* walker, u32 ms)
{
    walker->workElapsed += ms;
    advanceBar(walker);
    if (walker->workElapsed >= walker->workDuration)
    {
        showPart(walker, "timing", false);
        return false;
    }
    return true;
}

void GObjectCastleNode::arriveAtSite(GCastlePeopleNode* walker)
{
    walker->state = WS_WORKING;
    // The general working look comes first; the cases below replace it for sites with a look of
    // their own and play the animation again.
    walker->setAnimationPrefix(core::stringc("work_"));
    if (!walker->workPlace.empty())
        walker->setDirectionName(walker->workPlace);
    walker->playAnimation();
    GBuildingNode* target = walker->targetBuilding;
    if (target)
        target->onWorkStarted();
    const s32 kind = walker->orderKind;
    const SSiteWork work = siteWork(kind);
    if (work.sound)
        startWorkSound(walker, work.sound);
    startWorkTimer(work.durationMs, walker);
    switch (kind)
    {
    case MK_DAM:
    case MK_DAM_TREE:
    case MK_EGG:
        // The obstacle shows the work on it.
        playPart(target, "dust", "work");
        playPart(target, "effect", "work");
        playPart(target, "full", "work");
        showPart(target, "hit", false);
        break;
    case MK_AEROSTAT:
        if (target)
            target->playState(core::NameId("up1"));
        break;
    case MK_STONE_BLOCK:
        walker->setAnimationPrefix(core::stringc("push_"));
        walker->playAnimation();
        break;
    case MK_STONE_BUTTON:
        walker->setAnimationPrefix(core::stringc("static"));
        walker->setDirectionName(core::stringc());
        walker->playAnimation();
        break;
    case BK_WELL:
        walker->setAnimationPrefix(core::stringc("chop_"));
        walker->playAnimation();
        break;
    default: break;
    }
    // A site that manages its own workers takes the worker up now.
    if (GObjectNode* site = selfManagedTarget(walker))
        site->onWorkerArrived(walker);
}

// Applies the result of the work to the target, then frees the worker. He is set on his way home
// before goToWork() looks for another order, so he has a valid route whether or not there is one.
void GObjectCastleNode::finishSiteWork(GCastlePeopleNode* walker)
{
    walker->state = WS_GOING_HOME;
    GBuildingNode* target = walker->targetBuilding;
    const s32 kind = walker->orderKind;
    switch (kind)
    {
    case MK_DAM:
    case MK_DAM_TREE:
    case MK_EGG:
        if (auto* object = scene::nodeCast<GObjectNode>(target))
        {
            // An inactive object no longer counts as an obstacle for orders, nor for the figures
            // waiting on the map to run to the castle.
            object->setActive(false);
            // The nest lies open with its eggs.
            if (auto* nest = dynamic_cast<GObjectEggNode*>(object); nest && kind == MK_EGG)
                nest->onWorkerArrived(walker);
            if (kind != MK_EGG)
            {
                // The opened obstacle leaves the map with its marker.
                object->releaseWorkerMarker();
                object->setVisible(false);
            }
        }
        break;
    case BK_MAIN_ALTAR:
        if (auto* altar = scene::nodeCast<GMainAltarNode>(target))
            altar->setBroken(false);
        if (target)
            target->releaseWorkerMarker();
        break;
    case BK_BRIDGE:
        if (auto* bridge = scene::nodeCast<GObjectBridgeNode>(target))
            bridge->repair();
        break;
    case BK_BOX:
        if (auto* box = scene::nodeCast<GObjectBoxNode>(target))
            box->open();
        break;
    case BK_WELL:
        // The roots are chopped away: the well waits for its rain.
        if (auto* well = scene::nodeCast<GObjectWellNode>(target))
            well->clearRoots();
        break;
    case MK_TELEPORT:
        if (auto* teleport = scene::nodeCast<GObjectTeleportNode>(target))
            teleport->setBroken(false);
        break;
    case MK_STONE_BUTTON:
        // The worker's time on the button is over: he walks home and the
        // button lets its passage down, as when he is sent home.
        if (auto* button = scene::nodeCast<GObjectStoneButtonNode>(target))
            button->onWorkerLeft(walker);
        break;
    default:
        if (target)
            target->releaseWorkerMarker();
        if (m_gameScene && target)
            completeSite(target, kind);
        break;
    }
    walker->stopWorkSound();
    // Cleared after the target has been dealt with, so a later recall or hit does not touch a site
    // he has finished with.
    walker->targetBuilding = nullptr;
    walker->setAnimationPrefix(core::stringc());
    walker->reroute(m_pointId, graph(), core::vector3df());
    goToWork(walker);
}

void GObjectCastleNode::stepBuildingJob(GCastlePeopleNode* walker)
{
    switch (walker->state)
    {
    case WS_GOING_OUT: arriveAtSite(walker); break;
    case WS_WORKING: finishSiteWork(walker); break;
    case WS_GOING_HOME:
        // He is hidden at once but counted in by the next step, when stepWalkers() finds him in
        // WS_AT_HOME.
        walker->state = WS_AT_HOME;
        walker->setVisible(false);
        break;
    default: break;
    }
}

void GObjectCastleNode::stepFieldJob(GCastlePeopleNode* walker)
{
    switch (walker->state)
    {
    case WS_GOING_OUT:
        // A pickup takes no work time: on arrival he takes the item, loads up and turns round in
        // one step.
        if (walker->isPickup)
        {
            playCue(SoundCueIds::Resource);
            walker->state = WS_GOING_HOME;
            walker->setAnimationPrefix(core::stringc("cargo_"));
            if (auto* item = scene::nodeCast<GResourceNode>(walker->targetField))
                item->pickUp();
            else if (auto* nest = dynamic_cast<GObjectEggNode*>(walker->targetField))
                nest->takeOneEgg();
            walker->carrying = true;
            walker->reroute(m_pointId, graph(), core::vector3df());
            return;
        }
        walker->state = WS_WORKING;
        if (auto* field = scene::nodeCast<GFieldNode>(walker->targetField))
        {
            // On a rooted field this trip clears the roots instead of harvesting, so the chopping
            // look and sound are used whatever the field yields.
            if (field->isRooted())
                walker->setAnimationPrefix(core::stringc("chop_"));
            else if (walker->orderKind == RK_WOOD)
            {
                field->showChopEffect(walker->getTargetOffset(), true);
                walker->setAnimationPrefix(core::stringc("chop_"));
            }
            else
            {
                walker->setAnimationPrefix(core::stringc("farm_"));
                if (walker->orderKind == RK_GOLD && field->getStage() == 3)
                    playPart(field, "dust", "work");
            }
            startWorkSound(walker, field->isRooted() || walker->orderKind == RK_WOOD ? "Hammer_Wood" : "Harv");
        }
        if (!walker->workPlace.empty())
            walker->setDirectionName(walker->workPlace);
        walker->playAnimation();
        showPart(walker, "timing", true);
        walker->workElapsed = 0;
        walker->workDuration = 3000;
        break;
    case WS_WORKING:
    {
        walker->state = WS_GOING_HOME;
        walker->stopWorkSound();
        auto* field = scene::nodeCast<GFieldNode>(walker->targetField);
        if (field && field->isRooted())
        {
            // The worker leaves empty-handed: carrying stays false, so deliver() credits nothing
            // if he goes home, and the harvest needs another order.
            field->clearRoots();
            walker->setAnimationPrefix(core::stringc());
            walker->reroute(m_pointId, graph(), core::vector3df());
            goToWork(walker);
            break;
        }
        walker->setAnimationPrefix(core::stringc("cargo_"));
        if (field)
            field->finishHarvest();
        walker->carrying = true;
        GBuildingNode* processing = processingBuilding(walker->orderKind);
        // Stage 1 sends the load to the mill, lumber camp or mine first; stage 0 takes it straight
        // to the castle. deliver() sets 2 once a processing building has received it.
        walker->deliveryStage = processing ? 1 : 0;
        walker->reroute(processing ? processing->getPointId() : m_pointId, graph(), core::vector3df());
        break;
    }
    case WS_GOING_HOME:
        deliver(walker);
        break;
    default: break;
    }
}

GBuildingNode* GObjectCastleNode::processingBuilding(s32 orderKind) const
{
    // Null for other kinds of load and for levels without the matching building. It is asked again
    // at delivery, so a building that appears or goes while he walks is taken into account there.
    if (!m_gameScene)
        return nullptr;
    switch (orderKind)
    {
    case RK_FOOD: return static_cast<GBuildingNode*>(m_gameScene->getMill());
    case RK_WOOD: return static_cast<GBuildingNode*>(m_gameScene->getLumberCamp());
    case RK_GOLD: return static_cast<GBuildingNode*>(m_gameScene->getMine());
    default: return nullptr;
    }
}

void GObjectCastleNode::deliver(GCastlePeopleNode* walker)
{
    // Runs at the end of each homeward walk, at the castle or at a processing building. WS_AT_HOME
    // is assumed first, and the branches that send him on set WS_GOING_HOME again.
    walker->state = WS_AT_HOME;
    // Nothing reaches the stock from a walker that fled, lost its target or
    // was called back before it had taken anything.
    if (walker->fled || !walker->targetField || !walker->carrying || walker->deliveryStage == 2 || !m_gameScene)
    {
        walker->setVisible(false);
        return;
    }
    const s32 kind = walker->orderKind;
    if (kind == RK_FOOD || kind == RK_WOOD || kind == RK_GOLD)
    {
        const char* child = kind == RK_FOOD ? "addFood" : kind == RK_WOOD ? "addWood" : "addGold";
        auto add = [this, kind](u32 amount) {
            if (kind == RK_FOOD)
                m_gameScene->addFood(amount);
            else if (kind == RK_WOOD)
                m_gameScene->addWood(amount);
            else
                m_gameScene->addGold(amount);
        };
        // A collected item, or a harvest carried straight to the castle, is worth 1.
        if (walker->isPickup || walker->deliveryStage == 0)
        {
            add(1);
            playPart(this, child, "add");
            walker->setVisible(false);
            return;
        }
        GBuildingNode* processing = processingBuilding(kind);
        if (!processing)
        {
            // The processing building is gone since he set out: he carries the load on to the
            // castle and gets here again with stage 0, for a credit of 1.
            walker->deliveryStage = 0;
            walker->reroute(m_pointId, graph(), core::vector3df());
            walker->state = WS_GOING_HOME;
            return;
        }
        walker->setAnimationPrefix(core::stringc());
        walker->reroute(m_pointId, graph(), core::vector3df());
        // He still has his target and his carrying flag on the way home, so stage 2 is what keeps
        // the same load from being credited again at the castle.
        walker->deliveryStage = 2;
        walker->state = WS_GOING_HOME;
        // The building decides the amount: with a delivery amount of 3, a load brings 3 where the
        // castle alone would credit 1.
        add(static_cast<u32>(processing->getDeliveryAmount()));
        // The level script hears of gold the mine brought in.
        if (kind == RK_GOLD)
            m_gameScene->sendScriptEvent(SE_GOLD_DELIVERED);
        playPart(processing, child, "add");
        if (kind == RK_WOOD)
            playPart(processing, "tree", "work");
        // He stands at the processing building with nothing left to carry, so he may start the
        // next order from there; otherwise he walks home.
        goToWork(walker);
        return;
    }
    walker->setVisible(false);
    // These kinds index the table by kind - 15: kind 17 saves kFlags[2], "achiv_artef_wind", and
    // unlocks the wind altars. Table and switch have to stay in the same order. Kinds without a
    // branch here, such as MK_EGG, credit nothing.
    if (kind >= 15 && kind <= 19)
    {
        playCue(SoundCueIds::Artefact);
        static const char* const kFlags[5] = {"achiv_artef_rain", "achiv_artef_sun", "achiv_artef_wind",
                                              "achiv_artef_snow", "achiv_artef_lightning"};
        switch (kind)
        {
        case 15: m_gameScene->unlockRainAltars(); break;
        case 16: m_gameScene->unlockSunAltars(); break;
        case 17: m_gameScene->unlockWindAltars(); break;
        case 18: m_gameScene->unlockSnowAltars(); break;
        default: m_gameScene->unlockLightningAltars(); break;
        }
        m_gameScene->saveAchievement(kFlags[kind - 15]);
    }
    else if (kind == 41)
    {
        playCue(SoundCueIds::Artefact);
        m_gameScene->setUnknownArtefactFound();
    }
    else if (kind == 42)
    {
        playCue(SoundCueIds::Artefact);
        m_gameScene->addScroll();
    }
}
} // namespace game

namespace game
{
void GObjectCastleNode::completeSite(GBuildingNode* target, s32 orderKind)
{
    // finishSiteWork() calls this for kinds without a case of their own, after the target's marker
    // has been released and while the worker still points to the target.
    logLine(core::stringc("work finished at ") + target->getName().getText() + " for order " +
                core::stringc(orderKind),
            LOG_INFO);
    // A build place gets the building of the order's kind; other kinds
    // change nothing there.
    if (m_gameScene)
        m_gameScene->completeBuilding(target, orderKind);
}
} // namespace game
