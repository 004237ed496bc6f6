#pragma once

#include "engine/core/Array.h"
#include "engine/video/MeshBuffer.h"
#include "engine/video/VideoTypes.h"

namespace ketra::scene
{
// The quads of a particle system node: standard vertices and a 16-bit
// triangle list that the node writes directly.
class CParticleMeshBuffer : public video::IMeshBuffer
{
public:
    CParticleMeshBuffer() { primitiveType = video::EPT_TRIANGLES; }

    const void* getVertices() const override { return vertices.const_pointer(); }
    void* getVertices() override { return vertices.pointer(); }
    u32 getVertexCount() const override { return vertices.size(); }
    const u16* getIndices() const override { return indices.const_pointer(); }
    u16* getIndices() override { return indices.pointer(); }
    u32 getIndexCount() const override { return indices.size(); }

    core::array<video::SVertex> vertices;
    core::array<u16> indices;
};
} // namespace ketra::scene
