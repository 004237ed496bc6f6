#pragma once

#include "game/scripts/SteppedLevelScript.h"

namespace game
{
// Level 3 teaches the sun: rescue the native, open the way to the artefact,
// clear the object named "28" so that the sun altars wake (once), and build
// a mill on the first build place.
//
// Lists it binds: map objects 0 (it hides pickup 0), 3 (the arrow's first
// target), 7 (the native) and 12 (the last obstacle before the mill), and
// the map object whose node name is "28"; pickup 0; building 0.
class QXTutorial_level3 : public QXSteppedLevelScript
{
public:
    QXTutorial_level3(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* playScene) override;

    bool isSunUnlocked() const { return sunUnlocked; }
    bool mayStillUnlockAltar(ketra::s32 weather) const override;
    const GObjectNode* getUnlockObject() const { return unlockObject; }

private:
    void runStep() override;
    void afterSteps() override;

    GObjectNode* unlockObject = nullptr;
    bool sunUnlocked = false;
    bool pickup0Revealed = false;
    ketra::core::vector3df objectArrow;
    ketra::core::vector3df buildArrow;
};
} // namespace game
