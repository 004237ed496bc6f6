/*
 * Gives the dragon boss its targets and the effect of its hits. chooseTarget prefers a tower that
 * has weather on it and otherwise takes a random free field; land then strips the tower's weather
 * or ruins the field. At most one of the two targets is set at a time, and land clears both.
 */
#include "game/objects/ObjectDragonNode.h"

#include "game/level/LevelServices.h"
#include "game/level/FieldNode.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/SoundCues.h"
#include "game/objects/BossSupport.h"
#include "game/units/TowerNode.h"

using namespace ketra;

namespace game
{
namespace
{
const char* const kBlastParts[] = {"blast"};
const char* const kDeathHides[] = {"timing"};

bool isTowerKind(s32 kind)
{
    return kind == BK_SUN_TOWER || kind == BK_WIND_TOWER || kind == BK_SNOW_TOWER || kind == BK_LIGHTNING_TOWER;
}
} // namespace

// The 1 after each part list is that list's length and must grow with it.
const SBossTraits GObjectDragonNode::kTraits = {
    mapObjectIdentity(MO_DRAGON),
    3000,
    1500,
    &SoundCueIds::BossDragon,
    kBlastParts,
    1,
    true,
    kDeathHides,
    1,
    CK_HIT,
    core::vector3df(-20, -30, 0),
    "Dragon_boss",
};

GObjectDragonNode::GObjectDragonNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager)
    : GBossNode(ref, parent, sceneManager, kTraits)
{
}

GObjectDragonNode::~GObjectDragonNode() = default;

scene::CBaseNode* GObjectDragonNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectDragonNode::init(GLevelServices* scene)
{
    GBossNode::init(scene);
    m_targetTower = nullptr;
}

bool GObjectDragonNode::chooseTarget(core::vector3df& aim)
{
    // Both targets are dropped first, so a choice that finds nothing leaves no old target for land
    // to hit.
    m_targetTower = nullptr;
    m_targetField = nullptr;
    if (m_gameScene)
        for (GBuildingNode* building : m_gameScene->getBuildings())
            if (isTowerKind(building->getKind()) && building->getWeatherNode())
                if (auto* tower = scene::nodeCast<GTowerNode>(building))
                {
                    // The first matching tower in building order wins. The counted reference keeps
                    // the node in memory until the hit lands, even if the level drops it
                    // meanwhile.
                    m_targetTower = core::ref_ptr<GTowerNode>(tower);
                    aim = tower->getAbsolutePosition();
                    return true;
                }
    m_targetField = boss::randomFreeField(m_gameScene, aim);
    return m_targetField != nullptr;
}

// Returns the tower if it still stands in the level, else null. Holding a reference does not prove
// that, so the tower must have a parent and be in the scene's building list.
GTowerNode* GObjectDragonNode::liveTargetTower() const
{
    GTowerNode* tower = m_targetTower.get();
    if (!tower || !m_gameScene || !tower->getParent())
        return nullptr;
    for (GBuildingNode* building : m_gameScene->getBuildings())
        if (building == tower)
            return tower;
    return nullptr;
}

void GObjectDragonNode::land()
{
    // The field is tested first. If the tower is gone by now, the hit has no effect.
    if (m_targetField)
        boss::ruinField(m_gameScene, m_targetField);
    else if (GTowerNode* tower = liveTargetTower())
        tower->removeWeatherEffect();
    m_targetField = nullptr;
    m_targetTower = nullptr;
}
} // namespace game
