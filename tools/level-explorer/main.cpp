// nimbara-level-explorer: plays every opening of levels headless and tells
// whether each leaves the level winnable.
//
//   nimbara-level-explorer --data <folder> [--plays <folder>] [--jobs N] [--margin MS] [--opening NAME]
//                          [--pairs all|N] [--pair-seed S] [--pause MS]... [--random N] [--random-seed S]
//                          [--verbose] [--help] LEVEL...
//
// LEVEL is a number or a range "1-50", within 1 to 50.  For each level, each opening it
// offers (the home fields alone, pauses after the dialog in which nothing is
// pressed, 30, 60 and 120 s or each --pause given, each map object that
// takes a press, a warrior, each building on each build place that offers
// it, with each --first-move-pause given each of those purchases or one
// harvest of a field followed by a pause of that length in which nothing
// more is pressed, and --random N random openings: a random
// player, each drawn from a
// seed of its own, pressing what the screen offers for a while) is played in player
// mode from the start stock along its lines: a patient player's, the
// level's winning plays in --plays (level<N>.txt, level<N>-<what>.txt) and
// its continuations (the folder's "continuations",
// level<N>-after-<opening>.txt), and the opening's own line, on which
// nothing more is pressed.  --pairs plays each opening again with a second
// purchase of each kind the level offers, bought as soon as the stock pays
// for it: "all" every pair, N a sample of N a level (and at least one pair
// of each kind of second purchase the level offers), drawn with --pair-seed.
// One line an opening or pair: won (some line won, named, with the level's
// results open), told (the game's notice said on the opening's own line that
// the level can no longer be won), stuck (neither by the bronze time plus
// the margin, or a line met every goal and the results did not open within
// 10 s, 20 s while the level's closing scene plays, or a line told lost was
// won after Go on by the patient player, who plays on every line told lost for
// the rest of its time), unaffordable or unavailable (nothing to play).  A stuck random
// opening's line says how to play it again alone ("--opening 'random <seed>'").
// Then the direct line (DirectLine.h): the fewest purchases that meet the
// goals, each as soon as the stock pays, played in a few ways; its fastest
// win is its line.  Each level ends with its fastest win, the openings' and
// the direct line's, as a share of its gold time; from level 4 on a win in
// under a fifth of it fails the run, as the runner's --win does.
// --opening plays only the opening of that name ("direct" the direct line
// alone, "random" the random openings of --random alone).  --search FOLDER
// plays no openings: it searches each level's fastest win from the direct
// line (FastestSearch.h) and writes it into the folder as a play,
// "level<N>-fastest.txt"; by hand only, minutes a level.  With --improve it
// starts from the level's plays instead (PlayImprover.h): the fastest of
// them changed a line at a time where that wins sooner.  With KETRA_EXPLORER_TRACE
// set every line played goes to standard error, headed by the opening and
// the line's name.  The game's log goes to
// "LOGGER.txt" in the working folder, and with --verbose to standard error
// as well.
// Exit code 0 when no opening is stuck and no win too quick, 1 otherwise, 2
// on bad arguments (a level outside 1-50, a missing plays folder, an opening
// a level does not offer) or a level that does not open.

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/Campaign.h"
#include "tools/level-runner/CommandLine.h"
#include "tools/level-explorer/ExplorerSession.h"
#include "tools/level-explorer/FastestSearch.h"
#include "tools/level-explorer/PlayImprover.h"
#include "tools/level-explorer/LevelExplorer.h"
#include "tools/level-runner/PlayVerdict.h"

namespace
{
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The level's plays in one folder ("level<N>-<what>.txt"), sorted, with
// "level<N>.txt" first when there is one.
std::vector<std::string> playsIn(const std::filesystem::path& folder, int level)
{
    const std::string main = "level" + std::to_string(level) + ".txt";
    const std::string prefix = "level" + std::to_string(level) + "-";
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".txt")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    if (std::filesystem::exists(folder / main))
        names.insert(names.begin(), main);
    return names;
}

