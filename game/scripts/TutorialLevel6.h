#pragma once

#include "game/scripts/LevelScript.h"

namespace game
{
// Level 6: the lair.  Once a worker is sent to the lair (map object 0) an
// ogre comes out, and while it stands another every 35 seconds of the step
// timer as long as fewer than two are about.  Rescuing the native (map
// object 5) shows the lair hint; clearing map object 3 takes map object 2
// out of the way, and clearing map object 4 unlocks the rain altars.
class QXTutorial_level6 : public QXLevelScript
{
public:
    QXTutorial_level6(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* playScene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isLairOgreSent() const { return lairOgreSent; }
    bool isRainUnlockPending() const { return !rainUnlocked; }
    bool mayStillUnlockAltar(ketra::s32 weather) const override;

private:
    void runStep();
    // Workers given a place at the lair; 0 when map object 0 is no lair.
    ketra::s32 lairWorkers();

    bool switchedOff = false;
    bool rainUnlocked = false;
    bool lairOgreSent = false;
};
} // namespace game
