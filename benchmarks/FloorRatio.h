// Each benchmark program measures an engine path beside a floor: a small
// hand-written loop (or another library) doing the same work.  This header
// gives every program its main: by default each case runs several times in
// random interleaved order, and at the end a table prints the median time of
// each engine case, of its floor, the ratio floor/engine and the goal.
//
//   KETRA_FLOOR_RATIO("quad batch, 10,000 quads", "BM_Engine/10000", "BM_Floor/10000", 0.6);
//   KETRA_BENCHMARK_MAIN_WITH_RATIOS()
//
// Command-line flags are Google Benchmark's; a --benchmark_repetitions given
// there replaces the default of 9.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ketra::bench
{
struct SFloorPair
{
    std::string path;
    std::string engineCase;
    std::string floorCase;
    double goal;
};

inline std::vector<SFloorPair>& floorPairs()
{
    static std::vector<SFloorPair> pairs;
    return pairs;
}

struct SFloorPairRegistration
{
    SFloorPairRegistration(const char* path, const char* engineCase, const char* floorCase, double goal)
    {
        floorPairs().push_back({path, engineCase, floorCase, goal});
    }
};

// A check of a pair's outputs, made once every case has run and before the
// pair's ratio is printed: it answers why the engine's output differs from
// the floor's, or nothing when they agree.  A pair that differs prints why
// instead of its ratio.
using FloorCheck = std::function<std::string(const SFloorPair&)>;

inline FloorCheck& floorCheck()
{
    static FloorCheck check;
    return check;
}

// For cases registered at run time (benchmark::RegisterBenchmark), before
// the benchmarks run.
inline void addFloorRatio(const std::string& path, const std::string& engineCase, const std::string& floorCase,
                          double goal)
{
    floorPairs().push_back({path, engineCase, floorCase, goal});
}

// Prints as the console does and keeps the time per iteration of every case
// (the median when cases repeat).
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const std::string name = run.run_name.str();
            if (run.error_occurred)
            {
                m_errors[name] = run.error_message;
                continue;
            }
            if (run.run_type == Run::RT_Aggregate)
            {
                if (run.aggregate_name == "median")
                    m_medians[name] = timeOf(run);
            }
            else
                m_samples[name].push_back(timeOf(run));
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-48s %12s %12s %9s %9s\n", "path (engine / floor)", "engine", "floor", "ratio", "goal");
        for (const SFloorPair& pair : floorPairs())
        {
            const double engine = timeOfCase(pair.engineCase);
            const double floor = timeOfCase(pair.floorCase);
            if (engine <= 0.0 || floor <= 0.0)
            {
                // A case that failed (a differential check, a missing
                // display) prints why instead of a ratio.
                for (const std::string& name : {pair.engineCase, pair.floorCase})
                {
                    const auto error = m_errors.find(name);
                    if (error != m_errors.end())
                        std::printf("%-48s not measured: %s\n", pair.path.c_str(), error->second.c_str());
                }
                continue;
            }
            if (const FloorCheck& check = floorCheck())
            {
                const std::string why = check(pair);
                if (!why.empty())
                {
                    std::printf("%-48s not compared: %s\n", pair.path.c_str(), why.c_str());
                    continue;
                }
            }
            const double ratio = floor / engine;
            std::printf("%-48s %12s %12s %8.3fx %7.2fx%s\n", pair.path.c_str(), text(engine).c_str(), text(floor).c_str(), ratio,
                        pair.goal, ratio >= pair.goal ? "" : "  below goal");
        }
        std::fflush(stdout);
    }

private:
    // CPU seconds per iteration (steadier than wall time on a shared machine);
    // cases timed by the wall clock (UseRealTime: work done on other
    // threads or processes, such as a rasteriser's) and cases that time
    // themselves count the wall time.
    static double timeOf(const Run& run)
    {
        const bool wall = run.run_name.time_type == "manual_time" || run.run_name.time_type == "real_time";
        const double time = wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        return time / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    double timeOfCase(const std::string& name) const
    {
        const auto median = m_medians.find(name);
        if (median != m_medians.end())
            return median->second;
        const auto samples = m_samples.find(name);
        if (samples == m_samples.end() || samples->second.empty())
            return 0.0;
        std::vector<double> sorted = samples->second;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

    static std::string text(double seconds)
    {
        char buffer[32];
        if (seconds >= 1e-3)
            std::snprintf(buffer, sizeof buffer, "%.3g ms", seconds * 1e3);
        else if (seconds >= 1e-6)
            std::snprintf(buffer, sizeof buffer, "%.3g us", seconds * 1e6);
        else
            std::snprintf(buffer, sizeof buffer, "%.3g ns", seconds * 1e9);
        return buffer;
    }

    std::map<std::string, double> m_medians;
    std::map<std::string, std::string> m_errors;
    std::map<std::string, std::vector<double>> m_samples;
};

inline int runWithRatios(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static char repetitions[] = "--benchmark_repetitions=9";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven)
    {
        args.push_back(repetitions);
        args.push_back(interleave);
        args.push_back(aggregatesOnly);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
} // namespace ketra::bench

#define KETRA_FLOOR_CONCAT2(a, b) a##b
#define KETRA_FLOOR_CONCAT(a, b) KETRA_FLOOR_CONCAT2(a, b)
#define KETRA_FLOOR_RATIO(path, engineCase, floorCase, goal)                                                           \
    static const ketra::bench::SFloorPairRegistration KETRA_FLOOR_CONCAT(floorPair_, __LINE__)(path, engineCase,      \
                                                                                                floorCase, goal)
#define KETRA_BENCHMARK_MAIN_WITH_RATIOS()                                                                             \
    int main(int argc, char** argv) { return ketra::bench::runWithRatios(argc, argv); }