// The level's winning plays, the main one first, then the continuations
// (the folder's "continuations": what a player who knows the level does
// after an opening that leaves the winning plays behind; they do not start
// the level and are followed only after an opening).
std::vector<std::pair<std::string, std::string>> plansOf(const std::string& folder, int level)
{
    std::vector<std::pair<std::string, std::string>> plans;
    if (folder.empty())
        return plans;
    for (const std::filesystem::path& place :
         {std::filesystem::path(folder), std::filesystem::path(folder) / "continuations"})
        for (const std::string& name : playsIn(place, level))
            plans.emplace_back(place == folder ? name : "continuations/" + name, readFile(place / name));
    return plans;
}

// A number of things, the thing's name in the plural unless it is one.
std::string counted(unsigned number, const std::string& thing)
{
    return std::to_string(number) + " " + thing + (number == 1 ? "" : "s");
}

// Which pairs of an opening and a second purchase to play: none, every one,
// or a sample of a number a level.
struct SPairChoice
{
    bool all = false;
    unsigned perLevel = 0;
    unsigned seed = 1;
};

// What a level's exploration counted, as its process hands it on in a last
// line of its own ("#counts ...").
struct SCounts
{
    unsigned openings = 0, places = 0, pauses = 0, firstMoves = 0, random = 0, pairs = 0, pairsOffered = 0;
    unsigned won = 0, told = 0, stuck = 0;
    // Lines told lost and played on after Go on, and those won after all.
    unsigned playedOn = 0, wrongNotices = 0;

    void add(const SCounts& other)
    {
        openings += other.openings;
        places += other.places;
        pauses += other.pauses;
        firstMoves += other.firstMoves;
        random += other.random;
        pairs += other.pairs;
        pairsOffered += other.pairsOffered;
        won += other.won;
        told += other.told;
        stuck += other.stuck;
        playedOn += other.playedOn;
        wrongNotices += other.wrongNotices;
    }
    std::string text() const
    {
        std::ostringstream out;
        out << openings << ' ' << places << ' ' << pauses << ' ' << firstMoves << ' ' << random << ' ' << pairs << ' ' << pairsOffered << ' '
            << won << ' ' << told << ' ' << stuck << ' ' << playedOn << ' ' << wrongNotices;
        return out.str();
    }
    bool read(const std::string& text)
    {
        std::istringstream in(text);
        return static_cast<bool>(in >> openings >> places >> pauses >> firstMoves >> random >> pairs >> pairsOffered >> won >> told >>
                                 stuck >> playedOn >> wrongNotices);
    }
    std::string sentence() const
    {
        std::ostringstream out;
        out << counted(openings, "opening") << " (" << counted(places, "build place") << "), "
            << counted(pauses, "pause") << ", " << counted(firstMoves, "first move") << " then a pause, "
            << counted(random, "random opening") << ", " << counted(pairs, "pair")
            << " (of " << pairsOffered << " offered) played: " << won << " won, " << told << " told, " << stuck
            << " stuck; " << counted(playedOn, "line") << " told lost played on after Go on, " << wrongNotices
            << " of them won";
        return out.str();
    }
};

