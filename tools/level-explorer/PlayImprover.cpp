#include "tools/level-explorer/PlayImprover.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <vector>

#include "tools/level-explorer/ExplorerSession.h"
#include "tools/level-runner/PlayVerdict.h"
#include "tools/level-runner/RunnerJson.h"
#include "tools/level-runner/RunnerScript.h"

namespace game::runner
{
namespace
{
constexpr double kNever = std::numeric_limits<double>::infinity();
// The medal every line found must still earn.
constexpr int kGold = 1;

bool startsWith(const std::string& text, const char* head)
{
    return text.rfind(head, 0) == 0;
}

// A line that lets time pass: a wait or a pause.
bool waits(const std::string& line)
{
    return startsWith(line, "wait ") || startsWith(line, "tick ");
}

// A line a player acts with (the start and the dialog's presses aside).
bool acts(const std::string& line)
{
    return !waits(line) && line != "start" && !startsWith(line, "mouse press ");
}

// A line that finishes the press before it: a build menu's or the castle's
// entry, a building's controls, the pointer let go after a menu.
bool finishes(const std::string& line)
{
    if (startsWith(line, "mouse up "))
        return true;
    if (!startsWith(line, "click "))
        return false;
    const std::string node = line.substr(6);
    return node.find("_build") != std::string::npos || startsWith(node.c_str(), "upgrade_") ||
           startsWith(node.c_str(), "delete_") || node == "add_warrior";
}

// The end of the unit of lines that begins at `at`: a press with the
// entries it opens, else the line alone.
size_t unitEnd(const std::vector<std::string>& lines, size_t at)
{
    size_t end = at + 1;
    while (acts(lines[at]) && end < lines.size() && finishes(lines[end]))
        ++end;
    return end;
}

// What the search knows of the level: its fields and whether it has the
// main altar's spells.
struct SLevelFacts
{
    std::vector<std::string> fields;
    bool spells = false;
    double goldMs = 0;
    double bronzeMs = 0;
};

// The lines of a play that act or wait (its comments, checks and dumps
// left out), closed by the waits for the level's end and its results.
std::vector<std::string> playLines(const std::string& script, double bronzeMs)
{
    std::vector<std::string> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
    {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == '#' || startsWith(line, "expect ") || line == "dump")
            continue;
        lines.push_back(line);
    }
    while (!lines.empty() && waits(lines.back()) &&
           (lines.back().find("levelEnded") != std::string::npos ||
            lines.back().find("end.resultsOpened") != std::string::npos))
        lines.pop_back();
    lines.push_back("wait " + std::to_string(static_cast<long>(bronzeMs)) + " levelEnded == true");
    lines.push_back("wait 20000 end.resultsOpened == true");
    return lines;
}

double numberAt(const CLevelRunner& runner, const std::string& path)
{
    JsonValue value;
    return runner.lookup(path, value) && value.kind() == JsonValue::Kind::Number ? value.asNumber() : -1;
}

// Plays lines [from, end) on the runner and judges the play as a gold win,
// the rule against too quick a win aside (that is what the search looks
// for): the win's time on the level's clock, or -1 when it is no win or
// later than bound.
double playOn(CLevelRunner& runner, const std::vector<std::string>& lines, size_t from, double bound)
{
    std::ostringstream sink;
    std::string error;
    for (size_t at = from; at < lines.size(); ++at)
    {
        std::vector<SCommand> commands;
        if (!parseScript(lines[at] + "\n", commands, error) || commands.size() != 1)
            return -1;
        // A wait that holds only past the bound ends no sooner line (the
        // level's clock stops at its end, when the results are waited for).
        const double elapsed = numberAt(runner, "elapsed");
        JsonValue ended;
        if (commands[0].kind == SCommand::Kind::Wait && bound - elapsed < commands[0].ms &&
            !(runner.lookup("levelEnded", ended) && ended.kind() == JsonValue::Kind::Bool && ended.asBool()))
            commands[0].ms = static_cast<unsigned>(std::max(0.0, bound - elapsed)) + 1000;
        if (!runner.runOne(commands[0], sink, error) || numberAt(runner, "elapsed") > bound)
        {
            if (std::getenv("KETRA_EXPLORER_TRACE"))
                std::fprintf(stderr, "  line %zu (%s) at %.1f s: %s\n", at + 1, lines[at].c_str(),
                             numberAt(runner, "elapsed") / 1000, error.c_str());
            return -1;
        }
    }
    std::string report;
    if (!judgeWin(runner, kGold, report) && !endsWith(report, "the level asks too little"))
        return -1;
    const double won = numberAt(runner, "results.playTime");
    return won >= 0 && won <= bound ? won : -1;
}

// Runs each work in a process forked from this one, up to parallel at
// once; the texts they return, in order.
std::vector<std::string> forkedAll(const std::vector<std::function<std::string()>>& works, unsigned parallel)
{
    std::vector<std::string> texts(works.size());
    for (size_t first = 0; first < works.size(); first += parallel)
    {
        const size_t last = std::min(works.size(), first + parallel);
        std::vector<std::pair<pid_t, int>> children;
        for (size_t i = first; i < last; ++i)
        {
            int ends[2];
            if (pipe(ends) != 0)
            {
                children.emplace_back(-1, -1);
                continue;
            }
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0)
            {
                enterChildHeap();
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                close(ends[0]);
                const std::string text = works[i]();
                writeWhole(ends[1], text);
                close(ends[1]);
                std::_Exit(0);
            }
            close(ends[1]);
            if (pid < 0)
            {
                close(ends[0]);
                children.emplace_back(-1, -1);
                continue;
            }
            children.emplace_back(pid, ends[0]);
        }
        for (size_t i = first; i < last; ++i)
        {
            const auto [pid, from] = children[i - first];
            if (pid < 0)
                continue;
            char buffer[4096];
            for (;;)
            {
                const ssize_t part = read(from, buffer, sizeof(buffer));
                if (part < 0 && errno == EINTR)
                    continue;
                if (part <= 0)
                    break;
                texts[i].append(buffer, static_cast<size_t>(part));
            }
            close(from);
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        }
    }
    return texts;
}

