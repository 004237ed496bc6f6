#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 37: a crate (map object 0) rides on the snowdrift (map object 1)
// until the drift is dug away; clearing map object 2 makes the drift sink,
// clearing map object 3 uncovers map object 2, and the two caves (map
// objects 4 and 5) each send a pair of yetis when they are broken.
class QXTutorial_level37 : public QXLaterLevelScript
{
public:
    QXTutorial_level37(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    const SCarriedNode& getCarried() const { return carried; }
    bool isCarrierDown() const { return carrierDown; }
    bool isObjectBack() const { return objectBack; }
    bool isObjectShownPending() const { return !objectShown; }
    bool isPairPending(int pair) const { return !(pair == 1 ? pair1Sent : pair2Sent); }

private:
    SCarriedNode carried;
    bool carrierDown = false;
    bool objectBack = false;
    bool objectShown = false;
    bool pair1Sent = false;
    bool pair2Sent = false;
};
} // namespace game
