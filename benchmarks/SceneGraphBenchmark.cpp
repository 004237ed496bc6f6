// Per-frame costs of the scene graph: collecting the render list of a tree
// (with and without moved nodes), sorting it, and looking nodes up by name.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/scene/BaseNode.h"

using namespace ketra;
using namespace ketra::scene;

namespace
{
// A node with one render entry of its own, like a sprite.
class CBenchNode : public CBaseNode
{
public:
    CBenchNode(CBaseNode* parent, u32 key) : CBaseNode(content::SContentRef(), parent, nullptr), m_key(key)
    {
        if (parent)
            drop();
    }

    void collectRenderList(RenderList& list) override
    {
        if (!isVisible())
            return;
        if (isTransformDirty())
            updateAbsoluteTransformation();
        if (isTintDirty())
            updateAbsoluteTintColor();
        SRenderEntry entry;
        entry.node = this;
        entry.batchKey = m_key;
        entry.depth = getAbsoluteTransformation()[14];
        list.push_back(entry);
        CBaseNode::collectRenderList(list);
    }

private:
    u32 m_key;
};

// 'groups' panels of 'perGroup' sprites each, with varied depths and keys.
CBaseNode* buildTree(u32 groups, u32 perGroup)
{
    CBaseNode* root = new CBaseNode(content::SContentRef(), nullptr, nullptr);
    u32 n = 0;
    for (u32 g = 0; g < groups; ++g)
    {
        CBaseNode* panel = new CBaseNode(content::SContentRef(), root, nullptr);
        panel->drop();
        panel->setPosition(core::vector3df(static_cast<f32>(g), 0.0f, static_cast<f32>(g % 7)));
        panel->setName(core::NameId(("panel" + std::to_string(g)).c_str()));
        for (u32 i = 0; i < perGroup; ++i, ++n)
        {
            CBenchNode* node = new CBenchNode(panel, (n * 2654435761u) % 16u);
            node->setPosition(core::vector3df(static_cast<f32>(i), 1.0f, static_cast<f32>((n * 7u) % 11u)));
            node->setRotation(core::vector3df(0.0f, 0.0f, static_cast<f32>(i % 360)));
        }
    }
    return root;
}

void BM_CollectRenderListStill(benchmark::State& state)
{
    CBaseNode* root = buildTree(static_cast<u32>(state.range(0)) / 50, 50);
    RenderList list;
    root->collectRenderList(list);
    for (auto _ : state)
    {
        list.set_used(0);
        root->collectRenderList(list);
        benchmark::DoNotOptimize(list.pointer());
    }
    state.SetItemsProcessed(state.iterations() * list.size());
    root->drop();
}

void BM_CollectRenderListMoving(benchmark::State& state)
{
    CBaseNode* root = buildTree(static_cast<u32>(state.range(0)) / 50, 50);
    RenderList list;
    f32 x = 0.0f;
    for (auto _ : state)
    {
        // Every panel moves, so every node is refreshed.
        x += 1.0f;
        for (u32 i = 0; i < root->getChildCount(); ++i)
            root->getChild(i)->setPosition(core::vector3df(x, 0.0f, static_cast<f32>(i % 7)));
        list.set_used(0);
        root->collectRenderList(list);
        benchmark::DoNotOptimize(list.pointer());
    }
    state.SetItemsProcessed(state.iterations() * list.size());
    root->drop();
}

void BM_SortRenderList(benchmark::State& state)
{
    CBaseNode* root = buildTree(static_cast<u32>(state.range(0)) / 50, 50);
    RenderList collected;
    root->collectRenderList(collected);
    RenderList list;
    for (auto _ : state)
    {
        list = collected;
        list.sort();
        benchmark::DoNotOptimize(list.pointer());
    }
    state.SetItemsProcessed(state.iterations() * collected.size());
    root->drop();
}

void BM_FindChildLastPanel(benchmark::State& state)
{
    const u32 groups = static_cast<u32>(state.range(0)) / 50;
    CBaseNode* root = buildTree(groups, 50);
    const core::NameId name(("panel" + std::to_string(groups - 1)).c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(root->findChild(name, 1));
    root->drop();
}
} // namespace

BENCHMARK(BM_CollectRenderListStill)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CollectRenderListMoving)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SortRenderList)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FindChildLastPanel)->Arg(1000)->Arg(10000);
