#pragma once

#include <string>
#include <vector>

#include "tools/level-explorer/ExplorerSession.h"

namespace game::runner
{
// Follows a recorded plan: its presses in order (one the player mode
// refuses is tried again for a while, then left out), its waits up to their
// time, the dialog lines closed as they come.  What the opening already
// bought (a warrior, a building) the plan's first purchase of the same
// thing leaves out.  The plan names its places and buildings by their
// points: a building the plan puts on a place the opening took goes on
// another free place (or there, once a building of the opening's is
// demolished for room), and the plan's later presses of that building and
// its controls go where it stands.
void followPlan(CSession& session, const std::string& script, double deadline, const std::vector<std::string>& opening);
} // namespace game::runner
