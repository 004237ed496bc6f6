#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 38: one yeti waits; once the player has a warrior or a kill, two
// more come, and from then on three yetis 3 seconds after the map holds one
// enemy or none, until twenty enemies have fallen.
class QXTutorial_level38 : public QXLaterLevelScript
{
public:
    QXTutorial_level38(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isFightStarted() const { return fightStarted; }

private:
    ketra::s32 enemiesKilled() const;

    bool fightStarted = false;
};
} // namespace game
