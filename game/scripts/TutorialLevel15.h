#pragma once

#include "game/scripts/LevelScript.h"

namespace game
{
// Level 15: a hint on the stone block; clearing the first object starts the
// stone lift, whose way opens 5.5 seconds later; ogres come in pairs.
class QXTutorial_level15 : public QXLevelScript
{
public:
    QXTutorial_level15(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

    bool isLiftPending() const { return !lifted; }
    bool isDeactivatePending() const { return !switchedOff; }

private:
    // A part of the level root's "tutorial"/"lift" (logged once when missing).
    ketra::scene::CBaseNode* liftPart(const char* name);

    bool lifted = false;
    bool switchedOff = false;
};
} // namespace game
