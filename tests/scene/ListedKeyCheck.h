#pragma once
// A node that draws an atlas texture lists itself under that texture's key:
// when collected as it is, collected again while still, and collected after
// a move (the refreshing walk).
#include <gtest/gtest.h>

#include <string>

#include "engine/content/AtlasTexture.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/BaseNode.h"

namespace ketra::scene::test
{
// x is the node's position along the move, advanced by one each call.
inline void expectListedUnderAtlasKey(CBaseNode& node, const SAtlasTexture* atlas, f32& x,
                                      const std::string& what)
{
    for (int pass = 0; pass < 3; ++pass)
    {
        if (pass == 2)
            node.setPosition(core::vector3df(x += 1.0f, 0.0f, 0.0f));
        RenderList list;
        node.collectRenderList(list);
        ASSERT_EQ(list.size(), atlas ? 1u : 0u) << what << ", pass " << pass;
        if (atlas)
        {
            EXPECT_EQ(list[0].batchKey, imageTextureBatchKey(atlas)) << what << ", pass " << pass;
        }
    }
}

// A clone of the node lists itself under the same key.
inline void expectCloneListedUnderAtlasKey(const CBaseNode& node, const SAtlasTexture* atlas)
{
    auto cloned = core::adopt<CBaseNode>(node.clone());
    RenderList list;
    cloned->collectRenderList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].batchKey, imageTextureBatchKey(atlas));
}
} // namespace ketra::scene::test
