/*
 * Drives the tree's story as a small state machine whose state lives mostly in the script: update
 * runs one step against TutorialStep, then advances the hint timer.
 */
#include "game/scripts/BigTreeSequence.h"

#include "game/scripts/LaterLevelScript.h"

using namespace ketra;

namespace game
{
void CBigTreeSequence::step(QXLaterLevelScript& script, u32 elapsedMs)
{
    // One case runs per call, so even when several conditions already hold, each step takes its
    // own update.
    switch (script.TutorialStep)
    {
        case 1:
            if (GFieldNode* byTheTree = script.field(kTreeField); byTheTree && byTheTree->isBlocked())
            {
                script.playBigTree("down");
                if (m_hints)
                    script.showTimedHint(m_hints->witheredKey, m_hints->speaker, m_hintTimer, 0);
                script.TutorialStep = 2;
            }
            break;
        case 2:
            if (script.enemyCount() == 0)
            {
                // No timer: the text stays until the tree stands again.
                if (m_hints)
                    script.hint(m_hints->waterKey, m_hints->speaker, 0);
                script.TutorialStep = 3;
            }
            break;
        case 3:
            if (script.isCleared(m_swampIndex))
            {
                script.playBigTree("up");
                if (m_hints)
                    script.hidePanels();
                // The delay must count from the clearing, whatever the timer held before.
                script.stepTimer = 0;
                script.TutorialStep = 4;
            }
            break;
        case 4:
            // The first time added is that of the update after the clearing. With a delay of 1000
            // and updates of 400 ms the sum goes 400, 800, 1200, and the third one finishes.
            script.stepTimer += elapsedMs;
            if (script.stepTimer >= m_delayMs)
            {
                script.completeScroll();
                script.TutorialStep = 5;
            }
            break;
        default:
            break;
    }
}

void CBigTreeSequence::update(QXLaterLevelScript& script, u32 elapsedMs)
{
    step(script, elapsedMs);
    script.tickHintTimer(m_hintTimer, elapsedMs);
}
} // namespace game
