#pragma once
// Improves a level's known winning lines by hand (--improve): the level's
// plays are played from its start, and the fastest winning one is changed a
// line at a time where that wins sooner.  One sweep walks the line from its
// start; before each of its lines it tries, each in a process forked from
// the level as it stands there:
// - a wait or a pause left out (what follows is pressed at once), a pause
//   halved, a wait for the level's clock a second or four earlier;
// - the next press (a purchase with its menu) made before this line;
// - a harvest sent to another field;
// - a press (a purchase with its menu) left out;
// - after a press, a harvest queued on each field, or each of the main
//   altar's spells cast.
// The change whose line wins soonest is kept there and the sweep goes on
// with the changed line; sweeps follow one another until one keeps nothing.
// As only lines that have won replace the one before, no line found is
// slower than the fastest play it started from.

#include <cstdio>
#include <string>

#include "tools/level-runner/LevelRunner.h"

namespace game::runner
{
struct SImproveOptions
{
    // The most sweeps over a level's line.
    unsigned sweeps = 4;
    // The changes tried at once, each in a process of its own.
    unsigned parallel = 1;
};

// Improves the fastest of the level's plays in playsFolder ("level<N>.txt",
// "level<N>-<what>.txt") and writes the line found as "level<N>-fastest.txt"
// into folder, with a line of what it found to out; the exit code of the
// level (2 when it does not open, 1 when no play of it wins).
int improveLevel(const SRunnerOptions& options, const SImproveOptions& improve, int level,
                 const std::string& playsFolder, const std::string& folder, std::FILE* out);
} // namespace game::runner
