/*
 * Controls a bridge that opens in two stages and handles the workers near it until then. open and
 * close move m_stage between 0 and 1, and a second open without a close in between brings it to 2,
 * where it stays until init. While m_active is true, update checks the castle's walking workers
 * against two zones. takeWorkPosition gives out numbered waiting places to workers who are held.
 */
#include "game/objects/ObjectStoneBridgeNode.h"

#include "engine/core/NumberText.h"
#include "game/level/LevelServices.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/ObjectBubble.h"
#include "game/objects/ObjectStoneButtonNode.h"

using namespace ketra;

namespace game
{
GObjectStoneBridgeNode::GObjectStoneBridgeNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                               scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_STONE_BRIDGE))
{
}

scene::CBaseNode* GObjectStoneBridgeNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectStoneBridgeNode::init(GLevelServices* scene)
{
    bindObject(scene);
    m_active = true;
    m_stage = 0;
    m_placeCounter = 1;
}

void GObjectStoneBridgeNode::open()
{
    // Calls count, not buttons: open, close, open ends at stage 1, while two calls to open in a
    // row reach stage 2.
    if (m_stage == 0)
    {
        playPart(this, "img1", "up");
        m_stage = 1;
    }
    else if (m_stage == 1)
    {
        playPart(this, "img2", "up");
        m_active = false;
        // The stage is set before the workers are sent home, so a close() that follows from a
        // button being released finds stage 2 and lowers nothing.
        m_stage = 2;
        sendSwitchWorkersHome(m_gameScene);
    }
}

void GObjectStoneBridgeNode::close()
{
    // An open bridge stays open.
    if (m_stage == 1)
    {
        // At stage 1 just "img1" is raised, so that is the half to lower, whichever button was let
        // go.
        playPart(this, "img1", "down");
        m_stage = 0;
    }
}

core::vector3df GObjectStoneBridgeNode::takeWorkPosition()
{
    scene::CBaseNode* place = findChild(core::NameId(core::stringc(m_placeCounter).c_str()), 1);
    // The counter stops at 7, so an eighth worker is given place 7 as well. It is not wound back
    // when workers leave; init sets it to 1.
    if (m_placeCounter < kLastPlace)
        ++m_placeCounter;
    if (!place)
        return getPosition();
    // The place's absolute position is brought up to date before it is converted to level
    // coordinates.
    place->updateAbsoluteTransformation();
    const core::vector2df at = levelPointOf(*this, place->getAbsolutePosition());
    return core::vector3df(at.x, at.y, 0);
}

bool GObjectStoneBridgeNode::update(u32)
{
    if (!m_active || !m_gameScene)
        return true;
    GObjectCastleNode* castle = m_gameScene->getCastle();
    if (!castle)
        return true;
    scene::CBaseNode* panic = findChild(core::NameId("panicZone"), 1);
    scene::CBaseNode* problem = findChild(core::NameId("problemZone"), 1);
    if (panic)
        panic->updateAbsoluteTransformation();
    if (problem)
        problem->updateAbsoluteTransformation();
    // Sending a worker home moves him between the castle's lists: walk
    // copies of them.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto* list : {&castle->getFieldWorkers(), &castle->getBuildingWorkers()})
        {
            // The copy is taken anew in each pass, so the second pass sees the lists as the first
            // one left them. Panic comes first, then holding.
            const core::array<GCastlePeopleNode*> walkers = *list;
            for (GCastlePeopleNode* walker : walkers)
            {
                // Workers inside the castle are not on the map.
                if (!walker || walker->state == WS_AT_HOME || walker->state == WS_LINED_UP)
                    continue;
                walker->updateAbsoluteTransformation();
                const core::vector3df at = walker->getAbsolutePosition();
                const core::vector2df point(at.x, at.y);
                // The shield exempts a worker from the panic zone, but not from the problem zone.
                if (pass == 0 && panic && !walker->shielded && panic->isPointInside(point))
                    castle->sendWorkerHome(walker);
                else if (pass == 1 && problem && problem->isPointInside(point))
                    castle->holdWorkerAtObject(walker, this);
            }
        }
    return true;
}

void GObjectStoneBridgeNode::setFocused(bool focused)
{
    if (!m_gameScene)
        return;
    m_focusedFlag = focused;
    m_gameScene->setCursor(focused ? CK_HIT : CK_NORMAL);
    showPart(this, "hit", focused);
    const core::vector3df at = getPosition();
    // A half-raised bridge still reads "Way_close"; the text changes at stage 2.
    showTextBubble(m_gameScene, focused, core::vector2df(at.x + 35, at.y + 40), "Bridge",
                   m_stage == 2 ? "Way_open" : "Way_close");
}

void GObjectStoneBridgeNode::showHint()
{
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + 35, at.y + 40));
}
} // namespace game
