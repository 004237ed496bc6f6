#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/RenderEntry.h"

using namespace ketra;
using namespace ketra::scene;

namespace
{
// Stand-ins for nodes: the entries are only compared, never drawn.
CBaseNode* fakeNode(uintptr_t index)
{
    return reinterpret_cast<CBaseNode*>((index + 1) * 64);
}

// The listed order of the entries of one depth and key after the sort.
std::vector<CBaseNode*> orderAt(const RenderList& list, f32 depth, u32 key)
{
    std::vector<CBaseNode*> order;
    for (const SRenderEntry& entry : list)
        if (entry.depth == depth && entry.batchKey == key)
            order.push_back(entry.node);
    return order;
}
} // namespace

// Sprites of one template often share a depth and an atlas page: they are
// drawn in the order the tree lists them, however the rest of the frame's
// list (walkers moving in depth, things shown and hidden) comes out.
TEST(RenderEntry, EntriesEqualInDepthAndKeyKeepTheirListedOrder)
{
    constexpr u32 kShared = 7; // the pair's page
    for (const f32 walkerDepth : {0.0f, 1.0f, 2.5f, 3.0f, 4.0f, 6.0f, 9.0f})
    {
        SCOPED_TRACE(walkerDepth);
        RenderList list;
        std::vector<CBaseNode*> expected;
        for (uintptr_t i = 0; i < 24; ++i)
        {
            // Every third entry is one of the template's sprites at depth 3;
            // the others lie at depths of their own, before and after it.
            if (i % 3 == 1)
            {
                list.push_back(SRenderEntry{fakeNode(i), kShared, 3.0f});
                expected.push_back(fakeNode(i));
            }
            else
            {
                list.push_back(SRenderEntry{fakeNode(i), static_cast<u32>(i % 5), static_cast<f32>((i * 7) % 11)});
            }
        }
        list.push_back(SRenderEntry{fakeNode(100), 1u, walkerDepth});
        sortRenderList(list);
        for (u32 i = 1; i < list.size(); ++i)
            ASSERT_FALSE(list[i] < list[i - 1]) << "entry " << i;
        EXPECT_EQ(orderAt(list, 3.0f, kShared), expected);
    }
}
