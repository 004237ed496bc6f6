#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 30: an ent walks in at the start.  Every 60 seconds the script looks
// once: while the ents' den (map object 0) stands and fewer than four
// enemies are on the map, another ent comes.  Clearing map object 1, 2 or
// 3 uncovers pickup 0, 1 or 2.
class QXTutorial_level30 : public QXLaterLevelScript
{
public:
    static constexpr ketra::u32 kLookMs = 60000;
    static constexpr ketra::s32 kCrowd = 4;
    static constexpr ketra::u32 kHidingPlaces = 3;

    QXTutorial_level30(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isDenStanding() const { return denStanding; }
    bool isDone(ketra::u32 i) const { return i < kHidingPlaces && done[i]; }
    // Pickups 0 to 2 show once map objects 1 to 3 are cleared.
    const GObjectNode* pickupShownBy(ketra::u32 pickupIndex) const override;

private:
    bool denStanding = true;
    bool done[kHidingPlaces] = {};
};
} // namespace game
