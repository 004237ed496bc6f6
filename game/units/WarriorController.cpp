/*
 * Runs the player's warriors as a state machine, with one step per warrior in update. The walking
 * states move along a route until it ends, the fighting and healing states count time, and either
 * way the end of a state goes through onArrival, which picks the next one. After its step each
 * warrior is offered to engage, which turns a patrol or a chase into a fight when an enemy stands
 * in its zone. Blows, presses and recruiting change the state between updates. init must come
 * first, since it supplies the level and the patrol points.
 */
#include "game/units/WarriorController.h"

#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SpriteNode.h"
#include "game/level/LevelServices.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/ObjectOgreBossNode.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"

using namespace ketra;

namespace game
{
namespace
{
constexpr f32 kPatrolSpeed = 1.5f;
constexpr f32 kRunSpeed = 8.0f;
// Damage per blow; stepFight and stepBossFight strike once their hit timer passes 999 ms.
constexpr s32 kBlowDamage = 40;
constexpr s32 kBossBlowDamage = 20;
// Healing times in ms: the short one follows healWarrior, the long one a knock-out in
// damageWarrior.
constexpr s32 kQuickHealTime = 1500;
constexpr s32 kHealTime = 10000;

// Without a registry or a generator this gives 0, so chooseWarriorPoint then settles on its first
// candidate.
u32 nextWarriorRandom()
{
    CEngineRegistry* registry = getEngineRegistry();
    core::CRandomGenerator* generator = registry ? registry->getRandomGenerator() : nullptr;
    return generator ? generator->next() : 0;
}
} // namespace

GWarriorController::GWarriorController(const content::SContentRef& ref, scene::CBaseNode* parent,
                                       scene::CSceneManager* sceneManager)
    : GBuildingNode(ref, parent, sceneManager)
{
    logLine("warrior controller constructor", LOG_INFO);
}

GWarriorController::~GWarriorController()
{
    // Goes from the end, so that taking one entry out does not shift those still to be visited.
    for (u32 i = m_warriors.size(); i > 0; --i)
    {
        const auto warrior = m_warriors.take(i - 1);
        warrior->removeFromParent();
    }
    m_warriors.clear();
}

scene::CBaseNode* GWarriorController::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

// Stages other than 1 and 2 all get the last template; healthForStage splits the stages the same
// way, so look and health stay in step.
const char* GWarriorController::templateForStage(s32 stage)
{
    return stage == 1 ? "warrior" : stage == 2 ? "warrior_lvl2" : "warrior_lvl3";
}

s32 GWarriorController::healthForStage(s32 stage)
{
    return stage == 1 ? 100 : stage == 2 ? 130 : 200;
}

// Null before init or on a level without a graph; callers pass it on or test it.
GGraphMov* GWarriorController::graph() const
{
    return m_gameScene ? m_gameScene->getLevelGraph() : nullptr;
}

// Falls back to point 0 when the level has no castle.
s32 GWarriorController::castlePoint() const
{
    GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr;
    return castle ? castle->getPointId() : 0;
}

void GWarriorController::init(GLevelServices* scene)
{
    m_gameScene = scene;
    GGraphMov* levelGraph = graph();
    // The patrol points are fetched once here, so chooseWarriorPoint works from this list for the
    // whole level.
    m_warriorPoints = levelGraph ? levelGraph->getWarriorPoints() : core::array<s32>();
}

// The silent test used when choosing patrols: a visible pickup or an active map object on the
// point blocks it. routeBlocked applies the same conditions but also shows hints, as it answers a
// press by the player.
bool GWarriorController::pointBlocked(s32 pointId) const
{
    if (!m_gameScene)
        return false;
    for (GResourceNode* pickup : m_gameScene->getPickups())
        if (pickup->isVisible() && pickup->getPointId() == pointId)
            return true;
    for (GObjectNode* object : m_gameScene->getMapObjects())
        if (object->isActive() && object->getPointId() == pointId)
            return true;
    return false;
}

bool GWarriorController::routeBlocked(const core::array<s32>& route, u32 first, u32 end)
{
    if (!m_gameScene)
        return false;
    for (u32 k = first; k < end && k < route.size(); ++k)
    {
        // Both lists are searched to the end for this point, so that everything lying on it shows
        // its hint before the walk along the route stops.
        bool blocked = false;
        for (GResourceNode* pickup : m_gameScene->getPickups())
            if (pickup->isVisible() && pickup->getPointId() == route[k])
            {
                pickup->showHint();
                blocked = true;
            }
        for (GObjectNode* object : m_gameScene->getMapObjects())
            if (object->isActive() && object->getPointId() == route[k])
            {
                object->showHint();
                blocked = true;
            }
        if (blocked)
            return true;
    }
    return false;
}

// Collects the warrior points that have an open route from fromPoint and draws one at random.
// reachable tells the caller whether the result is such a point or merely the castle's point as a
// fallback.
s32 GWarriorController::chooseWarriorPoint(s32 fromPoint, bool& reachable)
{
    core::array<s32> candidates;
    GGraphMov* levelGraph = graph();
    if (levelGraph)
        for (s32 point : m_warriorPoints)
        {
            // Leaving out the point the warrior stands on makes each patrol lead somewhere else.
            if (point == fromPoint)
                continue;
            // Listed from the warrior point's end.
            const core::array<s32> route = levelGraph->findPathIds(fromPoint, point);
            if (route.empty())
                continue;
            bool blocked = false;
            // Index 0 is the warrior point itself, so something lying on the destination does not
            // rule it out; the points on the way and the starting point do count.
            for (u32 k = 1; k < route.size() && !blocked; ++k)
                blocked = pointBlocked(route[k]);
            if (!blocked)
                candidates.push_back(point);
        }
    reachable = !candidates.empty();
    if (!reachable)
        return castlePoint();
    // The list is not empty here, so the remainder is defined: with 3 candidates and a random
    // value of 7, 7 % 3 = 1 picks the second one.
    return candidates[nextWarriorRandom() % candidates.size()];
}

// Creates a warrior, gives it the stage's look and health, finds its first patrol and puts it on
// the list. Returns null when there is no castle, since the stage and the starting point come from
// it. The returned pointer is borrowed: the list holds the creation reference.
GWarriorNode* GWarriorController::addWarrior()
{
    GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr;
    if (!castle)
    {
        logLine("No castle on the level; no warrior added", LOG_ERROR);
        return nullptr;
    }
    if (castle->getWarriorsShown() == 0)
        castle->incrementWarriorsShown();
    const s32 stage = castle->getCastleStage();
    auto* warrior = new GWarriorNode(content::SContentRef(), this, getSceneManager());
    // The template name goes first, because the parts looked up below belong to the template.
    warrior->setTemplateName(core::NameId(templateForStage(stage)));
    // The number is the count before this warrior is added, so the first one is named "warrior0".
    warrior->setName(core::NameId((core::stringc("warrior") + core::stringc(m_warriorCount)).c_str()));
    warrior->m_health = healthForStage(stage);
    warrior->m_maxHealth = warrior->m_health;

    warrior->setPathOffset(getPosition());
    warrior->m_state = WRS_PATROLLING;
    warrior->setAnimationPrefix(core::stringc());
    warrior->setSpeed(kPatrolSpeed);
    // m_bar stays null when either part is missing. The bounds read here are the full bar's size,
    // which showBarShare later scales, so they must be taken before the bar is first shortened.
    if (auto* timing = scene::nodeCast<scene::CControlNode>(templatePart(warrior, "timing")))
        if ((warrior->m_bar = scene::nodeCast<scene::CSpriteNode>(templatePart(timing, "full"))))
            warrior->m_barReference = warrior->m_bar->getBounds();
    warrior->m_engaged = false;
    warrior->setEnemy(nullptr);
    warrior->m_quickHeal = false;
    warrior->m_boss = nullptr;
    warrior->m_from = castle->getPointId();
    warrior->m_to = 0;

    playCue(SoundCueIds::AddWarrior);

    bool reachable = false;
    const s32 point = chooseWarriorPoint(warrior->m_from, reachable);
    if (reachable)
    {
        warrior->m_to = point;
        warrior->moveTo(warrior->m_from, warrior->m_to, graph(), core::vector3df());
        logLine(core::stringc("--->move to ") + core::stringc(warrior->m_to), LOG_INFO);
    }
    else
    {
        // Its next patrol starts from the castle's point.
        warrior->m_to = castle->getPointId();
        warrior->moveTo(castle->getPointId(), castle->getPointId(), graph(), core::vector3df());
        logLine("--->move to castle", LOG_INFO);
    }
    // moveTo has set up the walk by now, so the warrior appears at the start of its route.
    warrior->setPosition(warrior->getWalkPosition());

    // The index equals the warrior's place in the list and is the number the castle uses for its
    // training figure. It must be read before the push, and it stays right because entries are not
    // removed during a level.
    warrior->m_index = static_cast<s32>(m_warriors.size());
    // The list keeps the creation reference.
    m_warriors.push_back(core::adopt(warrior));
    ++m_warriorCount;
    return warrior;
}

// takeKillCount is the gate that lets an enemy through once, so a warrior and a tower reporting
// the same death raise the total by one.
bool GWarriorController::countKill(GEnemyNode* enemy)
{
    if (!enemy || !enemy->takeKillCount())
        return false;
    ++m_enemiesKilled;
    if (enemy->getKindName() == "golem")
        ++m_golemsKilled;
    return true;
}

// Puts the warrior back to its patrolling look and speed. It leaves m_enemy and m_boss set for the
// caller to clear, because the enemy may still be needed to count the kill.
void GWarriorController::endFight(GWarriorNode* warrior)
{
    warrior->m_state = WRS_PATROLLING;
    showPart(warrior, "timing", false);
    warrior->setAnimationPrefix(core::stringc());
    warrior->setSpeed(kPatrolSpeed);
    warrior->m_engaged = false;
    warrior->playAnimation();
}

// Handles the end of whatever the warrior was doing, not just the end of a walk: update calls it
// when a route is finished, stepFight and stepBossFight when the opponent has fallen, and
// stepHealing when the time is up. The case is chosen by the state that has just ended.
void GWarriorController::onArrival(GWarriorNode* warrior)
{
    GGraphMov* levelGraph = graph();
    switch (warrior->m_state)
    {
    case WRS_PATROLLING:
    {
        warrior->m_state = WRS_PATROLLING;
        warrior->setSpeed(kPatrolSpeed);
        warrior->m_engaged = false;
        // The target just reached becomes the start, and must do so before the next choice, which
        // excludes it.
        warrior->m_from = warrior->m_to;
        bool reachable = false;
        warrior->m_to = chooseWarriorPoint(warrior->m_from, reachable);
        warrior->reroute(warrior->m_to, levelGraph, core::vector3df());
        break;
    }
    case WRS_RUNNING_TO_ENEMY:
    {
        // Getting here means the route ended before engage found the enemy in the zone. If the
        // enemy is still in play, the warrior follows it to its next point and stays in this
        // state, so the chase repeats until they meet or the enemy is gone.
        GEnemyNode* enemy = warrior->m_enemy.get();
        GEnemyController* enemies = m_gameScene ? m_gameScene->getEnemyController() : nullptr;
        // The enemy may have died and even been taken off the level meanwhile.
        if (!enemy || enemy->getAnimationPrefix() == "death_" || !enemies || !enemies->holds(enemy))
        {
            endFight(warrior);
            warrior->setEnemy(nullptr);
        }
        else
            warrior->reroute(enemy->getNextPointId(levelGraph), levelGraph, core::vector3df());
        break;
    }
    case WRS_FIGHTING:
        endFight(warrior);
        // The kill is counted before the reference is let go, as countKill needs the enemy to tell
        // a golem from the others.
        countKill(warrior->m_enemy.get());
        warrior->setEnemy(nullptr);
        break;
    case WRS_RUNNING_HOME:
        warrior->setEnemy(nullptr);
        warrior->m_state = WRS_HEALING;
        warrior->setAnimationPrefix(core::stringc());
        warrior->setSpeed(kPatrolSpeed);
        // The healing clock starts on reaching the castle, so the length of the way home does not
        // shorten the stay.
        warrior->m_waitTimer = 0;
        warrior->setVisible(false);
        if (GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr)
            castle->showWarriorTraining(warrior->m_index, warrior->m_quickHeal);
        break;
    case WRS_RUNNING_TO_BOSS:
        warrior->m_state = WRS_FIGHTING_BOSS;
        warrior->setAnimationPrefix("work_");
        warrior->playAnimation();
        if (warrior->m_boss)
            warrior->m_boss->addAttacker(warrior);
        warrior->m_waitTimer = 0;
        warrior->m_hitTimer = 0;
        warrior->startAttackSound();
        // This flag is what keeps engage away from a warrior at the boss, since the boss fight is
        // not among the states engage tests.
        warrior->m_engaged = true;
        break;
    case WRS_FIGHTING_BOSS:
        endFight(warrior);
        warrior->m_boss = nullptr;
        break;
    case WRS_HEALING:
    {
        playCue(SoundCueIds::AddWarrior);
        if (GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr)
            castle->hideWarriorFigure(warrior->m_index);
        warrior->m_state = WRS_PATROLLING;
        showPart(warrior, "health", false);
        // Health was already restored when the warrior was sent home; only the bar is brought back
        // to full here.
        showBarShare(warrior->m_bar, warrior->m_barReference, 1.0f);
        warrior->setVisible(true);
        warrior->m_engaged = false;
        warrior->m_quickHeal = false;
        warrior->m_from = castlePoint();
        bool reachable = false;
        warrior->m_to = chooseWarriorPoint(warrior->m_from, reachable);
        warrior->reroute(warrior->m_to, levelGraph, core::vector3df());
        break;
    }
    default:
        break;
    }
}

// Adds up time and strikes when more than 999 ms have gathered. With steps of 16 ms, 62 steps give
// 992 and the 63rd gives 1008, so that one strikes. The timer then restarts from 0 and the extra 8
// ms are dropped. A missing enemy ends the fight just as a fatal blow does.
void GWarriorController::stepFight(GWarriorNode* warrior, u32 ms)
{
    warrior->m_hitTimer += static_cast<s32>(ms);
    if (warrior->m_hitTimer <= 999)
        return;
    GEnemyNode* enemy = warrior->m_enemy.get();
    if (!enemy || enemy->takeDamage(kBlowDamage))
    {
        warrior->stopAttackSound();
        onArrival(warrior);
        return;
    }
    warrior->m_hitTimer = 0;
}

// Keeps the same rhythm as stepFight with the smaller boss damage. The warrior that strikes the
// last blow, or finds its boss pointer cleared, goes back to patrolling through onArrival.
void GWarriorController::stepBossFight(GWarriorNode* warrior, u32 ms)
{
    warrior->m_hitTimer += static_cast<s32>(ms);
    if (warrior->m_hitTimer <= 999)
        return;
    if (!warrior->m_boss || warrior->m_boss->takeDamage(kBossBlowDamage))
    {
        onArrival(warrior);
        return;
    }
    warrior->m_hitTimer = 0;
}

void GWarriorController::stepHealing(GWarriorNode* warrior, u32 ms)
{
    warrior->m_waitTimer += static_cast<s32>(ms);
    if (warrior->m_waitTimer >= (warrior->m_quickHeal ? kQuickHealTime : kHealTime))
        onArrival(warrior);
}

// Looks for an enemy to fight at close quarters. In practice it acts for patrolling warriors and
// for those running to an enemy, as the fighting ones are already engaged. The first match in the
// enemy list wins, not the nearest.
void GWarriorController::engage(GWarriorNode* warrior)
{
    // A healing warrior is hidden inside the castle: it fights nobody until
    // it has come out again.
    if (warrior->m_engaged || warrior->m_state == WRS_RUNNING_HOME || warrior->m_state == WRS_RUNNING_TO_BOSS ||
        warrior->m_state == WRS_HEALING)
        return;
    GEnemyController* enemies = m_gameScene ? m_gameScene->getEnemyController() : nullptr;
    scene::CBaseNode* zone = templatePart(warrior, "zone");
    if (!enemies || !zone)
        return;
    for (GEnemyNode* enemy : enemies->getEnemies())
    {
        const core::vector3df at = enemy->getAbsolutePosition();
        if (!zone->isPointInside(core::vector2df(at.x, at.y)))
            continue;
        // An enemy already in a fight is passed over even if it is this warrior's own target, so
        // an enemy is not given a second opponent.
        if (enemy->getKindName() == "birdman" || enemy->getState() == ES_FIGHTING || enemy->getState() == ES_DYING)
            continue;
        // A warrior that was sent to an enemy ignores the others it passes on the way.
        GEnemyNode* own = warrior->m_enemy.get();
        if (own && own != enemy)
            continue;
        // sendWarriorToEnemy shows "g1" on the enemy it sends a warrior to. While the sign is
        // visible, other warriors leave that enemy to the one on its way.
        scene::CBaseNode* sign = templatePart(enemy, "g1");
        if (sign && sign->isVisible() && enemy != own)
            continue;
        warrior->setAnimationPrefix("work_");
        warrior->playAnimation();
        warrior->m_waitTimer = 0;
        // Starting from 0 puts the first blow about a second after the meeting.
        warrior->m_hitTimer = 0;
        warrior->m_engaged = true;
        warrior->m_state = WRS_FIGHTING;
        // Both sides are linked before the enemy starts its fight, so it already knows its
        // opponent, and it gets the warrior's direction to go by.
        warrior->setEnemy(enemy);
        enemy->setOpponent(warrior);
        enemy->startFight(warrior->getDirectionName());
        warrior->startAttackSound();
        return;
    }
}

bool GWarriorController::update(u32 elapsedMs)
{
    for (u32 i = 0; i < m_warriors.size(); ++i)
    {
        GWarriorNode* warrior = m_warriors[i];
        switch (warrior->m_state)
        {
        case WRS_PATROLLING:
        case WRS_RUNNING_TO_ENEMY:
        case WRS_RUNNING_HOME:
        case WRS_RUNNING_TO_BOSS:
            // Calls the walker's own update by name; false means the route is finished.
            if (!warrior->GPeopleNode::update(elapsedMs))
                onArrival(warrior);
            break;
        case WRS_FIGHTING:
            stepFight(warrior, elapsedMs);
            break;
        case WRS_FIGHTING_BOSS:
            stepBossFight(warrior, elapsedMs);
            break;
        case WRS_HEALING:
            stepHealing(warrior, elapsedMs);
            break;
        default:
            break;
        }
        // Comes after the step so that the zone is tested where the warrior now stands. A warrior
        // whose fight has just ended can take on the next enemy in the same update.
        engage(warrior);
    }
    return true;
}

// Shared by knock-outs and the player's healing press. Callers restore m_health themselves; quick
// is remembered until the healing is over and sets its length.
void GWarriorController::sendHome(GWarriorNode* warrior, bool quick)
{
    // The warrior may come straight out of a fight, so its attack sound has to be ended here.
    warrior->stopAttackSound();
    warrior->m_state = WRS_RUNNING_HOME;
    warrior->setAnimationPrefix("fast_");
    warrior->m_quickHeal = quick;
    warrior->playAnimation();
    warrior->setSpeed(kRunSpeed);
    warrior->reroute(castlePoint(), graph(), core::vector3df());
    showPart(warrior, "timing", false);
    showPart(warrior, "health", true);
    warrior->m_waitTimer = 0;
}

bool GWarriorController::damageWarrior(GWarriorNode* warrior, s32 damage)
{
    // A missing warrior counts as not knocked out.
    if (!warrior)
        return false;
    warrior->m_health -= damage;
    showPart(warrior, "timing", true);
    if (warrior->m_health > 0)
    {
        // The bar shows the remaining share: a warrior of 130 hit for 26 has 104 left, which gives
        // 0.8. The test keeps a maximum of 0 out of the division.
        if (warrior->m_maxHealth > 0)
            showBarShare(warrior->m_bar, warrior->m_barReference,
                       static_cast<f32>(warrior->m_health) / static_cast<f32>(warrior->m_maxHealth));
        return false;
    }
    // Knocked out: home at full health, showing a sliver of a bar on the way.
    playCue(SoundCueIds::WarriorScary);
    // Full health is restored at the start of the way home, so what follows is purely a matter of
    // time and the next blow counts from the maximum again.
    warrior->m_health = warrior->m_maxHealth;
    sendHome(warrior, false);
    if (warrior->m_maxHealth > 0)
        showBarShare(warrior->m_bar, warrior->m_barReference, 1.0f / static_cast<f32>(warrior->m_maxHealth));
    return true;
}

void GWarriorController::healWarrior(GWarriorNode* warrior)
{
    // Requiring the patrolling state means a press can't pull a warrior out of a fight, nor
    // shorten the long healing after a knock-out.
    if (!warrior || warrior->m_state != WRS_PATROLLING || warrior->m_health >= warrior->m_maxHealth)
        return;
    warrior->m_health = warrior->m_maxHealth;
    sendHome(warrior, true);
}

void GWarriorController::sendWarriorToEnemy(GEnemyNode* enemy)
{
    if (!enemy)
        return;
    if (enemy->getState() == ES_FIGHTING)
    {
        logLine("enemy fight", LOG_INFO);
        return;
    }
    // The answer to a press that can't be followed: the enemy's "n1" sign opens and its sound
    // plays.
    auto refuse = [enemy]() {
        playPart(enemy, "n1", "open");
        enemy->playOwnSound();
    };
    // With no warriors at all the player gets the refusal; when there are some but none is
    // patrolling, the press passes without a sign.
    if (enemy->getKindName() == "birdman" || m_warriors.empty())
    {
        refuse();
        return;
    }
    GWarriorNode* warrior = nullptr;
    // Takes the first patrolling warrior in list order, so the earliest recruited goes first,
    // wherever it stands.
    for (GWarriorNode* candidate : m_warriors)
        if (candidate->m_state == WRS_PATROLLING)
        {
            warrior = candidate;
            break;
        }
    if (!warrior)
        return;
    GGraphMov* levelGraph = graph();
    if (!levelGraph)
        return;
    // Listed from the enemy's end.
    const core::array<s32> route =
        levelGraph->findPathIds(warrior->getCurrentPointId(levelGraph), enemy->getNextPointId(levelGraph));
    // From the enemy's point up to the point before the warrior's own.
    if (routeBlocked(route, 0, route.size() > 0 ? route.size() - 1 : 0))
    {
        refuse();
        return;
    }
    showPart(enemy, "n1", false);
    // Showing "g1" marks the enemy as taken, which engage respects for the other warriors.
    showPart(enemy, "g1", true);
    playPart(enemy, "g1", "open");
    warrior->setAnimationPrefix("fast_");
    warrior->playAnimation();
    // Must be set before the warrior's next update, because engage uses it to let this warrior
    // past the "g1" sign.
    warrior->setEnemy(enemy);
    warrior->setSpeed(kRunSpeed);
    warrior->m_state = WRS_RUNNING_TO_ENEMY;
    // An enemy that has reached its target is met there; one still walking is aimed for at its
    // current point, and onArrival carries on the chase if it has moved.
    const s32 target =
        enemy->getState() == ES_AT_TARGET ? enemy->getTargetId() : enemy->getCurrentPointId(levelGraph);
    warrior->reroute(target, levelGraph, core::vector3df());
}

void GWarriorController::standDown()
{
    for (GWarriorNode* warrior : m_warriors)
    {
        warrior->stopAttackSound();
        switch (warrior->m_state)
        {
        case WRS_RUNNING_TO_ENEMY:
        case WRS_FIGHTING:
        case WRS_RUNNING_TO_BOSS:
        case WRS_FIGHTING_BOSS:
            endFight(warrior);
            warrior->setEnemy(nullptr);
            // The boss is held by a plain pointer, so it is cleared here and not left to outlive
            // the level's objects.
            warrior->m_boss = nullptr;
            break;
        default:
            break;
        }
    }
}

void GWarriorController::sendWarriorToBoss(GObjectOgreBossNode* boss)
{
    GGraphMov* levelGraph = graph();
    if (!boss || !levelGraph)
        return;
    GWarriorNode* warrior = nullptr;
    for (GWarriorNode* candidate : m_warriors)
        if (candidate->m_state == WRS_PATROLLING)
        {
            warrior = candidate;
            break;
        }
    if (!warrior)
        return;
    // Listed from the boss's end; its own point is not in the way.
    const core::array<s32> route = levelGraph->findPathIds(warrior->m_to, boss->getPointId());
    // Index 0 is the boss's own point, which the boss itself occupies as a map object; testing it
    // would block every route.
    if (routeBlocked(route, 1, route.size()))
    {
        if (scene::CBaseNode* sign = boss->findChild(core::NameId("n1"), 1))
            sign->playState(core::NameId("open"));
        return;
    }
    // The marker is reserved when the warrior sets out; the warrior joins the attackers later,
    // when onArrival calls addAttacker.
    boss->reserveAttackerMarker();
    warrior->setAnimationPrefix("fast_");
    warrior->playAnimation();
    // Any earlier enemy is dropped, so that the boss is the one opponent left.
    warrior->setEnemy(nullptr);
    warrior->m_boss = boss;
    warrior->setSpeed(kRunSpeed);
    warrior->m_state = WRS_RUNNING_TO_BOSS;
    // Here the route is given the work position the boss hands out, where the other routes pass a
    // zero vector.
    warrior->reroute(boss->getPointId(), levelGraph, boss->takeWorkPosition());
}
} // namespace game
