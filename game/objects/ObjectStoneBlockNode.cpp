/*
 * Runs a block that three workers push away together. onWorkerArrived gathers and shields them,
 * and the third arrival calls startPush, which makes them children of the block so that they move
 * with it. update then times two phases in turn, m_pushing and m_pushDone, with the one timer
 * m_pushTimer. At the end stopAllWork puts the workers back under their former parent and hands
 * over to the base class.
 */
#include "game/objects/ObjectStoneBlockNode.h"

#include "engine/gui/ButtonNode.h"
#include "game/level/LevelServices.h"
#include "game/level/CastlePeopleNode.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/SoundCues.h"

using namespace ketra;

namespace game
{
namespace
{
constexpr s32 kPushMs = 3000;
constexpr s32 kSetDownMs = 500;
} // namespace

// There are no work stages here, hence the null table with a count of 0. The three facings are
// replaced in workPosition, while the offsets are left to the base class.
const SSiteTraits GObjectStoneBlockNode::kTraits = {
    mapObjectIdentity(MO_STONE_BLOCK),
    false,
    "ppl",
    0,
    0,
    nullptr,
    0,
    {core::vector3df(0, 0, 0), core::vector3df(-10, -10, 0), core::vector3df(10, 10, 0)},
    {"left_top", "left_top", "left_top"},
    false,
    false,
    false,
    true,
    nullptr,
    core::vector2df(70, 30),
    "Stone_block",
    true,
    true,
    core::vector2df(70, 30),
    false,
    false,
    true,
    "stone block ",
};

GObjectStoneBlockNode::GObjectStoneBlockNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                             scene::CSceneManager* sceneManager)
    : GThreeWorkerSite(ref, parent, sceneManager, kTraits)
{
}

scene::CBaseNode* GObjectStoneBlockNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectStoneBlockNode::playOwn(const char* state)
{
    // The push is the level node's own state, so that the workers under it
    // ride along; a node without one lets its look play it.
    const core::NameId name(state);
    if (getStateAnimator(name))
        playState(name);
    else if (scene::CControlNode* root = getTemplateRoot())
        root->playState(name);
}

bool GObjectStoneBlockNode::hasLeftPart() const
{
    return findChild(core::NameId("left"), 1) != nullptr;
}

// The base class fills in both values first; the facing is then overwritten, since it depends on
// whether this block has a "left" child. The same test picks the riding spots in startPush.
void GObjectStoneBlockNode::workPosition(u32 index, core::vector3df& offset, core::stringc& facing) const
{
    GThreeWorkerSite::workPosition(index, offset, facing);
    facing = hasLeftPart() ? "right_top" : "left_top";
}

bool GObjectStoneBlockNode::needUnmet() const
{
    // Without a castle the count is taken as 0, so the need is unmet. Two workers also leave it
    // unmet; three meet it.
    GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr;
    return (castle ? castle->getWorkerCount() : 0) < 3;
}

void GObjectStoneBlockNode::init(GLevelServices* scene)
{
    GThreeWorkerSite::init(scene);
    m_pushing = false;
    m_pushTimer = 0;
    m_pushDone = false;
    m_pushedAway = false;
    // The block itself stands for "no parent saved": setDown then falls back to the block's own
    // parent.
    m_savedParent = this;
}

bool GObjectStoneBlockNode::onClick()
{
    // A pushed block has nothing left to push: it takes no second job.
    if (!m_active)
        return false;
    return GThreeWorkerSite::onClick();
}

void GObjectStoneBlockNode::onWorkerArrived(GCastlePeopleNode* worker)
{
    if (!worker || !m_active || m_pushing || m_pushDone)
        return;
    // The base class may turn the worker down, and an unchanged m_working shows it. Only a worker
    // who was counted gets the shield, and the step from 2 to 3 starts the push.
    const s32 before = m_working;
    GThreeWorkerSite::onWorkerArrived(worker);
    if (m_working == before)
        return;
    worker->shielded = true;
    if (m_working == 3)
        startPush();
}

