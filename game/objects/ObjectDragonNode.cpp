#include "game/objects/ObjectDragonNode.h"

#include "engine/scene/SpriteNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FieldNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/BossSupport.h"
#include "game/units/TowerNode.h"

using namespace ketra;

namespace game
{
namespace
{
constexpr u32 kAttackTime = 10000;
constexpr u32 kLaunchDelay = 1500;
constexpr u32 kFlightTime = 400;
constexpr s32 kFullHealth = 3000;

bool isTowerKind(s32 kind)
{
    return kind == BK_SUN_TOWER || kind == BK_WIND_TOWER || kind == BK_SNOW_TOWER || kind == BK_LIGHTNING_TOWER;
}
} // namespace

GObjectDragonNode::GObjectDragonNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager)
    : GObjectNode(ref, parent, sceneManager)
{
    m_kind = 31;
}

GObjectDragonNode::~GObjectDragonNode() = default;

scene::CBaseNode* GObjectDragonNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectDragonNode::init(GGamePlayScene* scene)
{
    bindObject(scene, OT_OTHER);
    m_kind = 31;
    m_active = true;
    m_attackCount = m_explosionCount = m_launchCount = 0;
    m_targetField = nullptr;
    m_targetTower = nullptr;
    m_bar = boss::healthBar(this, m_barFull);
    m_health = kFullHealth;
    m_target = core::vector3df();
}

bool GObjectDragonNode::update(u32 elapsedMs)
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

void GObjectDragonNode::attack()
{
    m_attackCount = 0;
    m_launchCount = 1;
    m_explosionCount = 0;
    m_targetTower = nullptr;
    m_targetField = nullptr;
    core::vector3df aim;
    if (m_gameScene)
        for (GBuildingNode* building : m_gameScene->getBuildings())
            if (isTowerKind(building->getKind()) && building->getWeatherNode())
                if (auto* tower = scene::nodeCast<GTowerNode>(building))
                {
                    m_targetTower = core::ref_ptr<GTowerNode>(tower);
                    aim = tower->getAbsolutePosition();
                    break;
                }
    if (!m_targetTower)
    {
        m_targetField = boss::randomFreeField(m_gameScene, aim);
        if (!m_targetField)
        {
            m_attackCount = m_launchCount = m_explosionCount = 0;
            return;
        }
    }
    playCue(SoundCueIds::BossDragon, true);
    boss::playPart(this, "worker", "attack");
    m_target = boss::toBossFrame(this, aim);
}

void GObjectDragonNode::launchFireball()
{
    m_attackCount = 0;
    m_launchCount = 0;
    m_explosionCount = 1;
    boss::launchBullet(this, m_target);
}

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

void GObjectDragonNode::explode()
{
    playCue(SoundCueIds::FireballHit, true);
    if (scene::CBaseNode* blast = boss::part(this, "blast"))
    {
        blast->setPosition(m_target);
        blast->playState(core::NameId("work"));
    }
    boss::showPart(this, "bullet", false);
    m_explosionCount = 0;
    if (m_targetField)
        boss::ruinField(m_gameScene, m_targetField);
    else if (GTowerNode* tower = liveTargetTower())
        tower->removeWeatherEffect();
    m_targetField = nullptr;
    m_targetTower = nullptr;
}

bool GObjectDragonNode::takeDamage(s32 damage)
{
    if (!m_active)
        return true;
    m_health -= damage;
    if (m_health <= 0)
    {
        m_active = false;
        setFocused(false);
        boss::showPart(this, "timing", false);
        boss::playPart(this, "worker", "death");
        return true;
    }
    boss::showHealth(m_bar, m_barFull, static_cast<f32>(m_health) / static_cast<f32>(kFullHealth));
    return false;
}

void GObjectDragonNode::setFocused(bool focused)
{
    m_focusedFlag = focused;
    if (m_gameScene)
        m_gameScene->setCursor(focused ? CK_HIT : CK_NORMAL);
    boss::showPart(this, "hit", focused);
    boss::showBubble(this, focused, core::vector3df(-20, -30, 0), "Dragon_boss");
}
} // namespace game