// The pairs of a level: each opening played (the pauses and the home fields
// too, not the random ones) followed by each purchase the level offers that it leaves possible
// (not the same build place or map object again).  A sample holds at least
// one pair of each kind of second purchase the level offers, then pairs at
// random up to the number asked, drawn from a fixed seed.
std::vector<std::pair<size_t, size_t>> pairsOf(const std::vector<game::runner::SOpening>& openings,
                                               const std::vector<bool>& played, const SPairChoice& choice, int level,
                                               size_t& offered)
{
    auto placeOf = [](const game::runner::SOpening& opening) {
        return opening.lines.empty() ? std::string() : opening.lines.front();
    };
    std::vector<std::pair<size_t, size_t>> all;
    for (size_t first = 0; first < openings.size(); ++first)
        for (size_t second = 0; played[first] && openings[first].kind != "random" &&
                                openings[first].kind != game::runner::kThenPause && second < openings.size();
             ++second)
            if (!openings[second].kind.empty() && openings[second].kind != "random" &&
                openings[second].kind != game::runner::kThenPause &&
                (openings[second].kind == "warrior" || placeOf(openings[first]) != placeOf(openings[second])))
                all.emplace_back(first, second);
    offered = all.size();
    if (choice.all)
        return all;
    std::mt19937 random(choice.seed * 1000u + static_cast<unsigned>(level));
    std::shuffle(all.begin(), all.end(), random);
    std::vector<std::pair<size_t, size_t>> chosen;
    std::set<std::string> kinds;
    for (const auto& pair : all)
        if (kinds.insert(openings[pair.second].kind).second)
            chosen.push_back(pair);
    for (const auto& pair : all)
        if (chosen.size() < choice.perLevel && std::find(chosen.begin(), chosen.end(), pair) == chosen.end())
            chosen.push_back(pair);
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// Each random opening's seed holds the run's seed, the level and its number
// in a whole number of its own: so many openings a level at most, and seeds
// up to this.
constexpr unsigned kMostRandom = 999;
constexpr unsigned kMostRandomSeed = 4000;

// How many random openings a level gets, and the run's seed they are drawn
// from.
struct SRandomChoice
{
    unsigned perLevel = 0;
    unsigned seed = 1;
};

// The seed of a level's random opening by its number from 1: each its own,
// from the run's seed and the level.
unsigned randomSeed(const SRandomChoice& choice, int level, unsigned number)
{
    return (choice.seed * 1000u + static_cast<unsigned>(level)) * 1000u + number;
}

// Explores one level, writing its lines to out; the exit code of the level.
int exploreLevel(const game::runner::SExploreOptions& base, int level, const std::string& plays,
                 const std::string& only, const SPairChoice& pairs, const SRandomChoice& random,
                 const std::string& replay, std::FILE* out)
{
    game::runner::SExploreOptions options = base;
    options.runner.level = level;
    options.plans = plansOf(plays, level);
    game::runner::CLevelExplorer explorer(options);
    std::vector<game::runner::SOpening> openings;
    std::string error;
    if (!explorer.findOpenings(openings, error))
    {
        std::fprintf(out, "level %d: does not open: %s\n", level, error.c_str());
        return 2;
    }
    // The random openings of the sample, or the one --opening names.
    std::vector<unsigned> seeds;
    for (unsigned number = 1; number <= random.perLevel; ++number)
        seeds.push_back(randomSeed(random, level, number));
    if (unsigned seed = 0; only.rfind("random ", 0) == 0 && game::runner::wholeNumber(only.substr(7), 0, seed))
        seeds = {seed};
    for (unsigned seed : seeds)
        openings.push_back(game::runner::CLevelExplorer::randomOpening(seed));
    // "random" alone plays every random opening of the sample and nothing else.
    const bool randomOnly = only == "random";
    if (!only.empty() && only != "direct" && !randomOnly &&
        std::none_of(openings.begin(), openings.end(), [&](const auto& opening) { return opening.name == only; }))
    {
        std::string offered;
        for (const game::runner::SOpening& opening : openings)
            offered += (offered.empty() ? "" : ", ") + opening.name;
        std::fprintf(stderr, "level %d offers no opening \"%s\"; its openings: %s\n", level, only.c_str(),
                     offered.c_str());
        return 2;
    }
    int status = 0;
    SCounts counts;
    std::set<std::string> places;
    double fastest = 0;
    std::string fastestBy;
    // The verdicts of the pauses and of the random openings, by name.
    std::map<std::string, unsigned> pauseVerdicts, firstMoveVerdicts, randomVerdicts;
    auto report = [&](const game::runner::SOpening& opening, const std::string& name,
                      game::runner::SOpeningResult result, double cpu) {
        using game::runner::EOpeningVerdict;
        std::string verdict = game::runner::verdictName(result.verdict);
        if (result.verdict == EOpeningVerdict::Stuck)
        {
            status = 1;
            // A random opening is played again alone by its name.
            if (opening.kind == "random")
                result.how +=
                    " (replay: " + replay + " --opening \"" + opening.name + "\" " + std::to_string(level) + ")";
        }
        counts.won += result.verdict == EOpeningVerdict::Won;
        counts.told += result.verdict == EOpeningVerdict::Told;
        counts.stuck += result.verdict == EOpeningVerdict::Stuck;
        counts.playedOn += result.playedOn;
        counts.wrongNotices += result.wrongNotice;
        if (result.verdict == EOpeningVerdict::Won && (fastestBy.empty() || result.gameMs < fastest))
        {
            fastest = result.gameMs;
            fastestBy = name + ", " + result.how;
        }
        // The time is the level's clock, as the medals count it: of the win,
        // of the notice, or where a stuck opening's lines gave up.
        char time[40] = "";
        if (result.verdict != EOpeningVerdict::Unaffordable && result.verdict != EOpeningVerdict::Unavailable)
            std::snprintf(time, sizeof(time), "at %6.1f s level time", result.gameMs / 1000);
        std::fprintf(out, "level %d: %-20s %-12s %-22s %5.2f s CPU%s%s\n", level, name.c_str(), verdict.c_str(), time,
                     cpu, result.how.empty() ? "" : "  ", result.how.c_str());
        std::fflush(out);
    };
    std::vector<bool> played(openings.size(), false);
    auto chosen = [&](const game::runner::SOpening& opening) {
        return only.empty() || opening.name == only || (randomOnly && opening.kind == "random");
    };
    // The results of the openings played with the one before them: the
    // same presses followed by a longer pause (and the CPU time each took).
    std::map<size_t, std::pair<game::runner::SOpeningResult, double>> playedAhead;
    for (size_t i = 0; i < openings.size(); ++i)
    {
        const game::runner::SOpening& opening = openings[i];
        if (!chosen(opening))
            continue;
        double before = game::runner::cpuSeconds();
        using game::runner::EOpeningVerdict;
        std::vector<unsigned> pausesMs = {opening.pauseMs};
        // The openings after it that make the same presses and then pause
        // longer, each longer than the one before.
        auto goesOn = [&](const game::runner::SOpening& later) {
            return chosen(later) && later.affordable && !later.play && later.kind == opening.kind &&
                   later.lines == opening.lines && later.object == opening.object && later.pauseMs > pausesMs.back();
        };
        if (opening.pauseMs > 0 && opening.affordable && !opening.play && !playedAhead.count(i))
            for (size_t next = i + 1; next < openings.size() && goesOn(openings[next]); ++next)
                pausesMs.push_back(openings[next].pauseMs);
        if (pausesMs.size() > 1)
        {
            const auto results = explorer.playPauses(opening, pausesMs);
            for (size_t k = 0; k < results.size(); ++k)
                playedAhead[i + k] = results[k];
        }
        // The HUD shows the start stock does not pay for it: nothing to play.
        game::runner::SOpeningResult result{EOpeningVerdict::Unaffordable, 0, "", -1};
        if (const auto ahead = playedAhead.find(i); ahead != playedAhead.end())
        {
            result = ahead->second.first;
            before = game::runner::cpuSeconds() - ahead->second.second;
        }
        else if (opening.affordable)
            result = explorer.play(opening);
        played[i] = result.verdict == EOpeningVerdict::Won || result.verdict == EOpeningVerdict::Told ||
                    result.verdict == EOpeningVerdict::Stuck;
        if (played[i])
        {
            ++(opening.kind == game::runner::kThenPause ? counts.firstMoves
               : opening.pauseMs > 0                    ? counts.pauses
               : opening.kind == "random"               ? counts.random
                                                        : counts.openings);
            if (opening.kind.rfind("building", 0) == 0)
                places.insert(opening.lines.front());
        }
        if (played[i] && opening.pauseMs > 0)
            ++(opening.kind == game::runner::kThenPause ? firstMoveVerdicts : pauseVerdicts)[verdictName(result.verdict)];
        if (played[i] && opening.kind == "random")
            ++randomVerdicts[verdictName(result.verdict)];
        report(opening, opening.name, result, game::runner::cpuSeconds() - before);
    }
    counts.places = static_cast<unsigned>(places.size());
    // The direct line is no opening (it is neither counted nor stuck): its
    // time is the level's fastest win.
    if (only.empty() || only == "direct")
    {
        const double before = game::runner::cpuSeconds();
        const game::runner::SOpeningResult direct = explorer.playDirect();
        const bool won = direct.verdict == game::runner::EOpeningVerdict::Won;
        if (won && (fastestBy.empty() || direct.gameMs < fastest))
        {
            fastest = direct.gameMs;
            fastestBy = "direct line, " + direct.how;
        }
        char time[40] = "";
        if (won)
            std::snprintf(time, sizeof(time), "at %6.1f s level time", direct.gameMs / 1000);
        std::fprintf(out, "level %d: %-20s %-12s %-22s %5.2f s CPU  %s\n", level, "direct line",
                     won ? "won" : "not won", time, game::runner::cpuSeconds() - before, direct.how.c_str());
        std::fflush(out);
    }
    size_t offered = 0;
    for (const auto& [first, second] : pairsOf(openings, played, pairs, level, offered))
    {
        if (!pairs.all && pairs.perLevel == 0)
            break;
        const double before = game::runner::cpuSeconds();
        const game::runner::SOpeningResult result = explorer.playPair(openings[first], openings[second]);
        using game::runner::EOpeningVerdict;
        if (result.verdict == EOpeningVerdict::Won || result.verdict == EOpeningVerdict::Told ||
            result.verdict == EOpeningVerdict::Stuck)
            ++counts.pairs;
        report(openings[first], openings[first].name + " + " + openings[second].name, result, game::runner::cpuSeconds() - before);
    }
    counts.pairsOffered = pairs.all || pairs.perLevel > 0 ? static_cast<unsigned>(offered) : 0;
    // What the pauses and the random openings came to.
    auto tally = [](const std::map<std::string, unsigned>& verdicts) {
        std::string text;
        for (const auto& [verdict, count] : verdicts)
            text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + verdict;
        return text.empty() ? std::string("none played") : text;
    };
    if (only.empty() || !pauseVerdicts.empty())
    {
        std::string lengths;
        for (unsigned pauseMs : options.pausesMs)
            lengths += (lengths.empty() ? "" : ", ") + std::to_string(pauseMs / 1000);
        std::fprintf(out, "level %d: pauses of %s s after the dialog: %s\n", level, lengths.c_str(),
                     tally(pauseVerdicts).c_str());
    }
    if (!firstMoveVerdicts.empty())
    {
        std::string lengths;
        for (unsigned pauseMs : options.firstMovePausesMs)
            lengths += (lengths.empty() ? "" : ", ") + std::to_string(pauseMs / 1000);
        std::fprintf(out, "level %d: pauses of %s s after each first move: %s\n", level, lengths.c_str(),
                     tally(firstMoveVerdicts).c_str());
    }
    if (!seeds.empty())
        std::fprintf(out, "level %d: %s (seeds %u to %u, from the run's seed %u): %s\n", level,
                     counted(static_cast<unsigned>(seeds.size()), "random opening").c_str(), seeds.front(),
                     seeds.back(), random.seed, tally(randomVerdicts).c_str());
    if (!fastestBy.empty())
    {
        const bool quick = game::runner::wonTooQuickly(level, fastest, explorer.goldMs());
        std::fprintf(out, "level %d: fastest win at %.1f s level time, %.0f%% of the gold time %.0f s (%s)%s\n", level,
                     fastest / 1000, 100 * fastest / explorer.goldMs(), explorer.goldMs() / 1000, fastestBy.c_str(),
                     quick ? ": UNDER A FIFTH of the gold time, the level asks too little" : "");
        if (quick)
            status = std::max(status, 1);
    }
    std::fprintf(out, "#counts %s\n", counts.text().c_str());
    return status;
}

const char kUsage[] = "usage: nimbara-level-explorer --data <folder> [--plays <folder>] [--jobs N] [--margin MS]\n"
                      "                              [--opening NAME] [--pause MS]... [--first-move-pause MS]...\n"
                      "                              [--pairs all|N] [--pair-seed S]\n"
                      "                              [--random N] [--random-seed S]\n"
                      "                              [--search <folder> [--search-ways N] [--improve]\n"
                      "                               [--sweeps N] [--parallel N]]\n"
                      "                              [--verbose] [--help] LEVEL|FIRST-LAST...\n";

const char kHelp[] = "Plays every opening of each level headless in player mode and tells whether it leaves\n"
                     "the level winnable: one line an opening (won, told, stuck, unaffordable,\n"
                     "unavailable).  Won counts once the level's results are open; a line that meets every\n"
                     "goal and whose results do not open within 10 s (20 s while the level's closing scene\n"
                     "plays) is stuck.  The closing line counts what was played (won, told or stuck); a\n"
                     "line that was unaffordable or unavailable is printed but not counted, and a sample of\n"
                     "N pairs holds one pair of each kind of second purchase at least, so that more than N\n"
                     "pair lines a level may be printed.\n"
                     "\n"
                     "  LEVEL, FIRST-LAST  levels from 1 to 50\n"
                     "  --data <folder>    the built data set (build-shipped/gamedata)\n"
                     "  --plays <folder>   the winning plays followed after an opening\n"
                     "                     (tests/game/gameplay/plays)\n"
                     "  --jobs N           levels explored at once (default 1)\n"
                     "  --margin MS        game time past the bronze time (and the opening's own time)\n"
                     "                     before an opening is stuck (default 60000)\n"
                     "  --opening NAME     only the opening of that name (\"fields\", \"pause 60 s\",\n"
                     "                     \"warrior\", a map object's name, \"mill on 4build1\",\n"
                     "                     \"random 1035007\"; \"direct\" the direct line alone; \"random\"\n"
                     "                     the random openings of --random alone)\n"
                     "  --pause MS         a pause after the dialog in which nothing is pressed, one opening\n"
                     "                     each --pause given (default three: 30000, 60000 and 120000)\n"
                     "  --first-move-pause MS  a pause after each first move (a single purchase of the\n"
                     "                     openings above, or a single harvest), one opening each first\n"
                     "                     move and --first-move-pause given (default none; 0 plays none)\n"
                     "  --random N         N random openings a level (0 to 999): a random player presses what the\n"
                     "                     screen offers (buildings, upgrades, pulling down, warriors,\n"
                     "                     map objects, pickups, spells, harvests, clouds) for a random\n"
                     "                     number of steps at random times, then hands over (default 0)\n"
                     "  --random-seed S    the run's seed the random openings' own seeds come from (0 to 4000;\n"
                     "                     default 1); each line names its opening's seed\n"
                     "  --pairs all|N      also a second purchase after each opening: every pair, or a\n"
                     "                     sample of N a level with one pair of each kind at least\n"
                     "                     (default 0, none)\n"
                     "  --pair-seed S      the seed the sample of pairs is drawn with\n"
                     "  --search <folder>  instead of the openings, searches each level's fastest win (by\n"
                     "                     hand: minutes a level) and writes it as a play into the folder\n"
                     "                     (level<N>-fastest.txt), with its time and share of the gold time\n"
                     "  --search-ways N    the direct line's fastest N ways searched (default 3)\n"
                     "  --improve          with --search and --plays: starts from the fastest of the\n"
                     "                     level's plays and keeps each change of a line (a wait left out,\n"
                     "                     a press made sooner, left out or added, a harvest sent to\n"
                     "                     another field, a spell cast) that wins sooner\n"
                     "  --sweeps N         the most sweeps over the line with --improve (default 4)\n"
                     "  --parallel N       the changes tried at once with --improve (default 1)\n"
                     "  --verbose          the game's log on standard error too (it is in LOGGER.txt)\n"
                     "\n"
                     "After the openings comes the direct line: the fewest purchases that meet the goals,\n"
                     "each bought as soon as the stock pays and harvested as soon as it stands, with the\n"
                     "main altar's spells, in a few ways (objects at once or after the stock goals, with\n"
                     "or without the mill, a farm first, warriors); it is neither counted nor stuck.\n"
                     "Each level ends with the pauses tried, the random openings played and their seeds,\n"
                     "and its fastest win (the openings' and the direct line's), at the level's clock as\n"
                     "the medals count it, with its share of the gold time; from level 4 on a win in under\n"
                     "a fifth of the gold time fails the run (the level asks too little), as the runner's\n"
                     "--win does.\n"
                     "\n"
                     "Exit code 0 when no opening is stuck and no win is too quick, 1 otherwise, 2 on bad\n"
                     "arguments or a level that does not open.  KETRA_EXPLORER_TRACE=1 prints every line\n"
                     "played on standard error.\n";
} // namespace

