// Per-frame costs of the scene graph: collecting the render list of a tree
// (with and without moved nodes), sorting it, and looking nodes up by name.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "benchmarks/FloorRatio.h"

#include "engine/scene/BaseNode.h"

using namespace ketra;
using namespace ketra::scene;

namespace
{
// A node with one render entry of its own, like a sprite: its batch key is
// set once and kept with the node's walk fields, as a sprite keeps its
// image texture's.
class CBenchNode : public CBaseNode
{
public:
    CBenchNode(CBaseNode* parent, u32 key) : CBaseNode(content::SContentRef(), parent, nullptr)
    {
        setBatchKey(key);
        if (parent)
            drop();
    }

    void collectRenderList(RenderList& list) override
    {
        collectSelfAndChildren(list, [] { return true; });
    }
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

// Every panel moves, so every node is refreshed.
void moveEnginePanels(CBaseNode* root, f32 x)
{
    for (u32 i = 0; i < root->getChildCount(); ++i)
        root->getChild(i)->setPosition(core::vector3df(x, 0.0f, static_cast<f32>(i % 7)));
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
        moveEnginePanels(root, x);
        list.set_used(0);
        root->collectRenderList(list);
        benchmark::DoNotOptimize(list.pointer());
    }
    state.SetItemsProcessed(state.iterations() * list.size());
    root->drop();
}

// Floor: the same tree as plain structs (a root, panels, sprites with a key)
// walked depth first into a list of entries kept between calls.  Each node
// keeps its relative 2D transform (built once, as the engine keeps its
// relative matrix: a move changes only the translation) and its absolute
// one.  Still: the cached absolute transform is read.  Moving: the panels
// move and every absolute transform below them is rebuilt on the way down,
// with the engine's arithmetic (an identity parent or relative transform is
// copied, otherwise the 2D affine product, depths added).  Before a floor
// case is timed its entries and transforms are compared bit for bit with
// the engine's on the same tree and moves.
struct SAffine
{
    f32 a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;
    bool identity = true;
};

struct SFloorNode
{
    SAffine relative;
    SAffine absolute;
    u32 key = 0;
    bool visible = true;
    bool dirty = true;
    bool drawn = false;
    std::vector<SFloorNode*> children;
};

struct SFloorEntry
{
    const SFloorNode* node;
    u32 key;
    f32 depth;
};

// The relative transform of a node at a position with a z rotation in
// degrees, with the engine's sine and cosine (built once per node).
SAffine relativeOf(const core::vector3df& position, f32 degrees)
{
    core::matrix4 m;
    m.setRotationDegrees(core::vector3df(0.0f, 0.0f, degrees));
    m.setTranslation(position);
    SAffine r;
    r.a = m[0], r.b = m[1], r.c = m[4], r.d = m[5];
    r.tx = m[12], r.ty = m[13], r.tz = m[14];
    r.identity = m.isIdentityUncached();
    return r;
}

void floorTransform(SFloorNode& node, const SFloorNode* parent)
{
    const SAffine& r = node.relative;
    SAffine& m = node.absolute;
    if (!parent || parent->absolute.identity)
        m = r;
    else if (r.identity)
        m = parent->absolute;
    else
    {
        const SAffine& p = parent->absolute;
        m.a = p.a * r.a + p.c * r.b;
        m.b = p.b * r.a + p.d * r.b;
        m.c = p.a * r.c + p.c * r.d;
        m.d = p.b * r.c + p.d * r.d;
        m.tx = p.a * r.tx + p.c * r.ty + p.tx;
        m.ty = p.b * r.tx + p.d * r.ty + p.ty;
        m.tz = p.tz + r.tz;
        m.identity = false;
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
    if (node.drawn)
        list.push_back({&node, node.key, node.absolute.tz});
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
            panel->relative = relativeOf(core::vector3df(static_cast<f32>(g), 0.0f, static_cast<f32>(g % 7)), 0.0f);
            root->children.push_back(panel);
            panels.push_back(panel);
            for (u32 i = 0; i < perGroup; ++i, ++n)
            {
                SFloorNode* node = &nodes[next++];
                node->key = (n * 2654435761u) % 16u;
                node->drawn = true;
                node->relative = relativeOf(
                    core::vector3df(static_cast<f32>(i), 1.0f, static_cast<f32>((n * 7u) % 11u)),
                    static_cast<f32>(i % 360));
                panel->children.push_back(node);
            }
        }
    }

