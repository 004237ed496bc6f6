#pragma once

#include "game/scripts/LevelScript.h"

namespace game
{
// A level script that runs as numbered steps: each tick, unless the level is
// paused, the step timer runs on, the current step is tried (runStep) and
// then the checks that hold whatever the step (afterSteps).  A level keeps
// only its own steps and checks.
class QXSteppedLevelScript : public QXLevelScript
{
public:
    QXSteppedLevelScript(ketra::s32 level, const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                         ketra::scene::CSceneManager* sceneManager, bool mostDerived);

    bool update(ketra::u32 elapsedMs) final;

protected:
    // The current step: moves on when its condition holds, or waits.
    virtual void runStep() = 0;
    // Runs after the step on every tick that is not paused.
    virtual void afterSteps() {}
    // The level goes on at `step` with the step timer from zero.
    void goToStep(ketra::s32 step)
    {
        TutorialStep = step;
        stepTimer = 0;
    }
};
} // namespace game
