/*
 * Runs a balloon flight that is paid for with one worker. A click is accepted while the balloon is
 * active, unmarked and in its "default" state; boardWorker then hides the worker and starts his
 * animation in the basket. From there update watches the names of the balloon's own animation
 * states: "up1" and "down1" each move the shadow once, and "down1" also starts the landing clock.
 * When the clock runs out the balloon turns inactive and releaseWorker sends the worker home. An
 * earlier call home goes through the same releaseWorker, which clears m_carried so that he is
 * freed once.
 */
#include "game/objects/ObjectAerostatNode.h"

#include "engine/content/Dictionary.h"
#include "engine/scene/Animator.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/CastlePeopleNode.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"

using namespace ketra;

namespace game
{
namespace
{
// Compared with m_landingCount, which starts at 1. With updates of 16 ms the count is 1585 after
// 99 of them and 1601 after the hundredth, which ends the landing.
constexpr u32 kLandingMs = 1600;

scene::CTextNode* aerostatBubbleText(scene::CBaseNode* bubble, const char* name)
{
    // Gives null when the bubble is missing, has no such child, or the child is not a text node,
    // so callers test one pointer.
    return bubble ? scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId(name), 1)) : nullptr;
}
} // namespace

GObjectAerostatNode::GObjectAerostatNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                         scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_AEROSTAT))
{
}

scene::CBaseNode* GObjectAerostatNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectAerostatNode::init(GLevelServices* scene)
{
    bindObject(scene);
    // The balloon's own point is the default landing place, so a different one has to be set with
    // setLandingPoint after init.
    m_landingPoint = m_pointId;
    m_active = true;
    m_upSeen = false;
    m_downSeen = false;
    m_landingCount = 0;
    m_carried = nullptr;
    m_hasCarried = false;
}

core::stringc GObjectAerostatNode::currentState() const
{
    const scene::CAnimator* state = getCurrentAnimator();
    return state ? state->getName().getText() : core::stringc("default");
}

// Returns whether the order is accepted. The same three conditions guard setFocused, so a balloon
// that refuses a click also shows no bubble; change both together.
bool GObjectAerostatNode::onClick()
{
    // A balloon that has flown takes no second worker: nothing would set
    // him free.
    const scene::CBaseNode* marker = templatePart(this, "g1");
    if (!m_active || (marker && marker->isVisible()) || currentState() != "default")
        return false;
    if (m_gameScene)
        m_gameScene->setCursor(CK_NORMAL);
    return true;
}

void GObjectAerostatNode::boardWorker(GCastlePeopleNode* worker)
{
    if (!worker)
        return;
    // m_carried is cleared again on release, while m_hasCarried stays true until the next init and
    // so still tells that someone has flown.
    m_carried = worker;
    m_hasCarried = true;
    worker->setVisible(false);
    showPart(this, "g1", false);
    playPart(this, "worker", "work");
}

void GObjectAerostatNode::releaseWorker()
{
    GCastlePeopleNode* worker = m_carried;
    if (!worker)
        return;
    // Set free once: the landing after a call home, or a call home after
    // the landing, finds no one in the basket.
    m_carried = nullptr;
    worker->setVisible(true);
    worker->state = WS_GOING_HOME;
    worker->carrying = false;
    worker->stopWorkSound();
    // The empty prefix and the hidden "timing" part take the working look off him before he is
    // shown walking.
    worker->setAnimationPrefix(core::stringc());
    showPart(worker, "timing", false);
    GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr;
    // He starts from the landing point, not from where he boarded, and heads for the castle's
    // point. Without a castle the target is point 0.
    worker->moveTo(m_landingPoint, castle ? castle->getPointId() : 0,
                   m_gameScene ? m_gameScene->getLevelGraph() : nullptr, core::vector3df());
    playPart(this, "worker", "default");
}

bool GObjectAerostatNode::update(u32 elapsedMs)
{
    // Zero means that no landing is under way. The clock is advanced before the states are checked
    // below, so the update that first sees "down1" adds no time to it.
    if (m_landingCount != 0)
    {
        m_landingCount += elapsedMs;
        // The count goes on growing after the landing; m_active, cleared here, keeps this block
        // from running twice.
        if (m_landingCount >= kLandingMs && m_active)
        {
            m_active = false;
            releaseWorker();
        }
    }
    const core::stringc state = currentState();
    // The seen flags make this a one-time step, although the state name stays the same over many
    // updates.
    if (!m_upSeen && state == "up1")
    {
        m_upSeen = true;
        playPart(this, "shadow", "up");
    }
    if (!m_downSeen && state == "down1")
    {
        m_downSeen = true;
        playPart(this, "shadow", "down");
        // Starts at 1 and not 0, because 0 would read as no landing and the clock would never run.
        m_landingCount = 1;
    }
    return true;
}

void GObjectAerostatNode::setFocused(bool focused)
{
    GLevelServices* level = m_gameScene;
    if (!level)
        return;
    scene::CBaseNode* bubble = level->getFocusBubble();
    const scene::CBaseNode* marker = templatePart(this, "g1");
    // A balloon that cannot be ordered puts the cursor back and hides the bubble, whether the
    // focus comes or goes.
    if (!m_active || (marker && marker->isVisible()) || currentState() != "default")
    {
        level->setCursor(CK_NORMAL);
        if (bubble)
            bubble->setVisible(false);
        return;
    }
    m_focusedFlag = focused;
    level->setCursor(focused ? CK_HIT : CK_NORMAL);
    showPart(this, "hit", focused);
    if (!bubble)
        return;
    const core::vector3df at = getPosition();
    // A balloon at (200, 300) puts the bubble at (270, 310).
    bubble->setPosition(core::vector3df(at.x + 70, at.y + 10, 5100));
    bubble->setVisible(focused);
    // The bubble is shared with other objects, so whatever the last one showed is hidden before
    // this one's parts are turned on.
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
    for (const auto& [name, key] : {std::pair{"title", "Aerostat"}, std::pair{"inc_text", "Need"}})
        if (scene::CTextNode* text = aerostatBubbleText(bubble, name))
        {
            if (dictionary)
                text->setText(dictionary->getText(core::stringc(key)));
            text->setVisible(true);
        }
    if (scene::CTextNode* count = aerostatBubbleText(bubble, "inc_count_text"))
    {
        count->setTintColor(video::SColor(255, 0, 0, 0));
        count->setText(core::stringw(u"1"));
        count->setVisible(true);
    }
    if (scene::CBaseNode* pictures = bubble->findChild(core::NameId("res_img"), 1))
    {
        pictures->setVisible(true);
        // The price is one worker, so of the four pictures "ppl" stays visible, next to the count
        // "1" set above.
        for (const char* name : {"food", "wood", "gold", "ppl"})
            if (scene::CBaseNode* picture = pictures->findChild(core::NameId(name), 1))
                picture->setVisible(core::stringc(name) == "ppl");
    }
}
} // namespace game
