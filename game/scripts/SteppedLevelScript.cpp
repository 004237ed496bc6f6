/*
 * Adds the tick's time before running the step and its follow-up checks, so both see the time
 * already counted; while the level is paused, the timer stands still.
 */
#include "game/scripts/SteppedLevelScript.h"

using namespace ketra;

namespace game
{
QXSteppedLevelScript::QXSteppedLevelScript(s32 level, const content::SContentRef& ref, scene::CBaseNode* parent,
                                           scene::CSceneManager* sceneManager, bool mostDerived)
    : QXLevelScript(ref, parent, sceneManager, mostDerived)
{
    levelNumber = level;
}

bool QXSteppedLevelScript::update(u32 elapsedMs)
{
    if (isLevelPaused())
        return true;
    stepTimer += elapsedMs;
    runStep();
    afterSteps();
    return true;
}
} // namespace game
