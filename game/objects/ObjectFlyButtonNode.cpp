/*
 * Polls the picture's current animation state on each update and clears m_active when the picture
 * is down, after which focus is ignored too.
 */
#include "game/objects/ObjectFlyButtonNode.h"

#include "engine/scene/Animator.h"
#include "game/level/LevelServices.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/NodeParts.h"

using namespace ketra;

namespace game
{
GObjectFlyButtonNode::GObjectFlyButtonNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                           scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_FLY_BUTTON))
{
}

scene::CBaseNode* GObjectFlyButtonNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectFlyButtonNode::init(GLevelServices* scene)
{
    bindObject(scene);
    // Blocks from the start; update clears the flag, and nothing else in this class sets it again.
    m_active = true;
}

bool GObjectFlyButtonNode::update(u32)
{
    // An image with no state playing has not come down.
    const scene::CBaseNode* img = templatePart(this, "img");
    const scene::CAnimator* current = img ? img->getCurrentAnimator() : nullptr;
    // The state is compared by name, so renaming "stop_down" in the animation would leave the
    // switch blocking.
    if (current && current->getName() == core::NameId("stop_down"))
        m_active = false;
    return true;
}

void GObjectFlyButtonNode::setFocused(bool focused)
{
    // A switch that is down leaves the cursor and the focus flag as they are.
    if (!m_gameScene || !m_active)
        return;
    m_focusedFlag = focused;
    m_gameScene->setCursor(focused ? CK_HIT : CK_NORMAL);
}
} // namespace game
