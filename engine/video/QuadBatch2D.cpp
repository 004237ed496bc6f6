#include "engine/video/QuadBatch2D.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/MeshBuffer.h"
#include "engine/video/VideoDriver.h"

namespace ketra::video
{
CQuadBatch2D::CQuadBatch2D(IVideoDriver* driver)
    : m_driver(driver), m_vertices(new SVertex[VERTEX_CAPACITY]), m_vertexEnd(m_vertices.get()),
      m_quadLimit(m_vertices.get() + VERTEX_CAPACITY - 4), m_indices(new u16[INDEX_CAPACITY]),
      m_quadIndices(new u16[QUAD_INDEX_CAPACITY])
{
    clearQuadKey();
    // Two triangles per quad over its four vertices given in order around it.
    for (u32 quad = 0; quad < QUAD_INDEX_CAPACITY / 6; ++quad)
    {
        u16* out = m_quadIndices.get() + quad * 6;
        const u16 first = static_cast<u16>(quad * 4);
        out[0] = first;
        out[1] = static_cast<u16>(first + 1);
        out[2] = static_cast<u16>(first + 2);
        out[3] = first;
        out[4] = static_cast<u16>(first + 2);
        out[5] = static_cast<u16>(first + 3);
    }
}

CQuadBatch2D::~CQuadBatch2D() = default;

void CQuadBatch2D::begin()
{
    m_driver->setRenderStates2DMode();
    m_primitiveCount = 0;
    m_vertexEnd = m_vertices.get();
    m_indicesUsed = 0;
}

void CQuadBatch2D::end()
{
    flush();
}

void CQuadBatch2D::flush()
{
    const u32 primitives = getPrimitiveCount();
    if (primitives == 0)
        return;

    m_driver->setMaterial(m_material);
    m_driver->drawVertexPrimitiveList(m_vertices.get(), getVertexCount(),
                                      m_quadMode ? m_quadIndices.get() : m_indices.get(), primitives, EVT_STANDARD,
                                      EIT_16BIT, m_primitiveType);
    m_primitiveCount = 0;
    m_vertexEnd = m_vertices.get();
    m_indicesUsed = 0;
}

void CQuadBatch2D::setQuadKey(const CRenderMaterial& material, bool equal)
{
    const u32 layers = material.layerCount < CRenderMaterial::MAX_TEXTURE_LAYERS ? material.layerCount
                                                                                 : CRenderMaterial::MAX_TEXTURE_LAYERS;
    // The key covers the first layer only.
    if (!equal || !m_quadMode || layers > 1)
    {
        clearQuadKey();
        return;
    }
    const u8* bytes = reinterpret_cast<const u8*>(&material);
    for (u32 i = 0; i < QUAD_KEY_BLOCKS; ++i)
        std::memcpy(m_quadKey[i], bytes + QUAD_KEY_OFFSETS[i], 16);
}

void CQuadBatch2D::clearQuadKey()
{
    static_assert(
        [] {
            for (const size_t offset : QUAD_KEY_OFFSETS)
                if (offset + 16 > sizeof(CRenderMaterial))
                    return false;
            return true;
        }(),
        "every block of the key lies inside a material");
    // The fields each pair or triple of blocks covers lie side by side.
    static_assert(offsetof(CRenderMaterial, shininess) == offsetof(CRenderMaterial, materialType) + 20 &&
                      offsetof(CRenderMaterial, thickness) == offsetof(CRenderMaterial, shininess) + 12,
                  "the type, colours and floats without gaps");
    static_assert(offsetof(CTextureLayer, texture) == 0 && offsetof(CTextureLayer, textureMatrix) == sizeof(void*) &&
                      offsetof(CTextureLayer, textureWrap) == 2 * sizeof(void*) &&
                      offsetof(CTextureLayer, lodBias) == offsetof(CTextureLayer, textureWrap) + 4,
                  "a layer's pointers and sampling bytes without gaps");
    static_assert(offsetof(CRenderMaterial, colorMask) == offsetof(CRenderMaterial, layerCount) + 4 &&
                      offsetof(CRenderMaterial, antiAliasing) == offsetof(CRenderMaterial, colorMask) + 13,
                  "the layer count and the switches without gaps");
    static_assert(QUAD_KEY_OFFSETS[1] == QUAD_KEY_OFFSETS[0] + 16 && QUAD_KEY_OFFSETS[2] <= QUAD_KEY_OFFSETS[1] + 16 &&
                      QUAD_KEY_OFFSETS[4] <= QUAD_KEY_OFFSETS[3] + 16 && QUAD_KEY_OFFSETS[6] <= QUAD_KEY_OFFSETS[5] + 16,
                  "the blocks of each group leave no byte out");
    static_assert(QUAD_KEY_OFFSETS[2] == QUAD_KEY_OFFSETS[1] + 4, "the overlap used below");
    // The second and third blocks share the material's bytes 20 to 31 (at
    // 4 to 15 in the second, 0 to 11 in the third): a key that disagrees
    // with itself there is held by no material.
    std::memset(m_quadKey, 0, sizeof(m_quadKey));
    m_quadKey[2][0] = 1;
}

void CQuadBatch2D::prepareQuad(const CRenderMaterial& material)
{
    bool equal = m_quadMode && material == m_material;
    if (!equal)
    {
        flush();
        m_material = material;
        m_quadMode = true;
        m_primitiveType = EPT_TRIANGLES;
        // A material may differ from its own copy (a NaN float, a texture
        // matrix, which compares by identity): then none of its quads joins
        // without the full comparison.
        equal = material == m_material;
    }
    // Equal but perhaps of other bytes (-0 for 0, layers past the count):
    // the key follows the material just seen.
    setQuadKey(material, equal);
    // One quad stays free, so at most 1023 quads wait before they are drawn.
    if (m_vertexEnd >= m_quadLimit)
        flush();
}

SVertex* CQuadBatch2D::appendQuads(const CRenderMaterial* material, u32 quadCount)
{
    if (!material || quadCount == 0 || quadCount > QUAD_RUN_CAPACITY)
        return nullptr;
    if (!hasQuadKey(*material))
        prepareQuad(*material);
    const u32 vertexCount = quadCount * 4;
    if (getVertexCount() + vertexCount > QUAD_RUN_CAPACITY * 4)
        flush();
    SVertex* out = m_vertexEnd;
    m_vertexEnd += vertexCount;
    return out;
}

void CQuadBatch2D::addQuadCorners(const CRenderMaterial* material, const core::vector2df& corner0,
                                  const core::vector2df& corner1, const core::vector2df& corner2,
                                  const core::vector2df& corner3, const core::vector2df& uv0,
                                  const core::vector2df& uv1, const core::vector2df& uv2, const core::vector2df& uv3,
                                  f32 depth, SColor color)
{
    if (!material)
        return;

    if (!hasQuadKey(*material) || m_vertexEnd >= m_quadLimit)
        prepareQuad(*material);
    SVertex* out = m_vertexEnd;
    out[0] = SVertex(corner0.x, corner0.y, depth, color, uv0.x, uv0.y);
    out[1] = SVertex(corner1.x, corner1.y, depth, color, uv1.x, uv1.y);
    out[2] = SVertex(corner2.x, corner2.y, depth, color, uv2.x, uv2.y);
    out[3] = SVertex(corner3.x, corner3.y, depth, color, uv3.x, uv3.y);
    m_vertexEnd = out + 4;
}

void CQuadBatch2D::drawDirectly(const IMeshBuffer& meshBuffer)
{
    flush();
    m_driver->setMaterial(meshBuffer.material);
    m_driver->drawVertexPrimitiveList(meshBuffer.getVertices(), meshBuffer.getVertexCount(), meshBuffer.getIndices(),
                                      meshBuffer.primitiveCount, meshBuffer.getVertexType(), EIT_16BIT,
                                      meshBuffer.primitiveType);
}

void CQuadBatch2D::addMeshBuffer(const IMeshBuffer* meshBuffer)
{
    if (!meshBuffer)
        return;
    if (meshBuffer->primitiveCount >= m_driver->getMaximalPrimitiveCount())
        return;

    const u32 vertexCount = meshBuffer->getVertexCount();
    const u32 indexCount = meshBuffer->getIndexCount();
    if ((vertexCount && !meshBuffer->getVertices()) || (indexCount && !meshBuffer->getIndices()))
        return;
    // Drawing reads as many indices as the primitives need, and every one of
    // them must name one of the mesh's own vertices.  A mesh may keep more
    // indices than it draws (room to grow): only the drawn ones are taken.
    const u32 usedIndices = getIndexCountFromPrimitives(meshBuffer->primitiveType, meshBuffer->primitiveCount);
    bool consistent = indexCount >= usedIndices;
    const u16* meshIndices = meshBuffer->getIndices();
    for (u32 i = 0; consistent && i < usedIndices; ++i)
        consistent = meshIndices[i] < vertexCount;
    if (!consistent)
    {
        logLine("Skipped a mesh whose indices do not fit its vertices and primitives.", LOG_WARNING);
        return;
    }
    // The batch copies vertices as type 0 and must never write past its
    // buffers: anything else is drawn on its own, in order.
    if (meshBuffer->getVertexType() != EVT_STANDARD || vertexCount > VERTEX_CAPACITY || usedIndices > INDEX_CAPACITY)
    {
        drawDirectly(*meshBuffer);
        return;
    }

    if (meshBuffer->material != m_material || meshBuffer->primitiveType != m_primitiveType || m_quadMode)
    {
        flush();
        m_material = meshBuffer->material;
        m_quadMode = false;
        clearQuadKey();
        m_primitiveType = meshBuffer->primitiveType;
    }
    if (getVertexCount() + vertexCount >= VERTEX_CAPACITY || m_indicesUsed + usedIndices >= INDEX_CAPACITY)
        flush();

    if (vertexCount)
        std::memcpy(m_vertexEnd, meshBuffer->getVertices(), vertexCount * sizeof(SVertex));
    const u16* source = meshBuffer->getIndices();
    const u16 base = static_cast<u16>(getVertexCount());
    u16* const indices = m_indices.get() + m_indicesUsed;
    for (u32 i = 0; i < usedIndices; ++i)
        indices[i] = static_cast<u16>(source[i] + base);

    m_vertexEnd += vertexCount;
    m_indicesUsed += usedIndices;
    m_primitiveCount += meshBuffer->primitiveCount;
}
} // namespace ketra::video
