#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/VideoTypes.h"

namespace ketra::video
{
// Geometry that the driver and the quad batch draw: a vertex array, a
// 16-bit index list, what primitives they form and the material.  Classes
// that build meshes derive from it and fill the public fields directly.
class IMeshBuffer : public virtual IReferenceCounted
{
public:
    virtual const void* getVertices() const = 0;
    virtual void* getVertices() = 0;
    virtual u32 getVertexCount() const = 0;
    virtual const u16* getIndices() const = 0;
    virtual u16* getIndices() = 0;
    virtual u32 getIndexCount() const = 0;
    virtual EVertexType getVertexType() const { return EVT_STANDARD; }

    u32 primitiveType = EPT_TRIANGLES;
    u32 primitiveCount = 0;
    CRenderMaterial material;
};
} // namespace ketra::video