// The lines with [from, to) replaced by the given ones.
std::vector<std::string> replaced(const std::vector<std::string>& lines, size_t from, size_t to,
                                  const std::vector<std::string>& with)
{
    std::vector<std::string> out(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(from));
    out.insert(out.end(), with.begin(), with.end());
    out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(to), lines.end());
    return out;
}

// The changes tried before line `at` (see PlayImprover.h), each a whole
// line that is the same as lines before `at`.
std::vector<std::vector<std::string>> changesAt(const std::vector<std::string>& lines, size_t at, size_t opened,
                                                const SLevelFacts& facts)
{
    std::vector<std::vector<std::string>> changes;
    if (at < opened || at + 2 >= lines.size())
        return changes;
    const std::string& line = lines[at];
    const size_t end = unitEnd(lines, at);
    if (waits(line))
    {
        changes.push_back(replaced(lines, at, at + 1, {}));
        static const std::regex pause("tick ([0-9]+)");
        static const std::regex clock("wait ([0-9]+) runnerTime >= ([0-9]+)");
        std::smatch found;
        if (std::regex_match(line, found, pause) && std::stol(found[1]) >= 600)
            changes.push_back(replaced(lines, at, at + 1, {"tick " + std::to_string(std::stol(found[1]) / 2)}));
        if (std::regex_match(line, found, clock))
            for (const long earlier : {1000L, 4000L})
                if (const long to = std::stol(found[2]) - earlier; to > 0)
                    changes.push_back(replaced(lines, at, at + 1,
                                               {"wait " + found[1].str() + " runnerTime >= " + std::to_string(to)}));
    }
    // One of the next presses (with their menus) made before this line,
    // the waits between left where they are.
    size_t next = end;
    for (int moves = 0; moves < 3 && next + 2 < lines.size(); ++moves)
    {
        while (next + 2 < lines.size() && !acts(lines[next]))
            ++next;
        if (next + 2 >= lines.size())
            break;
        const size_t nextEnd = unitEnd(lines, next);
        std::vector<std::string> moved(lines.begin() + static_cast<std::ptrdiff_t>(next),
                                       lines.begin() + static_cast<std::ptrdiff_t>(nextEnd));
        moved.insert(moved.end(), lines.begin() + static_cast<std::ptrdiff_t>(at),
                     lines.begin() + static_cast<std::ptrdiff_t>(next));
        changes.push_back(replaced(lines, at, nextEnd, moved));
        next = nextEnd;
    }
    if (acts(line))
    {
        if (startsWith(line, "press "))
        {
            const std::string node = line.substr(6);
            if (std::find(facts.fields.begin(), facts.fields.end(), node) != facts.fields.end())
                for (const std::string& field : facts.fields)
                    if (field != node)
                        changes.push_back(replaced(lines, at, at + 1, {"press " + field}));
        }
        changes.push_back(replaced(lines, at, end, {}));
    }
    // A harvest queued, a spell cast.
    for (const std::string& field : facts.fields)
        changes.push_back(replaced(lines, at, at, {"press " + field}));
    if (facts.spells)
        for (const char* spell : {"speed", "grow", "attack"})
            changes.push_back(replaced(lines, at, at, {std::string("cast ") + spell}));
    return changes;
}

