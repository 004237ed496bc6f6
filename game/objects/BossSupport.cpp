/*
 * Drives a boss that throws fireballs, using three millisecond counters that update advances.
 * attack asks the derived class for an aim and converts it to the boss's frame, launchFireball
 * writes that point into the bullet's flight, and explode puts the blast parts there and calls
 * land. A launch or explosion counter of 0 means that stage is idle, so a stage is started by
 * setting its counter to 1. init clears the counters and activates the boss, and the helpers pass
 * over named parts that are absent.
 */
#include "game/objects/BossSupport.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RandomGenerator.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/ActionAnimator.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/KeyFrameAction.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/FieldNode.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/ObjectNode.h"

using namespace ketra;

namespace game::boss
{
scene::CBaseNode* part(const scene::CBaseNode* boss, const char* name)
{
    return boss ? boss->findChild(core::NameId(name), 1) : nullptr;
}

void showPart(const scene::CBaseNode* boss, const char* name, bool visible)
{
    if (scene::CBaseNode* node = part(boss, name))
        node->setVisible(visible);
}

void playPart(const scene::CBaseNode* boss, const char* name, const char* state)
{
    if (scene::CBaseNode* node = part(boss, name))
        node->playState(core::NameId(state));
}

// Without the bar it returns null and leaves fullSize as the caller had it.
scene::CSpriteNode* healthBar(const scene::CBaseNode* boss, core::vector3df& fullSize)
{
    auto* timing = scene::nodeCast<scene::CControlNode>(part(boss, "timing"));
    auto* bar = scene::nodeCast<scene::CSpriteNode>(templatePart(timing, "full"));
    if (bar)
        fullSize = bar->getBounds();
    return bar;
}

GFieldNode* randomFreeField(GLevelServices* scene, core::vector3df& aim)
{
    if (!scene)
        return nullptr;
    core::array<GFieldNode*> free;
    for (GFieldNode* field : scene->getFields())
        if (!field->isBlocked())
            free.push_back(field);
    if (free.empty())
        return nullptr;
    CEngineRegistry* registry = getEngineRegistry();
    core::CRandomGenerator* random = registry ? registry->getRandomGenerator() : nullptr;
    // The list is known not to be empty here, so the remainder is defined; without a generator the
    // first free field is taken.
    GFieldNode* field = free[(random ? random->next() : 0) % free.size()];
    const s32 type = field->getFieldType();
    const core::vector3df offset = type == GFieldNode::FK_PUMPKIN ? core::vector3df(40, 40, 0)
                                   : type == GFieldNode::FK_TREE  ? core::vector3df(80, 100, 0)
                                                                  : core::vector3df(80, 80, 0);
    aim = field->getAbsolutePosition() + offset;
    return field;
}

// Subtracts the boss's absolute position and divides by the scene's scale. With the boss at (200,
// 100), a scale of 2 and the point (300, 160), the result is (50, 30, 1000). A zero scale counts
// as 1 to keep the division defined. The boss must not be null.
core::vector3df toBossFrame(const scene::CBaseNode* boss, const core::vector3df& point)
{
    core::vector3df scale(1, 1, 1);
    if (scene::CSceneManager* manager = boss->getSceneManager())
        scale = manager->getScale();
    if (scale.x == 0)
        scale.x = 1;
    if (scale.y == 0)
        scale.y = 1;
    const core::vector3df at = boss->getAbsolutePosition();
    return core::vector3df((point.x - at.x) / scale.x, (point.y - at.y) / scale.y, 1000.0f);
}

void launchBullet(const scene::CBaseNode* boss, const core::vector3df& target)
{
    scene::CBaseNode* bullet = part(boss, "bullet");
    if (!bullet)
        return;
    const core::NameId work("work");
    auto* animator = dynamic_cast<scene::CActionAnimator*>(bullet->getStateAnimator(work));
    // The flight is read at index 1, so the state needs at least two actions.
    scene::CBaseAction* flight =
        animator && animator->getActions().size() > 1 ? animator->getActions()[1].get() : nullptr;
    // The end point is written before the state is played below. If the flight has another form,
    // only a log line is written and the bullet still plays its state as it stands.
    if (auto* keyFrames = dynamic_cast<scene::CKeyFrameAction*>(flight))
        keyFrames->setKeyFrameValue(1, 0, CPropertyDataVector3d::create(target));
    else
        logLine("Boss fireball: its \"work\" state has no key-frame flight as second action", LOG_INFO);
    bullet->setVisible(true);
    bullet->playState(work);
}

void ruinField(GLevelServices* scene, GFieldNode* field)
{
    if (!field)
        return;
    // The orders are cancelled while the field is still blocked, and the unblocking comes last so
    // that the field ends up usable. Without a castle only the cancelling is left out.
    field->block(core::stringc(), true);
    if (GObjectCastleNode* castle = scene ? scene->getCastle() : nullptr)
        castle->cancelFieldOrders(field->getPointId());
    field->unblock();
}

void showBubble(GObjectNode* boss, bool focused, const core::vector3df& offset, const char* titleKey)
{
    GLevelServices* scene = boss->getGameScene();
    scene::CBaseNode* bubble = scene ? scene->getFocusBubble() : nullptr;
    if (!bubble)
        return;
    core::vector3df at = boss->getPosition() + offset;
    at.z = 5100;
    bubble->setPosition(at);
    bubble->setVisible(focused);
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    if (auto* title = scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId("title_mid"), 1)))
    {
        if (IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr)
            title->setText(dictionary->getText(core::stringc(titleKey)));
        title->setVisible(true);
    }
}
} // namespace game::boss

