#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 21: each of the first four map objects wakes an ent at the enemy
// point of its own number when it is cleared; each of map objects 4 to 6
// gives up the pickup it hid (pickups 0 to 2).
class QXTutorial_level21 : public QXLaterLevelScript
{
public:
    static constexpr ketra::u32 kWatched = 7;

    QXTutorial_level21(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isDone(ketra::u32 i) const { return i < kWatched && done[i]; }
    // Pickups 0 to 2 show once map objects 4 to 6 are cleared.
    const GObjectNode* pickupShownBy(ketra::u32 pickupIndex) const override;

private:
    GObjectNode* objects[kWatched] = {};
    bool done[kWatched] = {};
};
} // namespace game
