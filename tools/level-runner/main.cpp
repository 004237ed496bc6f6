// nimbara-level-runner: plays one level headless.
//
//   nimbara-level-runner --data <folder> [--level N] [--scene <file>] [--seed S] [--step MS]
//                        [--templates <template collection file>]
//                        [[--level N] --script <file> | -]... [--check] [--player] [--win] [--verbose] [--help]
//
// Several scripts play one after the other in the one process, each the
// level of the --level before it, each on a level started afresh as in a
// process of its own; each gets a verdict line on standard error naming its
// file ("play <file> (level N): passed", or FAILED with its exit code) and
// a line "play <file> (level N)" on standard output before its results.
//
// The game's log goes to "LOGGER.txt" in the working folder (and, with
// --verbose, to standard error as well); standard error otherwise carries
// only the runner's own verdicts.  --level and --step take whole numbers
// from 1 to 2147483647, --seed from 0 to 2147483647; anything else is
// refused with exit code 2 and a line naming the limits, as is a script line
// the runner cannot read, a tick shorter than one update step (it would pass
// no time of its own) or, with --win, no script or a first line that
// declares no medal.
//
// The script (standard input with "-") holds one command a line: tick, press,
// hover, unhover, mouse, rclick, key, expect and dump, and for setting up a
// case: start (the start panel's press), order work|harvest|pickup <node>
// <kind> (an order placed at the castle) and stock food|gold|wood <n> (the
// stock set).  With --player only what a player does with the mouse and
// keyboard is accepted.  With --win the script is a winning play: it must
// end with the level won and its results open, within the bronze time and
// with the medal its first line declares ("# medal: gold"), from level 4 on
// not in under a fifth of the gold time; a line with the
// game time of the win and the medal times follows the results.  A line
// that fails (an expect or a wait that does not hold, a node not found)
// ends the run with the level as it then stood dumped on standard output.
// Exit code 0 when every command passed (and the play won), 1 on a failed
// line or a play that did not win, 2 when the level could not be opened,
// the script could not be read or the player mode refused a command; with
// --check, 1 when names are missing (listed one a line).

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tools/level-runner/CommandLine.h"
#include "tools/level-runner/LevelRunner.h"
#include "tools/level-runner/PlayVerdict.h"

namespace
{
const char kUsage[] =
    "usage: nimbara-level-runner --data <folder> [--level N] [--scene <file>] [--seed S] [--step MS]\n"
    "                            [--templates <file>] [[--level N] --script <file>|-]... [--check]\n"
    "                            [--player] [--win]\n"
    "                            [--verbose] [--help]\n";

const char kHelp[] =
    "Plays one level of the built data set headless, as the script says.\n"
    "\n"
    "  --data <folder>     the built data set (build/gamedata)\n"
    "  --level N           the level number, from 1 (default 1)\n"
    "  --scene <file>      a level file in place of scenes/Scene<N>.kscn\n"
    "  --seed S            the random seed, a whole number from 0 to 2147483647\n"
    "  --step MS           milliseconds of one update step (default 15)\n"
    "  --templates <file>  a template collection in place of the game's own\n"
    "  --script <file>|-   the script (\"-\": standard input); without one, a dump.  Given\n"
    "                      again, each script plays the --level named before it (the\n"
    "                      first one for those before any), on a start of its own, and\n"
    "                      gets a verdict line; the exit code is the worst of theirs\n"
    "  --check             lists what the level's scene, graph or HUD file lacks\n"
    "  --player            only what a player does with the mouse and keyboard\n"
    "  --win               the script (which it needs) must win the level with the medal\n"
    "                      its first line declares (# medal: gold|silver|bronze)\n"
    "  --verbose           the game's log on standard error too (it is in LOGGER.txt)\n"
    "\n"
    "Script lines (node names are those of the dump and the scene files):\n"
    "  start | tick <ms> [xN] | wait <max ms> <path> <op> <value> | expect <path> <op> <value> | dump\n"
    "  press|click|hover|unhover <node> | mouse move|up|press <x> <y> | rclick\n"
    "  key <virtual key code: 27 Escape, 13 Enter> | cast speed|grow|attack\n"
    "  drag <weather: 1 rain, 2 lightning, 3 sun, 4 wind, 5 snow> <node>\n"
    "  press_object|cancel_object <map object index> | workers <n> | stock food|gold|wood <n>\n"
    "  order work|harvest|pickup <node> <building kind>\n"
    "  add_warrior | enemy <enemy point index> ogre|birdman|ent|yeti|golem|supergolem|superent\n"
    "  damage <enemy> <hit points> | freeze <enemy> | send_warrior <enemy> | heal <warrior> | repair_altar\n"
    "Ops: == != < <= > >= contains.  \"press tutorial\" passes a line of a level script's dialog.\n"
    "Exit code 0 when every line held, 1 when one failed or the play did not win,\n"
    "2 when the level did not open or a line was refused.\n";
} // namespace

