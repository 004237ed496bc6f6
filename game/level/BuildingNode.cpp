#include "game/level/BuildingNode.h"

#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"

using namespace ketra;

namespace game
{
GBuildingNode::GBuildingNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                             scene::CSceneManager* sceneManager)
    : CControlNode(ref, parent, sceneManager)
{
    logLine("building node constructor", LOG_INFO);
}

GBuildingNode::~GBuildingNode()
{
    logLine(core::stringc("build destruct ") + getName().getText(), LOG_INFO);
}

scene::CBaseNode* GBuildingNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

bool GBuildingNode::update(u32)
{
    return true;
}

void GBuildingNode::init(GGamePlayScene* scene)
{
    m_gameScene = scene;
    m_pointId = core::parseInt(getName().getText().c_str());
}
} // namespace game
