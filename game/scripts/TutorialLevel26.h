#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 26: once the dam (map object 0) is broken, the birdmen's nest (map
// object 1) and the ents' lair (map object 2) each send one of theirs after
// every 20 seconds of empty map, for as long as they stand.  Two pairs of
// teleports lead across the river: yellow (map objects 3 and 4) and green
// (5 and 6), the first of each pair broken.  Three farms at most.
class QXTutorial_level26 : public QXLaterLevelScript
{
public:
    static constexpr ketra::u32 kWaveMs = 20000;
    static constexpr ketra::s32 kFarmLimit = 3;

    QXTutorial_level26(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void setUpMap(GGamePlayScene* scene) override;
    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    ketra::s32 getWaveTimer() const { return waveTimer; }

private:
    // Milliseconds of empty map since the last wave.
    ketra::s32 waveTimer = 0;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
