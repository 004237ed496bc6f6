#pragma once

#include "engine/core/Vector3d.h"
#include "game/scripts/LevelScript.h"

namespace game
{
// Level 4: the first ogres.  The script points at the castle until the
// player has food for a warrior and then a warrior, waits for the ogres to
// fall, reveals the unknown artefact and lets the level end only once a
// worker has brought it home.  The crow's hand beside the map waves on the
// step timer.
class QXTutorial_level4 : public QXLevelScript
{
public:
    QXTutorial_level4(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* playScene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool hasPlayedLeftHand() const { return leftHandPlayed; }
    bool hasPlayedRightHand() const { return rightHandPlayed; }

private:
    void runStep();
    // Level root > "crot" > "hand" plays a state.
    void playHand(const char* state);

    bool leftHandPlayed = false;
    bool rightHandPlayed = false;
    ketra::core::vector3df castleTarget;
    ketra::core::vector3df pickupTarget;
};
} // namespace game
