// CPU time of one level frame: the first level of the built data set with
// its HUD, N walkers on the level's movement graph (the benchmark's
// argument: 200, 2,000 and 20,000) and 50 buildings more, one update step
// and one render through the Null video driver.  Its goals are absolute
// ones, printed beside the times: a frame of 2,000 walkers under 0.5 ms, and
// the cost per walker at 20,000 within 1.5 times its cost at 200 (the tree
// of walkers must not fall out of the caches as it grows).
//
// With --render_digest it times nothing and prints digests of a fixed walk
// instead (2,000 walkers, 300 frames): of the render list as the walk lists
// it, before the depth sort, and of every node of the scene in tree order
// (name, class, visibility, absolute position and tint, state count and
// state playing, and for sprites the texture's name and the quad), bit for
// bit.  Builds that walk and draw the same print the same digests.  (Run
// apart from the timings: its walkers, freed again, would change where the
// timed walkers are laid out.)
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/content/AtlasTexture.h"
#include "engine/core/NameId.h"
#include "engine/scene/Animator.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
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

// One frame: a walk step for every walker (one that arrived sets out
// again), fetching the walkers' lines ahead as the castle's loop does,
// then the level's update and render.
void stepFrame(SLevel& level)
{
    std::vector<s32>& legs = level.legs;
    const size_t count = level.walkers.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + game::GPeopleNode::kStepFetchAhead < count)
            level.walkers[i + game::GPeopleNode::kStepFetchAhead]->fetchStepLines();
        if (!level.walkers[i]->update(15))
            sendOn(level.walkers[i], level.graph, level.points, legs[i]);
    }
    level.runner->tick(15);
}

// FNV-1a over the bytes given.
struct SDigest
{
    std::uint64_t value = 1469598103934665603ull;
    void add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211ull;
    }
    void add(f32 v) { add(std::bit_cast<u32>(v)); }
    void add(u32 v) { add(&v, sizeof v); }
    void add(const core::stringw& text)
    {
        for (u32 i = 0; i < text.size(); ++i)
            add(static_cast<u32>(text[i]));
    }
};

// What one node shows.
std::uint64_t nodeDigest(const scene::CBaseNode* node)
{
    SDigest one;
    one.add(core::stringw(node->getName().getText()));
    one.add(node->getTypeName());
    one.add(node->isVisible() ? 1u : 0u);
    const core::vector3df position = node->getAbsolutePosition();
    one.add(position.x);
    one.add(position.y);
    one.add(position.z);
    one.add(node->getAbsoluteTintColor().color);
    one.add(node->getStateCount());
    if (const scene::CAnimator* state = node->getCurrentAnimator())
        one.add(core::stringw(state->getName().getText()));
    if (const auto* sprite = scene::nodeCast<const scene::CSpriteNode>(node))
    {
        if (const scene::SAtlasTexture* atlas = sprite->getAtlasTexture())
            one.add(atlas->getContentName());
        for (u32 v = 0; v < 4; ++v)
        {
            const video::SVertex& vertex = sprite->getQuad()[v];
            one.add(vertex.pos.x);
            one.add(vertex.pos.y);
            one.add(vertex.pos.z);
            one.add(vertex.color.color);
            one.add(vertex.uv.x);
            one.add(vertex.uv.y);
        }
    }
    return one.value;
}

// Every node of the subtree in tree order, template instances before the
// children; counts the nodes.
void digestTree(const scene::CBaseNode* node, SDigest& digest, u32& nodes)
{
    const std::uint64_t one = nodeDigest(node);
    digest.add(&one, sizeof one);
    ++nodes;
    if (const auto* control = scene::nodeCast<const scene::CControlNode>(node))
        if (const scene::CControlNode* instance = control->getTemplateRoot())
            digestTree(instance, digest, nodes);
    digest.add(node->getChildCount());
    for (u32 i = 0; i < node->getChildCount(); ++i)
        digestTree(node->getChild(i), digest, nodes);
}

// Digests of the render list as the walk lists it (before the depth sort,
// whose order among equal depths follows texture addresses) and of the
// whole tree of the scene manager; the counts of entries and nodes.
void digestScene(SLevel& level, std::uint64_t& listed, u32& entries, std::uint64_t& tree, u32& nodes)
{
    scene::CSceneManager* manager = level.runner->getScene()->getSceneManager();
    scene::RenderList list;
    for (u32 i = 0; i < manager->getChildCount(); ++i)
        manager->getChild(i)->collectRenderList(list);
    SDigest digest;
    for (u32 i = 0; i < list.size(); ++i)
    {
        const std::uint64_t one = nodeDigest(list[i].node);
        digest.add(&one, sizeof one);
        digest.add(list[i].depth);
        digest.add(list[i].batchKey != 0 ? 1u : 0u);
    }
    listed = digest.value;
    entries = list.size();
    SDigest all;
    nodes = 0;
    digestTree(manager, all, nodes);
    tree = all.value;
}

// The fixed walk whose render list and tree are digested.
int printRenderListDigests()
{
    SLevel level;
    std::string error;
    if (!startLevel(level, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    constexpr int kWalkers = 2000;
    constexpr int kFrames = 300;
    setWalkerCount(level, kWalkers);
    for (int frame = 0; frame < kFrames; ++frame)
        stepFrame(level);
    std::uint64_t listed = 0, tree = 0;
    u32 entries = 0, nodes = 0;
    digestScene(level, listed, entries, tree, nodes);
    std::printf("after %d frames of %d walkers: render list of %u entries, digest %016llx; tree of %u nodes, "
                "digest %016llx\n",
                kFrames, kWalkers, entries, static_cast<unsigned long long>(listed), nodes,
                static_cast<unsigned long long>(tree));
    std::fflush(stdout);
    return 0;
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
    for (auto _ : state)
        stepFrame(level);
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
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--render_digest")
            return printRenderListDigests();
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