namespace game
{
namespace
{
// Counted from the last launch, or from an attempt that found no target. A trait's launchDelay
// must stay below this, because a new attack would otherwise restart the launch counter before it
// ran out.
constexpr u32 kAttackTime = 10000;
constexpr u32 kFlightTime = 400;
} // namespace

GBossNode::GBossNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager,
                     const SBossTraits& traits)
    : GObjectNode(ref, parent, sceneManager, traits.identity), m_traits(traits), m_health(traits.fullHealth)
{
}

void GBossNode::init(GLevelServices* scene)
{
    bindObject(scene);
    m_active = true;
    m_attackCount = m_explosionCount = m_launchCount = 0;
    m_targetField = nullptr;
    // The bar's bounds at this moment become the full size that takeDamage later scales.
    m_bar = boss::healthBar(this, m_barFull);
    m_health = m_traits.fullHealth;
    m_target = core::vector3df();
}

bool GBossNode::update(u32 elapsedMs)
{
    if (!m_active)
        return true;
    m_attackCount += elapsedMs;
    if (m_attackCount >= kAttackTime)
    {
        // Returning here leaves the new launch counter at 1 until the next update, so this tick's
        // time does not count toward the delay.
        attack();
        return true;
    }
    if (m_launchCount != 0)
    {
        m_launchCount += elapsedMs;
        if (m_launchCount >= m_traits.launchDelay)
            launchFireball();
    }
    // Checked after the launch, so the tick that launches also counts toward the flight: a 16 ms
    // tick takes the counter from 1 to 17 at once.
    if (m_explosionCount != 0)
    {
        m_explosionCount += elapsedMs;
        if (m_explosionCount >= kFlightTime)
            explode();
    }
    return true;
}

void GBossNode::attack()
{
    m_attackCount = 0;
    m_launchCount = 1;
    m_explosionCount = 0;
    core::vector3df aim;
    // On failure all counters go to 0, so neither a launch nor an explosion follows and the next
    // attempt comes after another 10000 ms.
    if (!chooseTarget(aim))
    {
        // Nothing to aim at this time.
        m_attackCount = m_launchCount = m_explosionCount = 0;
        return;
    }
    playCue(*m_traits.attackCue, true);
    boss::playPart(this, "worker", "attack");
    // Converted once, at aiming time; the bullet's flight and the blast parts both use this stored
    // point.
    m_target = boss::toBossFrame(this, aim);
}

void GBossNode::launchFireball()
{
    m_attackCount = 0;
    m_launchCount = 0;
    m_explosionCount = 1;
    boss::launchBullet(this, m_target);
}

void GBossNode::explode()
{
    playCue(SoundCueIds::FireballHit, true);
    // The blast parts are direct children of the boss, so the target, already in the boss's frame,
    // serves as their position unchanged.
    for (u32 i = 0; i < m_traits.blastPartCount; ++i)
        if (scene::CBaseNode* node = boss::part(this, m_traits.blastParts[i]))
        {
            node->setPosition(m_target);
            node->playState(core::NameId("work"));
        }
    if (m_traits.hideBulletOnLanding)
        boss::showPart(this, "bullet", false);
    // Cleared before land runs, so the derived class already sees the explosion stage as idle.
    m_explosionCount = 0;
    land();
}

bool GBossNode::takeDamage(s32 damage)
{
    if (!m_active)
        return true;
    m_health -= damage;
    if (m_health <= 0)
    {
        // Clearing the flag also stops update, so a launch or landing still pending no longer
        // happens. The killing hit returns before the bar is redrawn.
        m_active = false;
        setFocused(false);
        for (u32 i = 0; i < m_traits.deathHideCount; ++i)
            boss::showPart(this, m_traits.deathHides[i], false);
        boss::playPart(this, "worker", "death");
        return true;
    }
    // Both values are cast before dividing, as integer division would give 0 for any health below
    // full. With 70 left of 100 the bar shows a share of 0.7.
    showBarShare(m_bar, m_barFull, static_cast<f32>(m_health) / static_cast<f32>(m_traits.fullHealth));
    return false;
}

void GBossNode::setFocused(bool focused)
{
    m_focusedFlag = focused;
    if (m_gameScene)
        m_gameScene->setCursor(focused ? m_traits.focusCursor : CK_NORMAL);
    boss::showPart(this, "hit", focused);
    boss::showBubble(this, focused, m_traits.bubbleOffset, m_traits.titleKey);
}
} // namespace game
