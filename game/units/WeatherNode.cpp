#include "game/units/WeatherNode.h"

using namespace ketra;

namespace game
{
GWeatherNode::GWeatherNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                           scene::CSceneManager* sceneManager, s32 weatherKind, bool)
    : CControlNode(ref, parent, sceneManager), m_weatherKind(weatherKind)
{
    // The sprite sits beside the cloud under the same parent, drawn above it.
    m_sprite = new scene::CControlNode(content::SContentRef(), parent, sceneManager);
    m_sprite->setCanBeHit(false);
}

GWeatherNode::~GWeatherNode()
{
    if (m_sprite)
    {
        m_sprite->removeFromParent();
        m_sprite->drop();
    }
}

void GWeatherNode::setFlying(bool flying)
{
    m_flying = flying;
    if (m_sprite)
        m_sprite->setCanBeHit(flying);
}
} // namespace game
