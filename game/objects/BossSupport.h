#pragma once

#include "engine/core/NameId.h"
#include "engine/core/String.h"
#include "engine/core/Vector3d.h"
#include "game/objects/ObjectNode.h"

namespace ketra::scene
{
class CBaseNode;
class CSpriteNode;
} // namespace ketra::scene

namespace game
{
class GFieldNode;
class GLevelServices;

// What the two bosses share: their parts, their fireball and their bubble.
namespace boss
{
// A direct child of the boss node (bosses keep their parts there).
ketra::scene::CBaseNode* part(const ketra::scene::CBaseNode* boss, const char* name);
void showPart(const ketra::scene::CBaseNode* boss, const char* name, bool visible);
void playPart(const ketra::scene::CBaseNode* boss, const char* name, const char* state);
// The "full" sprite of the "timing" bar, and its full size.
ketra::scene::CSpriteNode* healthBar(const ketra::scene::CBaseNode* boss, ketra::core::vector3df& fullSize);
// A random field that is not blocked, and the point on it a fireball aims
// at (level coordinates); null when every field is blocked.
GFieldNode* randomFreeField(GLevelServices* scene, ketra::core::vector3df& aim);
// A level point in the boss's own frame, at depth 1000.
ketra::core::vector3df toBossFrame(const ketra::scene::CBaseNode* boss, const ketra::core::vector3df& point);
// Sets the end of the "bullet" flight (the second action of its "work"
// state, second key frame) and flies it.
void launchBullet(const ketra::scene::CBaseNode* boss, const ketra::core::vector3df& target);
// The fireball landed on a field: its crop is lost and its orders dropped;
// it is usable again at once.
void ruinField(GLevelServices* scene, GFieldNode* field);
// The title bubble while hovered.
void showBubble(GObjectNode* boss, bool focused, const ketra::core::vector3df& offset, const char* titleKey);
} // namespace boss

// What tells the two bosses apart beside their targets.
struct SBossTraits
{
    const SMapObjectIdentity& identity;
    ketra::s32 fullHealth;
    // From the aim to the launch, in ms.
    ketra::u32 launchDelay;
    // Plays (unless playing) when the boss aims.
    const ketra::core::NameId* attackCue;
    // The parts that go to the landing point and play "work" there.
    const char* const* blastParts;
    ketra::u32 blastPartCount;
    // "bullet" is hidden when the fireball lands.
    bool hideBulletOnLanding;
    // Hidden when the boss dies.
    const char* const* deathHides;
    ketra::u32 deathHideCount;
    // The cursor while hovered.
    ketra::s32 focusCursor;
    ketra::core::vector3df bubbleOffset;
    const char* titleKey;
};

// A boss: a map object with health that throws a fireball every 10000 ms
// after its last launch (the traits' delay to aim, 400 ms of flight) at the
// target its kind chooses.  Its parts are its own direct children:
// "worker", "bullet", the blast parts, "timing" (a control holding "full")
// and "hit".
class GBossNode : public GObjectNode
{
public:
    GBossNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
              ketra::scene::CSceneManager* sceneManager, const SBossTraits& traits);

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    void setSelected(bool) override {}
    void setFocused(bool focused) override;

    // A hit: true when the boss is dead after it or was already.
    bool takeDamage(ketra::s32 damage);

    ketra::s32 getHealth() const { return m_health; }
    void setHealth(ketra::s32 health) { m_health = health; }
    GFieldNode* getTargetField() const { return m_targetField; }
    const ketra::core::vector3df& getTarget() const { return m_target; }
    ketra::u32 getAttackCount() const { return m_attackCount; }
    ketra::u32 getLaunchCount() const { return m_launchCount; }
    ketra::u32 getExplosionCount() const { return m_explosionCount; }

protected:
    // Chooses the target of the coming fireball and sets `aim` (level
    // coordinates); false when there is nothing to aim at this time.
    virtual bool chooseTarget(ketra::core::vector3df& aim) = 0;
    // The fireball has landed on the chosen target.
    virtual void land() = 0;

    ketra::core::vector3df m_target;
    GFieldNode* m_targetField = nullptr;

private:
    void attack();
    void launchFireball();
    void explode();

    const SBossTraits& m_traits;
    ketra::s32 m_health;
    ketra::u32 m_attackCount = 0;
    ketra::u32 m_explosionCount = 0;
    ketra::u32 m_launchCount = 0;
    ketra::core::vector3df m_barFull;
    ketra::scene::CSpriteNode* m_bar = nullptr;
};
} // namespace game
