#pragma once

#include "game/scripts/LevelScript.h"

namespace game
{
// Level 13: two yellow teleports, one of them broken; the rear camp sends an
// ogre at most every 35 seconds once the first pickup is taken, and the
// repaired teleport opens the way behind it.
class QXTutorial_level13 : public QXLevelScript
{
public:
    QXTutorial_level13(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void setUpMap(GGamePlayScene* scene) override;
    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isDeactivatePending() const { return !switchedOff; }
    ketra::u32 getHintTimer() const { return hintTimer; }

private:
    bool switchedOff = false;
    ketra::u32 hintTimer = 0;
};
} // namespace game
