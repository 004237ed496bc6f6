/*
 * Supplies the fixed data of a tree that blocks a route, among it the price of 3 gold and the
 * title key "Dam_tree". The constructor hands this data to the priced-object base, which runs the
 * order and the work.
 */
#include "game/objects/ObjectDamTreeNode.h"

#include "game/level/MapObjectIdentities.h"

using namespace ketra;

namespace game
{
const SPricedTraits GObjectDamTreeNode::kTraits = {
    mapObjectIdentity(MO_DAM_TREE),
    {"gold", 3},
    "Dam_tree",
    core::vector2df(35, 10),
    core::vector2df(35, 10),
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
