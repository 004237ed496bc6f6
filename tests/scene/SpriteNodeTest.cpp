/*
 * Checks how a sprite node turns a rectangle of an atlas page into vertices, draws, hit answers
 * and saved settings. The fixture writes the pictures and the atlas description, loads them, and
 * hands each test a sprite with no atlas texture yet. Collecting the render list brings the
 * sprite's quad up to date, rendering the entries passes the quads to the driver's batch, and
 * flushing that batch yields the recorded draws that the tests compare with the quads. A test that
 * changes a setting therefore collects again, or rebuilds the quad itself, before it reads the
 * corners. Expected positions are absolute, and texture coordinates are fractions of the whole
 * 128x64 page.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SpriteNode.h"
#include "engine/video/ImageTexture.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/Texture.h"
#include "tests/content/AtlasTestSupport.h"
#include "tests/scene/ListedKeyCheck.h"

namespace ketra::scene::test
{
namespace
{
using content::test::CDataFolder;
using content::test::SAtlasContent;
using content::test::w;

// Alpha of the atlas picture (128x64): the "hero" region (0,0)-(64,32) is
// opaque on its left half and clear on its right half; "edge" (64,0)-(72,8)
// has alpha 21 on its left half and 20 on its right half.
video::SColor atlasPixel(s32 x, s32 y)
{
    // Pixels outside both regions keep alpha 0. The order of the tests matters: the second branch
    // sees x from 64 up in the top eight rows, because smaller x there has already been taken by
    // the first.
    u32 alpha = 0;
    if (x < 64 && y < 32)
        alpha = x < 32 ? 255 : 0;
    else if (x < 72 && y < 8)
        alpha = x < 68 ? 21 : 20;
    return video::SColor(alpha, 255, 255, 255);
}

struct SSpriteFixture
{
    // The files must be written before the collection is loaded from them at the end of this
    // constructor.
    explicit SSpriteFixture(const char* folder) : data(folder)
    {
        content.writePng("atlas.png", 128, 64, atlasPixel);
        content.writePng("tile.png", 64, 64, [](s32, s32) { return video::SColor(255, 0, 0, 255); });
        // In each entry r gives left, top, right and bottom in page pixels, b the empty margin
        // before the image and a the margin after it. For "hero" the frame is 2+64+4 = 70 wide and
        // 3+32+5 = 40 high. "plain" and "edge" have no margins, so frame and image are the same
        // there.
        data.write("atlas.xml", "<AtlasTextureCollection><a f=\"atlas.png\"/>"
                                "<t n=\"hero\" r=\"0 0 64 32\" b=\"2 3\" a=\"4 5\"/>"
                                "<t n=\"flip\" r=\"0 0 64 32\" b=\"2 0\" a=\"6 0\"/>"
                                "<t n=\"plain\" r=\"0 0 64 32\"/>"
                                "<t n=\"edge\" r=\"64 0 72 8\"/>"
                                "</AtlasTextureCollection>");
        collection = core::adopt(content.get<CAtlasTextureCollection>(content::CT_ATLAS_COLLECTION, "atlas.xml"));
        sprite = core::adopt(new CSpriteNode(content::SContentRef(content.manager.get(), w("")), nullptr, nullptr));
    }

    // Finds a region by name among the loaded textures. The answer is null when nothing is found
    // or the content is of another type, and the caller gets no reference of its own to drop.
    SAtlasTexture* atlas(const char* name)
    {
        return dynamic_cast<SAtlasTexture*>(
            content.manager->findCached(content::CT_ATLAS_TEXTURE, content::SContentRef(nullptr, w(name))));
    }
    // Collects and draws the sprite; answers how many entries it added.
    u32 draw()
    {
        // The list starts empty on each call, so its size counts just this walk. The driver's
        // record of draws is not cleared here: a test that draws several times looks at the last
        // record or clears the list first.
        RenderList list;
        sprite->collectRenderList(list);
        for (u32 i = 0; i < list.size(); ++i)
            list[i].node->render(content.driver.get());
        // What the batch still holds goes out, as at the end of a frame.
        content.driver->getQuadBatch()->flush();
        return list.size();
    }
    const video::SVertex& vertex(u32 index) const { return sprite->getQuad()[index]; }

    // The order of these members matters: the folder exists before the content, and on destruction
    // the sprite and the collection let go of their textures before the content manager and driver
    // go.
    CDataFolder data;
    SAtlasContent content;
    core::ref_ptr<CAtlasTextureCollection> collection;
    core::ref_ptr<CSpriteNode> sprite;
};

// Compares the quad clockwise from the top left corner, with y growing downwards. The z of the
// vertices is expected to be 1 whatever the depth of the node; the first test places its sprite at
// z 3 and still passes through here.
void expectCorners(const CSpriteNode* sprite, f32 x0, f32 y0, f32 x1, f32 y1)
{
    const video::SVertex* q = sprite->getQuad();
    EXPECT_EQ(q[0].pos, core::vector3df(x0, y0, 1.0f));
    EXPECT_EQ(q[1].pos, core::vector3df(x1, y0, 1.0f));
    EXPECT_EQ(q[2].pos, core::vector3df(x1, y1, 1.0f));
    EXPECT_EQ(q[3].pos, core::vector3df(x0, y1, 1.0f));
}

// Takes the coordinates in the same corner order as the positions. For a flipped sprite the left
// value is the greater one, since the corners stay where they are and the picture turns over
// inside them.
void expectCoordinates(const CSpriteNode* sprite, f32 uLeft, f32 vTop, f32 uRight, f32 vBottom)
{
    const video::SVertex* q = sprite->getQuad();
    EXPECT_EQ(q[0].uv, core::vector2df(uLeft, vTop));
    EXPECT_EQ(q[1].uv, core::vector2df(uRight, vTop));
    EXPECT_EQ(q[2].uv, core::vector2df(uRight, vBottom));
    EXPECT_EQ(q[3].uv, core::vector2df(uLeft, vBottom));
}
} // namespace

TEST(SpriteNode, DrawsItsAtlasRectangleAsOneQuad)
{
    SSpriteFixture f("sprite-draw");
    ASSERT_NE(f.atlas("hero"), nullptr);
    f.sprite->setPosition(core::vector3df(10.0f, 20.0f, 3.0f));
    f.sprite->setTintColor(video::SColor(0x80FF8040));
    f.sprite->setAtlasTexture(f.atlas("hero"));
    ASSERT_EQ(f.draw(), 1u);

    // The bounds follow the whole frame: 64x32 plus the margins.
    EXPECT_EQ(f.sprite->getBoundsRef(), core::vector3df(70.0f, 40.0f, 0.0f));
    // Position plus leading margin gives the first corner: 10+2 = 12 and 20+3 = 23. The image's
    // own 64x32 gives the opposite one: 76 and 55.
    expectCorners(f.sprite.get(), 12.0f, 23.0f, 76.0f, 55.0f);
    expectCoordinates(f.sprite.get(), 0.0f, 0.0f, 0.5f, 0.5f);
    ASSERT_EQ(f.content.driver->draws.size(), 1u);
    const auto& drawn = f.content.driver->draws[0];
    EXPECT_EQ(drawn.vertexCount, 4u);
    EXPECT_EQ(drawn.primitiveCount, 2u);
    EXPECT_EQ(drawn.primitiveType, u32(video::EPT_TRIANGLES));
    // The same two triangles as a fan around the first corner.
    EXPECT_EQ(drawn.indices, (std::vector<u16>{0, 1, 2, 0, 2, 3}));
    // The vertices reach the driver unchanged, already in absolute coordinates.
    for (u32 v = 0; v < 4; ++v)
        EXPECT_EQ(drawn.vertices[v], f.vertex(v)) << "vertex " << v;
    EXPECT_EQ(drawn.vertices[2].color, video::SColor(0x80FF8040));
    EXPECT_EQ(drawn.material.materialType, video::EMT_SPRITE_COLOR_MODULATE);
    EXPECT_EQ(drawn.material.getTexture(0), f.atlas("hero")->getImageTexture());
    EXPECT_EQ(drawn.material.layers[0].textureWrap, video::ETC_CLAMP);

    // The image pivot point of the frame sits at the node's origin.
    f.sprite->setImagePivotPoint(core::vector2df(35.0f, 20.0f));
    // The pivot (35,20) is the centre of the 70x40 frame, margins included. The left edge becomes
    // 10-35+2 = -23 and the top 20-20+3 = 3.
    f.draw();
    expectCorners(f.sprite.get(), -23.0f, 3.0f, 41.0f, 35.0f);

    // Natural size keeps the bounds; a scaled parent scales the quad.
    auto parent = core::adopt(new CBaseNode(content::SContentRef(), nullptr, nullptr));
    parent->setScale(core::vector3df(2.0f, 2.0f, 1.0f));
    parent->addChild(f.sprite.get());
    f.sprite->setImagePivotPoint(core::vector2df(0.0f, 0.0f));
    // With no stretching the image keeps its 64 pixels even though the bounds set next are 10
    // wide, and those bounds are not replaced by the frame's size as they were at the start of the
    // test.
    f.sprite->setImageStretchX(CSpriteNode::STRETCH_NONE);
    f.sprite->setBounds(core::vector3df(10.0f, 40.0f, 0.0f));
    RenderList list;
    // The walk starts at the parent, so the sprite's position and margins are both doubled:
    // (10+2)*2 = 24 and (20+3)*2 = 46. The size becomes 128x64, which ends the quad at 152 and
    // 110.
    parent->collectRenderList(list);
    EXPECT_EQ(f.sprite->getBoundsRef().x, 10.0f);
    expectCorners(f.sprite.get(), 24.0f, 46.0f, 152.0f, 110.0f);
}

TEST(SpriteNode, SpritesInARowShareDrawsAndKeepTheirOrder)
{
    // Two sprites of one page, one of them blended additively, then the
    // first page again: three runs, drawn in the order of the sprites.
    SSpriteFixture f("sprite-runs");
    auto root = core::adopt(new CBaseNode(content::SContentRef(), nullptr, nullptr));
    struct SCase
    {
        const char* atlas;
        bool additive;
    };
    // All four regions lie on the same page, so the blending alone splits the runs. The last
    // sprite has the settings of the first two but must not join their draw, as it would then be
    // drawn before the additive one.
    const SCase sprites[] = {{"hero", false}, {"plain", false}, {"edge", true}, {"hero", false}};
    std::vector<core::ref_ptr<CSpriteNode>> nodes;
    for (const SCase& c : sprites)
    {
        nodes.push_back(core::adopt(new CSpriteNode(content::SContentRef(), root.get(), nullptr)));
        nodes.back()->setAtlasTexture(f.atlas(c.atlas));
        nodes.back()->setAdditiveBlending(c.additive);
        // The size is read after the push, so the sprites stand at 100, 200, 300 and 400. The
        // first and the last show the same region, and their position is what tells their vertices
        // apart.
        nodes.back()->setPosition(core::vector3df(static_cast<f32>(100 * nodes.size()), 0.0f, 0.0f));
    }
    RenderList list;
    root->collectRenderList(list);
    ASSERT_EQ(list.size(), 4u);
    for (u32 i = 0; i < list.size(); ++i)
        list[i].node->render(f.content.driver.get());
    f.content.driver->getQuadBatch()->flush();

    const auto& draws = f.content.driver->draws;
    ASSERT_EQ(draws.size(), 3u);
    const u32 runs[3][2] = {{0, 2}, {2, 1}, {3, 1}}; // first sprite, sprites in the run
    for (u32 d = 0; d < 3; ++d)
    {
        // This has to hold before the loops below index the vertices, so a wrong count ends the
        // test here.
        ASSERT_EQ(draws[d].vertexCount, 4 * runs[d][1]) << "draw " << d;
        EXPECT_EQ(draws[d].primitiveCount, 2 * runs[d][1]) << "draw " << d;
        EXPECT_EQ(draws[d].material, nodes[runs[d][0]]->getMaterial()) << "draw " << d;
        // The quads of a run lie one after another, four vertices each: corner v of the run's
        // sprite s is vertex 4*s+v.
        for (u32 s = 0; s < runs[d][1]; ++s)
            for (u32 v = 0; v < 4; ++v)
                EXPECT_EQ(draws[d].vertices[4 * s + v], nodes[runs[d][0] + s]->getQuad()[v]) << "draw " << d;
    }
}

TEST(SpriteNode, StretchClipWrapAndFlips)
{
    SSpriteFixture f("sprite-stretch");
    // Flipped, the trailing margin comes first: the frame stays in place.
    f.sprite->setAtlasTexture(f.atlas("flip"));
    f.draw();
    // The frame is 2+64+6 = 72 wide. Unflipped, the image covers 2 to 66 and leaves 6 at the end.
    expectCorners(f.sprite.get(), 2.0f, 0.0f, 66.0f, 32.0f);
    f.sprite->setFlipX(true);
    f.sprite->setFlipY(true);
    // Rebuilds the quad directly, without a walk. The margins have changed sides, so the image
    // covers 6 to 70 and leaves 2 at the end, still inside the same 72.
    f.sprite->rebuildQuad();
    expectCorners(f.sprite.get(), 6.0f, 0.0f, 70.0f, 32.0f);
    expectCoordinates(f.sprite.get(), 0.5f, 0.5f, 0.0f, 0.0f);

    // Clipped to bounds narrower than the image: the left part shows.
    f.sprite->setFlipX(false);
    f.sprite->setFlipY(false);
    f.sprite->setAtlasTexture(f.atlas("hero"));
    f.sprite->setImageStretchX(CSpriteNode::STRETCH_CLIP_TO_BOUNDS);
    f.sprite->setImageStretchY(CSpriteNode::STRETCH_CLIP_TO_BOUNDS);
    f.sprite->setBounds(core::vector3df(34.0f, 20.0f, 0.0f));
    f.draw();
    // The image starts at its margin (2,3) and is cut at the bounds (34,20), which leaves 32x17
    // pixels. The coordinates shrink with it, to 32/128 = 0.25 and 17/64, so the picture is cut
    // and not squeezed.
    expectCorners(f.sprite.get(), 2.0f, 3.0f, 34.0f, 20.0f);
    expectCoordinates(f.sprite.get(), 0.0f, 0.0f, 0.25f, 17.0f / 64.0f);
    // Moved left by its pivot, it is cut on both sides: pixels 16 to 56.
    f.sprite->setAtlasTexture(f.atlas("plain"));
    f.sprite->setImagePivotPoint(core::vector2df(16.0f, 0.0f));
    f.sprite->setBounds(core::vector3df(40.0f, 32.0f, 0.0f));
    f.draw();
    // The pivot puts the 64 pixel image at -16 to 48. Bounds of 0 to 40 take 16 pixels off its
    // left and 8 off its right, and the coordinates move at both ends to match.
    expectCorners(f.sprite.get(), 0.0f, 0.0f, 40.0f, 32.0f);
    expectCoordinates(f.sprite.get(), 16.0f / 128, 0.0f, 56.0f / 128, 0.5f);
    f.sprite->setImagePivotPoint(core::vector2df(0.0f, 0.0f));
    f.sprite->setAtlasTexture(f.atlas("hero"));

    // Stretched over the bounds; a repeating whole texture tiles instead.
    f.sprite->setImageStretchX(CSpriteNode::STRETCH_TO_BOUNDS);
    f.sprite->setImageStretchY(CSpriteNode::STRETCH_TO_BOUNDS);
    f.sprite->setBounds(core::vector3df(200.0f, 100.0f, 0.0f));
    f.draw();
    // The margins keep their pixel size while the image takes up the rest: 200-4 = 196 and 100-5 =
    // 95.
    expectCorners(f.sprite.get(), 2.0f, 3.0f, 196.0f, 95.0f);
    expectCoordinates(f.sprite.get(), 0.0f, 0.0f, 0.5f, 0.5f);

    auto tile = core::adopt<SAtlasTexture>(f.content.get<SAtlasTexture>(content::CT_ATLAS_TEXTURE, "tile.png"));
    ASSERT_NE(tile.get(), nullptr);
    f.sprite->setWrapType(video::ETC_REPEAT);
    f.sprite->setAtlasTexture(tile.get());
    // The test gives up its own reference before drawing, so the draw depends on the texture being
    // held elsewhere.
    tile.reset();
    f.draw();
    expectCorners(f.sprite.get(), 0.0f, 0.0f, 200.0f, 100.0f);
    // The 64x64 tile repeats 200/64 = 3.125 times across and 100/64 = 1.5625 times down.
    // Coordinates above 1 need the repeating wrap type, which is why the draw's material is
    // checked as well.
    expectCoordinates(f.sprite.get(), 0.0f, 0.0f, 200.0f / 64.0f, 100.0f / 64.0f);
    EXPECT_EQ(f.content.driver->draws.back().material.layers[0].textureWrap, video::ETC_REPEAT);
}

// A bar shortened through its bounds with its end kept: the image's last
// pixels (half its height wide, or half the width shown) end the bounds,
// drawn as a second quad right after the first; unclipped, one quad.
TEST(SpriteNode, AClippedSpriteKeepsItsImagesEndAtTheEndOfItsBounds)
{
    SSpriteFixture f("sprite-keep-end");
    f.sprite->setAtlasTexture(f.atlas("plain"));
    f.sprite->setImageStretchX(CSpriteNode::STRETCH_CLIP_KEEP_END);
    struct SCase
    {
        f32 width;
        f32 cut; // where the image's end begins
    };
    // The end is the smaller of half the height, 16, and half the width shown. For 40 that is 16,
    // so it begins at 24; for 20 it is 10, so it begins at 10.
    for (const SCase c : {SCase{40.0f, 24.0f}, SCase{20.0f, 10.0f}})
    {
        SCOPED_TRACE(c.width);
        f.sprite->setBounds(core::vector3df(c.width, 32.0f, 0.0f));
        // Without this the first record would still be the draw of the previous width.
        f.content.driver->draws.clear();
        f.draw();
        expectCorners(f.sprite.get(), 0.0f, 0.0f, c.cut, 32.0f);
        expectCoordinates(f.sprite.get(), 0.0f, 0.0f, c.cut / 128, 0.5f);
        const video::SVertex* end = f.sprite->getEndQuad();
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end[0].pos, core::vector3df(c.cut, 0.0f, 1.0f));
        EXPECT_EQ(end[2].pos, core::vector3df(c.width, 32.0f, 1.0f));
        // The end shows the last pixels of the 64 wide image. At width 40 it starts at pixel 64-16
        // = 48, at width 20 at pixel 54; the pixels between the cut and that point are left out.
        EXPECT_FLOAT_EQ(end[0].uv.x, (64.0f - (c.width - c.cut)) / 128);
        EXPECT_EQ(end[2].uv, core::vector2df(0.5f, 0.5f));
        const auto& draws = f.content.driver->draws;
        ASSERT_EQ(draws.size(), 1u);
        // Both quads go out in one draw, the end in vertices 4 to 7.
        ASSERT_EQ(draws[0].vertexCount, 8u);
        for (u32 v = 0; v < 4; ++v)
            EXPECT_EQ(draws[0].vertices[4 + v], end[v]);
    }
    // Bounds wider than the image cut nothing: the image stays 64 wide and there is no end quad.
    f.sprite->setBounds(core::vector3df(100.0f, 32.0f, 0.0f));
    f.draw();
    expectCorners(f.sprite.get(), 0.0f, 0.0f, 64.0f, 32.0f);
    EXPECT_EQ(f.sprite->getEndQuad(), nullptr);
}

TEST(SpriteNode, HitTestsFollowThePixelsAlpha)
{
    SSpriteFixture f("sprite-hit");
    f.sprite->setPosition(core::vector3df(100.0f, 100.0f, 0.0f));
    f.sprite->setAtlasTexture(f.atlas("plain"));
    // Brings the quad to the new position before the points are tested against it.
    f.draw();
    struct SCase
    {
        f32 x;
        f32 y;
        bool hit;
    };
    // The quad covers 100 to 164 across and 100 to 132 down. 131.9 still falls on the last opaque
    // column, 132.5 on the first clear one; 163 is inside the quad but clear. The points at 99.5
    // across and 132.5 down miss the rectangle itself.
    const SCase plain[] = {{100, 100, true}, {131.9f, 131.9f, true}, {132.5f, 110, false},
                           {99.5f, 110, false}, {110, 132.5f, false}, {163, 110, false}};
    for (const SCase& c : plain)
        EXPECT_EQ(f.sprite->hitTest(core::vector2df(c.x, c.y)), c.hit) << c.x << "," << c.y;

    // Flipped and centred on its pivot: the opaque half is now the right one.
    f.sprite->setImagePivotPoint(core::vector2df(32.0f, 16.0f));
    f.sprite->setFlipX(true);
    f.draw();
    // The quad now covers 68 to 132 across and 84 to 116 down, with the opaque half from 100 on.
    // So 99 and 70 fall on clear pixels, and 83 lies above the quad.
    const SCase flipped[] = {{101, 100, true}, {131, 115, true}, {99, 100, false}, {70, 100, false},
                             {101, 83, false}};
    for (const SCase& c : flipped)
        EXPECT_EQ(f.sprite->hitTest(core::vector2df(c.x, c.y)), c.hit) << "flipped " << c.x << "," << c.y;

    // The tint must be more than 20 opaque, and pixels too.
    f.sprite->setFlipX(false);
    f.sprite->setImagePivotPoint(core::vector2df(0.0f, 0.0f));
    f.sprite->setAtlasTexture(f.atlas("edge"));
    f.draw();
    // The hit test follows a new tint at once, without a walk in between. At (101,101) the pixel
    // has alpha 21 and passes, so the tint of 20 is what refuses the hit.
    f.sprite->setTintColor(video::SColor(20, 255, 255, 255));
    EXPECT_FALSE(f.sprite->hitTest(core::vector2df(101, 101)));
    EXPECT_EQ(f.draw(), 1u); // drawn all the same
    f.sprite->setTintColor(video::SColor(21, 255, 255, 255));
    EXPECT_TRUE(f.sprite->hitTest(core::vector2df(101, 101)));
    // Six pixels into the 8x8 region the alpha is 20, one too few.
    EXPECT_FALSE(f.sprite->hitTest(core::vector2df(106, 101)));
    f.sprite->setCanBeHit(false);
    EXPECT_FALSE(f.sprite->hitTest(core::vector2df(101, 101)));
    f.sprite->setCanBeHit(true);

    // Without a kept image the rectangle decides.
    f.atlas("edge")->getImageTexture()->getTexture()->dropImage();
    // The same point missed above because of its pixel; with no pixels to ask it hits. 109 stays
    // outside, as the region ends at 108.
    EXPECT_TRUE(f.sprite->hitTest(core::vector2df(106, 101)));
    EXPECT_FALSE(f.sprite->hitTest(core::vector2df(109, 101)));
}

TEST(SpriteNode, PaddedTextureKeepsTheImagesSize)
{
    // A 100x50 picture in a 128x64 texture; the region is its middle half,
    // opaque on its left half.
    CDataFolder data("sprite-padded");
    SAtlasContent content;
    // Set before the picture is loaded, so that its texture is created with the padded size.
    content.driver->padTextures = true;
    content.writePng("odd.png", 100, 50,
                     [](s32 x, s32) { return video::SColor(x < 50 ? 255 : 0, 255, 255, 255); });
    data.write("odd.xml", "<AtlasTextureCollection><a f=\"odd.png\"/><t n=\"part\" r=\"25 0 75 50\"/>"
                          "</AtlasTextureCollection>");
    auto collection = core::adopt<CAtlasTextureCollection>(
        content.get<CAtlasTextureCollection>(content::CT_ATLAS_COLLECTION, "odd.xml"));
    ASSERT_NE(collection.get(), nullptr);
    auto sprite = core::adopt(new CSpriteNode(content::SContentRef(content.manager.get(), w("")), nullptr, nullptr));
    sprite->setAtlasTexture(collection->getAtlasTextures()[0].get());
    RenderList list;
    sprite->collectRenderList(list);
    EXPECT_EQ(sprite->getBoundsRef(), core::vector3df(50.0f, 50.0f, 0.0f));
    expectCorners(sprite.get(), 0.0f, 0.0f, 50.0f, 50.0f);
    // Coordinates are divided by the size of the texture, 128x64, while the bounds above come from
    // the region's size in the picture.
    expectCoordinates(sprite.get(), 25.0f / 128, 0.0f, 75.0f / 128, 50.0f / 64);
    // The region starts at picture column 25, so 24 reads column 49, the last opaque one, and 26
    // reads column 51, a clear one.
    EXPECT_TRUE(sprite->hitTest(core::vector2df(24.0f, 10.0f)));
    EXPECT_FALSE(sprite->hitTest(core::vector2df(26.0f, 10.0f)));
}

TEST(SpriteNode, ListsItselfUnderTheImageTextureOfItsCurrentAtlas)
{
    // Every way the atlas texture changes, seen by a still sprite's walk and
    // by a moved one's.
    SSpriteFixture f("sprite-keys");
    auto tile = core::adopt<SAtlasTexture>(f.content.get<SAtlasTexture>(content::CT_ATLAS_TEXTURE, "tile.png"));
    ASSERT_NE(tile.get(), nullptr);
    // The steps below prove something only if the two pictures have different image textures,
    // since the key comes from that texture.
    ASSERT_NE(tile->getImageTexture(), f.atlas("plain")->getImageTexture());
    auto other = core::adopt(new CSpriteNode(content::SContentRef(f.content.manager.get(), w("")), nullptr, nullptr));
    other->setAtlasTexture(f.atlas("plain"));
    auto saved = core::adopt(new CPropertyContainer(f.content.manager.get()));
    other->saveProperties(saved.get());
    // Changed after the save, so the saved values name "plain" while the node itself shows the
    // tile. Loading and copying then lead to different atlas textures.
    other->setAtlasTexture(tile.get());

    struct SStep
    {
        const char* what;
        std::function<void()> change;
        SAtlasTexture* atlas;
    };
    // Each step leads to a different image texture than the step before, or to none, so a key left
    // over from the previous step would be noticed. The expected atlas textures are looked up
    // while this array is built; the changes run later, in the loop.
    const SStep steps[] = {
        {"set", [&] { f.sprite->setAtlasTexture(f.atlas("hero")); }, f.atlas("hero")},
        {"set from another image", [&] { f.sprite->setAtlasTexture(tile.get()); }, tile.get()},
        {"set to none", [&] { f.sprite->setAtlasTexture(nullptr); }, nullptr},
        {"loaded", [&] { f.sprite->loadProperties(saved.get()); }, f.atlas("plain")},
        {"copied", [&] { f.sprite->copyFrom(other.get(), nullptr); }, tile.get()},
        {"property",
         [&] { f.sprite->setPropertyByName("AtlasTexture", CPropertyDataAtlasTexture::create(f.atlas("edge"))); },
         f.atlas("edge")},
    };
    f32 x = 0.0f;
    for (const SStep& step : steps)
    {
        step.change();
        expectListedUnderAtlasKey(*f.sprite, step.atlas, x, step.what);
    }
    expectCloneListedUnderAtlasKey(*f.sprite, f.atlas("edge"));
}

TEST(SpriteNode, DrawsWhileItsImageHasADriverTexture)
{
    // An atlas texture without an image texture draws nothing; one whose
    // image texture has let go of its driver texture draws nothing until it
    // has one again.  Seen by a still sprite's walk and by a moved one's,
    // whose quad follows the move whenever it draws.
    SSpriteFixture f("sprite-imageless");
    SAtlasTexture* hero = f.atlas("hero");
    ASSERT_NE(hero, nullptr);
    SImageTexture* image = hero->getImageTexture();
    ASSERT_NE(image, nullptr);
    // This reference keeps the driver texture alive after the image texture releases it, so a
    // later step can put the same one back.
    const auto driverTexture = core::share(image->getTexture());
    ASSERT_NE(driverTexture.get(), nullptr);
    auto bare = core::adopt(new SAtlasTexture(content::SContentRef(nullptr, w("bare")), nullptr,
                                              core::rectf(0.0f, 0.0f, 1.0f, 1.0f), core::vector2df(),
                                              core::vector2df()));
    struct SStep
    {
        const char* what;
        std::function<void()> change;
        bool draws;
    };
    const SStep steps[] = {
        {"new", [] {}, false},
        {"atlas without an image", [&] { f.sprite->setAtlasTexture(bare.get()); }, false},
        {"atlas with an image", [&] { f.sprite->setAtlasTexture(hero); }, true},
        {"image without its texture", [&] { image->releaseTexture(); }, false},
        {"image with its texture again", [&] { image->setTexture(driverTexture.get()); }, true},
        {"atlas without an image again", [&] { f.sprite->setAtlasTexture(bare.get()); }, false},
    };
    f32 x = 0.0f;
    bool placed = false;
    f32 offset = 0.0f;
    for (const SStep& step : steps)
    {
        step.change();
        for (int pass = 0; pass < 2; ++pass)
        {
            // The second pass moves the sprite by 1, also in steps where it draws nothing. A quad
            // could therefore be out of date by the time drawing resumes.
            if (pass == 1)
                f.sprite->setPosition(core::vector3df(x += 1.0f, 0.0f, 0.0f));
            RenderList list;
            f.sprite->collectRenderList(list);
            ASSERT_EQ(list.size(), step.draws ? 1u : 0u) << step.what << ", pass " << pass;
            if (!step.draws || pass == 0)
                continue;
            // The distance from the node to its left edge must be the same in both drawing steps.
            // They are read at x 3 and x 5, with "hero" starting 2 further right: 5-3 and 7-5. A
            // quad kept from the first would give 5-5 = 0.
            const f32 left = f.sprite->getQuad()[0].pos.x - x;
            if (placed)
            {
                EXPECT_EQ(left, offset) << step.what;
            }
            placed = true;
            offset = left;
        }
    }
    // Guards against a run in which no step reached the quad, which would pass without comparing
    // anything.
    EXPECT_TRUE(placed);
}

TEST(SpriteNode, RenderEntriesAndSettings)
{
    SSpriteFixture f("sprite-settings");
    // No atlas texture: neither drawn nor hit, children still collected.
    auto child = core::adopt(new CSpriteNode(content::SContentRef(), f.sprite.get(), nullptr));
    child->setAtlasTexture(f.atlas("plain"));
    child->setDepth(4.0f);
    f.sprite->setDepth(2.0f);
    RenderList list;
    f.sprite->collectRenderList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].node, child.get());
    // Depths add up along the tree: 2 of the parent and 4 of the child.
    EXPECT_FLOAT_EQ(list[0].depth, 6.0f);
    // The key is the address of the image texture cut to 32 bits, so sprites of one page get equal
    // keys.
    EXPECT_EQ(list[0].batchKey, static_cast<u32>(reinterpret_cast<uintptr_t>(f.atlas("plain")->getImageTexture())));
    EXPECT_FALSE(f.sprite->hitTest(core::vector2df(1, 1)));

    f.sprite->setAtlasTexture(f.atlas("plain"));
    // A clear tint hides the sprite and, through the tint chain, its child.
    f.sprite->setTintColor(video::SColor(0, 255, 255, 255));
    // Collecting appends to the list, so the child's earlier entry has to go first.
    list.clear();
    f.sprite->collectRenderList(list);
    EXPECT_EQ(list.size(), 0u);
    child.reset();

    struct SCase
    {
        s32 value;
        s32 blend;
        s32 type;
    };
    // A known value is kept, while 7 and -1 end as 0. The 1 comes first so that the 7 has
    // something to change back.
    const SCase blends[] = {{1, 1, video::EMT_SPRITE_COLOR_ADD}, {7, 0, video::EMT_SPRITE_COLOR_MODULATE},
                            {-1, 0, video::EMT_SPRITE_COLOR_MODULATE}};
    for (const SCase& c : blends)
    {
        EXPECT_TRUE(f.sprite->setPropertyByName("BlendType", CPropertyDataInt::create(c.value)));
        EXPECT_EQ(f.sprite->getBlendType(), c.blend) << c.value;
        EXPECT_EQ(f.sprite->getMaterial().materialType, c.type) << c.value;
    }
    f.sprite->setWrapType(9);
    f.sprite->setWrapType(-1);
    EXPECT_EQ(f.sprite->getWrapType(), video::ETC_CLAMP);
    // 0x13 is 16+3, and just the 3 remains. The vertical setting is untouched and shows its
    // default, 2.
    f.sprite->setPropertyByName("ImageStretchX", CPropertyDataInt::create(0x13));
    EXPECT_EQ(f.sprite->getImageStretchX(), 3);
    EXPECT_EQ(f.sprite->getImageStretchY(), 2);
    EXPECT_EQ(f.sprite->isOfType(3), true);
    EXPECT_EQ(f.sprite->isOfType(0), true);
    EXPECT_EQ(f.sprite->getTypeName(), w("SpriteNode"));

    // Scene-file values: only what differs from the defaults, read back
    // into a copy.
    f.sprite->setFlipY(true);
    f.sprite->setAdditiveBlending(true);
    f.sprite->setImagePivotPoint(core::vector2df(1.0f, 2.0f));
    auto saved = core::adopt(new CPropertyContainer(f.content.manager.get()));
    f.sprite->saveProperties(saved.get());
    EXPECT_EQ(saved->getInt("ImageStretchX"), 3);
    // These three still have their default values and are left out, while the changed ones are
    // written.
    EXPECT_FALSE(saved->contains("ImageStretchY"));
    EXPECT_FALSE(saved->contains("WrapType"));
    EXPECT_FALSE(saved->contains("FlipX"));
    EXPECT_TRUE(saved->getBool("FlipY"));
    ASSERT_NE(propertyCast<CPropertyDataAtlasTexture>(saved->get("AtlasTexture")), nullptr);
    // The atlas texture is saved as a typed value, and as text it reads as the region's name.
    EXPECT_EQ(propertyToStringW(saved->get("AtlasTexture")), w("plain"));
    saved->setString("WrapType", "x"); // a value of another type reads as 0
    auto copy = core::adopt(new CSpriteNode(content::SContentRef(f.content.manager.get(), w("")), nullptr, nullptr));
    copy->loadProperties(saved.get());
    EXPECT_EQ(copy->getAtlasTexture(), f.atlas("plain"));
    EXPECT_EQ(copy->getImageStretchX(), 3);
    EXPECT_TRUE(copy->getFlipY());
    EXPECT_TRUE(copy->getAdditiveBlending());
    EXPECT_EQ(copy->getImagePivotPoint(), core::vector2df(1.0f, 2.0f));
    // The wrap type of the saved sprite was clamp, so repeat here comes from the text value being
    // read as 0.
    EXPECT_EQ(copy->getWrapType(), video::ETC_REPEAT);
    // Additive blending is kept apart from the blend type: the copy has it switched on while its
    // blend type is 0.
    EXPECT_EQ(copy->getBlendType(), 0);
    saved.reset();
    copy.reset();

    // Clones carry the sprite's own settings.
    auto cloned = core::adopt<CBaseNode>(f.sprite->clone());
    CSpriteNode* clone = nodeCast<CSpriteNode>(cloned.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getAtlasTexture(), f.atlas("plain"));
    EXPECT_TRUE(clone->getFlipY());
    EXPECT_EQ(clone->getImagePivotPoint(), core::vector2df(1.0f, 2.0f));
    cloned.reset();

    auto factory = core::adopt(new CNodeFactory());
    // The factory must know the type before it is asked for a node by that name.
    registerSpriteNodeType(factory.get());
    auto made = core::adopt<CBaseNode>(factory->createNode(w("SpriteNode"), content::SContentRef()));
    EXPECT_NE(nodeCast<CSpriteNode>(made.get()), nullptr);
}
} // namespace ketra::scene::test
