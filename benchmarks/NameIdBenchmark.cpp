// Interning and comparing names, and the type-tested casts: the costs that
// name lookups on hot paths and node casts pay.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/NameId.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/Reflection.h"

using namespace ketra;
using namespace ketra::core;

namespace
{
std::vector<stringc> makeNames(int count)
{
    std::vector<stringc> names;
    for (int i = 0; i < count; ++i)
        names.push_back(stringc("node_name_") + stringc(i));
    return names;
}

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
    for (const stringc& name : names)
        NameId{name};
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(NameId(names[i]).getId());
        if (++i == names.size())
            i = 0;
    }
}
BENCHMARK(BM_InternKnownName)->Arg(100)->Arg(10000);

static void BM_NameText(benchmark::State& state)
{
    const std::vector<stringc> names = makeNames(1000);
    std::vector<NameId> ids;
    for (const stringc& name : names)
        ids.push_back(NameId(name));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ids[i].getText().c_str());
        if (++i == ids.size())
            i = 0;
    }
}
BENCHMARK(BM_NameText);

static void BM_CheckedCastTwoLevels(benchmark::State& state)
{
    SLeaf leaf;
    SRoot* root = &leaf;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(root);
        benchmark::DoNotOptimize(reflectCast<SMiddle>(root));
    }
}
BENCHMARK(BM_CheckedCastTwoLevels);

static void BM_RandomNext(benchmark::State& state)
{
    CRandomGenerator random;
    for (auto _ : state)
        benchmark::DoNotOptimize(random.next());
}
BENCHMARK(BM_RandomNext);
