// nimbara-level-runner: plays one level headless.
//
//   nimbara-level-runner --data <folder> [--level N] [--scene <file>] [--seed S] [--step MS]
//                        [--templates <template collection file>]
//                        [--script <file> | -] [--check] [--player] [--win] [--verbose]
//
// The game's log goes to "LOGGER.txt" in the working folder (and, with
// --verbose, to standard error as well); standard error otherwise carries
// only the runner's own verdicts.  --level and --step take whole positive
// numbers, --seed a whole number; anything else is refused with exit code 2.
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
// game time of the win and the medal times follows the results.  Exit code
// 0 when every command passed (and the play won), 1 on a failed expect, a
// bad command or a play that did not win, 2 when the level could not be
// opened or the player mode refused a command; with --check, 1 when names
// are missing (listed one a line).

#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tools/level-runner/CommandLine.h"
#include "tools/level-runner/LevelRunner.h"
#include "tools/level-runner/PlayVerdict.h"

int main(int argc, char** argv)
{
    game::runner::SRunnerOptions options;
    options.checkFiles = true;
    std::string scriptFile;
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
            options.level = static_cast<int>(line.number("--level", 1, "a whole positive level number"));
        else if (arg == "--scene")
            options.sceneFile = line.value("--scene");
        else if (arg == "--seed")
            options.seed = line.number("--seed", 0, "a whole number");
        else if (arg == "--templates")
            options.templateFile = line.value("--templates");
        else if (arg == "--step")
            options.stepMs = line.number("--step", 1, "a whole positive number of milliseconds");
        else if (arg == "--script")
            scriptFile = line.value("--script");
        else if (arg == "--check")
            check = true;
        else if (arg == "--player")
            options.player = true;
        else if (arg == "--win")
            win = true;
        else if (arg == "--verbose")
            verbose = true;
        else
        {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.dataFolder.empty() || options.level < 1)
    {
        std::fprintf(stderr, "usage: nimbara-level-runner --data <folder> [--level N] [--scene <file>] [--seed S] "
                             "[--step MS] [--templates <file>] [--script <file>|-] [--check] [--player] "
                             "[--win] [--verbose]\n");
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
        return missing.empty() ? 0 : 1;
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
        return 1;
    }
    const int declared = game::runner::declaredMedal(script);
    if (win && declared == 0)
    {
        std::fprintf(stderr, "the play declares no medal on its first line (# medal: gold|silver|bronze)\n");
        return 1;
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
        std::fprintf(stderr, "%s\n", error.c_str());
        return runner.wasRefused() ? 2 : 1;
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
