/*
 * Sends a waiting map figure to the castle once nothing lies in its way. While it waits, update()
 * repeats checkRoute(), which leaves its verdict in the blocked flag of m_orderRecord, and the
 * following update acts on that flag by calling startRunning() of the derived kind. From then on
 * the figure walks, passing teleports, until its own update reports the end of the walk and
 * arrive() runs. The kinds differ in how they start and in what the level or the castle gains at
 * the end. Until init() has made the record, update() does nothing.
 */
#include "game/level/ObjectAborigenNode.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/SpriteNode.h"
#include "game/level/LevelServices.h"
#include "game/level/CastlePeopleNode.h"
#include "game/level/GraphMov.h"
#include "game/level/MapObjectKinds.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/level/SoundCues.h"
#include "game/units/PeopleNode.h"

using namespace ketra;

namespace game
{
namespace
{
constexpr f32 kRunSpeed = 8.0f;
constexpr f32 kTeleportSpeed = 100.0f;

} // namespace

GObjectRunnerNode::GObjectRunnerNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager, const SMapObjectIdentity& identity)
    : GObjectNode(ref, parent, sceneManager, identity)
{
}

GObjectRunnerNode::~GObjectRunnerNode()
{
    // The record is a child of this node as well as held by the member, so it is detached here and
    // not just released.
    if (m_orderRecord)
        m_orderRecord->removeFromParent();
}

bool GObjectRunnerNode::isRouteBlocked() const
{
    // Before init() there is no record yet, and that counts as blocked, so nobody takes the figure
    // for free too early.
    return !m_orderRecord || m_orderRecord->blocked;
}

void GObjectRunnerNode::init(GLevelServices* scene)
{
    // Scene, object type and the point id from the node's name.
    bindObject(scene);
    // The figure itself never stands in anybody's way.
    setActive(false);
    m_running = false;
    m_arrived = false;

    // The figure is the node's own child; the worker member shares it.
    m_worker = core::share(scene::nodeCast<GPeopleNode>(templatePart(this, "worker")));
    if (m_worker)
    {
        // The figure walks in this node's coordinates.
        m_worker->setPathOffset(getPosition());
        m_worker->playStaticAnimation();
    }
    else
    {
        logLine(core::stringc("Map figure ") + getName().getText() + " has no \"worker\" child; it stays where it is",
                LOG_ERROR);
    }

    GObjectCastleNode* castle = scene ? scene->getCastle() : nullptr;
    // The castle's point is read once, here; checkRoute() and walkToCastle() both use this copy.
    // Without a castle it is 0.
    m_castlePointId = castle ? castle->getPointId() : 0;

    if (m_orderRecord)
    {
        // A repeated init() must detach the old record first; otherwise it would stay behind as a
        // second hidden child.
        m_orderRecord->removeFromParent();
        m_orderRecord = nullptr;
    }
    m_orderRecord = core::adopt(new GCastlePeopleNode(content::SContentRef(), this, getSceneManager()));
    m_orderRecord->setTemplateName(core::NameId("worker"));
    m_orderRecord->setVisible(false);
    m_orderRecord->pending = true;
    // The first update checks the route.
    m_orderRecord->blocked = true;
}

// Needs m_orderRecord, which update() has checked. The flag starts as clear and is set by the
// first obstacle found; without a level graph it stays clear, so the figure starts on the next
// update.
void GObjectRunnerNode::checkRoute()
{
    m_orderRecord->pending = true;
    m_orderRecord->blocked = false;
    GGraphMov* graph = m_gameScene ? m_gameScene->getLevelGraph() : nullptr;
    if (!graph)
        return;
    // The route comes back castle first; the castle's own point is no obstacle.
    const core::array<s32> route = graph->findPathIds(m_pointId, m_castlePointId);
    if (route.empty())
    {
        // Without a way to the castle the figure keeps waiting instead of
        // counting as home at once.
        m_orderRecord->blocked = true;
        if (!m_noRouteLogged)
            logLine(core::stringc("Map figure ") + getName().getText() + " has no route to the castle; it waits",
                    LOG_WARNING);
        m_noRouteLogged = true;
        return;
    }
    // Index 0 is the castle and is skipped, while the figure's own point is tested. For a route 1,
    // 4, 7 from castle 1 to a figure at 7, points 4 and 7 are looked at. That is why init() makes
    // the figure itself inactive: it would otherwise block its own route.
    for (u32 i = 1; i < route.size() && !m_orderRecord->blocked; ++i)
    {
        const s32 point = route[i];
        for (GResourceNode* pickup : m_gameScene->getPickups())
            if (pickup->getPointId() == point && pickup->isVisible())
                m_orderRecord->blocked = true;
        for (GObjectNode* object : m_gameScene->getMapObjects())
            if (object->getPointId() == point && object->isActive())
                m_orderRecord->blocked = true;
    }
}

