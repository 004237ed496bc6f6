#pragma once

#include <set>
#include <string>
#include <vector>

#include "tools/level-runner/LevelRunner.h"

namespace game::runner
{
// One way of starting a level: the first thing the stock is spent on, as the
// player's presses that buy it ("press 4build1", "click mill_build").
struct SOpening
{
    std::string name;
    std::vector<std::string> lines;
    // False when the HUD shows the start stock does not pay for it.
    bool affordable = true;
};

enum class EOpeningVerdict
{
    Won,          // the level ended won
    Told,         // the game said on screen that the level can no longer be won
    Stuck,        // neither, long after the bronze time
    Unaffordable, // the start stock does not pay for it: no opening
    Unavailable   // nothing a player can press buys it
};

const char* verdictName(EOpeningVerdict verdict);

struct SOpeningResult
{
    EOpeningVerdict verdict = EOpeningVerdict::Stuck;
    // Game time from the level's start to the verdict.
    double gameMs = 0;
    // Which continuation won ("patient" or the plan's file name), or what
    // the level looked like when the time ran out.
    std::string how;
};

struct SExploreOptions
{
    SRunnerOptions runner;
    // Winning plays of the level (script texts with a name each): a player
    // who knows the level follows one after the opening, leaving out what
    // the opening already did or can no longer be done.
    std::vector<std::pair<std::string, std::string>> plans;
    // Game time past the bronze time before an opening counts as stuck.
    unsigned marginMs = 60000;
};

// Explores a level in player mode: every opening it offers (each building a
// build place offers, a warrior, each map object that takes a press, and
// "fields", the home fields alone), each played from the start stock,
// followed by the home fields harvested with every worker and a patient
// player's continuation.  The level's runner runs in this process, one
// opening after another.
class CLevelExplorer
{
public:
    explicit CLevelExplorer(SExploreOptions options) : m_options(std::move(options)) {}

    // The openings the level offers once its opening dialogs are closed;
    // false with the reason when the level does not open.
    bool findOpenings(std::vector<SOpening>& openings, std::string& error);
    SOpeningResult play(const SOpening& opening);

private:
    SExploreOptions m_options;
    // The buildings the level's build places offer ("mill", "farm", ...).
    std::set<std::string> m_offered;
};
} // namespace game::runner
