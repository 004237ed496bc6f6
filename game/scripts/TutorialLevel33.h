#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 33: a yeti comes down a road once both obstacles on it are gone,
// each time the map has been empty of enemies for fifteen seconds.
class QXTutorial_level33 : public QXLaterLevelScript
{
public:
    QXTutorial_level33(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    ketra::u32 getWaveTimer() const { return waveTimer; }

private:
    ketra::u32 waveTimer = 0;
};
} // namespace game
