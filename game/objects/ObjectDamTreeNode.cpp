#include "game/objects/ObjectDamTreeNode.h"

#include "engine/core/Logger.h"
#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"

using namespace ketra;

namespace game
{
GObjectDamTreeNode::GObjectDamTreeNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager)
{
    m_kind = 24;
}

scene::CBaseNode* GObjectDamTreeNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectDamTreeNode::init(GLevelServices* scene)
{
    bindObject(scene, OT_OTHER);
    m_kind = 24;
}

const char* GObjectDamTreeNode::titleKey() const
{
    return "Dam_tree";
}

void GObjectDamTreeNode::setFocused(bool focused)
{
    if (m_active && !(templatePart(this, "g1") && templatePart(this, "g1")->isVisible()))
        m_focusedFlag = focused;
    showPriceBubble(*this, focused, core::vector2df(35, 10), titleKey(), kPrice);
}

void GObjectDamTreeNode::showHint()
{
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + 35, at.y + 10));
}

bool GObjectDamTreeNode::onClick()
{
    // An opened obstacle is paid for no more, even when a script keeps it shown.
    if (!m_active)
        return false;
    if (!acceptPricedClick(*this, kPrice))
        return false;
    return true;
}
} // namespace game
