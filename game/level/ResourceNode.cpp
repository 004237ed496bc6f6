#include "game/level/ResourceNode.h"

#include "game/gameplay/GamePlayScene.h"

using namespace ketra;

namespace game
{
void GResourceNode::showHint()
{
    scene::CSceneNode* hud = m_gameScene ? m_gameScene->getInterfaceScene() : nullptr;
    scene::CBaseNode* arrow = hud ? hud->findChild(core::NameId("arrow_top"), 1) : nullptr;
    if (!arrow)
        return;
    core::vector3df at = getPosition() + core::vector3df(15, 0, 0);
    at.z = 4000;
    arrow->setPosition(at);
    arrow->playState(core::NameId("micro_work"));
}
} // namespace game
