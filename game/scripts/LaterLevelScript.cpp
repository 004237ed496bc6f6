/*
 * Lends later level scripts their shared tools: carrying a node on a map object, finding nodes by
 * path, sending enemies and running timed hints. SCarriedNode remembers where a node came from, so
 * carry must succeed before either drop call can do anything. Path lookups go through pathStep,
 * which turns a missing name into null plus a single warning, and play accepts that null, so the
 * two can be chained without checks. A timed hint needs tickHintTimer called on each update with
 * the same timer that showTimedHint started.
 */
#include "game/scripts/LaterLevelScript.h"

#include "engine/core/Logger.h"
#include "engine/scene/Animator.h"
#include "game/level/FieldNode.h"
#include "game/level/NodeParts.h"
#include "game/units/EnemyController.h"

using namespace ketra;

namespace game
{
// ---- carried nodes -------------------------------------------------------------

bool SCarriedNode::carry(QXLaterLevelScript& script, scene::CBaseNode* carried, GObjectNode* carrierObject,
                         const char* placeChild)
{
    // All three nodes are looked up before anything is changed, so a failure leaves both the scene
    // and this record as they were.
    scene::CBaseNode* img = templatePart(carrierObject, "img");
    scene::CBaseNode* place = img ? img->findChild(core::NameId(placeChild), 1) : nullptr;
    scene::CBaseNode* parent = scene::CBaseNode::getParentOf(carried);
    if (!carried || !place || !parent)
    {
        logLine(core::stringc("Level script ") + core::stringc(script.getScriptLevel()) +
                    ": a node to carry, its carrier or the carrier's place \"" + placeChild + "\" is missing",
                LOG_WARNING);
        return false;
    }
    node = carried;
    // Parent and position are saved before setParent replaces them. Carrying a node that is
    // already carried would save the carrier's part as its home, so drop it first.
    savedParent = parent;
    savedPosition = carried->getPosition();
    carrier = carrierObject;
    dropped = false;
    carried->setParent(img);
    // The place is a child of "img" and the node now is one too, so the place's local position can
    // be copied without conversion.
    carried->setPosition(place->getPosition());
    if (auto* field = scene::nodeCast<GFieldNode>(carried))
        field->setCarried(true);
    return true;
}

bool SCarriedNode::dropWhenFree(const core::vector3df& correction)
{
    // isCarried comes first because it also guarantees that carrier is not null.
    if (!isCarried() || carrier->isActive())
        return false;
    return drop(correction);
}

bool SCarriedNode::drop(const core::vector3df& correction)
{
    if (!isCarried())
        return false;
    // From here isCarried is false, so a later drop does nothing until the next carry. With a
    // saved position of (100, 50) and a correction of (0, -10) the node lands at (100, 40).
    dropped = true;
    node->setParent(savedParent);
    node->setPosition(savedPosition + correction);
    if (auto* field = scene::nodeCast<GFieldNode>(node))
        field->setCarried(false);
    return true;
}

// ---- the later levels' helpers ------------------------------------------------------

scene::CBaseNode* QXLaterLevelScript::pathStep(scene::CBaseNode* from, const char* name, const char* where) const
{
    // A null name ends the path and returns the node reached so far.
    if (!from || !name)
        return from;
    scene::CBaseNode* next = from->findChild(core::NameId(name), 1);
    // The lookup is const for its callers, but warnOnce records the text, hence the cast.
    if (!next)
        const_cast<QXLaterLevelScript*>(this)->warnOnce(std::string(where) + " has no \"" + name + "\"");
    return next;
}

// Walks down one name at a time and stops at the first one missing: "big_tree", "img" returns the
// "img" node. Give c only together with b, since b is named in the warning for c.
scene::CBaseNode* QXLaterLevelScript::levelPath(const char* a, const char* b, const char* c) const
{
    scene::CBaseNode* root = scene ? scene->getLevelRoot() : nullptr;
    if (!root)
        return nullptr;
    scene::CBaseNode* node = pathStep(root, a, "the level");
    if (node && b)
        node = pathStep(node, b, std::string("the level's \"").append(a).append("\"").c_str());
    if (node && c)
        node = pathStep(node, c, std::string("the level's \"").append(b).append("\"").c_str());
    return node;
}

scene::CBaseNode* QXLaterLevelScript::objectPart(u32 index, const char* part, const char* child) const
{
    GObjectNode* object = mapObject(index);
    if (!object)
        return nullptr;
    scene::CBaseNode* found = templatePart(object, part);
    const std::string where = "map object " + std::to_string(index);
    if (!found)
    {
        const_cast<QXLaterLevelScript*>(this)->warnOnce(where + " has no part \"" + part + "\"");
        return nullptr;
    }
    return child ? pathStep(found, child, (where + "'s \"" + part + "\"").c_str()) : found;
}

void QXLaterLevelScript::addEnemy(const char* kind, s32 point)
{
    if (GEnemyController* enemies = enemySender(kind))
        enemies->addEnemyOfKind(point, core::stringc(kind));
}

void QXLaterLevelScript::addEnemyBefore(const char* kind, s32 point, GObjectNode* blocker)
{
    // Only a blocker that was active is switched off and on again; one already out of the way must
    // not come back.
    const bool blocking = blocker && blocker->isActive();
    if (blocking)
        blocker->setActive(false);
    addEnemy(kind, point);
    if (blocking)
        blocker->setActive(true);
}

void QXLaterLevelScript::showTimedHint(const char* key, const char* speaker, s32& hintTimer, s32 flag)
{
    if (!hintsEnabled)
        return;
    showHintText(core::stringc(key), core::stringc(speaker), flag);
    // Zero means stopped, so a running timer starts at 1.
    hintTimer = 1;
}

void QXLaterLevelScript::tickHintTimer(s32& hintTimer, u32 elapsedMs)
{
    if (hintTimer == 0)
        return;
    // From 1, updates of 1000 ms give 1001, 2001 and so on; the seventh reaches 7001 and closes
    // the hint.
    hintTimer += static_cast<s32>(elapsedMs);
    if (hintTimer >= kHintShowMs)
    {
        hidePanels();
        hintTimer = 0;
    }
}

void QXLaterLevelScript::play(scene::CBaseNode* node, const char* state)
{
    if (node)
        node->playState(core::NameId(state));
}

core::stringc QXLaterLevelScript::currentState(const scene::CBaseNode* node)
{
    const scene::CAnimator* animator = node ? node->getCurrentAnimator() : nullptr;
    return animator ? animator->getName().getText() : core::stringc();
}

void QXLaterLevelScript::allowLevelEnd(bool allowed)
{
    if (scene)
        scene->setLevelMayEnd(allowed);
}

void QXLaterLevelScript::completeScroll()
{
    if (scene)
        scene->setFirstScroll(true);
}

void QXLaterLevelScript::playBigTree(const char* state)
{
    play(levelPath("big_tree", "img"), state);
}
} // namespace game
