/*
 * Carries walkers between gates by toggling them: a visible walker entering a zone is hidden and
 * sped up, a hidden one is shown and gets its own speed back. update() runs each worker, warrior
 * and enemy through passZone(), which keeps its state on the walker itself (tint alpha, saved
 * speed, zone id), so the gates need not know each other. setBroken(true) sets m_active, which
 * stops the gate from taking walkers in; setBroken(false) starts a timer, and update() clears
 * m_active when it runs out.
 */
#include "game/objects/ObjectTeleportNode.h"

#include "engine/scene/SpriteNode.h"
#include "game/level/LevelServices.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WarriorNode.h"

using namespace ketra;

namespace game
{
namespace
{

bool partVisible(const GObjectNode* object, const char* name)
{
    const scene::CBaseNode* part = templatePart(object, name);
    return part && part->isVisible();
}

// A child of a template part ("hit"/"break"), or null.
scene::CBaseNode* subPart(const GObjectNode* object, const char* part, const char* child)
{
    scene::CBaseNode* holder = templatePart(object, part);
    return holder ? holder->findChild(core::NameId(child), 1) : nullptr;
}

void showSubPart(const GObjectNode* object, const char* part, const char* child, bool visible)
{
    if (scene::CBaseNode* node = subPart(object, part, child))
        node->setVisible(visible);
}
} // namespace

GObjectTeleportNode::GObjectTeleportNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                         scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_TELEPORT))
{
}

scene::CBaseNode* GObjectTeleportNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectTeleportNode::init(GLevelServices* scene)
{
    bindObject(scene);
    // A teleport stands open until a script breaks it.
    m_active = false;
    m_broken = false;
    m_repairTimer = 0;
}

void GObjectTeleportNode::setBroken(bool broken)
{
    m_broken = broken;
    if (broken)
    {
        m_active = true;
        m_repairTimer = 0;
        showPart(this, "img", false);
        showPart(this, "img_broken", true);
        showPart(this, "anim", false);
        // "break" and "full" are two looks of the same highlight. The choice is made here while
        // "hit" itself stays hidden, and setFocused() later shows "hit" with whichever look was
        // chosen.
        showSubPart(this, "hit", "break", true);
        showSubPart(this, "hit", "full", false);
        showPart(this, "hit", false);
        return;
    }
    // The repair's dust settles with the repair.
    if (scene::CBaseNode* dust = templatePart(this, "dust_break"))
    {
        dust->stopStateAnimators(false);
        dust->setVisible(false);
    }
    showPart(this, "img", true);
    showPart(this, "img_broken", false);
    showSubPart(this, "hit", "break", false);
    showSubPart(this, "hit", "full", true);
    showPart(this, "hit", false);
    showPart(this, "anim", true);
    showPart(this, "g1", false);
    // The count starts at 1 because 0 means that no timer runs. m_active isn't cleared here: it
    // stays as setBroken(true) left it until update() ends the wait.
    m_repairTimer = 1;
}

// The glow is a child of "anim", and setBroken() switches only that parent, so the chosen colour
// needn't be set again after a repair.
void GObjectTeleportNode::setColour(s32 colour)
{
    const char* name = colour == 0 ? "yellow" : colour == 1 ? "red" : colour == 2 ? "green" : "blue";
    if (scene::CBaseNode* glow = subPart(this, "anim", name))
    {
        glow->setVisible(true);
        glow->playState(core::NameId("work"));
    }
}

bool GObjectTeleportNode::onClick()
{
    // Only a broken teleport has anything to sell, so a click on a whole one is refused before the
    // price is looked at.
    if (partVisible(this, "g1") || !m_broken)
        return false;
    return acceptPricedClick(*this, kPrice);
}

void GObjectTeleportNode::onWorkStarted()
{
    // This dust goes on until setBroken(false) stops it.
    playPart(this, "dust_break", "work");
}

