#include "game/objects/ObjectDamNode.h"

#include "engine/core/Logger.h"
#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"

using namespace ketra;

namespace game
{
GObjectDamNode::GObjectDamNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager)
{
    m_kind = 23;
    m_objectType = OT_DAM;
    ::ketra::logLine("@@@@@@@@dam node constructor", LOG_INFO);
}

scene::CBaseNode* GObjectDamNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectDamNode::init(GLevelServices* scene)
{
    bindObject(scene, OT_DAM);
    m_kind = 23;
}

const char* GObjectDamNode::titleKey() const
{
    const core::stringc& look = getTemplateName().getText();
    return look == "barrier1" || look == "barrier2" ? "Bridges_dam" : "Dam";
}

void GObjectDamNode::setFocused(bool focused)
{
    if (m_active && !(templatePart(this, "g1") && templatePart(this, "g1")->isVisible()))
        m_focusedFlag = focused;
    showPriceBubble(*this, focused, core::vector2df(35, 10), titleKey(), kPrice);
}

void GObjectDamNode::showHint()
{
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + 35, at.y + 10));
}

bool GObjectDamNode::onClick()
{
    // An opened obstacle is paid for no more, even when a script keeps it shown.
    if (!m_active)
        return false;
    if (!acceptPricedClick(*this, kPrice))
        return false;
    // The bubble stays until the focus next changes.
    m_focusedFlag = false;
    return true;
}
} // namespace game
