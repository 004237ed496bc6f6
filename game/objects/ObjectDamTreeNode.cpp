#include "game/objects/ObjectDamTreeNode.h"

#include "game/level/MapObjectKinds.h"

using namespace ketra;

namespace game
{
const SPricedTraits GObjectDamTreeNode::kTraits = {
    MK_DAM_TREE,
    OT_OTHER,
    {"gold", 3},
    "Dam_tree",
    core::vector2df(35, 10),
    core::vector2df(35, 10),
    nullptr,
    SPricedTraits::AF_KEPT,
};

GObjectDamTreeNode::GObjectDamTreeNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GPricedObjectNode(ref, parent, sceneManager, kTraits)
{
}

scene::CBaseNode* GObjectDamTreeNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}
} // namespace game