namespace
{
// One script to play: the file ("-" standard input, empty a lone dump) and
// the level it plays.
struct SPlay
{
    std::string scriptFile;
    int level = 1;
};

// Plays one script on a runner of its own and says how it went: 0 when every
// line held (and, with win, the play won), 1 when a line failed or the play
// did not win, 2 when the script was refused or the level did not open.  The
// results go to results, the reasons to standard error.
int play(const game::runner::SRunnerOptions& options, const std::string& scriptFile, bool win, std::FILE* results)
{
    std::string error;
    if (win && scriptFile.empty())
    {
        std::fprintf(stderr, "--win needs a script, a winning play (--script <file>|-)\n");
        return 2;
    }
    std::string script;
    if (scriptFile == "-")
        script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    else if (!scriptFile.empty())
    {
        std::ifstream in(scriptFile, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "cannot read %s\n", scriptFile.c_str());
            return 2;
        }
        script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    else
        script = "dump\n";

    std::vector<game::runner::SCommand> commands;
    if (!game::runner::parseScript(script, commands, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    // Time passes in whole update steps, a rest below one kept for the next
    // tick: a tick shorter than a step would pass no time of its own.
    for (const game::runner::SCommand& command : commands)
        if (command.kind == game::runner::SCommand::Kind::Tick && command.ms > 0 &&
            static_cast<unsigned long long>(command.ms) * command.repeat < options.stepMs)
        {
            std::fprintf(stderr, "line %d: a tick of %llu ms passes no time: one update step (--step) is %u ms\n",
                         command.line, static_cast<unsigned long long>(command.ms) * command.repeat, options.stepMs);
            return 2;
        }
    const int declared = game::runner::declaredMedal(script);
    if (win && declared == 0)
    {
        const std::string first = script.substr(0, script.find_first_of("\r\n"));
        std::fprintf(stderr,
                     "line 1: a winning play declares its medal on its first line (# medal: gold|silver|bronze)%s\n",
                     first.empty() ? "" : (", not \"" + first + "\"").c_str());
        return 2;
    }
    game::runner::CLevelRunner runner(options);
    if (!runner.start(error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::ostringstream out;
    const bool passed = runner.run(commands, out, error);
    std::fputs(out.str().c_str(), results);
    std::fflush(results);
    if (!passed)
    {
        if (runner.wasRefused())
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        // The level as it stood when the line failed, to see why.
        std::fprintf(results, "%s\n", runner.dump().write(true).c_str());
        std::fflush(results);
        std::fprintf(stderr, "%s\nthe level as it then stood is dumped on standard output\n", error.c_str());
        return 1;
    }
    if (win)
    {
        std::string report;
        const bool won = game::runner::judgeWin(runner, declared, report);
        std::fprintf(results, "%s\n", report.c_str());
        std::fflush(results);
        if (!won)
        {
            std::fprintf(stderr, "%s\n", report.c_str());
            return 1;
        }
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    game::runner::SRunnerOptions options;
    options.checkFiles = true;
    // Every play starts as in a process of its own, whatever played before.
    options.freshGame = true;
    std::vector<SPlay> plays;
    int level = 1;
    bool levelGiven = false;
    bool check = false;
    bool win = false;
    bool verbose = false;
    game::runner::GCommandLine line(argc, argv);
    std::string arg;
    while (line.next(arg))
    {
        if (arg == "--data")
            options.dataFolder = line.value("--data");
        else if (arg == "--level")
        {
            level = static_cast<int>(line.number("--level", 1, "a whole level number"));
            // The scripts named before the first level play it too.
            if (!levelGiven)
                for (SPlay& each : plays)
                    each.level = level;
            levelGiven = true;
        }
        else if (arg == "--scene")
            options.sceneFile = line.value("--scene");
        else if (arg == "--seed")
            options.seed = line.number("--seed", 0, "a whole number");
        else if (arg == "--templates")
            options.templateFile = line.value("--templates");
        else if (arg == "--step")
            options.stepMs = line.number("--step", 1, "a whole number of milliseconds");
        else if (arg == "--script")
            plays.push_back({line.value("--script"), level});
        else if (arg == "--check")
            check = true;
        else if (arg == "--player")
            options.player = true;
        else if (arg == "--win")
            win = true;
        else if (arg == "--verbose")
            verbose = true;
        else if (arg == "--help" || arg == "-h")
        {
            std::printf("%s\n%s", kUsage, kHelp);
            return 0;
        }
        else
        {
            std::fprintf(stderr, "unknown option %s (--help lists them)\n", arg.c_str());
            return 2;
        }
    }
    options.level = level;
    if (options.dataFolder.empty())
    {
        std::fprintf(stderr, "--data is missing: the folder of the built data set (build/gamedata); --help lists the "
                             "options\n");
        return 2;
    }
    size_t fromInput = 0;
    for (const SPlay& each : plays)
        fromInput += each.scriptFile == "-";
    if (fromInput > 1)
    {
        std::fprintf(stderr, "--script - (standard input) can be given once\n");
        return 2;
    }

    // The engine echoes its log to standard output; the results get it to
    // themselves, and the echo goes to standard error with --verbose and
    // nowhere otherwise (the log file keeps it).
    std::fflush(stdout);
    std::FILE* results = fdopen(dup(1), "w");
    if (!results)
        return 2;
    if (verbose)
        dup2(2, 1);
    else if (const int nowhere = open("/dev/null", O_WRONLY); nowhere >= 0)
    {
        dup2(nowhere, 1);
        close(nowhere);
    }

    std::string error;
    if (check)
    {
        const std::vector<std::string> missing = game::runner::checkLevel(options, error);
        if (!error.empty())
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        for (const std::string& line : missing)
            std::fprintf(results, "missing %s\n", line.c_str());
        if (missing.empty())
            std::fprintf(results, "nothing is missing from %s, scenes/Level%dGraph.xml or scenes/Interface.kscn\n",
                         options.sceneFile.empty() ? ("scenes/Scene" + std::to_string(options.level) + ".kscn").c_str()
                                                   : options.sceneFile.c_str(),
                         options.level);
        return missing.empty() ? 0 : 1;
    }

    if (plays.size() <= 1)
        return play(options, plays.empty() ? std::string() : plays.front().scriptFile, win, results);

    // Several scripts: each plays its level on a runner of its own, as it
    // would in a process of its own, and gets a verdict line naming it; the
    // exit code is the worst of theirs.
    int worst = 0;
    std::vector<std::string> failed;
    for (const SPlay& each : plays)
    {
        game::runner::SRunnerOptions own = options;
        own.level = each.level;
        std::fprintf(results, "play %s (level %d)\n", each.scriptFile.c_str(), own.level);
        std::fflush(results);
        const int code = play(own, each.scriptFile, win, results);
        std::fprintf(stderr, "play %s (level %d): %s\n", each.scriptFile.c_str(), own.level,
                     code == 0 ? "passed" : code == 1 ? "FAILED (exit code 1)" : "FAILED (exit code 2)");
        std::fflush(stderr);
        if (code != 0)
            failed.push_back(each.scriptFile);
        worst = std::max(worst, code);
    }
    if (!failed.empty())
    {
        std::fprintf(stderr, "%zu of %zu plays failed:", failed.size(), plays.size());
        for (const std::string& each : failed)
            std::fprintf(stderr, " %s", each.c_str());
        std::fprintf(stderr, "\n");
    }
    return worst;
}
