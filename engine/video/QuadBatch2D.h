#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/VideoTypes.h"

namespace ketra::video
{
class IMeshBuffer;
class IVideoDriver;

// One textured quad for the batch: the material and the four vertices in
// order around the quad (top-left, top-right, bottom-right, bottom-left).
struct SQuad2D
{
    const CRenderMaterial* material = nullptr;
    SVertex vertices[4];
};

// Collects 2D quads and small meshes that share a material and draws each
// run with one draw call.  A change of material or of primitive kind, or a
// full buffer, draws what was collected.  Buffers are allocated once.
// Reference counted with its own count; the driver that owns it outlives it.
// Final, so that calls through a batch pointer reach the inline quad path
// directly (quads are appended by the thousand per frame).
class CQuadBatch2D final
{
public:
    static constexpr u32 VERTEX_CAPACITY = 4096;
    static constexpr u32 INDEX_CAPACITY = 6144;
    static constexpr u32 QUAD_INDEX_CAPACITY = 6144;
    // The most quads that wait to be drawn (one quad of the buffer stays
    // free), and so the most one appendQuads call takes.
    static constexpr u32 QUAD_RUN_CAPACITY = VERTEX_CAPACITY / 4 - 1;

    explicit CQuadBatch2D(IVideoDriver* driver);
    CQuadBatch2D(const CQuadBatch2D&) = delete;
    CQuadBatch2D& operator=(const CQuadBatch2D&) = delete;
    virtual ~CQuadBatch2D();

    void grab() const { ++m_referenceCounter; } // the count itself, which ref_ptr uses
    bool drop() const                           // the count itself, which ref_ptr uses
    {
        if (--m_referenceCounter == 0)
        {
            delete this;
            return true;
        }
        return false;
    }
    s32 getReferenceCount() const { return m_referenceCounter; }

    // Puts the driver into its 2D mode and forgets what was collected
    // without drawing it.
    virtual void begin();
    // Draws what was collected.
    virtual void end();
    // Draws and empties what was collected; nothing when it is empty.
    virtual void flush();
    // Appends one quad; a quad without material is ignored.
    [[gnu::always_inline]] virtual void addQuad(const SQuad2D& quad) { addQuad(quad.material, quad.vertices); }
    // Appends one quad given by its material and its four vertices (in the
    // order of SQuad2D); a quad without material is ignored.
    [[gnu::always_inline]] void addQuad(const CRenderMaterial* material, const SVertex* vertices)
    {
        if (!material)
            return;
        // The material in use is recognised by its bytes first (the common
        // case: glyphs and sprites of one page); anything else takes the
        // full way.
        SVertex* out = m_vertexEnd;
        if (!hasQuadKey(*material) || out >= m_quadLimit) [[unlikely]]
        {
            prepareQuad(*material);
            out = m_vertexEnd;
        }
        for (u32 v = 0; v < 4; ++v)
            out[v] = vertices[v];
        // Quads count their vertices only (see getPrimitiveCount).
        m_vertexEnd = out + 4;
    }
    // For callers that write many quads of one material: makes room for
    // quadCount quads (1 to QUAD_RUN_CAPACITY) of this material, drawing what
    // was collected first when the material differs or the room is not
    // left, and answers where their vertices go (four per quad, in the
    // order of SQuad2D).  The material is compared once for the whole run.
    // The caller writes every vertex of the run before anything else
    // reaches the batch.  Null, with nothing appended, without material or
    // for a count out of range.
    SVertex* appendQuads(const CRenderMaterial* material, u32 quadCount);
    // Appends one quad given by its corners and texture coordinates (in order
    // around the quad), one depth and one colour for all four vertices.
    virtual void addQuadCorners(const CRenderMaterial* material, const core::vector2df& corner0,
                                const core::vector2df& corner1, const core::vector2df& corner2,
                                const core::vector2df& corner3, const core::vector2df& uv0, const core::vector2df& uv1,
                                const core::vector2df& uv2, const core::vector2df& uv3, f32 depth, SColor color);
    // Appends a mesh of vertex type 0 with its own index list; null is
    // ignored.  A mesh that cannot go through the batch (larger than its
    // buffers, or of another vertex type) is drawn directly instead.
    virtual void addMeshBuffer(const IMeshBuffer* meshBuffer);

