#include "game/objects/ObjectDamNode.h"

#include "game/level/MapObjectIdentities.h"

using namespace ketra;

namespace game
{
const SPricedTraits GObjectDamNode::kTraits = {
    mapObjectIdentity(MO_DAM),
    {"food", 6},
    "Dam",
    core::vector2df(35, 10),
    core::vector2df(35, 10),
    SPricedTraits::AF_FORGOTTEN,
};

GObjectDamNode::GObjectDamNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GPricedObjectNode(ref, parent, sceneManager, kTraits)
{
}

scene::CBaseNode* GObjectDamNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

const char* GObjectDamNode::titleKey() const
{
    const core::stringc& look = getTemplateName().getText();
    return look == "barrier1" || look == "barrier2" ? "Bridges_dam" : m_traits.titleKey;
}
} // namespace game