    // A panel moved: its translation changes, its rotation stays.
    void movePanel(u32 index, f32 x)
    {
        SAffine& r = panels[index]->relative;
        r.tx = x;
        r.ty = 0.0f;
        r.tz = static_cast<f32>(index % 7);
        r.identity = r.a == 1.0f && r.b == 0.0f && r.c == 0.0f && r.d == 1.0f && r.tx == 0.0f && r.ty == 0.0f &&
                     r.tz == 0.0f;
        panels[index]->dirty = true;
    }
};

// Why the floor's entries differ from the engine's render list on the same
// tree (still, then with every panel moved); empty when they are the same
// to the bit.
std::string floorDifferences(u32 nodes, bool moving)
{
    CBaseNode* engineRoot = buildTree(nodes / 50, 50);
    SFloorTree tree(nodes / 50, 50);
    RenderList engineList;
    std::vector<SFloorEntry> floorList;
    std::string why;
    for (int pass = 0; pass < (moving ? 3 : 1) && why.empty(); ++pass)
    {
        if (pass > 0)
        {
            moveEnginePanels(engineRoot, static_cast<f32>(pass) * 1.5f);
            for (u32 i = 0; i < tree.panels.size(); ++i)
                tree.movePanel(i, static_cast<f32>(pass) * 1.5f);
        }
        engineList.set_used(0);
        engineRoot->collectRenderList(engineList);
        floorList.clear();
        floorCollect(*tree.root, nullptr, false, floorList);
        if (engineList.size() != floorList.size())
        {
            why = std::to_string(engineList.size()) + " entries against the floor's " + std::to_string(floorList.size());
            break;
        }
        for (u32 e = 0; e < engineList.size(); ++e)
        {
            const core::matrix4& m = engineList[e].node->getAbsoluteTransformation();
            const SAffine& f = floorList[e].node->absolute;
            const f32 engineValues[] = {m[0], m[1], m[4], m[5], m[12], m[13], m[14], engineList[e].depth};
            const f32 floorValues[] = {f.a, f.b, f.c, f.d, f.tx, f.ty, f.tz, floorList[e].depth};
            if (engineList[e].batchKey != floorList[e].key ||
                std::memcmp(engineValues, floorValues, sizeof engineValues) != 0)
            {
                why = "entry " + std::to_string(e) + " differs in pass " + std::to_string(pass);
                break;
            }
        }
    }
    engineRoot->drop();
    return why;
}

void BM_FloorTreeWalkStill(benchmark::State& state)
{
    const std::string why = floorDifferences(static_cast<u32>(state.range(0)), false);
    if (!why.empty())
    {
        state.SkipWithError(("the floor differs from the engine: " + why).c_str());
        return;
    }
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
    const std::string why = floorDifferences(static_cast<u32>(state.range(0)), true);
    if (!why.empty())
    {
        state.SkipWithError(("the floor differs from the engine: " + why).c_str());
        return;
    }
    SFloorTree tree(static_cast<u32>(state.range(0)) / 50, 50);
    std::vector<SFloorEntry> list;
    floorCollect(*tree.root, nullptr, false, list);
    f32 x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        for (u32 i = 0; i < tree.panels.size(); ++i)
            tree.movePanel(i, x);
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
                  "BM_FloorTreeWalkStill/10000", 0.7);
KETRA_FLOOR_RATIO("render-list collection, all moved", "BM_CollectRenderListMoving/10000",
                  "BM_FloorTreeWalkMoving/10000", 0.6);
BENCHMARK(BM_SortRenderList)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FindChildLastPanel)->Arg(1000)->Arg(10000);

KETRA_BENCHMARK_MAIN_WITH_RATIOS()
