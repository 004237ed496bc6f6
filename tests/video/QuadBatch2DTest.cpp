/*
 * Exercises a 2D batch that gathers quads and meshes into shared vertex and index buffers and
 * passes them on in few draw calls, in the order they were added. The batch comes from a recording
 * driver, which keeps each draw with its vertices, indices and material, so the tests add
 * geometry, flush or end, and then read the recorded list. A waiting batch is drawn early when the
 * material, the kind of geometry or the primitive type changes, or when the next piece would not
 * fit. Positions double as labels: a quad's x tells which one it was.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/video/ImageTexture.h"
#include "engine/video/MeshBuffer.h"
#include "engine/video/QuadBatch2D.h"
#include "tests/video/RecordingDriver.h"

using namespace ketra;
using namespace ketra::video;
using ketra::video::test::CRecordingDriver;

namespace
{
// Builds a unit square whose left edge is at x, with the corners in order around it, as the index
// pattern 0, 1, 2, 0, 2, 3 expects. The quad stores only the material's address, so the material
// must still exist when the quad is added.
SQuad2D makeQuad(const CRenderMaterial* material, f32 x, SColor color = SColor(0xFF102030))
{
    SQuad2D quad;
    quad.material = material;
    quad.vertices[0] = SVertex(x, 0.0f, 0.5f, color, 0.0f, 0.0f);
    quad.vertices[1] = SVertex(x + 1.0f, 0.0f, 0.5f, color, 1.0f, 0.0f);
    quad.vertices[2] = SVertex(x + 1.0f, 1.0f, 0.5f, color, 1.0f, 1.0f);
    quad.vertices[3] = SVertex(x, 1.0f, 0.5f, color, 0.0f, 1.0f);
    return quad;
}

// A small mesh of vertex type 0 owned by the test.
class CTestMesh : public IMeshBuffer
{
public:
    // The primitive count follows from the index list, so six indices make two triangles and four
    // indices in a strip also make two. Some tests overwrite primitiveCount afterwards to make it
    // disagree with the list.
    CTestMesh(u32 vertexCount, std::vector<u16> indexList, u32 type = EPT_TRIANGLES)
        : vertices(vertexCount), indices(std::move(indexList))
    {
        for (u32 i = 0; i < vertexCount; ++i)
            vertices[i] = SVertex(static_cast<f32>(i), 0.0f, 0.0f, SColor(0xFFFFFFFF), 0.0f, 0.0f);
        primitiveType = type;
        primitiveCount = getPrimitiveCountFromIndices(type, static_cast<u32>(indices.size()));
    }
    const void* getVertices() const override { return vertices.data(); }
    void* getVertices() override { return vertices.data(); }
    u32 getVertexCount() const override { return static_cast<u32>(vertices.size()); }
    const u16* getIndices() const override { return indices.data(); }
    u16* getIndices() override { return indices.data(); }
    u32 getIndexCount() const override { return static_cast<u32>(indices.size()); }
    EVertexType getVertexType() const override { return vertexType; }

    std::vector<SVertex> vertices;
    std::vector<u16> indices;
    EVertexType vertexType = EVT_STANDARD;
};

// googletest builds a new fixture for each test, so no recorded draw or waiting quad carries over.
// The driver is declared before the batch because members are initialised in that order and the
// batch reference is taken from the driver.
class QuadBatch2DTest : public ::testing::Test
{
protected:
    QuadBatch2DTest() { sprite.materialType = EMT_SPRITE_COLOR_MODULATE; }
    core::ref_ptr<CRecordingDriver> driver = core::adopt(new CRecordingDriver());
    CQuadBatch2D& batch = *driver->getQuadBatch();
    CRenderMaterial sprite;
};

// 1023 quads make 4 * 1023 = 4092 vertices and 2 * 1023 = 2046 triangles, which must reach the
// driver as one draw, and not before end().
TEST_F(QuadBatch2DTest, QuadsOfOneMaterialAreDrawnTogetherUntilTheBufferIsFull)
{
    batch.begin();
    EXPECT_EQ(driver->modes2D, 1u);
    for (u32 i = 0; i < 1023; ++i)
        batch.addQuad(makeQuad(&sprite, static_cast<f32>(i)));
    EXPECT_TRUE(driver->draws.empty());

    batch.end();
    ASSERT_EQ(driver->draws.size(), 1u);
    const CRecordingDriver::SDraw& draw = driver->draws[0];
    EXPECT_EQ(draw.vertexCount, 4092u);
    EXPECT_EQ(draw.primitiveCount, 2046u);
    EXPECT_EQ(draw.vertexType, EVT_STANDARD);
    EXPECT_EQ(draw.indexType, EIT_16BIT);
    EXPECT_EQ(draw.primitiveType, EPT_TRIANGLES);
    EXPECT_EQ(draw.material, sprite);
    // The fixed index list: two triangles per quad around its four corners.
    const u16 expectedFirst[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (u32 i = 0; i < 12; ++i)
        EXPECT_EQ(draw.indices[i], expectedFirst[i]);
    // The last index of quad 1022 is its corner 3, vertex 4 * 1022 + 3 = 4091, so the pattern
    // holds up to the last quad.
    EXPECT_EQ(draw.indices[6 * 1022 + 5], 4 * 1022 + 3);
    // The vertices arrive as given.
    EXPECT_EQ(draw.vertices[4 * 1022 + 2], makeQuad(&sprite, 1022.0f).vertices[2]);

    // The 1024th quad first draws the 1023 collected ones.
    driver->draws.clear();
    batch.begin();
    for (u32 i = 0; i < 1024; ++i)
        batch.addQuad(makeQuad(&sprite, static_cast<f32>(i)));
    // The draw happens inside the 1024th addQuad, before end(); that quad is then the only one
    // waiting.
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].primitiveCount, 2046u);
    batch.end();
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[1].vertexCount, 4u);
    EXPECT_EQ(driver->draws[1].vertices[0].pos.x, 1023.0f);
}

// Only neighbours are joined: the sprite quad after the additive one gets a draw of its own,
// although the first draw used an equal material. Sorting by material would save a draw but change
// the order in which the quads are drawn.
TEST_F(QuadBatch2DTest, MaterialChangesSplitTheBatch)
{
    CRenderMaterial additive = sprite;
    additive.additiveBlending = 1;
    CRenderMaterial equalCopy = sprite;
    auto atlas = core::adopt(new scene::SImageTexture(content::SContentRef(), u"atlas.png", nullptr));
    CRenderMaterial textured = sprite;
    textured.layers[0].texture = atlas.get();

    batch.begin();
    batch.addQuad(makeQuad(&sprite, 0.0f));
    batch.addQuad(makeQuad(&equalCopy, 1.0f)); // equal but separately built: same run
    batch.addQuad(makeQuad(&additive, 2.0f));
    batch.addQuad(makeQuad(&sprite, 3.0f));
    batch.addQuad(makeQuad(nullptr, 4.0f)); // ignored
    batch.addQuadCorners(nullptr, {}, {}, {}, {}, {}, {}, {}, {}, 0.0f, SColor(0)); // ignored
    batch.addQuad(makeQuad(&textured, 5.0f)); // another texture
    batch.addQuad(makeQuad(&textured, 6.0f));
    batch.end();

    ASSERT_EQ(driver->draws.size(), 4u);
    EXPECT_EQ(driver->draws[0].primitiveCount, 4u);
    EXPECT_EQ(driver->draws[0].material, sprite);
    EXPECT_EQ(driver->draws[1].primitiveCount, 2u);
    EXPECT_EQ(driver->draws[1].material.additiveBlending, 1);
    EXPECT_EQ(driver->draws[2].primitiveCount, 2u);
    EXPECT_EQ(driver->draws[2].material, sprite);
    EXPECT_EQ(driver->draws[3].primitiveCount, 4u);
    EXPECT_EQ(driver->draws[3].material.layers[0].texture, atlas.get());
    EXPECT_EQ(driver->materialsSet, 4u);
}

// The call takes four positions and then four texture coordinates in the same corner order, with
// one depth and one colour shared by all corners. It is made here without begin(), and flush()
// alone is enough to draw it.
TEST_F(QuadBatch2DTest, QuadCornersBuildFourVertices)
{
    batch.addQuadCorners(&sprite, {10, 20}, {30, 20}, {30, 40}, {10, 40}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, 0.25f,
                         SColor(0x80FF0000));
    batch.flush();
    ASSERT_EQ(driver->draws.size(), 1u);
    const std::vector<SVertex>& v = driver->draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0], SVertex(10, 20, 0.25f, SColor(0x80FF0000), 0, 0));
    EXPECT_EQ(v[1], SVertex(30, 20, 0.25f, SColor(0x80FF0000), 1, 0));
    EXPECT_EQ(v[2], SVertex(30, 40, 0.25f, SColor(0x80FF0000), 1, 1));
    EXPECT_EQ(v[3], SVertex(10, 40, 0.25f, SColor(0x80FF0000), 0, 1));
}

TEST_F(QuadBatch2DTest, RunsOfOneMaterialJoinAndSplitLikeSingleQuads)
{
    // Nothing is appended without material or for a count out of range.
    struct SRefused
    {
        const CRenderMaterial* material;
        u32 count;
    };
    const SRefused refused[] = {{nullptr, 1}, {&sprite, 0}, {&sprite, CQuadBatch2D::QUAD_RUN_CAPACITY + 1}};
    for (const SRefused& c : refused)
    {
        EXPECT_EQ(batch.appendQuads(c.material, c.count), nullptr) << c.count;
        // A refusal must leave the batch empty as well, or a later flush would draw vertices that
        // nobody wrote.
        EXPECT_EQ(batch.getVertexCount(), 0u) << c.count;
    }

    // appendQuads returns room for 4 * count vertices that the caller has to fill. Each run is
    // written before the next batch call, because that call may draw what is waiting.
    auto write = [](SVertex* out, const CRenderMaterial* material, u32 count, f32 x) {
        for (u32 q = 0; q < count; ++q)
            for (u32 v = 0; v < 4; ++v)
                out[4 * q + v] = makeQuad(material, x + static_cast<f32>(q)).vertices[v];
    };
    CRenderMaterial equalCopy = sprite;
    CRenderMaterial additive = sprite;
    additive.additiveBlending = 1;
    batch.begin();
    batch.addQuad(makeQuad(&sprite, 0.0f));
    write(batch.appendQuads(&equalCopy, 2), &equalCopy, 2, 1.0f); // an equal material joins
    write(batch.appendQuads(&additive, 1), &additive, 1, 3.0f);   // another one splits
    batch.addQuad(makeQuad(&additive, 4.0f));
    batch.end();
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[0].material, sprite);
    EXPECT_EQ(driver->draws[1].material.additiveBlending, 1);
    ASSERT_EQ(driver->draws[0].vertexCount, 12u);
    ASSERT_EQ(driver->draws[1].vertexCount, 8u);
    // Quads 0 to 2 are in the first draw, 3 and 4 in the second, so q % 3 gives the place within
    // the draw: corner 2 of quad 4 is vertex 4 * 1 + 2 = 6. The material passed to makeQuad does
    // not affect the vertices.
    for (u32 q = 0; q < 5; ++q)
        for (u32 v = 0; v < 4; ++v)
            EXPECT_EQ(driver->draws[q < 3 ? 0 : 1].vertices[4 * (q % 3) + v], makeQuad(&sprite, static_cast<f32>(q)).vertices[v])
                << "quad " << q;

    // A run that does not fit draws what waits first; a full run fits alone.
    driver->draws.clear();
    batch.begin();
    for (u32 i = 0; i < 1000; ++i)
        batch.addQuad(makeQuad(&sprite, static_cast<f32>(i)));
    // 1000 + 24 = 1024 quads is one more than fits, so the 1000 are drawn and the whole run starts
    // a fresh batch instead of being spread over two draws.
    write(batch.appendQuads(&sprite, 24), &sprite, 24, 1000.0f);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].vertexCount, 4000u);
    write(batch.appendQuads(&sprite, CQuadBatch2D::QUAD_RUN_CAPACITY), &sprite, CQuadBatch2D::QUAD_RUN_CAPACITY,
          2000.0f);
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[1].vertexCount, 96u);
    EXPECT_EQ(driver->draws[1].vertices[0].pos.x, 1000.0f);
    batch.end();
    ASSERT_EQ(driver->draws.size(), 3u);
    EXPECT_EQ(driver->draws[2].vertexCount, 4 * CQuadBatch2D::QUAD_RUN_CAPACITY);
    EXPECT_EQ(driver->draws[2].vertices.back().pos.x, 2000.0f + 1022.0f);
}

// The indices of each mesh count from its own first vertex, so the batch has to add the number of
// vertices already collected: with four waiting, 0, 2, 3 becomes 4, 6, 7.
TEST_F(QuadBatch2DTest, MeshBuffersAreJoinedWithRaisedIndices)
{
    auto first = core::adopt(new CTestMesh(4, {0, 1, 2, 0, 2, 3}));
    auto second = core::adopt(new CTestMesh(4, {0, 1, 2, 0, 2, 3}));
    first->material = sprite;
    second->material = sprite;

    batch.begin();
    batch.addMeshBuffer(first.get());
    batch.addMeshBuffer(second.get());
    batch.addMeshBuffer(nullptr);
    batch.end();

    ASSERT_EQ(driver->draws.size(), 1u);
    const CRecordingDriver::SDraw& draw = driver->draws[0];
    EXPECT_EQ(draw.vertexCount, 8u);
    EXPECT_EQ(draw.primitiveCount, 4u);
    const std::vector<u16> expected = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(draw.indices, expected);
    EXPECT_EQ(draw.vertices[5].pos.x, 1.0f);

    // A mesh keeping more indices than its primitives draw (room to grow)
    // passes on only the drawn ones, so the next mesh's indices follow them.
    driver->draws.clear();
    first->indices = {0, 1, 2, 0, 2, 3, 3, 2, 1};
    // One triangle uses three of the nine indices, but all four vertices are still copied, so the
    // second mesh is raised by 4 and not by 3.
    first->primitiveCount = 1;
    batch.addMeshBuffer(first.get());
    batch.addMeshBuffer(second.get());
    batch.end();
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].primitiveCount, 3u);
    const std::vector<u16> joined = {0, 1, 2, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(driver->draws[0].indices, joined);
    first.reset();
}

// The material is the same throughout, so each split comes from the kind of geometry alone. Quads
// rely on the fixed index pattern while meshes bring their own indices, and those of a strip
// cannot simply follow those of a triangle list.
TEST_F(QuadBatch2DTest, SwitchingBetweenQuadsAndMeshesFlushes)
{
    auto mesh = core::adopt(new CTestMesh(3, {0, 1, 2}));
    mesh->material = sprite;
    auto strip = core::adopt(new CTestMesh(4, {0, 1, 2, 3}, EPT_TRIANGLE_STRIP));
    strip->material = sprite;

    batch.begin();
    batch.addQuad(makeQuad(&sprite, 0.0f));
    batch.addMeshBuffer(mesh.get());        // same material, other kind: flush
    batch.addMeshBuffer(strip.get());       // other primitive type: flush
    batch.addQuad(makeQuad(&sprite, 1.0f)); // back to quads: flush
    batch.end();

    ASSERT_EQ(driver->draws.size(), 4u);
    EXPECT_EQ(driver->draws[0].vertexCount, 4u);
    EXPECT_EQ(driver->draws[1].vertexCount, 3u);
    EXPECT_EQ(driver->draws[1].primitiveType, EPT_TRIANGLES);
    EXPECT_EQ(driver->draws[2].primitiveType, EPT_TRIANGLE_STRIP);
    EXPECT_EQ(driver->draws[2].primitiveCount, 2u);
    EXPECT_EQ(driver->draws[3].vertexCount, 4u);
    EXPECT_EQ(driver->draws[3].primitiveType, EPT_TRIANGLES);
    mesh.reset();
}

TEST_F(QuadBatch2DTest, MeshesFillTheBuffersToTheirLimits)
{
    // 1000 vertices and 1500 indices each: the fifth mesh needs a fresh batch
    // (4000 + 1000 vertices would pass 4096).
    std::vector<u16> indices(1500);
    // The remainder keeps every index below the 1000 vertices; a larger one would get the mesh
    // skipped.
    for (u32 i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<u16>(i % 1000);
    auto mesh = core::adopt(new CTestMesh(1000, indices));
    for (u32 i = 0; i < 5; ++i)
        batch.addMeshBuffer(mesh.get());
    batch.flush();
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[0].vertexCount, 4000u);
    EXPECT_EQ(driver->draws[0].primitiveCount, 2000u);
    // The fourth mesh starts at vertex 3000 and its last index is 1499 % 1000 = 499, so 3499 ends
    // the list of 4 * 1500 = 6000 indices.
    EXPECT_EQ(driver->draws[0].indices[5999], 3000 + (1499 % 1000));
    EXPECT_EQ(driver->draws[1].vertexCount, 1000u);
}

// A mesh that is too large or has another vertex type bypasses the buffers. The waiting quad has
// to be drawn first, otherwise the mesh would overtake geometry added before it.
TEST_F(QuadBatch2DTest, MeshesThatCannotBeBatchedAreDrawnDirectlyInOrder)
{
    auto large = core::adopt(new CTestMesh(5000, {0, 1, 4999}));
    auto normals = core::adopt(new CTestMesh(3, {0, 1, 2}));
    normals->vertexType = EVT_NORMAL; // not copied as type 0 vertices
    auto tooMany = core::adopt(new CTestMesh(3, {0, 1, 2}));
    tooMany->primitiveCount = 10;
    driver->maximalPrimitiveCount = 10;

    batch.addQuad(makeQuad(&sprite, 0.0f));
    batch.addMeshBuffer(large.get());
    batch.addMeshBuffer(normals.get());
    batch.addMeshBuffer(tooMany.get()); // dropped: not below the driver's maximum
    batch.addQuad(makeQuad(&sprite, 1.0f));
    batch.flush();

    ASSERT_EQ(driver->draws.size(), 4u);
    EXPECT_EQ(driver->draws[0].vertexCount, 4u);
    EXPECT_EQ(driver->draws[1].vertexCount, 5000u);
    EXPECT_EQ(driver->draws[1].primitiveCount, 1u);
    EXPECT_EQ(driver->draws[2].vertexType, EVT_NORMAL);
    EXPECT_EQ(driver->draws[3].vertexCount, 4u);
    large.reset();
    normals.reset();
}

TEST_F(QuadBatch2DTest, MeshesWhoseIndicesDoNotFitAreSkipped)
{
    // Fewer indices than the primitives need, an index past the vertices.
    auto shortList = core::adopt(new CTestMesh(4, {0, 1, 2}));
    shortList->primitiveCount = 2;
    auto outside = core::adopt(new CTestMesh(3, {0, 1, 3}));
    auto direct = core::adopt(new CTestMesh(3, {0, 1, 2}));
    direct->vertexType = EVT_NORMAL;
    // Four triangles need twelve indices. The vertex type keeps this mesh out of the buffers, so
    // it shows that the direct path checks the indices too.
    direct->primitiveCount = 4;

    // The reason for an absent draw is seen only in the log, so capturing has to start before the
    // first mesh is added and stop after the flush.
    testing::internal::CaptureStdout();
    batch.addMeshBuffer(shortList.get());
    batch.addMeshBuffer(outside.get());
    batch.addMeshBuffer(direct.get());
    batch.flush();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(driver->draws.empty());
    size_t skipped = 0;
    for (size_t at = log.find("Skipped a mesh"); at != std::string::npos; at = log.find("Skipped a mesh", at + 1))
        ++skipped;
    EXPECT_EQ(skipped, 3u) << log;
    shortList.reset();
    outside.reset();
}

TEST_F(QuadBatch2DTest, BeginDiscardsAndEmptyFlushDrawsNothing)
{
    // Neither call needs a begin() before it, and with nothing waiting not even a material may be
    // set.
    batch.flush();
    batch.end();
    EXPECT_TRUE(driver->draws.empty());
    EXPECT_EQ(driver->materialsSet, 0u);

    batch.addQuad(makeQuad(&sprite, 0.0f));
    // The quad added before begin() is dropped, so quads that must appear have to be flushed
    // before the next begin().
    batch.begin();
    EXPECT_EQ(batch.getPrimitiveCount(), 0u);
    batch.end();
    EXPECT_TRUE(driver->draws.empty());

    // The primitives reach the driver's counter.
    driver->beginScene();
    batch.addQuad(makeQuad(&sprite, 0.0f));
    batch.addQuad(makeQuad(&sprite, 1.0f));
    batch.end();
    driver->endScene();
    EXPECT_EQ(driver->getPrimitiveCountDrawn(0), 4u);
}

// Callers may change a material between two quads: the batch must see every
// field that affects drawing, whichever way the quads come in, even when the
// material is the same object at the same address.
TEST_F(QuadBatch2DTest, AMaterialChangedBetweenQuadsSplitsTheBatch)
{
    auto atlas = core::adopt(new scene::SImageTexture(content::SContentRef(), u"atlas.png", nullptr));
    auto other = core::adopt(new scene::SImageTexture(content::SContentRef(), u"other.png", nullptr));
    // A material with a texture matrix equals none of its copies (matrices
    // compare by identity): each of its quads is drawn on its own.
    constexpr u32 MATRIX = 0x100;
    struct SChange
    {
        const char* field;
        // The flag sits above the real counts of 1 to 4, so 1 + MATRIX is 0x101 and masking it off
        // gives back 1.
        u32 layerCount; // with MATRIX when the change adds a texture matrix
        // A plain function pointer takes only lambdas without captures, so the replacement texture
        // is passed as an argument.
        void (*change)(CRenderMaterial&, scene::SImageTexture*);
    };
    // A layer is compared only when layerCount covers it, so the row for layer 1 uses 2 layers and
    // the one for layer 3 uses 4. A new field that affects drawing needs a row here.
    const SChange changes[] = {
        {"materialType", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.materialType = EMT_SPRITE_COLOR_ADD; }},
        {"ambientColor", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.ambientColor = SColor(0xFF000001); }},
        {"diffuseColor", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.diffuseColor = SColor(0x7FFFFFFF); }},
        {"emissiveColor", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.emissiveColor = SColor(1); }},
        {"specularColor", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.specularColor = SColor(0xFFFFFFFE); }},
        {"shininess", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.shininess = 20.0f; }},
        {"materialTypeParam", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.materialTypeParam = 0.5f; }},
        {"materialTypeParam2", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.materialTypeParam2 = 1.0f; }},
        {"thickness", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.thickness = 2.0f; }},
        {"layer 0 texture", 1, [](CRenderMaterial& m, scene::SImageTexture* t) { m.layers[0].texture = t; }},
        {"layer 0 matrix", 1 + MATRIX,
         [](CRenderMaterial& m, scene::SImageTexture*) { m.setTextureMatrix(0, core::getIdentityMatrix()); }},
        {"layer 0 wrap", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.layers[0].textureWrap = ETC_MIRROR; }},
        {"layer 0 bilinear", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.layers[0].bilinearFilter = 0; }},
        {"layer 0 trilinear", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.layers[0].trilinearFilter = 1; }},
        {"layer 0 anisotropy", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.layers[0].anisotropicFilter = 4; }},
        {"layer 0 lod bias", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.layers[0].lodBias = -1; }},
        {"layerCount", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.layerCount = 2; }},
        {"colorMask", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.colorMask = ECP_RED; }},
        {"colorMaterial", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.colorMaterial = ECM_NONE; }},
        {"wireframe", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.wireframe = 1; }},
        {"pointCloud", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.pointCloud = 1; }},
        {"gouraudShading", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.gouraudShading = 0; }},
        {"lighting", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.lighting = 1; }},
        {"zWriteEnable", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.zWriteEnable = 1; }},
        {"backfaceCulling", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.backfaceCulling = 0; }},
        {"frontfaceCulling", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.frontfaceCulling = 1; }},
        {"fogEnable", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.fogEnable = 1; }},
        {"normalizeNormals", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.normalizeNormals = 1; }},
        {"additiveBlending", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.additiveBlending = 1; }},
        {"zBuffer", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.zBuffer = ECFN_LESSEQUAL; }},
        {"antiAliasing", 1, [](CRenderMaterial& m, scene::SImageTexture*) { m.antiAliasing = EAAM_OFF; }},
        {"layer 1 texture", 2, [](CRenderMaterial& m, scene::SImageTexture* t) { m.layers[1].texture = t; }},
        {"layer 3 lod bias", 4, [](CRenderMaterial& m, scene::SImageTexture*) { m.layers[3].lodBias = 2; }},
    };
    // Every change is tried through each of the three calls that add quads, so none of them can
    // skip the comparison unnoticed.
    enum EEntry
    {
        QUAD,
        CORNERS,
        RUN,
        ENTRY_COUNT
    };
    for (const SChange& c : changes)
        for (int entry = 0; entry < ENTRY_COUNT; ++entry)
        {
            SCOPED_TRACE(testing::Message() << c.field << ", entry " << entry);
            CRenderMaterial material = sprite;
            // These three start at 0 so that the rows for lighting, zWriteEnable and zBuffer
            // really change something; otherwise ASSERT_NE below would stop the test.
            material.lighting = 0;
            material.zWriteEnable = 0;
            material.zBuffer = 0;
            material.layerCount = c.layerCount & ~MATRIX;
            for (CTextureLayer& layer : material.layers)
                layer.texture = atlas.get();
            const CRenderMaterial before = material;
            // Adds one quad at x through the chosen call, with the same corners, depth and colour
            // in all three cases, so the checks below do not depend on the entry.
            const auto add = [&](f32 x) {
                if (entry == QUAD)
                    batch.addQuad(makeQuad(&material, x));
                else if (entry == CORNERS)
                    batch.addQuadCorners(&material, {x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}, {0, 0}, {1, 0}, {1, 1},
                                         {0, 1}, 0.5f, SColor(0xFF102030));
                else
                {
                    SVertex* out = batch.appendQuads(&material, 1);
                    // A failed ASSERT returns from the lambda only, not from the test, and needs a
                    // void return type.
                    ASSERT_NE(out, nullptr);
                    for (u32 v = 0; v < 4; ++v)
                        out[v] = makeQuad(&material, x).vertices[v];
                }
            };
            driver->draws.clear();
            batch.begin();
            add(0.0f);
            add(1.0f);
            c.change(material, other.get());
            ASSERT_NE(material, before);
            add(2.0f);
            add(3.0f);
            batch.end();
            const bool matrix = (c.layerCount & MATRIX) != 0;
            // Normally the four quads make two draws of two. With a matrix the last two cannot
            // join either, which gives draws of 8, 4 and 4 vertices.
            ASSERT_EQ(driver->draws.size(), matrix ? 3u : 2u);
            EXPECT_EQ(driver->draws[0].vertexCount, 8u);
            // The first pair is drawn after the change but must show the old state, so the batch
            // has to work from its own copy and not from the caller's pointer.
            EXPECT_EQ(driver->draws[0].material, before);
            for (size_t d = 1; d < driver->draws.size(); ++d)
            {
                EXPECT_EQ(driver->draws[d].vertexCount, matrix ? 4u : 8u);
                // A material with a matrix does not compare equal to the recorded copy, so only
                // the presence of the matrix can be checked.
                if (matrix)
                    EXPECT_NE(driver->draws[d].material.layers[0].textureMatrix, nullptr);
                else
                    EXPECT_EQ(driver->draws[d].material, material);
            }
            EXPECT_EQ(driver->draws[1].vertices[0].pos.x, 2.0f);
        }
}

// Materials that are equal join however their bytes differ; one with a NaN
// float equals nothing, itself included.
TEST_F(QuadBatch2DTest, EqualMaterialsJoinWhateverTheirUnusedBytes)
{
    auto atlas = core::adopt(new scene::SImageTexture(content::SContentRef(), u"atlas.png", nullptr));
    CRenderMaterial untextured = sprite;
    untextured.layerCount = 0;
    CRenderMaterial strayLayer = untextured; // layers past the count are neither copied nor compared
    strayLayer.layers[0].texture = atlas.get();
    strayLayer.layers[0].lodBias = 3;
    CRenderMaterial negativeZero = untextured;
    // -0.0f has another bit pattern than 0.0f but compares equal to it, so comparing bytes would
    // split the batch here.
    negativeZero.shininess = -0.0f;
    CRenderMaterial fourLayers = sprite;
    fourLayers.layers[3].texture = atlas.get();
    const CRenderMaterial fourLayersCopy = fourLayers;
    CRenderMaterial notANumber = sprite;
    notANumber.materialTypeParam = std::numeric_limits<f32>::quiet_NaN();

    batch.begin();
    // Neighbours differ in unused layers or in the sign of zero, and the list returns to the first
    // material, so equality has to hold in both directions.
    const CRenderMaterial* const joining[] = {&untextured, &strayLayer, &negativeZero, &strayLayer, &untextured};
    for (const CRenderMaterial* material : joining)
        batch.addQuad(makeQuad(material, 0.0f));
    batch.addQuad(makeQuad(&fourLayers, 0.0f));
    batch.addQuad(makeQuad(&fourLayersCopy, 0.0f));
    batch.addQuad(makeQuad(&fourLayers, 0.0f));
    // The same object twice still gives two draws, because NaN != NaN makes the material differ
    // from its own copy. A shortcut that compared addresses first would join them.
    batch.addQuad(makeQuad(&notANumber, 0.0f));
    batch.addQuad(makeQuad(&notANumber, 0.0f));
    batch.end();
    ASSERT_EQ(driver->draws.size(), 4u);
    EXPECT_EQ(driver->draws[0].vertexCount, 20u);
    EXPECT_EQ(driver->draws[1].vertexCount, 12u);
    EXPECT_EQ(driver->draws[2].vertexCount, 4u);
    EXPECT_EQ(driver->draws[3].vertexCount, 4u);
}
} // namespace
