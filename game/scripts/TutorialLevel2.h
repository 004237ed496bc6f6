#pragma once

#include <optional>

#include "game/scripts/SteppedLevelScript.h"

namespace game
{
// Level 2 teaches more hands and bigger jobs: free the locked worker, learn
// the two mouse buttons, break the dam once 6 food are stored, bring the
// rain artefact home, open the way to the hills and build a mine.  While a
// farm order stands the farm button stays closed.
//
// Lists it binds: map objects 0 and 1 (they hide pickups 0 and 1), 2 (the
// dam the arrow points at), 3 (the locked worker) and 4 (the last obstacle);
// pickups 0 and 1; buildings 0 and 1 (the build places of the mine).
class QXTutorial_level2 : public QXSteppedLevelScript
{
public:
    QXTutorial_level2(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* playScene) override;
    // SE_ALTAR_CHARGED is taken only at step 14.
    void onEvent(ketra::s32 code) override;

    bool isWaitingForAltar() const { return !altarCharged; }

private:
    void runStep() override;
    void afterSteps() override;
    void showListPart(const char* name, bool visible) const;
    void setListTextAlignment(ketra::s32 align) const;

    bool altarCharged = false;
    bool pickup1Revealed = false;
    bool pickup0Revealed = false;
    bool hintClosed = false;
    std::optional<ketra::s32> seenFarmOrders;
    ketra::core::vector3df damArrow;
};
} // namespace game
