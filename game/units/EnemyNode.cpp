#include "game/units/EnemyNode.h"

#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundNode.h"
#include "engine/device/KetraDevice.h"
#include "engine/core/Logger.h"
#include "engine/scene/SpriteNode.h"
#include "game/level/FieldNode.h"
#include "game/level/NodeParts.h"
#include "game/units/EnemyController.h"

using namespace ketra;

namespace game
{
GEnemyNode::GEnemyNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GPeopleNode(ref, parent, sceneManager)
{
    m_sound = core::adopt(new scene::CSoundNode(content::SContentRef(), this, sceneManager));
}

GEnemyNode::~GEnemyNode()
{
    if (m_sound)
    {
        m_sound->setPlaying(false);
        m_sound->removeFromParent();
        m_sound = nullptr;
    }
    logLine("enemy node destr", LOG_INFO);
}

scene::CBaseNode* GEnemyNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

bool GEnemyNode::isInTransit() const
{
    return getTintColor().getAlpha() != 255;
}

void GEnemyNode::playOwnSound()
{
    // A cue that has ended starts again; one still playing goes on.  The
    // call is started once here rather than through the node's Play flag,
    // which would start it again at every frame while no instance is held
    // (as on a silent audio device).
    if (!m_sound)
        return;
    if (CKetraDevice* device = getDevice())
        if (audio::CSoundManager* sounds = device->getSoundManager())
            sounds->play(m_sound->getSoundCueName(), true, 0);
}

bool GEnemyNode::canBeAttacked() const
{
    if (m_state == ES_DYING)
        return false;
    scene::CBaseNode* sign = templatePart(this, "g1");
    return !(sign && sign->isVisible());
}

void GEnemyNode::startFight(const core::stringc& attackerDirection)
{
    setAnimationPrefix("work_");
    const char* facing = "bottom";
    static const char* const kOpposite[][2] = {{"top", "bottom"},           {"bottom", "top"},
                                               {"right_top", "left_bottom"}, {"left_bottom", "right_top"},
                                               {"right", "left"},           {"left", "right"},
                                               {"right_bottom", "left_top"}, {"left_top", "right_bottom"}};
    for (const auto& pair : kOpposite)
        if (attackerDirection == pair[0])
            facing = pair[1];
    m_preFightDirection = getDirectionName();
    setDirectionName(facing);
    playAnimation();
    m_savedState = m_state;
    m_state = ES_FIGHTING;
    showPart(this, "timing", true);
    showPart(this, "g1", false);
}

bool GEnemyNode::takeDamage(s32 damage)
{
    if (getAnimationPrefix() == "death_")
        return true;
    m_health -= damage;
    showPart(this, "timing", true);
    if (m_health > 0)
    {
        if (m_bar && m_maxHealth > 0)
        {
            core::vector3df bounds = m_barReference;
            bounds.x = m_barReference.x * static_cast<f32>(m_health) / static_cast<f32>(m_maxHealth);
            m_bar->setBounds(bounds);
            m_bar->updateAbsoluteTransformationNow();
        }
        return false;
    }
    if (auto* controller = scene::nodeCast<GEnemyController>(getParent()))
        controller->decrementEnemyCount();
    m_state = ES_DYING;
    showPart(this, "shadow", false);
    showPart(this, "frost", false);
    setAnimationPrefix("death_");
    if (getDirectionName().empty())
        setDirectionName("top");
    // Only the field this enemy holds is freed: one it merely heads for may
    // be held by another enemy.
    if (m_targetCode == ETC_FIELD && m_target && m_holdsField)
        m_target->unblock();
    m_holdsField = false;
    showPart(this, "g1", false);
    playAnimation();
    setDepth(20.0f);
    showPart(this, "timing", false);
    m_deathTimer = 0;
    setCanBeHit(false);
    return true;
}

void GEnemyNode::freeze()
{
    if (m_frostTimer == 0)
    {
        showPart(this, "frost", true);
        // A walker crossing a teleport runs at the teleport's pace and finds
        // its own in the saved speed: frost halves that one.
        if (isInTransit())
        {
            m_frostSpeed = getSavedSpeed();
            setSavedSpeed(m_frostSpeed / 2);
        }
        else
        {
            m_frostSpeed = getSpeed();
            setSpeed(m_frostSpeed / 2);
        }
    }
    m_frostTimer = 4000;
}

void GEnemyNode::unfreeze()
{
    showPart(this, "frost", false);
    if (isInTransit())
        setSavedSpeed(m_frostSpeed);
    else
        setSpeed(m_frostSpeed);
    m_frostTimer = 0;
}
} // namespace game
