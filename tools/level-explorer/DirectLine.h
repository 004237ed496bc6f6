#pragma once

#include <set>
#include <string>

#include "tools/level-explorer/LevelExplorer.h"

namespace game::runner
{
class CSession;

// The direct line: the fewest purchases that meet the goals, each bought as
// soon as the stock pays for it and harvested as soon as it stands, with the
// main altar's spells where the level has them.  It is played from where the
// session stands (the level as it opened) in a few ways, each in a process
// of its own, that differ in what comes first: the map objects at once or
// once the stock goals are met, the mill or none, a farm's worker, warriors
// against enemies on the fields.  Its time is that of the fastest of their
// wins: the level's fastest win, as a player who goes straight for what the
// level asks finds it.  Won with the way that won fastest in how; else the
// verdict of the first way played.  No way plays past the deadline (the
// session's clock), nor past the fastest win of the ways before it.
SOpeningResult playDirectLine(CSession& session, const std::set<std::string>& offered, double deadline);
} // namespace game::runner
