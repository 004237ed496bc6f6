/*
 * Adapts the three-worker site to a big bridge. The base class runs the work from the figures in
 * kTraits, and the overrides here choose the side the workers face, stop the dust along with the
 * markers, and swap the broken deck for the full one at the end.
 */
#include "game/objects/ObjectBigBridgeNode.h"

#include "engine/core/Logger.h"
#include "game/level/LevelServices.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/NodeParts.h"

using namespace ketra;

namespace game
{
// The values are matched by position with the fields of SSiteTraits, so their order must follow
// that type. The nullptr and 0 stand where the crystal passes its stage table and its length: this
// bridge has no stages.
const SSiteTraits GObjectBigBridgeNode::kTraits = {
    mapObjectIdentity(MO_BIG_BRIDGE),
    false,
    "gold",
    10,
    20000,
    nullptr,
    0,
    {core::vector3df(0, 0, 0), core::vector3df(10, 10, 0), core::vector3df(-10, -10, 0)},
    {"left_bottom", "left_bottom", "left_bottom"},
    true,
    false,
    false,
    true,
    "COUNNNNNNT: ",
    core::vector2df(70, 30),
    "Big_bridge",
    true,
    true,
    core::vector2df(70, 30),
};

GObjectBigBridgeNode::GObjectBigBridgeNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                           scene::CSceneManager* sceneManager)
    : GThreeWorkerSite(ref, parent, sceneManager, kTraits)
{
}

scene::CBaseNode* GObjectBigBridgeNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectBigBridgeNode::workPosition(u32 index, core::vector3df& offset, core::stringc& facing) const
{
    // The index picks one of the three offsets in kTraits and must stay below 3. The facings
    // listed there are not read here, since the choice below replaces them.
    offset = m_traits.offsets[index];
    // A bridge laid the other way round (it has a "left" part) is worked
    // from the other side.
    facing = findChild(core::NameId("left"), 1) ? "right_top" : "left_bottom";
}

bool GObjectBigBridgeNode::onClick()
{
    logLine(core::stringc("worker count = ") + core::stringc(m_assigned), LOG_INFO);
    return GThreeWorkerSite::onClick();
}

void GObjectBigBridgeNode::showWorkerMarkers(bool show)
{
    GThreeWorkerSite::showWorkerMarkers(show);
    // Hiding the markers also ends the dust, which would otherwise go on playing with nobody at
    // work.
    if (!show)
        playIt("dust", "stop");
}

void GObjectBigBridgeNode::complete()
{
    setHitAllowed(false);
    m_active = false;
    showIt("empty", false);
    scene::CControlNode* root = filledTemplateRoot(this);
    // The deck is looked up in the filled template when there is one; part is asked only when
    // there is no such root, not when the root lacks a "full" child.
    if (scene::CBaseNode* full = root ? root->findChild(core::NameId("full"), 1) : part("full"))
        full->setVisible(true);
    showIt("hit", false);
    showIt("timing", false);
    playIt("dust", "stop");
    hideMarkers();
    sendWorkersHome();
}
} // namespace game
