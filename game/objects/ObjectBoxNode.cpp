#include "game/objects/ObjectBoxNode.h"

#include "game/level/NodeParts.h"

using namespace ketra;

namespace game
{
const SPricedTraits GObjectBoxNode::kTraits = {
    mapObjectIdentity(MO_BOX),
    {"food", 3},
    "Box",
    core::vector2df(35, 20),
    core::vector2df(35, 40),
    SPricedTraits::AF_DROPPED,
};

GObjectBoxNode::GObjectBoxNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GPricedObjectNode(ref, parent, sceneManager, kTraits)
{
}

scene::CBaseNode* GObjectBoxNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectBoxNode::onWorkStarted()
{
    playPart(this, "dust", "work");
}

void GObjectBoxNode::open()
{
    finishWork("open", "close");
}
} // namespace game