int main(int argc, char** argv)
{
    game::runner::SExploreOptions options;
    // Units and buildings get their looks, as in the game.
    options.runner.templateFile = "scenes/TemplateCollection.kscn";
    // Every level plays as the first in a process of its own would.
    options.runner.freshGame = true;
    std::string plays;
    std::string only;
    std::vector<int> levels;
    unsigned jobs = 1;
    bool verbose = false;
    SPairChoice pairs;
    SRandomChoice random;
    bool pausesGiven = false;
    bool firstMovePausesGiven = false;
    std::string searchInto;
    game::runner::SSearchOptions search;
    bool improve = false;
    game::runner::SImproveOptions improving;
    game::runner::GCommandLine line(argc, argv);
    std::string arg;
    while (line.next(arg))
    {
        if (arg == "--data")
            options.runner.dataFolder = line.value("--data");
        else if (arg == "--plays")
        {
            plays = line.value("--plays");
            if (!std::filesystem::is_directory(plays))
            {
                std::fprintf(stderr, "--plays needs a folder, and there is none at \"%s\"\n", plays.c_str());
                return 2;
            }
        }
        else if (arg == "--opening")
            only = line.value("--opening");
        else if (arg == "--jobs")
            jobs = line.number("--jobs", 1, "a whole number of levels");
        else if (arg == "--pairs")
        {
            const std::string value = line.value("--pairs");
            pairs.all = value == "all";
            if (!pairs.all)
            {
                unsigned number = 0;
                if (!game::runner::wholeNumber(value, 0, number) || number > 100000)
                {
                    std::fprintf(stderr, "--pairs takes \"all\" or a whole number of pairs a level, not \"%s\"\n",
                                 value.c_str());
                    return 2;
                }
                pairs.perLevel = number;
            }
        }
        else if (arg == "--pair-seed")
            pairs.seed = line.number("--pair-seed", 0, "a whole number");
        else if (arg == "--pause")
        {
            // The first --pause replaces the default pauses, the others add.
            if (!pausesGiven)
                options.pausesMs.clear();
            pausesGiven = true;
            options.pausesMs.push_back(line.number("--pause", 1, "a whole number of milliseconds"));
        }
        else if (arg == "--first-move-pause")
        {
            // Each adds a pause; 0 plays no first move.
            if (!firstMovePausesGiven)
                options.firstMovePausesMs.clear();
            firstMovePausesGiven = true;
            if (const unsigned ms = line.number("--first-move-pause", 0, "a whole number of milliseconds"); ms > 0)
                options.firstMovePausesMs.push_back(ms);
        }
        else if (arg == "--random")
            random.perLevel = line.number("--random", 0, "a whole number of random openings a level", kMostRandom);
        else if (arg == "--random-seed")
            random.seed = line.number("--random-seed", 0, "a whole number", kMostRandomSeed);
        else if (arg == "--margin")
            options.marginMs = line.number("--margin", 0, "a whole number of milliseconds");
        else if (arg == "--search")
        {
            searchInto = line.value("--search");
            if (!std::filesystem::is_directory(searchInto))
            {
                std::fprintf(stderr, "--search needs a folder, and there is none at \"%s\"\n", searchInto.c_str());
                return 2;
            }
        }
        else if (arg == "--search-ways")
            search.ways = line.number("--search-ways", 1, "a whole positive number of ways");
        else if (arg == "--improve")
            improve = true;
        else if (arg == "--sweeps")
            improving.sweeps = line.number("--sweeps", 1, "a whole positive number of sweeps");
        else if (arg == "--parallel")
            improving.parallel = line.number("--parallel", 1, "a whole positive number of processes");
        else if (arg == "--verbose")
            verbose = true;
        else if (arg == "--help" || arg == "-h")
        {
            std::printf("%s\n%s", kUsage, kHelp);
            return 0;
        }
        else if (!arg.empty() && arg[0] == '-' && (arg.size() < 2 || !std::isdigit(static_cast<unsigned char>(arg[1]))))
        {
            std::fprintf(stderr, "unknown option %s (--help lists them)\n", arg.c_str());
            return 2;
        }
        else if (!game::runner::readLevels(arg, game::kLevelCount, levels))
        {
            std::fprintf(stderr, "levels are whole numbers from 1 to %d or ranges of them such as 1-50, not \"%s\"\n",
                         game::kLevelCount, arg.c_str());
            return 2;
        }
    }
    if (improve && (searchInto.empty() || plays.empty()))
    {
        std::fprintf(stderr, "--improve needs --search <folder> and --plays <folder>\n");
        return 2;
    }
    if (options.runner.dataFolder.empty() || levels.empty())
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The command that plays one opening again, less the opening and level.
    std::string replay = std::string(argv[0]) + " --data " + options.runner.dataFolder;
    if (!plays.empty())
        replay += " --plays " + plays;
    if (options.marginMs != game::runner::SExploreOptions().marginMs)
        replay += " --margin " + std::to_string(options.marginMs);

    // Each level in a process of its own (one level runs in a process at a
    // time), up to jobs at once; their lines are printed in level order.
    std::fflush(stdout);
    struct SChild
    {
        pid_t pid = 0;
        std::FILE* out = nullptr;
        int status = 0;
        bool done = false;
    };
    std::vector<SChild> children(levels.size());
    size_t next = 0, running = 0, printed = 0;
    int status = 0;
    const auto started = std::chrono::steady_clock::now();
    // Only this run's work: a script that built the explorer before it
    // started it in its place leaves that build's time among the finished
    // children.
    const double cpuBefore = game::runner::cpuSeconds();
    SCounts counts;
    auto printReady = [&] {
        for (; printed < children.size() && children[printed].done; ++printed)
        {
            SChild& child = children[printed];
            std::rewind(child.out);
            char buffer[4096];
            while (std::fgets(buffer, sizeof(buffer), child.out))
            {
                SCounts level;
                if (std::strncmp(buffer, "#counts ", 8) == 0 && level.read(buffer + 8))
                    counts.add(level);
                else
                    std::fputs(buffer, stdout);
            }
            std::fclose(child.out);
            std::fflush(stdout);
            status = std::max(status, child.status);
        }
    };
    while (printed < children.size())
    {
        while (running < jobs && next < levels.size())
        {
            SChild& child = children[next];
            child.out = std::tmpfile();
            if (!child.out)
            {
                std::fprintf(stderr, "no temporary file\n");
                return 2;
            }
            const pid_t pid = fork();
            if (pid == 0)
            {
                // A level's process ends with the explorer.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() == 1)
                    std::_Exit(2);
                // The engine echoes its log to standard output: to standard
                // error with --verbose, else nowhere (LOGGER.txt keeps it).
                if (verbose)
                    dup2(2, 1);
                else if (const int nowhere = open("/dev/null", O_WRONLY); nowhere >= 0)
                {
                    dup2(nowhere, 1);
                    close(nowhere);
                }
                int code =
                    searchInto.empty()
                        ? exploreLevel(options, levels[next], plays, only, pairs, random, replay, child.out)
                    : improve ? game::runner::improveLevel(options.runner, improving, levels[next], plays, searchInto,
                                                           child.out)
                              : game::runner::searchLevel(options.runner, search, levels[next], searchInto, child.out);
                // A line whose process crashed was never played: the run
                // fails, whatever that line's verdict was taken to be.
                if (const unsigned lost = game::runner::lostProcesses(); lost > 0)
                {
                    std::fprintf(child.out,
                                 "level %d: %u process%s of its lines crashed before telling the result (the "
                                 "report is on standard error)\n",
                                 levels[next], lost, lost == 1 ? "" : "es");
                    code = std::max(code, 1);
                }
                std::fflush(child.out);
                std::_Exit(code);
            }
            child.pid = pid;
            ++next;
            ++running;
        }
        int code = 0;
        const pid_t ended = wait(&code);
        if (ended <= 0)
            break;
        for (SChild& child : children)
            if (child.pid == ended && !child.done)
            {
                child.done = true;
                child.status = WIFEXITED(code) ? WEXITSTATUS(code) : 2;
                if (!WIFEXITED(code))
                    std::fprintf(child.out, "level: the explorer's process ended on signal %d\n", WTERMSIG(code));
                --running;
            }
        printReady();
    }
    const double cpu = game::runner::cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%zu level%s explored in %.0f s (%.0f s CPU): %s; %s\n", levels.size(), levels.size() == 1 ? "" : "s",
                wall, cpu, counts.sentence().c_str(),
                status == 0    ? "no opening is stuck"
                : status == 1  ? "STUCK openings, crashed lines or too quick a win above"
                : only.empty() ? "a level did not open"
                               : "a level did not open or does not offer that opening");
    return status;
}
