#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 31: a cycle of three yeti waves, each after more than seven seconds
// of empty map; the east gate thaws with the dam; hints once the main altar
// stands again and once the crate is open; two farms at most.
class QXTutorial_level31 : public QXLaterLevelScript
{
public:
    QXTutorial_level31(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;
    // A wave comes only onto an empty map.
    ketra::u32 enemiesComeWhileFewerThan() const override { return 1; }

    ketra::s32 getWaveIndex() const { return waveIndex; }
    ketra::s32 getHintTimer() const { return hintTimer; }
    bool isAltarHintPending() const { return !altarHintShown; }

private:
    void addWave();

    ketra::s32 waveIndex = 0;
    bool switchedOff = false;
    bool altarHintShown = false;
    ketra::s32 hintTimer = 0;
    bool object3HintDone = false;
    std::optional<ketra::s32> seenFarmOrders;
};
} // namespace game
