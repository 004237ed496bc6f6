#pragma once
// The search for a level's fastest win, run by hand (--search): the direct
// line's player plays on, and wherever the level has changed the search
// tries each press a player could add there (a harvest queued on each field
// whether or not a worker is at home, each building the stock pays on each
// free place, each map object, pickup and warrior, a warrior sent at each
// enemy, each spell ready), each in a process of its own followed by the
// direct player to the end.  The press whose line wins soonest is made,
// and the search goes on from there; where none wins sooner the direct
// player looks and the level goes on.  As every press kept has already
// won, no line found is slower than the direct line it starts from.  Each
// of the direct line's ways that wins is searched from the level as it
// opened (where none wins, the patient player's line); the fastest line
// found is written as a play.

#include <cstdio>
#include <string>

#include "tools/level-explorer/LevelExplorer.h"

namespace game::runner
{
struct SSearchOptions
{
    // The direct line's ways searched on each level: the fastest this many.
    unsigned ways = 3;
    // The presses the search may add at one moment before the level goes on.
    unsigned pressesAtOnce = 8;
    // The longest the level goes on between two looks for a press, even
    // where nothing has changed.
    double everyMs = 3000;
};

struct SSearchResult
{
    SOpeningResult result;
    // The line as a winning play of the runner (player mode, with its
    // time), empty when no way won.
    std::string play;
    // The lines played out to their end.
    unsigned lines = 0;
    double goldMs = 0;
};

// Searches the level the runner's options name; false when it does not open.
bool searchFastest(const SRunnerOptions& options, const SSearchOptions& search, SSearchResult& found,
                   std::string& error);

// Searches one level for the explorer's --search: writes its play as
// "level<N>-fastest.txt" into folder and a line of what it found to out
// (the time, the share of the gold time, the way and the presses added);
// the exit code of the level (2 when it does not open, 1 when no line won).
int searchLevel(const SRunnerOptions& options, const SSearchOptions& search, int level, const std::string& folder,
                std::FILE* out);
} // namespace game::runner
