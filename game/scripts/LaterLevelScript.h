#pragma once

#include "engine/core/String.h"
#include "engine/core/Vector3d.h"
#include "game/scripts/LevelScript.h"

namespace game
{
class QXLaterLevelScript;

// A node that rides on a map object until the object is taken out of the
// way: while carried it hangs under the object's "img" part at one of that
// part's numbered places; once the object is inactive it goes back under
// its old parent at its old position (plus a correction some levels give).
struct SCarriedNode
{
    ketra::scene::CBaseNode* node = nullptr;
    ketra::scene::CBaseNode* savedParent = nullptr;
    ketra::core::vector3df savedPosition;
    GObjectNode* carrier = nullptr;
    bool dropped = false;

    // Saves the node's place and hangs it on the carrier at the position of
    // the carrier's "img" › placeChild.  False (nothing moved, one warning)
    // when the node, the carrier or the place is missing.
    bool carry(QXLaterLevelScript& script, ketra::scene::CBaseNode* node, GObjectNode* carrier,
               const char* placeChild);
    // True the one time the carrier is seen inactive: the node is then back
    // under its saved parent at the saved position plus the correction.
    bool dropWhenFree(const ketra::core::vector3df& correction = ketra::core::vector3df());
    // Puts a carried node back now, whatever its carrier does (a level may
    // set down one carrier's load when another carrier has gone).  False
    // when it is not carried.
    bool drop(const ketra::core::vector3df& correction = ketra::core::vector3df());
    bool isCarried() const { return node && carrier && !dropped; }
};

// What the scripts of the later levels share besides the hints and map
// objects of QXLevelScript: enemies of any kind, hints
// that hide themselves after a while, nodes by path, states played on level
// nodes, the end-sequence permission and the scroll flag.
class QXLaterLevelScript : public QXLevelScript
{
public:
    using QXLevelScript::QXLevelScript;

    // How long a timed hint stays up.
    static constexpr ketra::s32 kHintShowMs = 7000;

    // Nodes by path below the level root (each name one level deep), and a
    // part of map object `index`'s look (and a child of that part).  Null
    // with one warning when a name is missing.
    ketra::scene::CBaseNode* levelPath(const char* a, const char* b = nullptr, const char* c = nullptr) const;
    ketra::scene::CBaseNode* objectPart(ketra::u32 index, const char* part, const char* child = nullptr) const;

protected:
    // An enemy of the kind walks in from enemy point `point`; a point the
    // level lacks adds none.
    void addEnemy(const char* kind, ketra::s32 point);
    // addEnemy for an enemy that set off before the object stood in its
    // way (a teleport the level breaks before it starts): it picks its
    // target as the object still stood open.
    void addEnemyBefore(const char* kind, ketra::s32 point, GObjectNode* blocker);
    // With hints on: the hint panel shows the key's text and the hint timer
    // starts (at 1).  With hints off nothing is shown and the timer stays.
    void showTimedHint(const char* key, const char* speaker, ketra::s32& hintTimer, ketra::s32 flag = 0);
    // A running hint timer grows by ms; at kHintShowMs the panels are put
    // away and the timer stops (0).  Runs whether hints are on or not.
    void tickHintTimer(ketra::s32& hintTimer, ketra::u32 elapsedMs);
    // Plays a state on a node (nothing for a null node) and reads the state
    // a node plays now ("" when none).
    void play(ketra::scene::CBaseNode* node, const char* state);
    static ketra::core::stringc currentState(const ketra::scene::CBaseNode* node);
    // The play scene lets its end-of-level sequence start, or holds it.
    void allowLevelEnd(bool allowed);
    // The scroll objective's flag.
    void completeScroll();
    // The level's big tree (level root › "big_tree" › "img") plays a state.
    void playBigTree(const char* state);

private:
    // Runs the great tree's steps on the script's step and timer.
    friend class CBigTreeSequence;

    ketra::scene::CBaseNode* pathStep(ketra::scene::CBaseNode* from, const char* name, const char* where) const;
};
} // namespace game
