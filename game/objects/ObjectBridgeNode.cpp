/*
 * Adds to the priced object what a bridge needs: signs that stay upright, a title that depends on
 * the template, and a repair that is counted.
 */
#include "game/objects/ObjectBridgeNode.h"

#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"

using namespace ketra;

namespace game
{
void GObjectBridgeNode::init(GLevelServices* scene)
{
    GPricedObjectNode::init(scene);
    // The marker and the need sign stay upright on a turned bridge.
    const f32 angle = getRotation().z;
    // The children turn with the bridge, so the opposite angle cancels it: a bridge at 90 gives
    // its signs -90.
    if (angle != 0)
        for (const char* name : {"g1", "n1"})
            if (scene::CBaseNode* part = templatePart(this, name))
                part->setRotation(core::vector3df(0, 0, -angle));
}

const char* GObjectBridgeNode::titleKey() const
{
    const core::stringc& look = getTemplateName().getText();
    return look == "broken_button1" || look == "broken_button2" ? "Broken_button" : m_traits.titleKey;
}

void GObjectBridgeNode::onWorkStarted()
{
    playPart(this, "dust", "work");
    if (getTemplateName().getText() == "tree_bridge2")
        playPart(this, "empty", "work");
}

void GObjectBridgeNode::repair()
{
    // finishWork must report success before the repair is counted, so a repeated call does not
    // count twice.
    if (finishWork("full", "empty") && m_gameScene)
        m_gameScene->countRepair();
}
} // namespace game
