/*
 * Judges a finished play from the runner's dump and writes a one-line report. judgeWin makes its
 * checks in a fixed order, and the first that fails fills the report and ends the judgement, so
 * later checks may rely on the earlier ones. Values are read by dotted path through number and
 * flag, which turn an absent value into -1 or false. While the results are still due, judgeWin
 * itself ticks the game on, so the runner is further along after the call than before it.
 */
#include "tools/level-runner/PlayVerdict.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "tools/level-runner/LevelRunner.h"
#include "tools/level-runner/RunnerJson.h"

namespace game::runner
{
namespace
{
constexpr unsigned kWaitStepMs = 15;

// An absent path or a value of another kind gives -1, which resultsWaitMs takes as "no bound
// known".
double number(const JsonValue& dump, const std::string& path)
{
    JsonValue value;
    return dump.lookup(path, value) && value.kind() == JsonValue::Kind::Number ? value.asNumber() : -1;
}

bool flag(const JsonValue& dump, const std::string& path)
{
    JsonValue value;
    return dump.lookup(path, value) && value.kind() == JsonValue::Kind::Bool && value.asBool();
}

std::string seconds(double ms)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f s", ms / 1000.0);
    return text;
}
} // namespace

unsigned resultsWaitMs(double holdBoundMs)
{
    constexpr unsigned kFireworksMs = 4000;
    constexpr unsigned kSpareMs = 1000;
    constexpr unsigned kPlainHoldMs = 5000;
    // Without a bound the wait is 5000 + 4000 + 1000 = 10000 ms; a bound of 15000 makes it 20000
    // ms.
    const unsigned hold = holdBoundMs > 0 ? static_cast<unsigned>(holdBoundMs) : kPlainHoldMs;
    return hold + kFireworksMs + kSpareMs;
}

int declaredMedal(const std::string& script)
{
    std::istringstream in(script);
    std::string line;
    std::getline(in, line);
    std::istringstream words(line);
    std::string hash, key, medal, rest;
    // Exactly three words must stand on the line: "#medal: gold" has too few, and the extra read
    // into rest turns away a fourth.
    if (!(words >> hash >> key >> medal) || words >> rest || hash != "#" || key != "medal:")
        return 0;
    for (int i = 1; i <= 3; ++i)
        if (medal == medalName(i))
            return i;
    return 0;
}

const char* medalName(int medal)
{
    switch (medal)
    {
        case 1:
            return "gold";
        case 2:
            return "silver";
        case 3:
            return "bronze";
        default:
            return "none";
    }
}

bool wonTooQuickly(int level, double wonMs, double goldMs)
{
    constexpr int kFirstLevelPastTeaching = 4;
    // Strictly under a fifth: with gold at 60000 ms a win at 11999 ms is too quick (59995), one at
    // 12000 ms is not.
    return level >= kFirstLevelPastTeaching && wonMs * 5 < goldMs;
}

bool judgeWin(CLevelRunner& runner, int declared, std::string& report)
{
    JsonValue dump = runner.dump();
    const std::string level = "level " + std::to_string(static_cast<int>(number(dump, "level"))) + ": ";
    // A level the game called lost on the way was won against its word.
    if (flag(dump, "levelLost"))
    {
        report = level + "the game told the player the level could no longer be won, yet the play went on to win";
        return false;
    }
    if (!flag(dump, "levelEnded"))
    {
        std::string left;
        const JsonValue* objectives = dump.find("objectives");
        for (size_t i = 0; objectives && i < objectives->size(); ++i)
            if (const JsonValue* objective = objectives->at(i); objective && !flag(*objective, "complete"))
                if (const JsonValue* text = objective->find("text"))
                    left += (left.empty() ? "" : "; ") + text->asText();
        report = level + "not won: the level has not ended at " + seconds(number(dump, "elapsed")) +
                 (left.empty() ? std::string() : ", objectives left: " + left);
        return false;
    }
    // The closing scene may begin while the results are waited for: the
    // bound is read afresh each step.
    unsigned waitMs = resultsWaitMs(number(dump, "end.holdBound"));
    // A bound of 10000 ms ends the loop after 667 steps, at 10005 ms.
    for (unsigned waited = 0; !flag(dump, "end.resultsOpened") && waited < waitMs; waited += kWaitStepMs)
    {
        runner.tick(kWaitStepMs);
        dump = runner.dump("end");
        // The bound only grows: once a closing scene has raised it to 20000 ms, a later dump with
        // a smaller hold does not cut the wait short.
        waitMs = std::max(waitMs, resultsWaitMs(number(dump, "end.holdBound")));
    }
    // The loop's dumps were asked for "end" alone; the checks below also need the elapsed time,
    // the results and the medal times.
    dump = runner.dump();
    const double won = number(dump, "elapsed");
    JsonValue completed;
    if (!flag(dump, "end.resultsOpened") || !dump.lookup("results.completed", completed))
    {
        report = level + "not won: the level ended at " + seconds(won) + " but its results did not open within " +
                 seconds(waitMs);
        return false;
    }
    // The results may have been open before the loop began, so the game's own count of the wait is
    // checked too.
    if (const double waited = number(dump, "end.waited"); waited > waitMs)
    {
        report = level + "not won: the level ended at " + seconds(won) + " but its results opened only " +
                 seconds(waited) + " later";
        return false;
    }
    if (!completed.asBool())
    {
        report = level + "not won: the results opened without the level completed";
        return false;
    }
    const double bronze = number(dump, "timings.bronze");
    const int medal = static_cast<int>(number(dump, "results.medal"));
    report = level + "won at " + seconds(won) + " with " + medalName(medal) + " (declared " + medalName(declared) +
             "); gold " + seconds(number(dump, "timings.gold")) + ", silver " +
             seconds(number(dump, "timings.silver")) + ", bronze " + seconds(bronze);
    if (won >= bronze)
    {
        report += "; not won in time: past the bronze time";
        return false;
    }
    // Medals count downwards from gold at 1, so a greater number is a lesser medal: declared 2
    // accepts 1 and 2 but not 3.
    if (medal < 1 || medal > declared)
    {
        report += "; less than the declared medal";
        return false;
    }
    if (wonTooQuickly(static_cast<int>(number(dump, "level")), won, number(dump, "timings.gold")))
    {
        report += "; won in under a fifth of the gold time: the level asks too little";
        return false;
    }
    return true;
}
} // namespace game::runner
