#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/scripts/Tutorial.h"

namespace game
{
class GEnemyController;
class GObjectNode;
// What the scripts of the levels with enemies share on the level's side:
// map objects cleared and switched off, pickups taken and shown, ogres sent
// to an enemy point, the enemy and warrior counts, HUD parts of the hint
// panel, the farm limit and one-shot triggers.  A thing the level lacks is skipped (a missing
// map object is never cleared, a missing pickup never gone) with one
// warning in the log.
class QXLevelScript : public QXTutorial
{
public:
    using QXTutorial::QXTutorial;

    // Warnings given so far, one per missing thing.
    ketra::u32 getWarningCount() const { return static_cast<ketra::u32>(m_warned.size()); }

protected:
    // Map object `index` with its active flag false.
    bool isCleared(ketra::u32 index) const;
    // A map object that is there and still stands in the way.
    static bool standing(const GObjectNode* object);
    // Takes map object `index` out of the way.  The level's outlook counts
    // on what a script opens being no paid job the player can press: a
    // hidden object, one with no look of its own, or one that no worker's
    // job opens.
    void switchOff(ketra::u32 index) const;
    // Pickup `index` hidden (taken), and shown again.
    bool isPickupGone(ketra::u32 index) const;
    void showPickup(ketra::u32 index) const;
    // An ogre walks in from enemy point `point`; the enemy controller adds
    // none for a point the level does not have.  None comes once the units
    // stand for the level's end.
    void ogreAt(ketra::s32 point);
    // The enemy controller that takes the script's enemies; null (with a
    // warning when the level has none) once the units stand for the end.
    GEnemyController* enemySender(const char* kind);
    ketra::s32 enemyCount() const;
    ketra::s32 warriorCount() const;
    // A HUD node plays a state; a HUD node's part is shown or hidden.
    void playHud(const char* name, const char* state);
    void showHudPart(const char* name, const char* part, bool visible);
    bool isHudVisible(const char* name) const;
    // Vertical alignment of the hint panel's text.
    void alignHintText(ketra::s32 alignment);
    // The farm limit: when the play scene's farm-order count differs from
    // `seen`, it is stored, the farm button is offered only below `limit`
    // and the build menus are refreshed.
    void applyFarmLimit(std::optional<ketra::s32>& seen, ketra::s32 limit);
    // A one-shot trigger: true the first time the condition holds.  The
    // condition is evaluated every time, so it must not change anything.
    static bool once(bool& done, bool condition)
    {
        if (done || !condition)
            return false;
        done = true;
        return true;
    }
    // Logs the text the first time it is given.
    void warnOnce(const std::string& what);
    // Whether the player has begun to play: something bought or ordered
    // (the stock no longer the level's start stock, an order or a worker
    // out at the castle) or a warrior trained.  Asked once an update,
    // it answers true from the update after the one that saw the first move
    // (a warrior trained then has taken his place at the castle, and meets
    // no enemy sent now where both are made) and stays true.  A level whose
    // enemies would spoil its fields while a newcomer still reads the map
    // sends them only from then on.
    bool playerHasBegun();

private:
    std::vector<std::string> m_warned;
    bool m_moveSeen = false;
    bool m_begun = false;
};
} // namespace game
