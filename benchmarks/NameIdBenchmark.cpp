// Interning and comparing names, and the type-tested casts: the costs that
// name lookups on hot paths and node casts pay.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "benchmarks/FloorRatio.h"

#include "engine/core/NameId.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Reflection.h"

using namespace ketra;
using namespace ketra::core;

namespace
{
// Each name is unique: makeNames(3) gives node_name_0, node_name_1 and node_name_2, so a table
// filled from them ends up with exactly count entries.
std::vector<stringc> makeNames(int count)
{
    std::vector<stringc> names;
    for (int i = 0; i < count; ++i)
        names.push_back(stringc("node_name_") + stringc(i));
    return names;
}

// A three-level chain for the cast benchmark. Each derived struct passes its direct base to the
// identity macro, and that argument has to agree with the C++ base it inherits from.
struct SRoot
{
    KETRA_TYPE_IDENTITY_ROOT(0, u"BaseNode", u"BaseNode")
    virtual ~SRoot() = default;
};
struct SMiddle : SRoot
{
    KETRA_TYPE_IDENTITY(5, SRoot, u"ControlNode", u"ControlNode")
};
struct SLeaf : SMiddle
{
    KETRA_TYPE_IDENTITY(6, SMiddle, u"SceneNode", u"SceneNode")
};
} // namespace

// Looking up texts that are already interned (the common case at load time).
static void BM_InternKnownName(benchmark::State& state)
{
    const std::vector<stringc> names = makeNames(static_cast<int>(state.range(0)));
    // Interning everything first keeps first-time insertions out of the timed loop.
    for (const stringc& name : names)
        NameId{name};
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(NameId(names[i]).getId());
        // Wrapping by comparison spares the timed loop a division. It relies on a non-empty list,
        // which the registered sizes of 100 and 10000 give.
        if (++i == names.size())
            i = 0;
    }
}
BENCHMARK(BM_InternKnownName)->Arg(100)->Arg(10000);

// Floor: the same texts looked up in a standard hash map.
static void BM_FloorHashLookup(benchmark::State& state)
{
    const std::vector<stringc> names = makeNames(static_cast<int>(state.range(0)));
    std::vector<std::string> texts;
    std::unordered_map<std::string, u32> ids;
    for (const stringc& name : names)
    {
        texts.emplace_back(name.c_str(), name.size());
        // The size is read before the insertion, so ids run from 1: the first text gets 1, the
        // second 2.
        ids.emplace(texts.back(), static_cast<u32>(ids.size() + 1));
    }
    size_t i = 0;
    for (auto _ : state)
    {
        // The result of find is dereferenced unchecked because every text looked up was inserted
        // above.
        benchmark::DoNotOptimize(ids.find(texts[i])->second);
        if (++i == texts.size())
            i = 0;
    }
}
BENCHMARK(BM_FloorHashLookup)->Arg(100)->Arg(10000);
// The quoted names are the function name plus its Arg value, so renaming a benchmark or dropping
// Arg(10000) means changing them too.
KETRA_FLOOR_RATIO("interning a name, 10,000 names", "BM_InternKnownName/10000", "BM_FloorHashLookup/10000", 0.5);

static void BM_NameText(benchmark::State& state)
{
    const std::vector<stringc> names = makeNames(1000);
    std::vector<NameId> ids;
    for (const stringc& name : names)
        ids.push_back(NameId(name));
    size_t i = 0;
    for (auto _ : state)
    {
        // Only the pointer to the text is consumed; the loop does not read the characters.
        benchmark::DoNotOptimize(ids[i].getText().c_str());
        if (++i == ids.size())
            i = 0;
    }
}
BENCHMARK(BM_NameText);

// Floor: texts in a vector indexed by id.
static void BM_FloorVectorIndex(benchmark::State& state)
{
    const std::vector<stringc> names = makeNames(1000);
    std::vector<std::string> texts;
    std::vector<u32> ids;
    for (const stringc& name : names)
    {
        texts.emplace_back(name.c_str(), name.size());
        // Ids start at 0 here, so each one equals the index of the text just appended.
        ids.push_back(static_cast<u32>(ids.size()));
    }
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(texts[ids[i]].c_str());
        if (++i == ids.size())
            i = 0;
    }
}
BENCHMARK(BM_FloorVectorIndex);
KETRA_FLOOR_RATIO("text of a name id", "BM_NameText", "BM_FloorVectorIndex", 0.5);

static void BM_CheckedCastTwoLevels(benchmark::State& state)
{
    SLeaf leaf;
    SRoot* root = &leaf;
    for (auto _ : state)
    {
        // Hides the pointer's origin from the optimizer, which could otherwise see that it points
        // to an SLeaf and resolve the cast at compile time.
        benchmark::DoNotOptimize(root);
        benchmark::DoNotOptimize(reflectCast<SMiddle>(root));
    }
}
BENCHMARK(BM_CheckedCastTwoLevels);

static void BM_RandomNext(benchmark::State& state)
{
    // Built once outside the loop, so its construction is not timed and each call continues from
    // the state the last one left.
    CRandomGenerator random;
    for (auto _ : state)
        benchmark::DoNotOptimize(random.next());
}
BENCHMARK(BM_RandomNext);

KETRA_BENCHMARK_MAIN_WITH_RATIOS()
