#pragma once

#include <set>
#include <string>
#include <vector>

#include "tools/level-explorer/ExplorerSession.h"
#include "tools/level-explorer/LevelExplorer.h"
#include "tools/level-explorer/PatientPlayer.h"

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
// The direct player looks at the level four times as often as the patient
// one.
inline constexpr unsigned kDirectLookMs = kLookMs / 4;

// One way of the direct line: its name and how its player goes.
struct SDirectWay
{
    const char* name;
    SDirectStyle style;
};

// The ways the direct line is played in, first first.
const std::vector<SDirectWay>& directWays();

// Whether a way plays otherwise than one before it on the level as it
// stands (no mill or farm on offer, no broken main altar).
bool wayApplies(const SDirectWay& way, const CSession& session, const std::set<std::string>& offered);

SOpeningResult playDirectLine(CSession& session, const std::set<std::string>& offered, double deadline);
} // namespace game::runner
