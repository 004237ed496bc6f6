#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefArray.h"
#include "game/level/BuildingNode.h"
#include "game/units/WarriorNode.h"

namespace game
{
class GEnemyNode;
class GGraphMov;
class GObjectOgreBossNode;

// The level node "warriorController": recruits the player's warriors at
// the castle (the "add_warrior" button), drives each of them once per
// update (patrols, chases, fights, the way home and healing), and counts
// the warriors and the enemies killed.  Warriors are never removed during
// a level.
class GWarriorController : public GBuildingNode
{
    KETRA_TYPE_IDENTITY(TypeIds::WarriorController, GBuildingNode, "GWarriorController", "GWarriorController")
public:
    GWarriorController(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager);
    ~GWarriorController() override;
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    void init(GLevelServices* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    // A new warrior at the castle with the template and health of the
    // castle's stage, sent to a reachable warrior point (else the castle's).
    GWarriorNode* addWarrior();
    // An enemy's or the ogre boss's blow; true when the warrior is knocked
    // out (it then runs home at full health to heal for 10000 ms).
    bool damageWarrior(GWarriorNode* warrior, ketra::s32 damage);
    // The player pressed the warrior: a patrolling warrior that is hurt runs
    // home and heals for 1500 ms.
    void healWarrior(GWarriorNode* warrior);
    // The player pressed an enemy: the first patrolling warrior runs to it
    // when its route is free.
    void sendWarriorToEnemy(GEnemyNode* enemy);
    // The player pressed the ogre boss.
    void sendWarriorToBoss(GObjectOgreBossNode* boss);
    // The level is over and no update comes any more: every warrior falls
    // silent, and one fighting or running at an enemy or the boss lets it go
    // and stands.  Warriors on their way home or healing stay as they are.
    void standDown();

    // The one place kills are counted: each enemy counts once, whoever
    // (warrior, tower, spell) dealt or reported the fatal damage; a golem's
    // kill also counts as a golem killed.  True when this call counted it.
    bool countKill(GEnemyNode* enemy);

    ketra::s32 getWarriorCount() const { return m_warriorCount; }
    ketra::s32 getEnemiesKilled() const { return m_enemiesKilled; }
    void incrementEnemiesKilled() { ++m_enemiesKilled; }
    ketra::s32 getGolemsKilled() const { return m_golemsKilled; }
    void incrementGolemsKilled() { ++m_golemsKilled; }
    const ketra::core::array<GWarriorNode*>& getWarriors() const { return m_warriors.items(); }

    // The template and health of a new warrior at a castle stage.
    static const char* templateForStage(ketra::s32 stage);
    static ketra::s32 healthForStage(ketra::s32 stage);

private:
    // A reachable warrior point other than the given one; the castle's point
    // when none is.
    ketra::s32 chooseWarriorPoint(ketra::s32 fromPoint, bool& reachable);
    // Shows the hints of what blocks the route's points from first up to,
    // not including, end, stopping after the first point with a blocker;
    // true when something blocks.
    bool routeBlocked(const ketra::core::array<ketra::s32>& route, ketra::u32 first, ketra::u32 end);
    bool pointBlocked(ketra::s32 pointId) const;
    void onArrival(GWarriorNode* warrior);
    void engage(GWarriorNode* warrior);
    void endFight(GWarriorNode* warrior);
    void stepFight(GWarriorNode* warrior, ketra::u32 ms);
    void stepBossFight(GWarriorNode* warrior, ketra::u32 ms);
    void stepHealing(GWarriorNode* warrior, ketra::u32 ms);
    void sendHome(GWarriorNode* warrior, bool quick);
    ketra::s32 castlePoint() const;
    GGraphMov* graph() const;

    ketra::core::ref_array<GWarriorNode> m_warriors;
    ketra::s32 m_warriorCount = 0;
    ketra::s32 m_enemiesKilled = 0;
    ketra::s32 m_golemsKilled = 0;
    ketra::core::array<ketra::s32> m_warriorPoints;
};
} // namespace game
