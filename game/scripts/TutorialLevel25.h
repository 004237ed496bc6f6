#pragma once

#include <optional>

#include "game/scripts/LaterLevelScript.h"
#include "game/scripts/NativesWalkOff.h"

namespace game
{
class GObjectStoneGatesNode;

// Level 25: two birdmen fly in while the monkey tells the player how the
// stone gates (map object 0) rise, and a minute after the player begins an
// ent follows.  Once
// the three natives (map objects 1, 2 and 3) are home and the gates stand
// open, they walk one after another from the castle through the gates to
// their village (point 20); a second after the third is gone the level may
// end.  Clearing map object 7 uncovers map object 8.  One farm at most.
class QXTutorial_level25 : public QXLaterLevelScript
{
public:
    // The natives' village beyond the gates.
    static constexpr ketra::s32 kVillagePoint = 20;
    // How long the opening hint stays, and when the ent comes.
    static constexpr ketra::u32 kHintMs = 7000;
    static constexpr ketra::u32 kEntMs = 60000;
    // How long after the third native the level may end.
    static constexpr ketra::u32 kEndDelayMs = 1000;
    static constexpr ketra::s32 kFarmLimit = 1;
    // The switches that must be held at once to raise the gates.
    static constexpr ketra::u32 kGateSwitches = 3;

    QXTutorial_level25(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;
    // The gates rise only while a worker stands on each of the three
    // switches.
    ketra::u32 workersToOpen(const GObjectNode& object) const override;
    // The broken bridge shows once the fallen tree is cleared, and is then
    // mended for its price like any other.
    bool paidOnceShown(const GObjectNode& object) const override;

    GObjectStoneGatesNode* getStoneGates() const { return stoneGates; }
    bool isEntSent() const { return entSent; }
    bool isSwapPending() const { return !swapped; }
    bool isBoardingDone() const { return boarding.isFinished(); }
    const CNativesWalkOff& getBoarding() const { return boarding; }

private:
    void runStep();

    GObjectStoneGatesNode* stoneGates = nullptr;
    bool swapped = false;
    bool entSent = false;
    // The ent's minute: it runs only once the player has begun.
    ketra::u32 entTimer = 0;
    std::optional<ketra::s32> seenFarmOrders;
    // The three natives' walk to their village; its finish is the
    // boarding-done flag.
    CNativesWalkOff boarding;
};
} // namespace game
