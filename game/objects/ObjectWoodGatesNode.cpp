/*
 * Describes wooden gates as a trait table for GThreeWorkerSite, which handles clicks, workers and
 * the counting of work. The base calls complete() here once the last unit is paid.
 */
#include "game/objects/ObjectWoodGatesNode.h"

#include "game/level/LevelServices.h"
#include "game/level/MapObjectIdentities.h"

using namespace ketra;

namespace game
{
namespace
{
// No stage at 15000: the fifth picture holds until 10000.
const SSiteStage kGatesStages[] = {
    {35000, "1", "2"}, {30000, "2", "3"}, {25000, "3", "4"}, {20000, "4", "5"}, {10000, "5", "6"}};
} // namespace

// The entries follow the member order of SSiteTraits. Twenty units of 2000 worker-ms make the
// 40000 of total work, and the 5 must match the length of kGatesStages.
const SSiteTraits GObjectWoodGatesNode::kTraits = {
    mapObjectIdentity(MO_WOOD_GATES),
    false,
    "food",
    20,
    40000,
    kGatesStages,
    5,
    {core::vector3df(0, 0, 0), core::vector3df(20, 0, 0), core::vector3df(30, 15, 0)},
    {"right", "right", "right"},
    false,
    true,
    false,
    true,
    nullptr,
    core::vector2df(65, 40),
    "Gates",
    true,
    true,
    core::vector2df(65, 40),
};

GObjectWoodGatesNode::GObjectWoodGatesNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                           scene::CSceneManager* sceneManager)
    : GThreeWorkerSite(ref, parent, sceneManager, kTraits)
{
}

scene::CBaseNode* GObjectWoodGatesNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

// advanceWork() has already set m_completed, so a worker who arrives after this is not taken in.
void GObjectWoodGatesNode::complete()
{
    setHitAllowed(false);
    m_active = false;
    showIt("timing", false);
    hideMarkers();
    sendWorkersHome();
}
} // namespace game
