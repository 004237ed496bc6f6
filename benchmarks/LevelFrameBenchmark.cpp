// CPU time of one level frame: the first level of the built data set with
// its HUD, 200 walkers on the level's movement graph and 50 buildings more,
// one update step and one render through the Null video driver.  Its goal
// is an absolute one (under 2 ms per frame), printed beside the time.
#include <benchmark/benchmark.h>

#include <cstdio>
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
constexpr int kWalkers = 200;
constexpr int kBuildings = 50;
constexpr double kGoalMs = 2.0;

double g_medianFrameMs = 0.0;

struct SLevel
{
    game::runner::CLevelRunner* runner = nullptr;
    std::vector<game::GPeopleNode*> walkers;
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
    // Walkers look as the castle's workers do and walk from point to point.
    for (int i = 0; i < kWalkers; ++i)
    {
        auto* walker = new game::GPeopleNode(content::SContentRef(), castle, castle->getSceneManager());
        walker->setTemplateName(core::NameId("worker"));
        walker->setVisible(true);
        walker->setSpeed(1.0f + static_cast<f32>(i % 5) * 0.25f);
        s32 leg = i;
        sendOn(walker, level.graph, level.points, leg);
        level.walkers.push_back(walker);
        walker->drop();
    }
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
    std::vector<s32> legs(level.walkers.size());
    for (size_t i = 0; i < legs.size(); ++i)
        legs[i] = static_cast<s32>(i) + 1;
    for (auto _ : state)
    {
        // One walk step for every walker; one that arrived sets out again.
        for (size_t i = 0; i < level.walkers.size(); ++i)
            if (!level.walkers[i]->update(15))
                sendOn(level.walkers[i], level.graph, level.points, legs[i]);
        level.runner->tick(15);
    }
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints as the console does and writes the goal beside the median.
class CGoalReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                g_medianFrameMs = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (g_medianFrameMs <= 0.0)
            return;
        std::printf("\n%-48s %12s %9s\n", "path", "CPU/frame", "goal");
        std::printf("%-48s %9.3f ms %6s%.1f ms%s\n", "level frame, 200 walkers, 50 buildings, HUD", g_medianFrameMs,
                    "< ", kGoalMs, g_medianFrameMs < kGoalMs ? "" : "  above goal");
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
