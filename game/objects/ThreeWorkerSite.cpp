/*
 * Runs a map object that up to three workers serve, from the click to the finished work. An
 * accepted click leads to a marker and a request through showWorkerMarkers(), takeWorkPosition()
 * reserves a place, and onWorkerArrived() puts the worker in a slot. update() then turns elapsed
 * time into worker-ms, and advanceWork() pays units, moves the picture and the bar, and calls
 * complete() at the last unit. m_assigned counts reserved places and m_working the workers who
 * have arrived, so departures must correct both. The traits supply the numbers and switches that
 * differ between sites.
 */
#include "game/objects/ThreeWorkerSite.h"

#include <cstring>

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/Animator.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/CastlePeopleNode.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/InfoBubble.h"

using namespace ketra;

namespace game
{
namespace
{
const char* const kMarkers[3] = {"g1", "g2", "g3"};
constexpr s32 kUnitWork = 2000;
} // namespace

// The traits are held by reference and must outlive the site.
GThreeWorkerSite::GThreeWorkerSite(const content::SContentRef& ref, scene::CBaseNode* parent,
                                   scene::CSceneManager* sceneManager, const SSiteTraits& traits)
    : GObjectNode(ref, parent, sceneManager, traits.identity), m_traits(traits), m_unitsLeft(traits.units)
{
}

GThreeWorkerSite::~GThreeWorkerSite() = default;

// With partsOnNode the node's own direct children come first; a name not found there still falls
// back to the template.
scene::CBaseNode* GThreeWorkerSite::part(const char* name) const
{
    if (m_traits.partsOnNode)
        if (scene::CBaseNode* own = findChild(core::NameId(name), 1))
            return own;
    return templatePart(this, name);
}

void GThreeWorkerSite::showIt(const char* name, bool visible) const
{
    if (scene::CBaseNode* node = part(name))
        node->setVisible(visible);
}

void GThreeWorkerSite::playIt(const char* name, const char* state) const
{
    if (scene::CBaseNode* node = part(name))
        node->playState(core::NameId(state));
}

// Any resource other than "gold" is read as food, and spendUnit() makes the same choice, so the
// stock tested is the stock charged.
u32 GThreeWorkerSite::stock() const
{
    if (!m_gameScene)
        return 0;
    return std::strcmp(m_traits.resource, "gold") == 0 ? m_gameScene->getGold() : m_gameScene->getFood();
}

void GThreeWorkerSite::spendUnit()
{
    if (!m_gameScene)
        return;
    if (std::strcmp(m_traits.resource, "gold") == 0)
        m_gameScene->spendGold(1);
    else
        m_gameScene->spendFood(1);
}

// A missing "img" or one without a running animator gives an empty string, which matches no named
// stage in advanceWork().
core::stringc GThreeWorkerSite::getImageState() const
{
    const scene::CBaseNode* img = part("img");
    const scene::CAnimator* state = img ? img->getCurrentAnimator() : nullptr;
    return state ? state->getName().getText() : core::stringc();
}

void GThreeWorkerSite::init(GLevelServices* scene)
{
    bindObject(scene);
    m_active = true;

    // The bar: the sprite "full" inside the control "timing".
    m_timingBar = nullptr;
    if (auto* timing = scene::nodeCast<scene::CControlNode>(part("timing")))
        if (auto* full = scene::nodeCast<scene::CSpriteNode>(templatePart(timing, "full")))
        {
            // The full size is kept because advanceWork() scales from it each time; scaling the
            // current bounds would shrink the bar by a share of a share.
            m_barFull = full->getBounds();
            m_timingBar = full;
        }

    for (GCastlePeopleNode*& slot : m_slots)
        slot = nullptr;
    m_assigned = 0;
    m_working = 0;
    m_remaining = m_traits.totalWork;
    m_notStarted = true;
    for (bool& taken : m_positionTaken)
        taken = false;

    // The picture starts at its first stage.
    if (scene::CBaseNode* img = part("img"))
        if (!img->getCurrentAnimator() && img->getStateAnimator(core::NameId("1")))
            img->playState(core::NameId("1"));

    placeCancelButton(part("clear_button"), m_cancelButton, scene);
}

scene::CBaseNode* GThreeWorkerSite::getCancelButton() const
{
    return m_cancelButton.get();
}

bool GThreeWorkerSite::onClick()
{
    GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr;
    const s32 players = castle ? castle->getWorkerCount() : 0;
    const s32 requested = static_cast<s32>(m_requestedWorkers);
    // With 3 workers and 2 requested both rules let the click through; with 2 and 2 both refuse
    // it. They differ when requests exceed workers: with 1 and 2, refuseAtMost refuses while the
    // equality rule goes on. Without a castle the worker count is 0, so a site with no requests
    // refuses too.
    if (m_assigned >= 3 || (m_traits.refuseAtMost ? players <= requested : players == requested) ||
        !m_inputAllowed)
        return false;
    if (m_traits.paid && stock() == 0)
    {
        playCue(SoundCueIds::NeedResource);
        playIt("n1", "open");
        return false;
    }
    // A hidden marker means there is room for one more request. It is only looked for here;
    // showWorkerMarkers(true) is what shows it.
    for (const char* marker : kMarkers)
    {
        const scene::CBaseNode* node = part(marker);
        if (node && !node->isVisible())
        {
            if (m_traits.resetCursorOnAccept && m_gameScene)
                m_gameScene->setCursor(CK_NORMAL);
            return true;
        }
    }
    return false;
}

void GThreeWorkerSite::showWorkerMarkers(bool show)
{
    if (show)
    {
        // One call shows one marker and adds one request, so three calls are needed to fill the
        // site.
        for (const char* marker : kMarkers)
        {
            scene::CBaseNode* node = part(marker);
            if (node && !node->isVisible())
            {
                node->setVisible(true);
                node->playState(core::NameId("open"));
                playCue(SoundCueIds::AddTarget);
                addRequestedWorker();
                return;
            }
        }
        return;
    }
    // Requests, reservations and markers are cleared together, so the next request finds all three
    // positions free.
    setRequestedWorkers(0);
    m_assigned = 0;
    playIt("n1", "open");
    hideMarkers();
    playCue(SoundCueIds::DeleteTarget);
    for (bool& taken : m_positionTaken)
        taken = false;
}

void GThreeWorkerSite::hideMarkers()
{
    for (const char* marker : kMarkers)
        showIt(marker, false);
}

void GThreeWorkerSite::releaseWorkerMarker()
{
    // The search runs from "g3" down, so the marker in the highest place is given back first, with
    // one request.
    for (int i = 2; i >= 0; --i)
    {
        scene::CBaseNode* node = part(kMarkers[i]);
        if (node && node->isVisible())
        {
            node->setVisible(false);
            removeRequestedWorker();
            if (m_traits.cueOnRelease)
                playCue(SoundCueIds::DeleteTarget);
            return;
        }
    }
}

// The index is used unchecked and must be 0 to 2.
void GThreeWorkerSite::workPosition(u32 index, core::vector3df& offset, core::stringc& facing) const
{
    offset = m_traits.offsets[index];
    facing = m_traits.facings[index];
}

// Reserves the first free position and leaves its facing in m_workPlace, which getWorkPlaceName()
// returns. Read the name before the next call, which may overwrite it.
core::vector3df GThreeWorkerSite::takeWorkPosition()
{
    for (u32 i = 0; i < 3; ++i)
        if (!m_positionTaken[i])
        {
            m_positionTaken[i] = true;
            workPosition(i, m_workOffset, m_workPlace);
            break;
        }
    ++m_assigned;
    return m_workOffset;
}

void GThreeWorkerSite::startWorkTimer(s32 totalWork)
{
    m_remaining = totalWork;
    // m_total stays at the starting amount while m_remaining falls, which gives advanceWork() the
    // share for the bar.
    m_total = totalWork;
    m_unitTimer = kUnitWork;
    showIt("timing", true);
}

void GThreeWorkerSite::onWorkerArrived(GCastlePeopleNode* worker)
{
    if (!worker || m_completed)
        return;
    // The timer starts with the first arrival alone. stopAllWork() does not set m_notStarted
    // again, so workers who come back later carry on from the work that was left.
    if (m_notStarted)
    {
        startWorkTimer(m_traits.totalWork);
        m_notStarted = false;
    }
    // Stale slots are freed before the count is tested, so a worker who is gone does not keep a
    // new one out.
    dropStaleSlots();
    if (m_working >= 3)
        return;
    // A worker already in a slot is not counted twice, which would speed up the work.
    for (GCastlePeopleNode* present : m_slots)
        if (present == worker)
            return;
    // The first free slot: a worker who left earlier may have freed any.
    for (u32 i = 0; i < 3; ++i)
        if (!m_slots[i])
        {
            m_slots[i] = worker;
            if (i == 0 && m_traits.hasDust)
                playIt("dust", "work");
            break;
        }
    ++m_working;
    if (m_cancelButton)
        m_cancelButton->setVisible(true);
}

// Handles both a worker in a slot and one who was still walking here. The first case lowers
// m_working as well as m_assigned; the second lowers m_assigned alone, since he was never counted
// as working.
void GThreeWorkerSite::onWorkerLeft(GCastlePeopleNode* worker)
{
    if (!worker)
        return;
    bool freed = false;
    for (int i = 2; i >= 0 && !freed; --i)
        if (m_slots[i] == worker)
        {
            m_slots[i] = nullptr;
            m_assigned = m_assigned > 0 ? m_assigned - 1 : 0;
            m_working = m_working > 0 ? m_working - 1 : 0;
            m_positionTaken[i] = false;
            showIt(kMarkers[i], false);
            if (m_traits.cueOnLeave)
                playCue(SoundCueIds::DeleteTarget);
            removeRequestedWorker();
            freed = true;
        }
    if (!freed)
    {
        // Still on his way: the number the castle stored with him.
        const s32 number = worker->getWorkSlot();
        // The castle's numbers start at 1 and the arrays at 0: number 2 hides "g2" and frees
        // position 1. A number outside 1 to 3 changes nothing.
        if (number >= 1 && number <= 3)
        {
            showIt(kMarkers[number - 1], false);
            if (m_traits.cueOnLeave)
                playCue(SoundCueIds::DeleteTarget);
            m_assigned = m_assigned > 0 ? m_assigned - 1 : 0;
            m_positionTaken[number - 1] = false;
            removeRequestedWorker();
        }
    }
    if (m_traits.departureLog)
        logLine(core::stringc(m_traits.departureLog) + core::stringc(m_working), LOG_INFO);
    // With nobody left at work there is no one to call home, so the button goes and the dust
    // stops.
    if (m_working == 0)
    {
        hideCancelButton();
        if (m_traits.hasDust)
            playIt("dust", "stop");
    }
}

void GThreeWorkerSite::dropStaleSlots()
{
    // A worker the castle no longer has out at this site (called away,
    // dropped at the end of the level) holds no slot: his slot is freed as
    // his departure would have freed it.
    GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr;
    for (u32 i = 0; i < 3; ++i)
    {
        GCastlePeopleNode* worker = m_slots[i];
        if (!worker)
            continue;
        // Without a castle this stays false, so all occupied slots are released.
        bool present = false;
        if (castle)
            for (const GCastlePeopleNode* walker : castle->getBuildingWorkers())
                if (walker == worker)
                {
                    // Being in the castle's list is not enough: he must be bound to this site and
                    // working. The fields are read through the list's pointer and the slot's
                    // pointer is merely compared, so a worker who no longer exists is not touched.
                    present = walker->targetBuilding == this && walker->state == WS_WORKING;
                    break;
                }
        if (present)
            continue;
        logLine(core::stringc(m_traits.logName) + getName().getText() + " lets go of a worker who has left", LOG_INFO);
        m_slots[i] = nullptr;
        m_assigned = m_assigned > 0 ? m_assigned - 1 : 0;
        m_working = m_working > 0 ? m_working - 1 : 0;
        m_positionTaken[i] = false;
        showIt(kMarkers[i], false);
        removeRequestedWorker();
        if (m_working == 0)
        {
            hideCancelButton();
            if (m_traits.hasDust)
                playIt("dust", "stop");
        }
    }
}

void GThreeWorkerSite::hideCancelButton()
{
    if (!m_cancelButton)
        return;
    m_cancelButton->setVisible(false);
    m_cancelButton->setHovered(false);
}

// Orders are cancelled by the site's point id, which also covers workers who hold no slot here.
void GThreeWorkerSite::sendWorkersHome()
{
    if (GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr)
        castle->cancelBuildingOrders(m_pointId);
}

// Clears the workers, not the progress: m_remaining, m_unitTimer and m_unitsLeft keep their
// values, so the work can be taken up again.
void GThreeWorkerSite::stopAllWork()
{
    sendWorkersHome();
    for (GCastlePeopleNode*& slot : m_slots)
        slot = nullptr;
    m_assigned = 0;
    m_working = 0;
    setRequestedWorkers(0);
    for (bool& taken : m_positionTaken)
        taken = false;
    hideMarkers();
    if (m_traits.hasDust)
        playIt("dust", "stop");
    playCue(SoundCueIds::DeleteTarget);
    hideCancelButton();
}

bool GThreeWorkerSite::update(u32 elapsedMs)
{
    // Must come before the work is counted, because m_working multiplies the time below.
    dropStaleSlots();
    if (m_completed)
        return true;
    // The stock is tested before the work advances, so a paid site with an empty stock makes no
    // progress in this update.
    if (m_traits.paid && stock() == 0 && m_working > 0)
        stopAllWork();
    else if (m_working > 0)
    {
        const GGraphMov* graph = m_gameScene ? m_gameScene->getLevelGraph() : nullptr;
        // Without a level graph the work runs at normal speed.
        const s32 factor = graph ? graph->workSpeedFactor : 1;
        advanceWork(static_cast<s32>(elapsedMs) * factor);
    }
    return true;
}

// Takes the time of one worker and multiplies it by those present: 16 ms with three workers is 48
// worker-ms. The site ends when m_unitsLeft reaches 0, not when m_remaining does.
void GThreeWorkerSite::advanceWork(s32 workerMs)
{
    if (m_completed || m_unitsLeft <= 0)
        return;
    const s32 done = workerMs * m_working;
    m_remaining -= done;
    m_unitTimer -= done;
    if (m_unitTimer <= 0)
    {
        spendUnit();
        // The timer restarts at the full 2000 and any overshoot is dropped. In steps of 48 the
        // 42nd step pays the unit after 2016 worker-ms, so m_remaining can pass below zero before
        // the last unit is paid.
        m_unitTimer = kUnitWork;
        --m_unitsLeft;
    }
    for (u32 i = 0; i < m_traits.stageCount; ++i)
    {
        const SSiteStage& stage = m_traits.stages[i];
        // The threshold stays met once passed, so the `from` test is what keeps a stage from
        // playing again. On the gates 35000 moves "1" to "2"; at 34000 the picture is no longer
        // "1" and the entry is skipped.
        if (m_remaining > stage.atOrBelow || getImageState() != stage.from)
            continue;
        // Called while "img" still shows stage.from; the new state is played after it.
        beforeStage(stage);
        playIt("img", stage.to);
    }
    if (m_unitsLeft != 0)
    {
        if (m_timingBar && m_total > 0)
        {
            // With 10000 of 40000 left the bar is a quarter of its full width. The test for a
            // positive rest keeps the width from going negative.
            const f32 share = m_remaining > 0 ? static_cast<f32>(m_remaining) / static_cast<f32>(m_total) : 0.0f;
            m_timingBar->setBounds(core::vector3df(m_barFull.x * share, m_barFull.y, m_barFull.z));
            m_timingBar->updateAbsoluteTransformation();
        }
        return;
    }
    // Set before complete() runs, so update() stops counting work and onWorkerArrived() turns late
    // workers away.
    m_completed = true;
    complete();
}

void GThreeWorkerSite::complete()
{
    setHitAllowed(false);
    m_active = false;
    showIt("hit", false);
    showIt("timing", false);
    if (m_traits.hasDust)
        playIt("dust", "stop");
    hideMarkers();
    sendWorkersHome();
}

void GThreeWorkerSite::setFocused(bool focused)
{
    GLevelServices* level = m_gameScene;
    if (!level)
        return;
    scene::CBaseNode* bubble = level->getFocusBubble();
    // A finished site or one closed to input hides the bubble whatever the focus, and leaves
    // m_focusedFlag as it was.
    if (!m_active || !m_inputAllowed)
    {
        level->setCursor(CK_NORMAL);
        if (bubble)
            bubble->setVisible(false);
        return;
    }
    m_focusedFlag = focused;
    level->setCursor(focused ? (m_traits.hitCursor ? CK_HIT : CK_BUILD) : CK_NORMAL);
    if (m_traits.hitOnFocus)
        if (scene::CBaseNode* hit = part("hit"))
            hit->setVisible(focused);
    // The cursor and the highlight have already changed by now, so a level without a bubble still
    // shows the focus.
    if (!bubble)
        return;
    const core::vector3df at = getPosition();
    placeInfoBubble(bubble, core::vector2df(at.x + m_traits.bubbleOffset.x, at.y + m_traits.bubbleOffset.y), focused);
    fillBubble(bubble);
}

// The title, the count and the red state come from virtual methods, so a derived site can change
// one of them without replacing the whole bubble.
void GThreeWorkerSite::fillBubble(scene::CBaseNode* bubble)
{
    fillNeedBubble(bubble, titleKey(), core::stringw(neededCount()), needUnmet(), m_traits.resource);
}

void GThreeWorkerSite::showHint()
{
    if (!m_traits.hasHint)
    {
        GObjectNode::showHint();
        return;
    }
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + m_traits.hintOffset.x, at.y + m_traits.hintOffset.y));
}
} // namespace game
