#include "game/objects/ObjectBridgeNode.h"

#include "engine/core/Logger.h"
#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"

using namespace ketra;

namespace game
{
GObjectBridgeNode::GObjectBridgeNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager)
{
    m_kind = 9;
    m_objectType = OT_BRIDGE;
    ::ketra::logLine("@@@@@@@@bridge node constructor", LOG_INFO);
}

scene::CBaseNode* GObjectBridgeNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectBridgeNode::init(GLevelServices* scene)
{
    bindObject(scene, OT_BRIDGE);
    m_kind = 9;
    // The marker and the need sign stay upright on a turned bridge.
    const f32 angle = getRotation().z;
    if (angle != 0)
        for (const char* name : {"g1", "n1"})
            if (scene::CBaseNode* part = templatePart(this, name))
                part->setRotation(core::vector3df(0, 0, -angle));
}

const char* GObjectBridgeNode::titleKey() const
{
    const core::stringc& look = getTemplateName().getText();
    return look == "broken_button1" || look == "broken_button2" ? "Broken_button" : "Bridge";
}

void GObjectBridgeNode::setFocused(bool focused)
{
    if (m_active && !(templatePart(this, "g1") && templatePart(this, "g1")->isVisible()))
        m_focusedFlag = focused;
    showPriceBubble(*this, focused, core::vector2df(0, 0), titleKey(), kPrice);
}

void GObjectBridgeNode::showHint()
{
    const core::vector3df at = getPosition();
    showHintArrowAt(core::vector2df(at.x + 35, at.y + 40));
}

bool GObjectBridgeNode::onClick()
{
    if (!m_active)
        return false;
    if (!acceptPricedClick(*this, kPrice))
        return false;
    setFocused(false);
    return true;
}

void GObjectBridgeNode::onWorkStarted()
{
    playPart(this, "dust", "work");
    if (getTemplateName().getText() == "tree_bridge2")
        playPart(this, "empty", "work");
}

void GObjectBridgeNode::repair()
{
    if (!m_active)
        return;
    m_active = false;
    setCanBeHit(false);
    if (scene::CBaseNode* full = templatePart(this, "full"))
    {
        full->setCanBeHit(false);
        full->setVisible(true);
    }
    for (const char* name : {"empty", "hit", "g1"})
        showPart(this, name, false);
    if (scene::CBaseNode* dust = templatePart(this, "dust"))
        dust->stopStateAnimators(false);
    setHitAllowed(false);
    if (m_gameScene)
        m_gameScene->countRepair();
}
} // namespace game