// A sweep's line and what it came to, as text between processes.
struct SLine
{
    std::vector<std::string> lines;
    double wonMs = kNever;
    unsigned kept = 0;
    unsigned tried = 0;
};

std::string lineText(const SLine& line)
{
    std::ostringstream out;
    out << line.wonMs << ' ' << line.kept << ' ' << line.tried << '\n';
    for (const std::string& text : line.lines)
        out << text << '\n';
    return out.str();
}

SLine fromLineText(const std::string& text)
{
    SLine line;
    std::istringstream in(text);
    if (!(in >> line.wonMs >> line.kept >> line.tried))
        return {};
    in.get();
    for (std::string entry; std::getline(in, entry);)
        line.lines.push_back(entry);
    return line;
}

// Where the level's opening (the start and its dialog) ends.
size_t openingEnd(const std::vector<std::string>& lines)
{
    size_t at = 0;
    while (at < lines.size() && (lines[at] == "start" || startsWith(lines[at], "tick ") ||
                                 startsWith(lines[at], "mouse press ") || startsWith(lines[at], "wait ")))
        ++at;
    return at;
}

// One sweep over the line from the level as it opened (the runner).
SLine sweep(CLevelRunner& runner, SLine line, const SLevelFacts& facts, const SImproveOptions& improve, int level)
{
    std::ostringstream sink;
    std::string error;
    const size_t opened = openingEnd(line.lines);
    const bool trace = std::getenv("KETRA_EXPLORER_TRACE") != nullptr;
    for (size_t at = 0; at < line.lines.size(); ++at)
    {
        for (int again = 0; again < 4; ++again)
        {
            const std::vector<std::vector<std::string>> changes = changesAt(line.lines, at, opened, facts);
            if (changes.empty())
                break;
            std::vector<std::function<std::string()>> works;
            const double bound = line.wonMs;
            for (const std::vector<std::string>& change : changes)
                works.emplace_back([&runner, &change, at, bound] {
                    return std::to_string(playOn(runner, change, at, bound));
                });
            const std::vector<std::string> results = forkedAll(works, improve.parallel);
            line.tried += static_cast<unsigned>(changes.size());
            size_t chosen = changes.size();
            for (size_t i = 0; i < results.size(); ++i)
            {
                if (trace)
                    std::fprintf(stderr, "level %d: before line %zu (%s): %s\n", level, at + 1,
                                 line.lines[at].c_str(), results[i].c_str());
                // A sooner win; else, as soon a win with fewer lines (a wait or
                // press that did nothing left out), which may let a later
                // change win sooner.
                const double won = std::atof(results[i].c_str());
                const double best = chosen < changes.size() ? std::atof(results[chosen].c_str()) : line.wonMs;
                const size_t fewest = chosen < changes.size() ? changes[chosen].size() : line.lines.size();
                if (won > 0 && (won < best || (won == best && changes[i].size() < fewest)))
                    chosen = i;
            }
            if (chosen == changes.size())
                break;
            line.lines = changes[chosen];
            line.wonMs = std::atof(results[chosen].c_str());
            ++line.kept;
            std::fprintf(stderr, "level %d: line %zu changed, wins at %.1f s\n", level, at + 1, line.wonMs / 1000);
        }
        std::vector<SCommand> commands;
        if (!parseScript(line.lines[at] + "\n", commands, error) || commands.size() != 1 ||
            !runner.runOne(commands[0], sink, error))
            break;
    }
    return line;
}
} // namespace

