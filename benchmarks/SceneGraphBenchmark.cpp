// Per-frame costs of the scene graph: collecting the render list of a tree
// (with and without moved nodes), sorting it, and looking nodes up by name.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "benchmarks/FloorRatio.h"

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
        collectSelfAndChildren(list, m_key, [] { return true; });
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

// Floor: the same tree as plain structs (a root, panels, sprites with a
// position, a z rotation and a key) walked depth first into a list of
// entries kept between calls.  Still: the cached absolute transform is
// read.  Moving: the panels move and every absolute 2D transform (rotation,
// translation, depth) is rebuilt on the way down.
struct SFloorNode
{
    f32 x = 0, y = 0, z = 0, rotation = 0;
    u32 key = 0;
    bool visible = true;
    bool dirty = true;
    // Absolute 2D transform: [a b; c d] and translation (tx, ty), depth tz.
    f32 a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;
    std::vector<SFloorNode*> children;
};

struct SFloorEntry
{
    const SFloorNode* node;
    u32 key;
    f32 depth;
};

void floorTransform(SFloorNode& node, const SFloorNode* parent)
{
    const f32 radians = node.rotation * 0.017453292f;
    const f32 cr = std::cos(radians);
    const f32 sr = std::sin(radians);
    if (!parent)
    {
        node.a = cr, node.b = sr, node.c = -sr, node.d = cr;
        node.tx = node.x, node.ty = node.y, node.tz = node.z;
    }
    else
    {
        node.a = parent->a * cr + parent->c * sr;
        node.b = parent->b * cr + parent->d * sr;
        node.c = -parent->a * sr + parent->c * cr;
        node.d = -parent->b * sr + parent->d * cr;
        node.tx = parent->a * node.x + parent->c * node.y + parent->tx;
        node.ty = parent->b * node.x + parent->d * node.y + parent->ty;
        node.tz = parent->tz + node.z;
    }
    node.dirty = false;
}

void floorCollect(SFloorNode& node, const SFloorNode* parent, bool parentMoved, std::vector<SFloorEntry>& list)
{
    if (!node.visible)
        return;
    const bool moved = parentMoved || node.dirty;
    if (moved)
        floorTransform(node, parent);
    if (parent)
        list.push_back({&node, node.key, node.tz});
    for (SFloorNode* child : node.children)
        floorCollect(*child, &node, moved, list);
}

struct SFloorTree
{
    std::vector<SFloorNode> nodes;
    SFloorNode* root;
    std::vector<SFloorNode*> panels;

    SFloorTree(u32 groups, u32 perGroup) : nodes(1 + groups + groups * perGroup)
    {
        root = &nodes[0];
        u32 next = 1;
        u32 n = 0;
        for (u32 g = 0; g < groups; ++g)
        {
            SFloorNode* panel = &nodes[next++];
            panel->x = static_cast<f32>(g);
            panel->z = static_cast<f32>(g % 7);
            root->children.push_back(panel);
            panels.push_back(panel);
            for (u32 i = 0; i < perGroup; ++i, ++n)
            {
                SFloorNode* node = &nodes[next++];
                node->key = (n * 2654435761u) % 16u;
                node->x = static_cast<f32>(i);
                node->y = 1.0f;
                node->z = static_cast<f32>((n * 7u) % 11u);
                node->rotation = static_cast<f32>(i % 360);
                panel->children.push_back(node);
            }
        }
    }
};

void BM_FloorTreeWalkStill(benchmark::State& state)
{
    SFloorTree tree(static_cast<u32>(state.range(0)) / 50, 50);
    std::vector<SFloorEntry> list;
    floorCollect(*tree.root, nullptr, false, list);
    for (auto _ : state)
    {
        list.clear();
        floorCollect(*tree.root, nullptr, false, list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(list.size()));
}

void BM_FloorTreeWalkMoving(benchmark::State& state)
{
    SFloorTree tree(static_cast<u32>(state.range(0)) / 50, 50);
    std::vector<SFloorEntry> list;
    floorCollect(*tree.root, nullptr, false, list);
    f32 x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        for (SFloorNode* panel : tree.panels)
        {
            panel->x = x;
            panel->dirty = true;
        }
        list.clear();
        floorCollect(*tree.root, nullptr, false, list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(list.size()));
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
BENCHMARK(BM_FloorTreeWalkStill)->Arg(10000);
BENCHMARK(BM_FloorTreeWalkMoving)->Arg(10000);
KETRA_FLOOR_RATIO("render-list collection, 10,000 still nodes", "BM_CollectRenderListStill/10000",
                  "BM_FloorTreeWalkStill/10000", 0.5);
KETRA_FLOOR_RATIO("render-list collection, all moved", "BM_CollectRenderListMoving/10000",
                  "BM_FloorTreeWalkMoving/10000", 0.5);
BENCHMARK(BM_SortRenderList)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FindChildLastPanel)->Arg(1000)->Arg(10000);

KETRA_BENCHMARK_MAIN_WITH_RATIOS()