void GObjectRunnerNode::walkToCastle()
{
    if (!m_worker)
        return;
    m_worker->moveTo(m_pointId, m_castlePointId, m_gameScene ? m_gameScene->getLevelGraph() : nullptr,
                     core::vector3df(0, 0, 0));
}

// Works as a toggle on the figure's alpha: 255 means on foot, anything else in flight. Entering
// the gate at point 12 on foot sets alpha 1, saves speed 8 and sets 100; entering the next gate,
// at point 15, sets alpha 255 and brings speed 8 back. The caller guarantees the figure and the
// scene.
void GObjectRunnerNode::passTeleports()
{
    const core::vector3df at = m_worker->getAbsolutePosition();
    const core::vector2df point(at.x, at.y);
    for (GObjectNode* object : m_gameScene->getMapObjects())
    {
        if (object->getKind() != MK_TELEPORT)
            continue;
        auto* zone = scene::nodeCast<scene::CSpriteNode>(templatePart(object, "zone"));
        if (!zone)
            continue;
        const s32 teleportPoint = object->getPointId();
        const bool inside = zone->isPointInside(point);
        // The zone id remembers the gate the figure stands in, so the toggle fires once per entry
        // and not on every update spent inside the zone.
        if (inside && m_worker->getZoneId() != teleportPoint)
        {
            m_worker->setZoneId(teleportPoint);
            if (m_worker->getTintColor().getAlpha() == 255)
            {
                // Into the gate: the figure all but vanishes and flies.
                m_worker->setTintColor(video::SColor(1, 255, 255, 255));
                m_worker->setSavedSpeed(m_worker->getSpeed());
                m_worker->setSpeed(kTeleportSpeed);
            }
            else
            {
                // Out of the next one.
                m_worker->setTintColor(video::SColor(255, 255, 255, 255));
                m_worker->setSpeed(m_worker->getSavedSpeed());
            }
            playPart(object, "dust", "work");
        }
        // Only the gate that was entered clears the id. Other gates, which the figure is outside
        // of as well, must not, or the toggle would fire again.
        if (!inside && m_worker->getZoneId() == teleportPoint)
            m_worker->setZoneId(-1);
    }
}

// Returns false from the update after the arrival on; the update that brings the figure home still
// returns true.
bool GObjectRunnerNode::update(u32 elapsedMs)
{
    if (m_arrived)
        return false;
    if (!m_orderRecord)
        return true;
    if (!m_running)
    {
        if (m_worker)
            m_worker->update(elapsedMs);
        // The flag tested here comes from the previous update's check, or from init(), which sets
        // it so that the first update checks before anything starts.
        if (!m_orderRecord->blocked)
        {
            m_running = true;
            startRunning();
            if (m_worker)
                m_worker->setSpeed(kRunSpeed);
            showPart(this, "bubble", false);
        }
        else
        {
            checkRoute();
        }
        return true;
    }
    const bool walking = m_worker && m_worker->update(elapsedMs);
    if (m_worker && m_gameScene)
        passTeleports();
    if (!walking)
    {
        if (m_worker)
            m_worker->setVisible(false);
        // Set before arrive() is called, so code reached from there already sees hasArrived() as
        // true, and the early return above keeps the arrival from being counted twice.
        m_arrived = true;
        arrive();
    }
    return true;
}

void GObjectRunnerNode::setFocused(bool)
{
    if (m_gameScene)
        if (scene::CBaseNode* bubble = m_gameScene->getFocusBubble())
            bubble->setVisible(false);
}

// ---- natives ----------------------------------------------------------------

GObjectAborigenNode::GObjectAborigenNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                         scene::CSceneManager* sceneManager)
    : GObjectRunnerNode(ref, parent, sceneManager, mapObjectIdentity(MO_NATIVE))
{
}

scene::CBaseNode* GObjectAborigenNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectAborigenNode::startRunning()
{
    // The run prefix is set before the walk is ordered. A locked worker gets no prefix in his own
    // startRunning() and keeps the one he has.
    if (m_worker)
        m_worker->setAnimationPrefix("run_");
    walkToCastle();
    playCue(SoundCueIds::Aborigen);
}

void GObjectAborigenNode::arrive()
{
    if (m_gameScene)
        m_gameScene->countRescue();
}

// ---- locked workers -----------------------------------------------------------

GObjectLockedWorkerNode::GObjectLockedWorkerNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                                 scene::CSceneManager* sceneManager)
    : GObjectRunnerNode(ref, parent, sceneManager, mapObjectIdentity(MO_LOCKED_WORKER))
{
}

scene::CBaseNode* GObjectLockedWorkerNode::clone(scene::CBaseNode* parent,
                                                 scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectLockedWorkerNode::startRunning()
{
    playCue(SoundCueIds::AddWorker);
    walkToCastle();
}

void GObjectLockedWorkerNode::arrive()
{
    // addWorker() raises the castle's total and its workers at home together, so the freed man can
    // be sent out by the castle's next dispatch.
    if (m_gameScene)
        if (GObjectCastleNode* castle = m_gameScene->getCastle())
            castle->addWorker();
}
} // namespace game