    // What is collected now (for callers that check their own batching).
    u32 getVertexCount() const { return static_cast<u32>(m_vertexEnd - m_vertices.get()); }
    u32 getIndexCount() const { return m_quadMode ? getVertexCount() / 4 * 6 : m_indicesUsed; }
    u32 getPrimitiveCount() const { return m_quadMode ? getVertexCount() / 2 : m_primitiveCount; }
    const CRenderMaterial& getMaterial() const { return m_material; }
    // The fixed index list quads are drawn with: two triangles (0, 1, 2)
    // and (0, 2, 3) over each four vertices in order.  A driver that sees it
    // in a draw knows the draw to be of whole quads.
    const u16* getQuadIndexList() const { return m_quadIndices.get(); }

private:
    // Where the blocks of the quad key lie in a material: the type, colours
    // and floats (36 bytes) in three, the first layer's pointers and
    // sampling bytes (21 bytes) in two, the layer count and the switches (18
    // bytes) in two.  Blocks overlap instead of reaching into padding.
    static constexpr u32 QUAD_KEY_BLOCKS = 7;
    static constexpr size_t QUAD_KEY_OFFSETS[QUAD_KEY_BLOCKS] = {
        offsetof(CRenderMaterial, materialType),
        offsetof(CRenderMaterial, materialType) + 16,
        offsetof(CRenderMaterial, thickness) + sizeof(f32) - 16,
        offsetof(CRenderMaterial, layers),
        offsetof(CRenderMaterial, layers) + offsetof(CTextureLayer, lodBias) + 1 - 16,
        offsetof(CRenderMaterial, layerCount),
        offsetof(CRenderMaterial, antiAliasing) + 1 - 16,
    };

    // True when the material holds the quad key's bytes, which proves it
    // equal to the material in use (see setQuadKey).
    [[gnu::always_inline]] bool hasQuadKey(const CRenderMaterial& material) const
    {
        const u8* bytes = reinterpret_cast<const u8*>(&material);
#if defined(__SSE2__)
        __m128i same = _mm_set1_epi8(-1);
        for (u32 i = 0; i < QUAD_KEY_BLOCKS; ++i)
            same = _mm_and_si128(
                same, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + QUAD_KEY_OFFSETS[i])),
                                     _mm_load_si128(reinterpret_cast<const __m128i*>(m_quadKey[i]))));
        return _mm_movemask_epi8(same) == 0xFFFF;
#else
        bool same = true;
        for (u32 i = 0; i < QUAD_KEY_BLOCKS; ++i)
            same &= std::memcmp(bytes + QUAD_KEY_OFFSETS[i], m_quadKey[i], 16) == 0;
        return same;
#endif
    }
    // Keeps the material's key bytes when they prove equality with the
    // material in use: in quad mode, for a material of at most one layer
    // found equal to m_material.  Otherwise no material matches the key.
    void setQuadKey(const CRenderMaterial& material, bool equal);
    void clearQuadKey();
    // Switches to quads with this material, drawing what was collected
    // when either differs.
    void prepareQuad(const CRenderMaterial& material);
    void drawDirectly(const IMeshBuffer& meshBuffer);

    IVideoDriver* m_driver;
    CRenderMaterial m_material;
    // The blocks (at QUAD_KEY_OFFSETS) of the last quad material found equal
    // to m_material: a quad whose material holds them joins without the
    // full comparison.
    alignas(16) u8 m_quadKey[QUAD_KEY_BLOCKS][16];
    u32 m_primitiveType = EPT_TRIANGLES;
    bool m_quadMode = true;
    // Kept for meshes; in quad mode both counts follow from the vertices.
    u32 m_primitiveCount = 0;
    // The buffers are written before they are read: allocated, not cleared.
    std::unique_ptr<SVertex[]> m_vertices;
    // Past the last vertex collected.
    SVertex* m_vertexEnd;
    // A quad that would begin here or later draws what was collected first:
    // one quad of the buffer stays free.
    SVertex* m_quadLimit;
    std::unique_ptr<u16[]> m_indices;
    u32 m_indicesUsed = 0;
    std::unique_ptr<u16[]> m_quadIndices;
    mutable s32 m_referenceCounter = 1;
};
} // namespace ketra::video
