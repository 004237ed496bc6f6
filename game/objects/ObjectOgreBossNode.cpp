/*
 * Gives the ogre boss its targets and keeps track of the two warriors who can fight it.
 * chooseTarget picks a warrior or a field, and land later applies the hit to that choice, so
 * m_victim and m_targetField carry the decision from one to the other. Warriors are tracked twice:
 * the signs "g1" and "g2" count those sent, while the two attacker slots hold those added through
 * addAttacker.
 */
#include "game/objects/ObjectOgreBossNode.h"

#include "engine/audio/SoundManager.h"
#include "engine/device/KetraDevice.h"
#include "game/level/LevelServices.h"
#include "game/level/FieldNode.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/SoundCues.h"
#include "game/objects/BossSupport.h"
#include "game/units/WarriorController.h"
#include "game/units/WarriorNode.h"

using namespace ketra;

namespace game
{
namespace
{
constexpr s32 kFireballDamage = 1000;
const char* const kOgreBlastParts[] = {"blast", "smoke"};
const char* const kOgreDeathHides[] = {"g1", "g2", "timing", "shadow"};

} // namespace

// The 2 and the 4 are the lengths of kOgreBlastParts and kOgreDeathHides; change them together
// with those arrays.
const SBossTraits GObjectOgreBossNode::kTraits = {
    mapObjectIdentity(MO_OGRE_BOSS),
    1500,
    500,
    &SoundCueIds::BossOgr,
    kOgreBlastParts,
    2,
    false,
    kOgreDeathHides,
    4,
    CK_ATTACK,
    core::vector3df(0, -10, 0),
    "Big_ogre",
};

GObjectOgreBossNode::GObjectOgreBossNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                         scene::CSceneManager* sceneManager)
    : GBossNode(ref, parent, sceneManager, kTraits)
{
}

scene::CBaseNode* GObjectOgreBossNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectOgreBossNode::init(GLevelServices* scene)
{
    GBossNode::init(scene);
    m_attacker1 = m_attacker2 = m_victim = nullptr;
    m_attackerCount = 0;
}

bool GObjectOgreBossNode::chooseTarget(core::vector3df& aim)
{
    // A warrior takes precedence over a field, and slot 1 over slot 2. Setting one target clears
    // the other, so land finds at most one of them. The result is false when there is no attacker
    // and no free field was found.
    if (m_attacker1 || m_attacker2)
    {
        m_victim = m_attacker1 ? m_attacker1 : m_attacker2;
        aim = m_victim->getAbsolutePosition();
        m_targetField = nullptr;
        return true;
    }
    m_targetField = boss::randomFreeField(m_gameScene, aim);
    m_victim = nullptr;
    return m_targetField != nullptr;
}

void GObjectOgreBossNode::land()
{
    if (m_victim)
    {
        // The pointer is copied and m_victim cleared before the damage call, so the pending hit is
        // already used up while that call runs. The victim then gives up his slot and a sign.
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
    // The signs fill in order, "g1" and then "g2". With both shown, a further call changes nothing
    // and plays no cue.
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
    // A freed first slot is filled again before the second: if slot 1 empties while slot 2 is
    // held, the next warrior goes into slot 1.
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
    // Signs show a number, not a particular warrior, so "g2" goes out first even when the warrior
    // of slot 1 leaves: two signs become "g1" alone.
    scene::CBaseNode* second = boss::part(this, "g2");
    if (second && second->isVisible())
        second->setVisible(false);
    else
        boss::showPart(this, "g1", false);
}
} // namespace game
