#include "game/objects/ObjectBoxNode.h"

#include "engine/core/Logger.h"
#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"

using namespace ketra;

namespace game
{
GObjectBoxNode::GObjectBoxNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager)
{
    m_kind = 10;
}

scene::CBaseNode* GObjectBoxNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectBoxNode::init(GLevelServices* scene)
{
    bindObject(scene, OT_OTHER);
    m_kind = 10;
}

const char* GObjectBoxNode::titleKey() const
{
    return "Box";
}

void GObjectBoxNode::setFocused(bool focused)
{
    if (m_active && !(templatePart(this, "g1") && templatePart(this, "g1")->isVisible()))
        m_focusedFlag = focused;
    showPriceBubble(*this, focused, core::vector2df(35, 20), titleKey(), kPrice);
}

void GObjectBoxNode::showHint()
{
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + 35, at.y + 40));
}

bool GObjectBoxNode::onClick()
{
    if (!m_active)
        return false;
    if (!acceptPricedClick(*this, kPrice))
        return false;
    setFocused(false);
    return true;
}

void GObjectBoxNode::onWorkStarted()
{
    playPart(this, "dust", "work");
}

void GObjectBoxNode::open()
{
    if (!m_active)
        return;
    m_active = false;
    setCanBeHit(false);
    if (scene::CBaseNode* opened = templatePart(this, "open"))
    {
        opened->setCanBeHit(false);
        opened->setVisible(true);
    }
    for (const char* name : {"close", "hit", "g1"})
        showPart(this, name, false);
    if (scene::CBaseNode* dust = templatePart(this, "dust"))
        dust->stopStateAnimators(false);
    setHitAllowed(false);
}
} // namespace game
