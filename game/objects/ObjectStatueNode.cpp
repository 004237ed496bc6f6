/*
 * Sets up a statue as a three-worker repair site: kTraits describes the site to GThreeWorkerSite,
 * which does the work, and complete adds the finished statue to the level's repair count.
 */
#include "game/objects/ObjectStatueNode.h"

#include "game/level/LevelServices.h"
#include "game/level/MapObjectIdentities.h"

using namespace ketra;

namespace game
{
namespace
{
// The 3 that follows this table in kTraits is its row count and must change with it.
const SSiteStage kStatueStages[] = {{30000, "1", "2"}, {20000, "2", "3"}, {10000, "3", "4"}};
} // namespace

const SSiteTraits GObjectStatueNode::kTraits = {
    mapObjectIdentity(MO_STATUE),
    false,
    "food",
    20,
    40000,
    kStatueStages,
    3,
    {core::vector3df(0, 0, 0), core::vector3df(20, 0, 0), core::vector3df(40, 0, 0)},
    {"right_top", "top", "left_top"},
    true,
    true,
    false,
    true,
    nullptr,
    core::vector2df(50, 25),
    "Statue",
    false,
    false,
    core::vector2df(0, 0),
};

GObjectStatueNode::GObjectStatueNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager)
    : GThreeWorkerSite(ref, parent, sceneManager, kTraits)
{
}

scene::CBaseNode* GObjectStatueNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectStatueNode::complete()
{
    // The repair is counted before the base class finishes the site. Without a bound level the
    // count is skipped, but the base step still runs.
    if (m_gameScene)
        m_gameScene->countRepair();
    GThreeWorkerSite::complete();
}
} // namespace game
