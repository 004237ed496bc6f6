#include "game/objects/ObjectOgreBossNode.h"

#include "engine/audio/SoundManager.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/SpriteNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/BossSupport.h"
#include "game/units/WarriorController.h"
#include "game/units/WarriorNode.h"

using namespace ketra;

namespace game
{
namespace
{
constexpr u32 kAttackTime = 10000;
constexpr u32 kLaunchDelay = 500;
constexpr u32 kFlightTime = 400;
constexpr s32 kFullHealth = 1500;
constexpr s32 kFireballDamage = 1000;

} // namespace

GObjectOgreBossNode::GObjectOgreBossNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                         scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager)
{
    m_kind = 30;
}

scene::CBaseNode* GObjectOgreBossNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectOgreBossNode::init(GGamePlayScene* scene)
{
    bindObject(scene, OT_OTHER);
    m_kind = 30;
    m_active = true;
    m_attackCount = m_explosionCount = m_launchCount = 0;
    m_targetField = nullptr;
    m_bar = boss::healthBar(this, m_barFull);
    m_health = kFullHealth;
    m_target = core::vector3df();
    m_attacker1 = m_attacker2 = m_victim = nullptr;
    m_attackerCount = 0;
}

bool GObjectOgreBossNode::update(u32 elapsedMs)
{
    if (!m_active)
        return true;
    m_attackCount += elapsedMs;
    if (m_attackCount >= kAttackTime)
    {
        attack();
        return true;
    }
    if (m_launchCount != 0)
    {
        m_launchCount += elapsedMs;
        if (m_launchCount >= kLaunchDelay)
            launchFireball();
    }
    if (m_explosionCount != 0)
    {
        m_explosionCount += elapsedMs;
        if (m_explosionCount >= kFlightTime)
            explode();
    }
    return true;
}

void GObjectOgreBossNode::attack()
{
    m_attackCount = 0;
    m_launchCount = 1;
    m_explosionCount = 0;
    core::vector3df aim;
    if (m_attacker1 || m_attacker2)
    {
        m_victim = m_attacker1 ? m_attacker1 : m_attacker2;
        aim = m_victim->getAbsolutePosition();
        m_targetField = nullptr;
    }
    else
    {
        m_targetField = boss::randomFreeField(m_gameScene, aim);
        m_victim = nullptr;
        if (!m_targetField)
        {
            // Nothing to aim at this time.
            m_attackCount = m_launchCount = m_explosionCount = 0;
            return;
        }
    }
    playCue(SoundCueIds::BossOgr, true);
    boss::playPart(this, "worker", "attack");
    m_target = boss::toBossFrame(this, aim);
}

void GObjectOgreBossNode::launchFireball()
{
    m_attackCount = 0;
    m_launchCount = 0;
    m_explosionCount = 1;
    boss::launchBullet(this, m_target);
}

void GObjectOgreBossNode::explode()
{
    playCue(SoundCueIds::FireballHit, true);
    for (const char* name : {"blast", "smoke"})
        if (scene::CBaseNode* node = boss::part(this, name))
        {
            node->setPosition(m_target);
            node->playState(core::NameId("work"));
        }
    m_explosionCount = 0;
    if (m_victim)
    {
        GWarriorNode* victim = m_victim;
        m_victim = nullptr;
        if (GWarriorController* warriors = m_gameScene ? m_gameScene->getWarriorController() : nullptr)
            warriors->damageWarrior(victim, kFireballDamage);
        removeAttacker(victim);
    }
    else if (m_targetField)
    {
        boss::ruinField(m_gameScene, m_targetField);
        m_targetField = nullptr;
    }
}

bool GObjectOgreBossNode::takeDamage(s32 damage)
{
    if (!m_active)
        return true;
    m_health -= damage;
    if (m_health <= 0)
    {
        m_active = false;
        setFocused(false);
        for (const char* name : {"g1", "g2", "timing", "shadow"})
            boss::showPart(this, name, false);
        boss::playPart(this, "worker", "death");
        return true;
    }
    boss::showHealth(m_bar, m_barFull, static_cast<f32>(m_health) / static_cast<f32>(kFullHealth));
    return false;
}

void GObjectOgreBossNode::setFocused(bool focused)
{
    m_focusedFlag = focused;
    if (m_gameScene)
        m_gameScene->setCursor(focused ? CK_ATTACK : CK_NORMAL);
    boss::showPart(this, "hit", focused);
    boss::showBubble(this, focused, core::vector3df(0, -10, 0), "Big_ogre");
}

core::vector3df GObjectOgreBossNode::takeWorkPosition()
{
    scene::CBaseNode* second = boss::part(this, "g2");
    return second && second->isVisible() ? core::vector3df(-20, -10, 0) : core::vector3df(-5, 10, 0);
}

bool GObjectOgreBossNode::onClick()
{
    scene::CBaseNode* second = boss::part(this, "g2");
    return !(second && second->isVisible());
}

void GObjectOgreBossNode::reserveAttackerMarker()
{
    scene::CBaseNode* first = boss::part(this, "g1");
    scene::CBaseNode* second = boss::part(this, "g2");
    if (first && !first->isVisible())
        first->setVisible(true);
    else if (second && !second->isVisible())
        second->setVisible(true);
    else
        return;
    playCue(SoundCueIds::AddTarget);
}

void GObjectOgreBossNode::addAttacker(GWarriorNode* warrior)
{
    if (m_attackerCount >= 2 || !warrior)
        return;
    ++m_attackerCount;
    if (!m_attacker1)
        m_attacker1 = warrior;
    else
        m_attacker2 = warrior;
}

void GObjectOgreBossNode::removeAttacker(GWarriorNode* warrior)
{
    if (m_attackerCount <= 0)
        return;
    --m_attackerCount;
    if (m_attacker2 == warrior)
    {
        m_attacker2 = nullptr;
        playCue(SoundCueIds::DeleteTarget);
    }
    else if (m_attacker1 == warrior)
    {
        m_attacker1 = nullptr;
        playCue(SoundCueIds::DeleteTarget);
    }
    scene::CBaseNode* second = boss::part(this, "g2");
    if (second && second->isVisible())
        second->setVisible(false);
    else
        boss::showPart(this, "g1", false);
}
} // namespace game
