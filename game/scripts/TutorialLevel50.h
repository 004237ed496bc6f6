#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 50: an ogre, a birdman and a golem from the start.  A rockslide and
// a fallen pine each lie across two roads: clearing map object 0 also frees
// the hidden map object 1, clearing map object 2 the hidden map object 3.
// Once the ogres' hoard (pickup 0) is taken, the map's clock runs while it
// holds one enemy or none, and every 70 seconds of it bring the next of an
// ogre, a birdman, a golem and an ent, round and round.  Two farms at most.
class QXTutorial_level50 : public QXLaterLevelScript
{
public:
    static constexpr ketra::u32 kWaveMs = 70000;

    QXTutorial_level50(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;
    // The next enemy comes only while one enemy walks or none.
    ketra::u32 enemiesComeWhileFewerThan() const override { return 2; }

    ketra::s32 getWaveIndex() const { return waveIndex; }
    bool isSwitch1Done() const { return switch1Done; }
    bool isSwitch3Done() const { return switch3Done; }

private:
    bool switch1Done = false;
    bool switch3Done = false;
    ketra::s32 waveIndex = 0;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