int improveLevel(const SRunnerOptions& options, const SImproveOptions& improve, int level,
                 const std::string& playsFolder, const std::string& folder, std::FILE* out)
{
    SRunnerOptions player = options;
    player.level = level;
    player.player = true;
    player.keepLookups = true;
    player.freshGame = true;
    CLevelRunner runner(player);
    std::string error;
    if (!runner.start(error))
    {
        std::fprintf(out, "level %d: does not open: %s\n", level, error.c_str());
        return 2;
    }
    SLevelFacts facts;
    facts.goldMs = numberAt(runner, "timings.gold");
    facts.bronzeMs = numberAt(runner, "timings.bronze");
    JsonValue fields;
    runner.lookup("fields", fields);
    for (size_t i = 0; i < fields.size(); ++i)
        if (const JsonValue* name = fields.at(i)->find("name"))
            facts.fields.push_back(name->asText());
    JsonValue altar;
    facts.spells = runner.lookup("mainAltar", altar) && altar.kind() == JsonValue::Kind::Object;

    // The level's plays, the fastest winning one first.
    const std::regex own("level" + std::to_string(level) + "(-[a-z0-9-]+)?\\.txt");
    std::vector<std::filesystem::path> plays;
    for (const auto& entry : std::filesystem::directory_iterator(playsFolder))
        if (std::regex_match(entry.path().filename().string(), own))
            plays.push_back(entry.path());
    std::sort(plays.begin(), plays.end());
    SLine best;
    std::string seed;
    for (const std::filesystem::path& play : plays)
    {
        std::ifstream in(play, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        SLine line;
        line.lines = playLines(text.str(), facts.bronzeMs);
        const std::vector<std::string> won = forkedAll(
            {[&] { return std::to_string(playOn(runner, line.lines, 0, best.wonMs)); }}, 1);
        if (const double ms = std::atof(won[0].c_str()); ms > 0 && ms < best.wonMs)
        {
            line.wonMs = ms;
            best = line;
            seed = play.filename().string();
        }
    }
    if (seed.empty())
    {
        std::fprintf(out, "level %d: none of its %zu plays wins\n", level, plays.size());
        return 1;
    }
    const double seedMs = best.wonMs;
    unsigned tried = 0;
    for (unsigned round = 0; round < improve.sweeps; ++round)
    {
        const SLine swept = fromLineText(forkedAll(
            {[&] { return lineText(sweep(runner, best, facts, improve, level)); }}, 1)[0]);
        tried += swept.tried;
        if (swept.lines.empty() || swept.kept == 0 || swept.wonMs > best.wonMs)
            break;
        const bool sooner = swept.wonMs < best.wonMs;
        best.lines = swept.lines;
        best.wonMs = swept.wonMs;
        best.kept += swept.kept;
        if (!sooner)
            break;
    }

    std::ostringstream play;
    char head[400];
    std::snprintf(head, sizeof(head),
                  "# medal: gold\n"
                  "# Level %d's fastest line found: the play %s (%.1f s) changed %u times, each\n"
                  "# a sooner win or as soon with fewer lines; it wins at %.1f s, %.0f%% of the gold time.\n",
                  level, seed.c_str(), seedMs / 1000, best.kept, best.wonMs / 1000, 100 * best.wonMs / facts.goldMs);
    play << head;
    for (const std::string& line : best.lines)
        play << line << '\n';
    play << "expect results.playTime <= " << static_cast<long>(best.wonMs) << '\n';
    const std::filesystem::path path =
        std::filesystem::path(folder) / ("level" + std::to_string(level) + "-fastest.txt");
    std::ofstream(path, std::ios::binary) << play.str();
    std::fprintf(out,
                 "level %d: fastest line found wins at %.1f s level time, %.1f%% of the gold time %.0f s (from %s at "
                 "%.1f s, %u changes kept of %u tried): %s\n",
                 level, best.wonMs / 1000, 100 * best.wonMs / facts.goldMs, facts.goldMs / 1000, seed.c_str(),
                 seedMs / 1000, best.kept, tried, path.string().c_str());
    return 0;
}
} // namespace game::runner
