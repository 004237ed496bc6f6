/*
 * Creates a level's enemies and drives them from target to target. init has to come first, since
 * it reads the enemy points from the level graph and spawn refuses to work without them. On each
 * update a countdown may add an enemy, and then the enemies are stepped according to their state.
 * When a walk or a fight ends, onArrival chooses the next state, asking chooseTarget for a field
 * or the castle where a new goal is needed. The list owns the enemies while they also hang under
 * this node, so removal has to undo both.
 */
#include "game/units/EnemyController.h"

#include "engine/audio/SoundNode.h"
#include "engine/core/Logger.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SpriteNode.h"
#include "game/level/LevelServices.h"
#include "game/level/FieldNode.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/ObjectNode.h"
#include "game/units/WarriorController.h"

using namespace ketra;

namespace game
{
namespace
{
// Marks a level without timed enemies. A negative value is free for this because init and update
// replace a countdown of zero or less before they finish.
constexpr s32 kNoTimedEnemies = -10000;
// In milliseconds: how long a dying enemy stays in the list, how long one stands at its target
// before stepAtTarget acts, and the time between blows in a fight.
constexpr s32 kDeathTime = 3000;
constexpr s32 kSettleTime = 3000;
constexpr s32 kBlowTime = 1000;

core::CRandomGenerator* random()
{
    CEngineRegistry* registry = getEngineRegistry();
    return registry ? registry->getRandomGenerator() : nullptr;
}

// Without a generator this is 0, so a pick by remainder takes the first entry.
u32 nextRandom()
{
    core::CRandomGenerator* generator = random();
    return generator ? generator->next() : 0;
}

// The fraction is cut off; without a generator the result is the low end, so randomMs(5000, 8000)
// gives 5000.
s32 randomMs(f32 low, f32 high)
{
    core::CRandomGenerator* generator = random();
    return static_cast<s32>(generator ? generator->randomRange(low, high) : low);
}

// The setup of a kind of enemy.
struct SEnemyKind
{
    const char* kind;
    const char* templateName;
    const char* cue;
    s32 health;
    s32 damage;
    f32 speed;
    bool isSuper;
};

// Looked up by the whole kind text. The super kinds share a template and cue with their plain kind
// but keep their own text, so comparisons with "golem" or "ent" further down do not match them.
const SEnemyKind kKinds[] = {
    {"birdman", "birdman", "Birdman", 100, 15, 2.5f, false},
    {"ent", "ent", "Ent", 180, 22, 1.0f, false},
    {"yeti", "yeti", "Yeti", 200, 20, 1.2f, false},
    {"golem", "golem", "Golem", 150, 300, 1.0f, false},
    {"supergolem", "golem", "Golem", 200, 300, 1.0f, true},
    {"superent", "ent", "Ent", 300, 20, 1.0f, true},
};
// Any other kind text walks and fights as an ogre.
const SEnemyKind kOgre = {"ogre", "ogre", "Ogr", 100, 16, 1.5f, false};
} // namespace

GEnemyController::GEnemyController(const content::SContentRef& ref, scene::CBaseNode* parent,
                                   scene::CSceneManager* sceneManager)
    : GBuildingNode(ref, parent, sceneManager)
{
    logLine("enemy controller constructor", LOG_INFO);
}

GEnemyController::~GEnemyController()
{
    // Counts down to 1 and uses i - 1, as an unsigned index cannot go below 0. The local reference
    // keeps the enemy alive until it has left its parent.
    for (u32 i = m_enemies.size(); i > 0; --i)
    {
        const auto enemy = m_enemies.take(i - 1);
        enemy->removeFromParent();
    }
    m_enemies.clear();
}

scene::CBaseNode* GEnemyController::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

GGraphMov* GEnemyController::graph() const
{
    return m_gameScene ? m_gameScene->getLevelGraph() : nullptr;
}

void GEnemyController::init(GLevelServices* scene)
{
    m_gameScene = scene;
    GGraphMov* levelGraph = graph();
    m_enemyPoints = levelGraph ? levelGraph->getEnemyPoints() : core::array<core::vector2di>();
    m_spawnCountdown = levelGraph ? levelGraph->enemyTiming : kNoTimedEnemies;
    // The marker is itself negative, so it is ruled out first; otherwise a level without timed
    // enemies would be logged as an error.
    if (m_spawnCountdown != kNoTimedEnemies && m_spawnCountdown <= 0)
    {
        logLine(core::stringc("Enemy timing ") + core::stringc(m_spawnCountdown) +
                    " is not a positive time; the level has no timed enemies",
                LOG_ERROR);
        m_spawnCountdown = kNoTimedEnemies;
    }
}

// Compares addresses, so the pointer asked about is not followed.
bool GEnemyController::holds(const GEnemyNode* enemy) const
{
    for (u32 i = 0; i < m_enemies.size(); ++i)
        if (m_enemies[i] == enemy)
            return true;
    return false;
}

GEnemyNode* GEnemyController::addEnemy()
{
    // This ogre hits for 12 and walks at 1.0, where addEnemyOfKind gives an ogre the 16 and 1.5 of
    // kOgre. The point index 0 is not used, because the last argument asks for a random point.
    return spawn(0, kOgre.kind, kOgre.templateName, kOgre.cue, kOgre.health, 12, 1.0f, false, true);
}

s32 GEnemyController::damageOfKind(const core::stringc& kind)
{
    for (const SEnemyKind& entry : kKinds)
        if (kind == entry.kind)
            return entry.damage;
    return kOgre.damage;
}

GEnemyNode* GEnemyController::addEnemyOfKind(s32 pointIndex, const core::stringc& kind)
{
    const SEnemyKind* setup = &kOgre;
    for (const SEnemyKind& entry : kKinds)
        if (kind == entry.kind)
            setup = &entry;
    // The caller's text is passed on, not setup->kind. A text missing from the table gets the
    // ogre's numbers, but later comparisons with "ogre" do not match it.
    return spawn(pointIndex, kind, setup->templateName, setup->cue, setup->health, setup->damage, setup->speed,
                 setup->isSuper, false);
}

// Refuses with a log line and null before anything is created; after the two checks the enemy is
// set up, given a target, started on its way and listed.
GEnemyNode* GEnemyController::spawn(s32 pointIndex, const core::stringc& kind, const char* templateName,
                                    const char* cue, s32 health, s32 damage, f32 speed, bool isSuper, bool random)
{
    if (m_enemyPoints.empty())
    {
        logLine(core::stringc("No enemy point on the level; no ") + kind + " added", LOG_ERROR);
        return nullptr;
    }
    // A random spawn draws its own index below, so the range is checked just for a given one.
    if (!random && (pointIndex < 0 || static_cast<u32>(pointIndex) >= m_enemyPoints.size()))
    {
        logLine(core::stringc("Enemy point ") + core::stringc(pointIndex) + " is not one of the level's " +
                    core::stringc(m_enemyPoints.size()) + "; no " + kind + " added",
                LOG_ERROR);
        return nullptr;
    }
    auto* enemy = new GEnemyNode(content::SContentRef(), this, getSceneManager());
    // Set before the parts are asked for further down, since "timing" and its "full" bar are
    // looked up as parts of the template.
    enemy->setTemplateName(core::NameId(templateName));
    enemy->setName(core::NameId((core::stringc("enemy") + core::stringc(m_serial)).c_str()));
    enemy->setPathOffset(getPosition());
    enemy->m_state = ES_WALKING;
    enemy->m_savedState = ES_WALKING;
    enemy->m_kind = kind;
    if (enemy->m_sound)
        enemy->m_sound->setSoundCueName(core::NameId(cue));
    enemy->setAnimationPrefix(core::stringc());
    enemy->m_hitTimer = 0;
    enemy->m_frostTimer = 0;
    // The first sound comes after 5 to 8 seconds; update spaces the later ones 7 to 10 seconds
    // apart.
    enemy->m_soundCountdown = randomMs(5000.0f, 8000.0f);
    enemy->m_health = health;
    enemy->m_maxHealth = health;
    enemy->m_damage = damage;
    enemy->m_opponent = nullptr;
    enemy->m_target = nullptr;
    enemy->m_targetCode = ETC_NONE;
    enemy->m_atTargetTimer = 0;
    enemy->m_super = isSuper;

    // With 4 points a draw of 10 gives 10 % 4 = 2. An empty list was turned away above, so the
    // divisor is not 0.
    enemy->m_spawnIndex = random ? static_cast<s32>(nextRandom() % m_enemyPoints.size()) : pointIndex;
    // The x of an enemy point is its point id in the graph, where the first walk starts.
    enemy->m_from = m_enemyPoints[static_cast<u32>(enemy->m_spawnIndex)].x;

    // An enemy whose template lacks either part simply gets no bar.
    if (auto* timing = scene::nodeCast<scene::CControlNode>(templatePart(enemy, "timing")))
        if ((enemy->m_bar = scene::nodeCast<scene::CSpriteNode>(templatePart(timing, "full"))))
            enemy->m_barReference = enemy->m_bar->getBounds();

    // A given kind has its speed before moveTo starts the walk; a random spawn starts the walk
    // first and gets its speed afterwards.
    if (!random)
        enemy->setSpeed(speed);
    // Reads m_from, m_kind, m_super and m_target, so these have to be set by now; it fills in m_to
    // for the walk below.
    chooseTarget(enemy);
    enemy->moveTo(enemy->m_from, enemy->m_to, graph(), core::vector3df());
    // Places the enemy at the start of its walk at once, without waiting for the first update.
    enemy->setPosition(enemy->getWalkPosition());
    enemy->m_state = ES_WALKING;
    if (random)
        enemy->setSpeed(speed);

    // The list keeps the creation reference; the node also hangs under this
    // controller until it is removed.
    m_enemies.push_back(core::adopt(enemy));
    ++m_enemyCount;
    // Goes into the node's name, and remove does not lower it, so a later enemy does not take over
    // the number of one that has left.
    ++m_serial;
    return enemy;
}

// A point is blocked by a visible pickup or an active map object on it; hidden or inactive ones
// leave it free, as does a missing scene.
bool GEnemyController::pointBlocked(s32 pointId) const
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

// Collects the fields that are free and reachable and draws one at random; when there is none, the
// enemy heads for the castle. Sets m_to and m_targetCode, and for a field also m_target and
// m_afterField, but leaves starting the walk to the caller.
void GEnemyController::chooseTarget(GEnemyNode* enemy)
{
    GGraphMov* levelGraph = graph();
    if (!m_gameScene || !levelGraph)
    {
        // Without a scene or graph the enemy's goal is the point it stands on.
        enemy->m_to = enemy->m_from;
        enemy->m_targetCode = ETC_CASTLE;
        return;
    }
    struct SReachable
    {
        GFieldNode* field;
        s32 point;
        s32 neighbour;
    };
    core::array<SReachable> reachable;
    // A plain golem skips the fields and goes straight for the castle; a "supergolem" looks for
    // fields like the others.
    const bool ignoresFields = enemy->m_kind == "golem" && !enemy->m_super;
    if (!ignoresFields)
        for (GFieldNode* field : m_gameScene->getFields())
        {
            // m_target is still the last field chosen, so an enemy does not pick the same field
            // twice running. Choosing the castle leaves m_target alone, which keeps that field
            // ruled out until another has been chosen.
            if (field->isBlocked() || field->isFrozen() || field->isRooted() || field == enemy->m_target)
                continue;
            // Listed from the field's end: the field's own point first.
            const core::array<s32> route = levelGraph->findPathIds(enemy->m_from, field->getPointId());
            if (route.empty())
                continue;
            // For the route {7, 5, 3} from point 3 to a field at 7, points 5 and 3 are tested and
            // 7 is not. The neighbour kept is then 5, the last point before the field; a route of
            // one point keeps m_from instead.
            bool blocked = false;
            for (u32 k = 1; k < route.size() && !blocked; ++k)
                blocked = pointBlocked(route[k]);
            if (!blocked)
                reachable.push_back({field, field->getPointId(), route.size() > 1 ? route[1] : enemy->m_from});
        }
    if (!reachable.empty())
    {
        const SReachable& pick = reachable[nextRandom() % reachable.size()];
        enemy->m_to = pick.point;
        enemy->m_targetCode = ETC_FIELD;
        enemy->m_target = pick.field;
        enemy->m_afterField = pick.neighbour;
        return;
    }
    GObjectCastleNode* castle = m_gameScene->getCastle();
    const s32 castlePoint = castle ? castle->getPointId() : enemy->m_from;
    enemy->m_to = castlePoint;
    // Listed from the castle's end; walked from the enemy's end, the castle's
    // own point left out.
    const core::array<s32> route = levelGraph->findPathIds(enemy->m_from, castlePoint);
    // For the route {1, 4, 6, 9} from point 9 to a castle at 1, the order is 9, 6, 4. If 6 is
    // blocked the enemy walks just to 6, and the target code stays ETC_CASTLE, so onArrival turns
    // it back from there. An empty route skips the loop.
    for (u32 k = route.size(); k > 1; --k)
        if (pointBlocked(route[k - 1]))
        {
            enemy->m_to = route[k - 1];
            break;
        }
    enemy->m_targetCode = ETC_CASTLE;
}

// Called by update when a walk has ended or stepFight reports the fight over; the state the enemy
// is still in tells which of the two it was.
void GEnemyController::onArrival(GEnemyNode* enemy)
{
    GGraphMov* levelGraph = graph();
    switch (enemy->m_state)
    {
    case ES_WALKING:
        // The field was free when it was chosen, but that may have changed during the walk, so it
        // is tested again before it is taken.
        if (enemy->m_targetCode == ETC_FIELD && enemy->m_target &&
            !(enemy->m_target->isBlocked() || enemy->m_target->isFrozen() || enemy->m_target->isRooted()))
        {
            GFieldNode* field = enemy->m_target;
            field->block(enemy->m_kind, false);
            // Remembers that the block on the field is this enemy's own, so that stepAtTarget
            // lifts no other.
            enemy->m_holdsField = true;
            if (GObjectCastleNode* castle = m_gameScene ? m_gameScene->getCastle() : nullptr)
                castle->cancelFieldOrders(field->getPointId());
            enemy->m_state = ES_AT_TARGET;
            // Kept because the direction can change before the work goes on; the end of a fight
            // puts it back from here.
            enemy->m_workDirection = enemy->getDirectionName();
            enemy->setAnimationPrefix("work_");
            enemy->playAnimation();
        }
        else if (enemy->m_targetCode == ETC_FIELD)
        {
            // Someone else took the field meanwhile.
            enemy->m_state = ES_WALKING;
            enemy->setAnimationPrefix(core::stringc());
            enemy->m_from = enemy->m_to;
            chooseTarget(enemy);
            enemy->moveTo(enemy->m_from, enemy->m_to, levelGraph, core::vector3df());
        }
        else
        {
            // At the castle or at what blocks the way there: back home.
            enemy->m_state = ES_RETURNING;
            // Start and goal change places: an enemy that went from 9 to 6 now walks from 6 to 9.
            const s32 from = enemy->m_from;
            enemy->m_from = enemy->m_to;
            enemy->m_to = from;
            enemy->moveTo(enemy->m_from, enemy->m_to, levelGraph, core::vector3df());
        }
        break;
    case ES_FIGHTING:
        // The fight interrupted this state. No new walk is started here; an enemy that was walking
        // is stepped on by the next update.
        enemy->m_state = enemy->m_savedState;
        enemy->setDirectionName(enemy->m_preFightDirection);
        enemy->setAnimationPrefix(core::stringc());
        showPart(enemy, "timing", false);
        // A timer of -1 means the settling was over before the fight, so the pose for staying on
        // the field is restored: the ogre rests, the others work on.
        if (enemy->m_state == ES_AT_TARGET && enemy->m_atTargetTimer == -1)
        {
            if (enemy->m_kind == "ogre")
            {
                enemy->setAnimationPrefix("before_relax");
                enemy->setDirectionName(core::stringc());
            }
            else
            {
                enemy->setAnimationPrefix("work_");
                enemy->setDirectionName(enemy->m_workDirection);
            }
        }
        enemy->playAnimation();
        break;
    case ES_RETURNING:
        enemy->m_state = ES_WALKING;
        enemy->setAnimationPrefix(core::stringc());
        // The point just reached becomes the start for the next choice.
        enemy->m_from = enemy->m_to;
        chooseTarget(enemy);
        enemy->moveTo(enemy->m_from, enemy->m_to, levelGraph, core::vector3df());
        break;
    default:
        break;
    }
}

// Waits until the enemy has stood at its target for kSettleTime and then acts once, by kind: the
// ogre rests, some kinds free the field and move on, and the rest stay.
void GEnemyController::stepAtTarget(GEnemyNode* enemy, u32 ms)
{
    // -1 marks an enemy that stays for good, so its timer no longer runs.
    if (enemy->m_atTargetTimer == -1)
        return;
    enemy->m_atTargetTimer += static_cast<s32>(ms);
    // With updates of 16 ms, 187 of them make 2992 and still wait; the 188th makes 3008 and goes
    // on.
    if (enemy->m_atTargetTimer < kSettleTime)
        return;
    const core::stringc& kind = enemy->m_kind;
    if (kind == "ogre")
    {
        // The ogre settles down on the field and hurts nobody any more.
        enemy->setAnimationPrefix("before_relax");
        enemy->setDirectionName(core::stringc());
        enemy->playAnimation();
        if (scene::CBaseNode* zone = templatePart(enemy, "zone"))
            zone->setBounds(core::vector3df(1, 1, 1));
        enemy->m_atTargetTimer = -1;
    }
    else if (kind == "yeti" || kind == "ent" || kind == "birdman")
    {
        // Back to 0 so that the next field gets the full settling time again.
        enemy->m_atTargetTimer = 0;
        enemy->m_state = ES_RETURNING;
        enemy->m_from = enemy->m_to;
        // The neighbour saved by chooseTarget: the enemy steps back off the field, and its arrival
        // there as ES_RETURNING brings the next target.
        enemy->m_to = enemy->m_afterField;
        enemy->setAnimationPrefix(core::stringc());
        if (enemy->m_target && enemy->m_holdsField)
            enemy->m_target->unblock();
        enemy->m_holdsField = false;
        enemy->moveTo(enemy->m_from, enemy->m_to, graph(), core::vector3df());
    }
    else
    {
        // The super kinds, among others, end here: the state stays ES_AT_TARGET and the field
        // stays blocked.
        enemy->m_atTargetTimer = -1;
    }
}

// Steps the enemy's side of a fight and returns true when it is over, which is at once if there is
// no opponent or no warrior controller.
bool GEnemyController::stepFight(GEnemyNode* enemy, u32 ms)
{
    GWarriorController* warriors = m_gameScene ? m_gameScene->getWarriorController() : nullptr;
    if (!warriors || !enemy->m_opponent)
        return true;
    enemy->m_hitTimer += static_cast<s32>(ms);
    if (enemy->m_hitTimer < kBlowTime)
        return false;
    // A knock-out keeps the hit timer: the next fight's first blow falls at
    // once.
    if (warriors->damageWarrior(enemy->m_opponent, enemy->m_damage))
        return true;
    // Starts from 0 and drops what ran over: with updates of 400 ms a blow falls at 1200, and the
    // next one 1200 later.
    enemy->m_hitTimer = 0;
    return false;
}

// Sends home the unshielded workers whose position lies in the enemy's "zone" part; a hidden or
// dying enemy touches nobody.
void GEnemyController::hitWorkers(GEnemyNode* enemy)
{
    if (!enemy->isVisible() || enemy->m_state == ES_DYING || !m_gameScene)
        return;
    GObjectCastleNode* castle = m_gameScene->getCastle();
    scene::CBaseNode* zone = templatePart(enemy, "zone");
    if (!castle || !zone)
        return;
    // Places are worked out when the level is drawn: an enemy or a worker
    // made or moved since then would be tested where it is no longer (a
    // new one at the window's corner, where both of them are).
    if (enemy->isTransformDirty())
        enemy->updateAbsoluteTransformation();
    // Sending a worker home changes the castle's lists: walk a copy and ask
    // again for each worker whether the castle still has it out.
    core::array<GCastlePeopleNode*> workers = castle->getBuildingWorkers();
    for (GCastlePeopleNode* walker : castle->getFieldWorkers())
        workers.push_back(walker);
    // Reads the castle's lists anew at each call and compares addresses, so it can be asked about
    // a worker that has meanwhile left them.
    auto stillOut = [castle](const GCastlePeopleNode* walker) {
        for (const auto* list : {&castle->getBuildingWorkers(), &castle->getFieldWorkers()})
            for (const GCastlePeopleNode* other : *list)
                if (other == walker)
                    return true;
        return false;
    };
    for (GCastlePeopleNode* walker : workers)
    {
        // The order matters: a worker is looked into only once the castle is known to still list
        // it.
        if (!stillOut(walker) || walker->shielded)
            continue;
        if (walker->isTransformDirty())
            walker->updateAbsoluteTransformation();
        const core::vector3df at = walker->getAbsolutePosition();
        if (zone->isPointInside(core::vector2df(at.x, at.y)))
            castle->onWorkerHit(walker);
    }
}

// Takes the enemy out of the list and the scene and drops this reference before the event goes
// out, so a script reacting to it finds the enemy already gone. The caller's plain pointer must
// not be used afterwards.
void GEnemyController::remove(u32 index)
{
    auto enemy = m_enemies.takeUnordered(index);
    enemy->removeFromParent();
    enemy.reset();
    if (m_gameScene)
        m_gameScene->sendScriptEvent(SE_ENEMY_LEFT);
}

bool GEnemyController::update(u32 elapsedMs)
{
    const s32 ms = static_cast<s32>(elapsedMs);
    if (m_spawnCountdown != kNoTimedEnemies)
    {
        m_spawnCountdown -= ms;
        if (m_spawnCountdown <= 0)
        {
            GGraphMov* levelGraph = graph();
            // Read again from the graph each time, and the overrun is dropped: with a timing of
            // 5000, a countdown of 10 and a step of 50, the next one starts at 5000 and not at
            // 4960.
            m_spawnCountdown = levelGraph ? levelGraph->enemyTiming : kNoTimedEnemies;
            if (m_spawnCountdown != kNoTimedEnemies && m_spawnCountdown <= 0)
                m_spawnCountdown = kNoTimedEnemies;
            // Joins the list before the loop below, so the new enemy takes its first step in this
            // same update.
            addEnemy();
            logLine("add enemy", LOG_INFO);
        }
    }
    // Runs from the end, so an enemy appended during the loop waits for the next update.
    for (u32 i = m_enemies.size(); i > 0; --i)
    {
        GEnemyNode* enemy = m_enemies[i - 1];
        switch (enemy->m_state)
        {
        case ES_WALKING:
        case ES_RETURNING:
            // Names the base class to get its walking step and not an override in the enemy; false
            // means the walk has ended.
            if (!enemy->GPeopleNode::update(elapsedMs))
                onArrival(enemy);
            break;
        case ES_FIGHTING:
            if (stepFight(enemy, elapsedMs))
                onArrival(enemy);
            break;
        case ES_DYING:
            enemy->m_deathTimer += ms;
            if (enemy->m_deathTimer >= kDeathTime)
            {
                // The enemies not visited yet get nothing more this update.
                remove(i - 1);
                return true;
            }
            break;
        case ES_AT_TARGET:
            stepAtTarget(enemy, elapsedMs);
            break;
        default:
            break;
        }
        // Runs after the step, so the test uses the enemy's new place and state.
        hitWorkers(enemy);
        // 0 means that no frost is running; a running timer thaws the enemy when it reaches or
        // passes 0.
        if (enemy->m_frostTimer != 0)
        {
            enemy->m_frostTimer -= ms;
            if (enemy->m_frostTimer <= 0)
                enemy->unfreeze();
        }
        if (enemy->m_state != ES_DYING)
        {
            enemy->m_soundCountdown -= ms;
            if (enemy->m_soundCountdown <= 0)
            {
                enemy->playOwnSound();
                enemy->m_soundCountdown = randomMs(7000.0f, 10000.0f);
            }
        }
    }
    return true;
}
} // namespace game