void GObjectTeleportNode::setFocused(bool focused)
{
    if (!m_gameScene)
        return;
    scene::CBaseNode* bubble = m_gameScene->getFocusBubble();
    if (partVisible(this, "g1"))
    {
        if (bubble)
            bubble->setVisible(false);
        // This path returns before m_focusedFlag and the highlight are touched, and it clears the
        // bubble and cursor whether focus comes or goes.
        m_gameScene->setCursor(CK_NORMAL);
        return;
    }
    m_focusedFlag = focused;
    showPart(this, "hit", focused);
    if (m_broken)
    {
        // The price bubble: title, "Need", 3 wood in red while the stock
        // is short.
        showPriceBubble(*this, focused, core::vector2df(60, 20), "Teleport", kPrice);
        return;
    }
    if (bubble)
        bubble->setVisible(false);
    m_gameScene->setCursor(focused ? CK_HIT : CK_NORMAL);
}

// A walker of speed 2 enters gate A: alpha becomes 1, 2 is saved and the speed becomes 100.
// Leaving A's zone resets the zone id to -1. In B's zone alpha 1 marks him as carried, so he gets
// alpha 255 and speed 2 again.
void GObjectTeleportNode::passZone(GPeopleNode* walker, bool working)
{
    auto* zone = scene::nodeCast<scene::CSpriteNode>(templatePart(this, "zone"));
    if (!walker || !zone)
        return;
    zone->updateAbsoluteTransformation();
    walker->updateAbsoluteTransformation();
    const core::vector3df at = walker->getAbsolutePosition();
    const bool inside = zone->isPointInside(core::vector2df(at.x, at.y));
    // The zone id makes the toggle happen once per entry. Without it a walker still inside would
    // be hidden and shown in turn on every update.
    if (inside && walker->getZoneId() != m_pointId)
    {
        const bool shown = walker->getTintColor().getAlpha() == 255;
        // A broken or waking gate takes nobody in, but lets out whoever
        // its partner sent: he would stay unseen and fast for good.
        if (shown && !working)
            return;
        walker->setZoneId(m_pointId);
        if (shown)
        {
            // Into the gate: the figure all but vanishes and keeps its own
            // pace for the way out.
            walker->setTintColor(video::SColor(1, 255, 255, 255));
            walker->setSavedSpeed(walker->getSpeed());
            // An invisible gate hides the walker but leaves his speed alone; the saved speed is
            // then the same one, so the way out still restores it correctly.
            if (isVisible())
                walker->setSpeed(kTransitSpeed);
        }
        else
        {
            // Out of the next gate on the way.
            walker->setTintColor(video::SColor(255, 255, 255, 255));
            walker->setSpeed(walker->getSavedSpeed());
        }
        playPart(this, "dust", "work");
    }
    else if (!inside && walker->getZoneId() == m_pointId)
        walker->setZoneId(-1);
}

bool GObjectTeleportNode::update(u32 elapsedMs)
{
    if (m_repairTimer != 0)
    {
        m_repairTimer += elapsedMs;
        // With updates of 16 ms the count reaches 993 after 62 of them and 1009 after 63, which
        // ends the wait.
        if (m_repairTimer >= kWakeUpMs)
        {
            m_repairTimer = 0;
            m_active = false;
        }
    }
    if (!m_gameScene)
        return true;
    // Read after the timer step, so a gate that wakes up in this update takes walkers in at once.
    const bool working = !m_active;
    if (GObjectCastleNode* castle = m_gameScene->getCastle())
    {
        for (GCastlePeopleNode* walker : castle->getBuildingWorkers())
            passZone(walker, working);
        for (GCastlePeopleNode* walker : castle->getFieldWorkers())
            passZone(walker, working);
    }
    if (GWarriorController* warriors = m_gameScene->getWarriorController())
        for (GWarriorNode* warrior : warriors->getWarriors())
            passZone(warrior, working);
    if (GEnemyController* enemies = m_gameScene->getEnemyController())
        for (GEnemyNode* enemy : enemies->getEnemies())
            passZone(enemy, working);
    return true;
}
} // namespace game
