// CPU time of one level frame: the first level of the built data set with
// its HUD, N walkers on the level's movement graph (the benchmark's
// argument: 200, 2,000 and 20,000) and 50 buildings more, one update step
// and one render through the Null video driver.  Its goals are absolute
// ones, printed beside the times: a frame of 2,000 walkers under 0.5 ms, and
// the cost per walker at 20,000 within 1.5 times its cost at 200 (the tree
// of walkers must not fall out of the caches as it grows).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/core/NameId.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/BuildingNode.h"
#include "game/level/GraphMov.h"
#include "game/level/ObjectCastleNode.h"
#include "game/units/PeopleNode.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;

namespace
{
constexpr int kBuildings = 50;
constexpr double kGoalMsAt2000 = 0.5;
constexpr double kGoalGrowth = 1.5;

// Median CPU milliseconds per frame by walker count.
std::map<int, double> g_medianFrameMs;

struct SLevel
{
    game::runner::CLevelRunner* runner = nullptr;
    std::vector<game::GPeopleNode*> walkers;
    std::vector<s32> legs;
    game::GObjectCastleNode* castle = nullptr;
    game::GGraphMov* graph = nullptr;
    s32 points = 0;
};

// Sends the walker along the graph from one point to another one.
void sendOn(game::GPeopleNode* walker, game::GGraphMov* graph, s32 points, s32& leg)
{
    const s32 from = leg % points;
    const s32 to = (leg * 7 + 3) % points == from ? (from + 1) % points : (leg * 7 + 3) % points;
    walker->moveTo(from, to, graph, core::vector3df());
    ++leg;
}

bool startLevel(SLevel& level, std::string& error)
{
    game::runner::SRunnerOptions options;
    options.dataFolder = NIMBARA_DATA_DIR;
    options.level = 1;
    options.templateFile = "scenes/TemplateCollection.kscn";
    level.runner = new game::runner::CLevelRunner(options);
    if (!level.runner->start(error))
        return false;
    game::GGamePlayScene* scene = level.runner->getScene();
    level.graph = scene->getLevelGraph();
    level.points = level.graph ? static_cast<s32>(level.graph->points.size()) : 0;
    game::GObjectCastleNode* castle = scene->getCastle();
    if (!castle || level.points < 2 || scene->getBuildings().empty())
    {
        error = "the level has no castle, graph or building";
        return false;
    }
    level.castle = castle;
    // Buildings: copies of the level's first one, spread over the level.
    scene::CBaseNode* model = scene->getBuildings()[0];
    scene::CBaseNode* parent = model->getParent();
    for (int i = 0; i < kBuildings; ++i)
    {
        // Held by the parent.
        scene::CBaseNode* copy = model->clone(parent, model->getSceneManager());
        if (!copy)
            continue;
        copy->setPosition(core::vector3df(static_cast<f32>(80 + (i % 10) * 120), static_cast<f32>(120 + (i / 10) * 110),
                                          model->getPosition().z));
    }
    level.runner->tick(15);
    return true;
}

// Walkers look as the castle's workers do and walk from point to point; the
// level keeps count of them (walkers past the count leave the level).
void setWalkerCount(SLevel& level, size_t count)
{
    while (level.walkers.size() > count)
    {
        level.walkers.back()->removeFromParent();
        level.walkers.pop_back();
        level.legs.pop_back();
    }
    while (level.walkers.size() < count)
    {
        const int i = static_cast<int>(level.walkers.size());
        auto* walker = new game::GPeopleNode(content::SContentRef(), level.castle, level.castle->getSceneManager());
        walker->setTemplateName(core::NameId("worker"));
        walker->setVisible(true);
        walker->setSpeed(1.0f + static_cast<f32>(i % 5) * 0.25f);
        s32 leg = i;
        sendOn(walker, level.graph, level.points, leg);
        level.walkers.push_back(walker);
        level.legs.push_back(i + 1);
        walker->drop();
    }
    level.runner->tick(15);
}

void BM_LevelFrame(benchmark::State& state)
{
    static SLevel level;
    static std::string error;
    static bool started = startLevel(level, error);
    if (!started)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    setWalkerCount(level, static_cast<size_t>(state.range(0)));
    std::vector<s32>& legs = level.legs;
    for (auto _ : state)
    {
        // One walk step for every walker; one that arrived sets out again.
        for (size_t i = 0; i < level.walkers.size(); ++i)
            if (!level.walkers[i]->update(15))
                sendOn(level.walkers[i], level.graph, level.points, legs[i]);
        level.runner->tick(15);
    }
}
BENCHMARK(BM_LevelFrame)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints as the console does and writes the goal beside the median.
class CGoalReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                const std::string name = run.run_name.str();
                const int walkers = std::stoi(name.substr(name.find('/') + 1));
                g_medianFrameMs[walkers] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
            }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (g_medianFrameMs.empty())
            return;
        const double perWalkerAt200 =
            g_medianFrameMs.count(200) ? g_medianFrameMs[200] * 1e3 / 200.0 : 0.0;
        std::printf("\n%-40s %12s %12s %22s\n", "level frame, 50 buildings, HUD", "CPU/frame", "per walker", "goal");
        for (const auto& [walkers, ms] : g_medianFrameMs)
        {
            const double perWalker = ms * 1e3 / walkers;
            char path[64];
            std::snprintf(path, sizeof path, "%d walkers", walkers);
            char goal[64] = "";
            bool met = true;
            if (walkers == 2000)
            {
                std::snprintf(goal, sizeof goal, "frame < %.1f ms", kGoalMsAt2000);
                met = ms < kGoalMsAt2000;
            }
            else if (walkers == 20000 && perWalkerAt200 > 0.0)
            {
                std::snprintf(goal, sizeof goal, "%.2fx of 200's <= %.1fx", perWalker / perWalkerAt200, kGoalGrowth);
                met = perWalker <= kGoalGrowth * perWalkerAt200;
            }
            std::printf("%-40s %9.3f ms %9.3f us %22s%s\n", path, ms, perWalker, goal, met ? "" : "  below goal");
        }
        std::fflush(stdout);
    }
};
} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    static char repetitions[] = "--benchmark_repetitions=9";
    static char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    args.push_back(repetitions);
    args.push_back(aggregatesOnly);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    CGoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
