#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/level-runner/LevelRunner.h"

namespace game::runner
{
class CSession;

enum class EOpeningVerdict
{
    Won,          // the level ended won
    Told,         // the game said on screen that the level can no longer be won
    Stuck,        // neither, long after the bronze time
    Unaffordable, // the stock does not pay for it: no opening
    Unavailable   // nothing a player can press buys it
};

// One way of starting a level: the first thing the stock is spent on, as the
// player's presses that buy it ("press 4build1", "click mill_build"), or a
// pause in which the player presses nothing.
inline constexpr const char* kThenPause = "then pause";

struct SOpening
{
    std::string name{};
    std::vector<std::string> lines{};
    // False when the HUD shows the start stock does not pay for it.
    bool affordable = true;
    // What it buys, for the sample of pairs: "building mill", "warrior",
    // "object", or "" for the home fields and the pause; kThenPause for a
    // first move followed by a pause, which takes no part in pairs.
    std::string kind{};
    // Game time in which nothing is pressed before the player goes on.
    unsigned pauseMs = 0;
    // The map object it presses (as often as it takes workers), by its
    // place in the level's list, or -1.
    int object = -1;
    // Where it is set, the opening is played by it (presses chosen as the
    // level goes, not listed) in place of lines: from the level as it
    // opened, Won when the lines may take over, else why not in failed.  It
    // adds to bought the presses that bought something ("press 4build1",
    // "click mill_build", "click add_warrior"), which a plan followed after
    // it leaves out.  A level it ends itself gets its verdict there.
    std::function<EOpeningVerdict(CSession& session, std::vector<std::string>& bought, std::string& failed)> play{};
};

const char* verdictName(EOpeningVerdict verdict);

struct SOpeningResult
{
    EOpeningVerdict verdict = EOpeningVerdict::Stuck;
    // The level's clock, as the medals count it, at the verdict (the time
    // of the win when won).
    double gameMs = 0;
    // Which line won ("patient" or the plan's file name), or what the level
    // looked like when the time ran out.
    std::string how;
    // The line that won, by its place in the explorer's list of lines.
    int line = -1;
    // Every goal was met and the results did not open: stuck whatever the
    // other lines do.
    bool unended = false;
    // Lines on which the game said the level can no longer be won, played on
    // after Go on by the patient player for the rest of their time.
    unsigned playedOn = 0;
    // One of them was won after all, or met every goal: the notice was
    // wrong, and the opening fails whatever the other lines do.
    bool wrongNotice = false;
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
    // The game times of the pause openings, each a pause after the dialog
    // in which nothing is pressed.
    std::vector<unsigned> pausesMs = {30000, 60000, 120000};
    // The pauses after each first move (a single purchase of the openings,
    // or a single harvest), in which nothing more is pressed; none unless
    // asked for.
    std::vector<unsigned> firstMovePausesMs{};
};

// Explores a level in player mode: every opening it offers (each building on
// each build place that offers it, a warrior, each map object that takes a
// press, "fields", the home fields alone, and the pauses, "pause 30 s" and
// the like, nothing pressed for a while), openings played by code of their
// own (a random player's), and pairs of an opening and a second purchase.
// Each is played from the start stock along several lines: a patient
// player's, the level's winning plays and continuations, and the opening's
// own line, in which nothing more is pressed.  Won when some line wins with
// the level's results open, told when the game's notice says on the
// opening's own line that the level can no longer be won, stuck otherwise,
// and also when a line meets every goal and the results stay shut.
//
// The level is opened once; each opening, pair and line is played in a
// process forked from the one that holds the level where the line parts,
// so no line plays again what another has played (pauses of different
// lengths after the same presses part where the shorter ends).
class CLevelExplorer
{
public:
    explicit CLevelExplorer(SExploreOptions options);
    ~CLevelExplorer();
    CLevelExplorer(const CLevelExplorer&) = delete;
    CLevelExplorer& operator=(const CLevelExplorer&) = delete;

    // Opens the level and closes its opening dialogs; the openings it offers
    // then.  False with the reason when the level does not open.
    bool findOpenings(std::vector<SOpening>& openings, std::string& error);
    SOpeningResult play(const SOpening& opening);
    // The opening of a random player drawn from the seed ("random <seed>",
    // kind "random"), who then hands over to the lines.
    static SOpening randomOpening(unsigned seed);
    // The opening, then the second purchase as soon as the stock pays for
    // it (the home fields harvested meanwhile), then the lines.
    SOpeningResult playPair(const SOpening& opening, const SOpening& second);
    // The opening followed by each of the pauses (longer and longer, the
    // opening's own pauseMs aside) in turn, as play gives them one after
    // another: its presses are made once and the pauses part where they
    // end.  Each result with the CPU time in seconds it took.
    std::vector<std::pair<SOpeningResult, double>> playPauses(const SOpening& opening,
                                                              const std::vector<unsigned>& pausesMs);
    // The direct line from the level as it opened (see DirectLine.h).
    SOpeningResult playDirect();

    double goldMs() const { return m_goldMs; }

private:
    class CState;
    std::vector<std::pair<SOpeningResult, double>> playFrom(const SOpening& opening, const SOpening* second,
                                                            const std::vector<unsigned>& pausesMs);

    SExploreOptions m_options;
    std::unique_ptr<CState> m_state;
    // The buildings the level's build places offer ("mill", "farm", ...).
    std::set<std::string> m_offered;
    double m_goldMs = 0;
    // How often each line has won on this level: the lines that won most
    // are tried first.
    std::map<int, unsigned> m_wins;
};

// The CPU time of this process and of its children that have ended, in
// seconds.
double cpuSeconds();
} // namespace game::runner
