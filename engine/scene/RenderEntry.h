#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"

namespace ketra::scene
{
class CBaseNode;

// One drawable item of a frame: the node draws itself through its render
// operation.  Lists are ordered by depth and, at equal depth, by batch key so
// that items sharing a texture follow each other.
struct SRenderEntry
{
    CBaseNode* node = nullptr;
    u32 batchKey = 0; // a sprite's texture, 0 for everything else
    f32 depth = 0.0f; // z translation of the node's absolute transformation

    // Depth ascending, then batch key ascending (unsigned).
    bool operator<(const SRenderEntry& other) const
    {
        if (depth < other.depth)
            return true;
        if (other.depth < depth)
            return false;
        return batchKey < other.batchKey;
    }
    bool operator==(const SRenderEntry& other) const
    {
        return node == other.node && batchKey == other.batchKey && depth == other.depth;
    }
};

using RenderList = core::array<SRenderEntry>;

// Sorts an unsorted list with more than one entry.  Entries equal in depth
// and key keep the order they were listed in (the scene's tree order: a
// later child is drawn over an earlier one), whatever else the list holds,
// so that two such sprites never swap from one frame to the next.
inline void sortRenderList(RenderList& list)
{
    if (list.size() > 1 && !list.isSorted())
        list.sortStable();
}
} // namespace ketra::scene
