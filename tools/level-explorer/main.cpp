// nimbara-level-explorer: plays every opening of levels headless and tells
// whether each leaves the level winnable.
//
//   nimbara-level-explorer --data <folder> [--plays <folder>] [--jobs N] [--margin MS] [--opening NAME]
//                          [--verbose] [--help] LEVEL...
//
// LEVEL is a number or a range "1-50", within 1 to 50.  For each level, each opening it
// offers (the home fields alone, each map object that takes a press, a
// warrior, each building its build places offer) is played in player mode
// from the start stock, then the home fields are harvested with every
// worker and a patient player goes on; a level's winning plays in --plays
// (level<N>.txt, level<N>-<what>.txt) and its continuations (the folder's
// "continuations", level<N>-after-<opening>.txt) are followed too when the
// patient player alone does not win.  One line an opening: won, told (the game said
// the level can no longer be won), stuck (neither by the bronze time plus
// the margin), unaffordable or unavailable (no opening).  A stuck opening
// named in the known-stuck list below reads "known stuck" and does not fail.
// --opening plays only the opening of that name; with KETRA_EXPLORER_TRACE
// set every line played goes to standard error.  The game's log goes to
// "LOGGER.txt" in the working folder, and with --verbose to standard error
// as well.
// Exit code 0 when no opening is stuck, 1 otherwise, 2 on bad arguments (a
// level outside 1-50, a missing plays folder, an opening a level does not
// offer) or a level that does not open.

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
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/MapScene.h"
#include "tools/level-runner/CommandLine.h"
#include "tools/level-runner/LevelExplorer.h"

namespace
{
// Openings that strand their level today and are being mended in the
// level data: reported, not failed.  Remove an entry once its level is
// mended.
const std::set<std::pair<int, std::string>> kKnownStuck = {};

bool knownStuck(int level, const std::string& opening)
{
    return kKnownStuck.count({level, opening}) > 0;
}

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

// Explores one level, writing its lines to out; the exit code of the level.
int exploreLevel(const game::runner::SExploreOptions& base, int level, const std::string& plays,
                 const std::string& only, std::FILE* out)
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
    if (!only.empty() &&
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
    for (const game::runner::SOpening& opening : openings)
    {
        if (!only.empty() && opening.name != only)
            continue;
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const game::runner::SOpeningResult result = explorer.play(opening);
        getrusage(RUSAGE_SELF, &after);
        const double cpu = static_cast<double>(after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
                           static_cast<double>(after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e6 +
                           static_cast<double>(after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                           static_cast<double>(after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6;
        std::string verdict = game::runner::verdictName(result.verdict);
        if (result.verdict == game::runner::EOpeningVerdict::Stuck)
        {
            if (knownStuck(level, opening.name))
                verdict = "known stuck";
            else
                status = 1;
        }
        std::fprintf(out, "level %d: %-20s %-12s at %6.1f s game, %5.2f s CPU%s%s\n", level, opening.name.c_str(),
                     verdict.c_str(), result.gameMs / 1000, cpu, result.how.empty() ? "" : "  ", result.how.c_str());
        std::fflush(out);
    }
    return status;
}

const char kUsage[] = "usage: nimbara-level-explorer --data <folder> [--plays <folder>] [--jobs N] [--margin MS]\n"
                      "                              [--opening NAME] [--verbose] [--help] LEVEL|FIRST-LAST...\n";

const char kHelp[] = "Plays every opening of each level headless in player mode and tells whether it leaves\n"
                     "the level winnable: one line an opening (won, told, stuck, known stuck, unaffordable,\n"
                     "unavailable).\n"
                     "\n"
                     "  LEVEL, FIRST-LAST  levels from 1 to 50\n"
                     "  --data <folder>    the built data set (build-shipped/gamedata)\n"
                     "  --plays <folder>   the winning plays followed after an opening\n"
                     "                     (tests/game/gameplay/plays)\n"
                     "  --jobs N           levels explored at once (default 1)\n"
                     "  --margin MS        game time past the bronze time before an opening is stuck\n"
                     "                     (default 60000)\n"
                     "  --opening NAME     only the opening of that name (\"fields\", \"warrior\", a map\n"
                     "                     object's name, \"mill on 4build1\")\n"
                     "  --verbose          the game's log on standard error too (it is in LOGGER.txt)\n"
                     "\n"
                     "Exit code 0 when no opening is stuck, 1 when one is, 2 on bad arguments or a level\n"
                     "that does not open.  KETRA_EXPLORER_TRACE=1 prints every line played on standard error.\n";
} // namespace

int main(int argc, char** argv)
{
    game::runner::SExploreOptions options;
    // Units and buildings get their looks, as in the game.
    options.runner.templateFile = "scenes/TemplateCollection.kscn";
    std::string plays;
    std::string only;
    std::vector<int> levels;
    unsigned jobs = 1;
    bool verbose = false;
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
            jobs = line.number("--jobs", 1, "a whole positive number of levels");
        else if (arg == "--margin")
            options.marginMs = line.number("--margin", 0, "a whole number of milliseconds");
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
        else if (!game::runner::readLevels(arg, game::GMapScene::LEVEL_COUNT, levels))
        {
            std::fprintf(stderr, "levels are whole numbers from 1 to %d or ranges of them such as 1-50, not \"%s\"\n",
                         game::GMapScene::LEVEL_COUNT, arg.c_str());
            return 2;
        }
    }
    if (options.runner.dataFolder.empty() || levels.empty())
    {
        std::fputs(kUsage, stderr);
        return 2;
    }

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
    auto printReady = [&] {
        for (; printed < children.size() && children[printed].done; ++printed)
        {
            SChild& child = children[printed];
            std::rewind(child.out);
            char buffer[4096];
            size_t read = 0;
            while ((read = std::fread(buffer, 1, sizeof(buffer), child.out)) > 0)
                std::fwrite(buffer, 1, read, stdout);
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
                const int code = exploreLevel(options, levels[next], plays, only, child.out);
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
    rusage all{};
    getrusage(RUSAGE_CHILDREN, &all);
    const double cpu = static_cast<double>(all.ru_utime.tv_sec + all.ru_stime.tv_sec) +
                       static_cast<double>(all.ru_utime.tv_usec + all.ru_stime.tv_usec) / 1e6;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%zu level%s explored in %.0f s (%.0f s CPU): %s\n", levels.size(), levels.size() == 1 ? "" : "s", wall,
                cpu,
                status == 0    ? "no opening is stuck"
                : status == 1  ? "STUCK openings above"
                : only.empty() ? "a level did not open"
                               : "a level did not open or does not offer that opening");
    return status;
}
