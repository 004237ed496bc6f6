/*
 * Adds a repeating attack on the fields to the three-worker site that does the felling. update
 * counts the time and, when an attack is due, runs attackField to pick a field and then
 * rootTargetField to strike it within the same call. complete ends the site and, by clearing
 * m_active, the attacks too.
 */
#include "game/objects/ObjectEntBossNode.h"

#include "engine/core/Logger.h"
#include "engine/core/RandomGenerator.h"
#include "engine/scene/EngineRegistry.h"
#include "game/level/LevelServices.h"
#include "game/level/FieldNode.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/SoundCues.h"

using namespace ketra;

namespace game
{
namespace
{
// Milliseconds between two attacks.
constexpr u32 kAttackEvery = 25000;
} // namespace

// The values are matched to SSiteTraits by position, so their order must follow that struct. The
// null stage table goes with the stage count 0.
const SSiteTraits GObjectEntBossNode::kTraits = {
    mapObjectIdentity(MO_ENT_BOSS),
    true,
    "food",
    20,
    40000,
    nullptr,
    0,
    {core::vector3df(0, 0, 0), core::vector3df(20, 0, 0), core::vector3df(40, 0, 0)},
    {"right_top", "top", "left_top"},
    true,
    false,
    true,
    false,
    nullptr,
    core::vector2df(95, 105),
    "Ent_boss",
    true,
    false,
    core::vector2df(0, 0),
};

GObjectEntBossNode::GObjectEntBossNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                       scene::CSceneManager* sceneManager)
    : GThreeWorkerSite(ref, parent, sceneManager, kTraits)
{
}

scene::CBaseNode* GObjectEntBossNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectEntBossNode::init(GLevelServices* scene)
{
    GThreeWorkerSite::init(scene);
    logLine("@@@@@@@@lair 111111111111111r", LOG_INFO);
}

bool GObjectEntBossNode::update(u32 elapsedMs)
{
    m_attackTimer += elapsedMs;
    // With 24990 ms counted, a step of 16 gives 25006 and the attack is due. The surplus 6 ms is
    // dropped, and this step is not passed on to the base site.
    if (m_attackTimer >= kAttackEvery && m_active)
    {
        attackField();
        rootTargetField();
        return true;
    }
    return GThreeWorkerSite::update(elapsedMs);
}

void GObjectEntBossNode::attackField()
{
    // Reset here and not in update, so an attack started by another caller also puts off the next
    // one.
    m_attackTimer = 0;
    m_targetField = nullptr;
    const core::array<GFieldNode*>* fields = m_gameScene ? &m_gameScene->getFields() : nullptr;
    // The check for an empty list also keeps the remainder below from dividing by zero. Without a
    // random generator the first field is taken; without fields the attack is played but has no
    // target.
    if (fields && !fields->empty())
    {
        CEngineRegistry* registry = getEngineRegistry();
        core::CRandomGenerator* random = registry ? registry->getRandomGenerator() : nullptr;
        m_targetField = (*fields)[(random ? random->next() : 0) % fields->size()];
    }
    playCue(SoundCueIds::BossOgr);
    playIt("ruki", "work");
    playIt("rot", "work");
}

void GObjectEntBossNode::rootTargetField()
{
    GFieldNode* field = m_targetField;
    // Cleared before any return, so a picked field is struck at most once and no pointer to it is
    // kept until the next attack.
    m_targetField = nullptr;
    if (!field)
        return;
    // An enemy standing on the field holds it: rooting it now would let the
    // field go free under the enemy's feet.
    if (field->isBlocked())
    {
        logLine(core::stringc("ent boss spares field ") + field->getName().getText() + ", an enemy holds it",
                LOG_INFO);
        return;
    }
    // The field is blocked only for the length of this call; in between, the castle cancels the
    // orders for its point id.
    field->block(core::stringc("ent"), false);
    if (GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr)
        castle->cancelFieldOrders(field->getPointId());
    field->unblock();
}

void GObjectEntBossNode::complete()
{
    setHitAllowed(false);
    // update tests this flag before each attack, so the boss stops striking although its timer
    // still counts.
    m_active = false;
    showIt("hit", false);
    showIt("timing", false);
    playIt("dust", "stop");
    playIt("bubbles", "work");
    playIt("img", "4");
    hideMarkers();
    sendWorkersHome();
}
} // namespace game
