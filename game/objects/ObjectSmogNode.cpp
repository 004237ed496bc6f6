/*
 * Lets a wind cloud clear a patch of smog made of several puffs. applyWeather tests the drop point
 * against the puffs, takes hold of the cloud, switches the object inactive and starts the blowing
 * states. update then runs the cloud's effect timer and releases the cloud when it ends. m_active
 * stays false after that, so smog is blown away once per init.
 */
#include "game/objects/ObjectSmogNode.h"

#include "game/level/LevelServices.h"
#include "game/level/NodeParts.h"
#include "game/objects/ObjectBubble.h"
#include "game/objects/WeatherTerrain.h"
#include "game/units/WeatherNode.h"

using namespace ketra;

namespace game
{
namespace
{
// The wind's effect on smog is over almost at once.
constexpr u32 kBlowMs = 50;
} // namespace

GObjectSmogNode::GObjectSmogNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                 scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager, mapObjectIdentity(MO_SMOG))
{
}

scene::CBaseNode* GObjectSmogNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectSmogNode::init(GLevelServices* scene)
{
    bindObject(scene);
    m_active = true;
    m_weatherNode = nullptr;
}

scene::CBaseNode* GObjectSmogNode::puffs() const
{
    if (scene::CControlNode* root = filledTemplateRoot(this))
        return root;
    // The cast is needed because this method is const while applyWeather plays states on the puffs
    // it gets from here.
    return const_cast<GObjectSmogNode*>(this);
}

bool GObjectSmogNode::applyWeather(GWeatherNode* cloud, const core::vector3df& point)
{
    // One cloud at a time: while an earlier one is still held, a new one is refused.
    if (!cloud || m_weatherNode)
        return false;
    scene::CBaseNode* group = puffs();
    // The first puff under the point decides.
    bool hit = false;
    for (u32 i = 0; i < group->getChildCount() && !hit; ++i)
    {
        scene::CBaseNode* puff = group->getChild(i);
        hit = puff->getChildCount() > 0 && spriteContains(puff->getChild(0), point);
    }
    // Other kinds of cloud are refused even on a direct hit, and so is wind on smog that is
    // already gone.
    if (!hit || cloud->getWeatherKind() != WK_WIND || !m_active)
        return false;
    setWeatherNode(cloud);
    m_active = false;
    // One hit sets off the whole group, not just the puff under the point.
    for (u32 i = 0; i < group->getChildCount(); ++i)
    {
        scene::CBaseNode* puff = group->getChild(i);
        if (puff->getChildCount() > 0)
            puff->getChild(0)->playState(core::NameId("work"));
        puff->playState(core::NameId("work"));
    }
    cloud->applyCloud(kBlowMs);
    return true;
}

bool GObjectSmogNode::update(u32 elapsedMs)
{
    if (m_weatherNode && m_weatherNode->updateEffectTimer(elapsedMs))
        releaseCloud();
    return true;
}

void GObjectSmogNode::setFocused(bool)
{
    hideBubble(m_gameScene);
}
} // namespace game