void GObjectStoneBlockNode::startPush()
{
    hideCancelButton();
    m_pushing = true;
    m_pushTimer = 0;
    playOwn("work");
    hideMarkers();
    // This must be read before the loop below, which makes the block the parent of the workers.
    // The parent of the first slot's worker serves for the three of them.
    m_savedParent = m_slots[0] && m_slots[0]->getParent() ? m_slots[0]->getParent() : this;
    const bool left = hasLeftPart();
    static const char* const kRight[3] = {"pos1", "pos2", "pos3"};
    static const char* const kLeft[3] = {"pos4", "pos5", "pos6"};
    for (u32 i = 0; i < 3; ++i)
    {
        GCastlePeopleNode* worker = m_slots[i];
        if (!worker)
            continue;
        // The pushers ride with the block.
        worker->setParent(this);
        const scene::CBaseNode* spot = part(left ? kLeft[i] : kRight[i]);
        // If the named spot is missing, the worker goes to (0, 0). The z of 15 is fixed and does
        // not come from the spot.
        const core::vector3df at = spot ? spot->getPosition() : core::vector3df();
        worker->setPosition(core::vector3df(at.x, at.y, 15.0f));
    }
}

void GObjectStoneBlockNode::setDown(GCastlePeopleNode* worker)
{
    // A worker who is not riding is left alone, so repeated calls do no harm: update sets the
    // workers down and stopAllWork then goes over the same slots again.
    if (worker->getParent() != this)
        return;
    worker->setParent(m_savedParent && m_savedParent != this ? m_savedParent : getParent());
    worker->setPosition(worker->getWalkPosition());
}

bool GObjectStoneBlockNode::update(u32 elapsedMs)
{
    // Slots are not pruned during the push or the wait after it, so the riders keep their places
    // until they are set down.
    if (!m_pushing && !m_pushDone)
        dropStaleSlots();
    const s32 ms = static_cast<s32>(elapsedMs);
    if (m_pushing)
    {
        m_pushTimer += ms;
        if (m_pushTimer >= kPushMs)
        {
            // From here on onClick and onWorkerArrived refuse everyone, until init makes the block
            // ready again.
            m_active = false;
            m_pushing = false;
            m_pushDone = true;
            m_pushedAway = true;
            m_pushTimer = 0;
            showIt("img", false);
            playOwn("back");
            for (GCastlePeopleNode* worker : m_slots)
                if (worker)
                {
                    worker->setAnimationPrefix(core::stringc());
                    worker->setDirectionName(core::stringc("right_bottom"));
                    worker->playAnimation();
                }
        }
    }
    if (m_pushDone)
    {
        m_pushTimer += ms;
        if (m_pushTimer >= kSetDownMs)
        {
            m_pushDone = false;
            for (GCastlePeopleNode* worker : m_slots)
                if (worker)
                    setDown(worker);
            stopAllWork();
        }
    }
    return true;
}

void GObjectStoneBlockNode::stopAllWork()
{
    // Workers still riding on the block are set down first.
    for (GCastlePeopleNode* worker : m_slots)
        if (worker)
        {
            worker->shielded = false;
            setDown(worker);
        }
    // Clearing both flags also ends a push halfway. m_active is still true in that case, so the
    // block can be pushed again, and startPush sets the timer back to 0.
    m_pushing = false;
    m_pushDone = false;
    GThreeWorkerSite::stopAllWork();
}

void GObjectStoneBlockNode::onWorkerLeft(GCastlePeopleNode* worker)
{
    if (!worker)
        return;
    // A worker who leaves is no longer protected by the block.
    worker->shielded = false;
    // This comes before the base call, so a worker leaving in the middle of a push is already off
    // the block when the base class handles him.
    setDown(worker);
    GThreeWorkerSite::onWorkerLeft(worker);
}
} // namespace game
