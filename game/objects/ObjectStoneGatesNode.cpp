/*
 * Counts how many of three stages the gates are raised and plays the matching picture. open() goes
 * one stage up and close() one stage down, until the third open() starts the dust timer. From then
 * on close() has no effect, and update() runs the timer out, clears m_active and sends the workers
 * off the stone switches. init() has to come first, because update() hands the level it binds to
 * sendSwitchWorkersHome().
 */
#include "game/objects/ObjectStoneGatesNode.h"

#include "game/level/LevelServices.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/NodeParts.h"
#include "game/objects/ObjectBubble.h"
#include "game/objects/ObjectStoneButtonNode.h"

using namespace ketra;

namespace game
{
GObjectStoneGatesNode::GObjectStoneGatesNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                             scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_STONE_GATES))
{
}

scene::CBaseNode* GObjectStoneGatesNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectStoneGatesNode::init(GLevelServices* scene)
{
    bindObject(scene);
    // Machinery the level binds through this class and marks as taking no
    // press (a lift's winch) stays out of the pointer's reach for good.
    if (!canBeHit())
        setHitAllowed(false);
    m_active = true;
    m_stage = 0;
    m_dustTimer = 0;
}

// The picture is numbered one ahead of the stage: stage 0 shows "1", stage 1 shows "2", stage 2
// shows "3". A call at stage 3 does nothing, so the dust timer can't be started over.
void GObjectStoneGatesNode::open()
{
    switch (m_stage)
    {
    case 0:
        playPart(this, "img", "2");
        m_stage = 1;
        break;
    case 1:
        playPart(this, "img", "3");
        m_stage = 2;
        break;
    case 2:
        playPart(this, "img", "4");
        for (const char* dust : {"dust1", "dust2", "dust3"})
            playPart(this, dust, "work");
        // Zero means that no timer runs, so the count starts at 1.
        m_dustTimer = 1;
        m_stage = 3;
        break;
    default: break;
    }
}

void GObjectStoneGatesNode::close()
{
    // Gates raised all the way stay open.
    if (m_stage == 2)
    {
        playPart(this, "img", "2");
        m_stage = 1;
    }
    else if (m_stage == 1)
    {
        playPart(this, "img", "1");
        m_stage = 0;
    }
}

bool GObjectStoneGatesNode::update(u32 elapsedMs)
{
    if (m_dustTimer == 0)
        return true;
    m_dustTimer += elapsedMs;
    // With updates of 100 ms the count goes 1, 101, 201 and passes the limit at 1501, on the
    // fifteenth update.
    if (m_dustTimer >= kDustMs)
    {
        playPart(this, "img", "5");
        playPart(this, "anim", "open");
        m_active = false;
        m_dustTimer = 0;
        // The stage is already 3 here, so a close() that follows from a worker leaving his switch
        // can't lower the gates.
        sendSwitchWorkersHome(m_gameScene);
    }
    return true;
}

void GObjectStoneGatesNode::setFocused(bool focused)
{
    // Machinery that takes no press says nothing about a way.
    if (!m_gameScene || !isHitAllowed())
        return;
    m_focusedFlag = focused;
    m_gameScene->setCursor(focused ? CK_HIT : CK_NORMAL);
    showPart(this, "hit", focused);
    const core::vector3df at = getPosition();
    // The text goes by the stage and not by m_active, so it says the way is open while the dust
    // still settles.
    showTextBubble(m_gameScene, focused, core::vector2df(at.x + 45, at.y + 40), "Gates",
                   m_stage == 3 ? "Way_open" : "Way_close");
}

void GObjectStoneGatesNode::showHint()
{
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + 35, at.y + 40));
}
} // namespace game
