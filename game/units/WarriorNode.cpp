/*
 * Holds what one warrior owns: a counted reference to its enemy and an attack sound made with the
 * node and taken down with it. The movement between states is left to the controller, which
 * reaches these private methods as a friend.
 */
#include "game/units/WarriorNode.h"

#include "engine/audio/SoundNode.h"
#include "engine/core/Logger.h"

using namespace ketra;

namespace game
{
GWarriorNode::GWarriorNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                           scene::CSceneManager* sceneManager)
    : GPeopleNode(ref, parent, sceneManager)
{
    m_sound = core::adopt(new scene::CSoundNode(content::SContentRef(), this, sceneManager));
    m_sound->setSoundCueName(core::NameId("Warrior_Attack"));
}

GWarriorNode::~GWarriorNode()
{
    if (m_sound)
    {
        // The sound is stopped before it leaves the tree, so that it does not play on after the
        // warrior.
        m_sound->setPlaying(false);
        m_sound->removeFromParent();
        m_sound = nullptr;
    }
    m_enemy = nullptr;
    logLine("destr", LOG_INFO);
}

scene::CBaseNode* GWarriorNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GWarriorNode::setEnemy(GEnemyNode* enemy)
{
    m_enemy = core::ref_ptr<GEnemyNode>(enemy);
}

void GWarriorNode::startAttackSound()
{
    if (m_sound)
        m_sound->setPlaying(true);
}

void GWarriorNode::stopAttackSound()
{
    // Stopping a silent warrior does nothing, so the controller may call this in any state.
    if (m_sound && m_sound->isPlaying())
        m_sound->setPlaying(false);
}
} // namespace game
