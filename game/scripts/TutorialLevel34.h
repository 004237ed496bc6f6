#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 34: a rock opens once workers hold both of its switches at the same
// time, and the way and the crate behind it follow; a yeti every thirty
// seconds while fewer than two walk.
class QXTutorial_level34 : public QXLaterLevelScript
{
public:
    QXTutorial_level34(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    ketra::u32 getWaveTimer() const { return waveTimer; }
    bool isRockClosed() const { return rockClosed; }
    bool isObject0Switched() const { return object0Switched; }
    // The way past the rock takes a worker on each of its two switches.
    ketra::u32 workersToOpen(const GObjectNode& object) const override;
    // A yeti comes only while fewer than two enemies stand.
    ketra::u32 enemiesComeWhileFewerThan() const override { return 2; }

private:
    GObjectNode* switchA = nullptr;
    GObjectNode* switchB = nullptr;
    ketra::u32 waveTimer = 0;
    bool object0Switched = false;
    bool rockClosed = true;
};
} // namespace game
