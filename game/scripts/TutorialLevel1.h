#pragma once

#include "game/scripts/SteppedLevelScript.h"

namespace game
{
// Level 1 teaches the basic loop: take a pickup, free the way of a native,
// fetch a scroll and wood, open the box that hides the rain artefact, let
// the rain altar charge, water the used-up field, harvest it, mine gold and
// build a farm on the first build place.
//
// Lists it binds: pickups 0 (the rain artefact, hidden until map object 0 is
// opened), 1, 3 (the scroll) and 4; map objects 0 (the box) and 1 (the
// native); fields 0 (the used-up pumpkin field) and 2 (the gold mine);
// building 0 (the build place of the farm).
class QXTutorial_level1 : public QXSteppedLevelScript
{
public:
    QXTutorial_level1(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* playScene) override;
    // SE_ALTAR_CHARGED, the first time only: hints at the
    // rain altar and the field, and the level goes on at step 15.
    void onEvent(ketra::s32 code) override;
    // The farm opens with the box.
    const char* lockedBuildingKey(ketra::s32 kind) const override;

    bool isWaitingForAltar() const { return !altarCharged; }
    bool isPickupRevealPending() const { return !pickupRevealed; }
    ketra::u32 getGoldAtStep17() const { return goldAtStep17; }

private:
    void runStep() override;
    // The box, once opened, gives up the rain artefact and the farm button,
    // whatever step the level is in; only once.
    void afterSteps() override;
    void setFarmButton(bool on) const;

    bool altarCharged = false;
    bool pickupRevealed = false;
    ketra::core::vector3df pickupArrow;
    ketra::core::vector3df fieldArrow;
    ketra::core::vector3df mineArrow;
    ketra::core::vector3df buildArrow;
    ketra::core::vector3df woodArrow;
    ketra::core::vector3df boxArrow;
    ketra::u32 goldAtStep17 = 0;
};
} // namespace game
