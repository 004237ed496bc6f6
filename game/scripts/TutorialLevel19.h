#pragma once

#include "game/scripts/LaterLevelScript.h"
#include "game/scripts/NativesWalkOff.h"

namespace game
{
class GObjectAerostatNode;

// Level 19: a fallen tree hides a stone block, a dam holds a gate shut, and
// a balloon flies one worker up to the hill (point 20), from where he walks
// home.  Once the three natives are home and the balloon has flown, they
// walk from the castle up to the hill one after the other and board it; the
// balloon rises with them, and five seconds later the level may end.
class QXTutorial_level19 : public QXLaterLevelScript
{
public:
    // The hill where the balloon lands and the natives board it.
    static constexpr ketra::s32 kHillPoint = 20;

    QXTutorial_level19(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    GObjectAerostatNode* getAerostat() const { return aerostat; }
    bool isLandingPointSet() const { return landingPointSet; }
    bool isBoardingDone() const { return boardingDone; }
    bool isStoneBlockPending() const { return !stoneBlockShown; }
    bool isSwitchPending() const { return !switchedOff; }
    const CNativesWalkOff& getBoarding() const { return boarding; }

private:
    // What the balloon shows as figure i (0-2) climbs into its basket.
    void onBoarded(ketra::u32 figure);

    GObjectAerostatNode* aerostat = nullptr;
    bool landingPointSet = false;
    bool boardingDone = false;
    bool stoneBlockShown = false;
    bool switchedOff = false;
    CNativesWalkOff boarding;
};
} // namespace game
