/*
 * Checks the nine-quad sprite node against real atlas content written to a temporary data folder,
 * and the factory that creates gui nodes by class name. A fixture writes one image with a plain
 * and a trimmed atlas entry, loads them and owns the node under test. The geometry tests set
 * bounds, borders and image on that node, call the fixture's draw to collect, render and flush,
 * and then read the finished vertices back from the node and the recorded draw calls from the
 * driver. The other tests cover render-list membership and keys, hit testing, properties, loading
 * and cloning.
 */
#include <gtest/gtest.h>

#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/GuiNodeTypes.h"
#include "engine/gui/NineGridSpriteNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/QuadBatch2D.h"
#include "tests/content/AtlasTestSupport.h"
#include "tests/scene/ListedKeyCheck.h"
#include "tests/scene/ChildNode.h"

namespace ketra::scene::test
{
namespace
{
using content::test::CDataFolder;
using content::test::SAtlasContent;
using content::test::w;

// Files must be written before the collection is loaded, and the collection must be loaded before
// atlas() can find an entry, so the constructor's order matters.
struct SNineGridFixture
{
    explicit SNineGridFixture(const char* folder) : data(folder)
    {
        content.writePng("atlas.png", 128, 64, [](s32, s32) { return video::SColor(255, 255, 255, 255); });
        // The r values are edges (left, top, right, bottom), not sizes: "trim" spans x 64 to 96,
        // which is 32 pixels, while a width of 96 would run past the 128 pixel image. b is the
        // margin trimmed off before the image and a the one after it, both as x and y.
        data.write("atlas.xml", "<AtlasTextureCollection><a f=\"atlas.png\"/>"
                                "<t n=\"plain\" r=\"0 0 64 32\"/>"
                                "<t n=\"trim\" r=\"64 0 96 32\" b=\"2 3\" a=\"4 5\"/>"
                                "</AtlasTextureCollection>");
        // The content manager's get hands over a reference, so it is adopted rather than counted
        // again.
        collection = core::adopt(content.get<CAtlasTextureCollection>(content::CT_ATLAS_COLLECTION, "atlas.xml"));
        node =
            core::adopt(new CNineGridSpriteNode(content::SContentRef(content.manager.get(), w("")), nullptr, nullptr));
    }

    SAtlasTexture* atlas(const char* name)
    {
        // This only looks in the cache and loads nothing. The result is a borrowed pointer, and an
        // entry of another class comes back as null through the dynamic_cast.
        return dynamic_cast<SAtlasTexture*>(
            content.manager->findCached(content::CT_ATLAS_TEXTURE, content::SContentRef(nullptr, w(name))));
    }

    // Collects and draws the node and flushes the batch; answers the number
    // of render-list entries.
    u32 draw(CBaseNode* root)
    {
        // Draws recorded earlier are dropped, so that a test can count the draws of this call
        // alone.
        content.driver->draws.clear();
        RenderList list;
        root->collectRenderList(list);
        for (u32 i = 0; i < list.size(); ++i)
            list[i].node->render(content.driver.get());
        // Nodes put their quads into the shared batch, and the last ones reach the recorded draws
        // only on a flush.
        content.driver->getQuadBatch()->flush();
        return list.size();
    }

    // Corner c (0..3) of quad q, before nothing else moved it.
    const video::SVertex& corner(u32 q, u32 c) const { return node->getQuads()[q].vertices[c]; }

    // Members are destroyed in reverse order: the node goes first, then the collection, then the
    // content manager, and the folder last. Keep the declarations in this order, since each one
    // builds on those above it.
    CDataFolder data;
    SAtlasContent content;
    core::ref_ptr<CAtlasTextureCollection> collection;
    core::ref_ptr<CNineGridSpriteNode> node;
};

// The x of the four column edges and y of the four row edges.
void expectGrid(const CNineGridSpriteNode* node, const f32 (&xs)[4], const f32 (&ys)[4])
{
    // Four edges describe three cells per axis, so adjoining quads are held to the same edge value
    // and a gap or overlap between them fails the check.
    for (u32 row = 0; row < 3; ++row)
        for (u32 col = 0; col < 3; ++col)
        {
            SCOPED_TRACE("quad " + std::to_string(row * 3 + col));
            const video::SVertex* v = node->getQuads()[row * 3 + col].vertices;
            EXPECT_FLOAT_EQ(v[0].pos.x, xs[col]);
            EXPECT_FLOAT_EQ(v[0].pos.y, ys[row]);
            EXPECT_FLOAT_EQ(v[1].pos.x, xs[col + 1]);
            EXPECT_FLOAT_EQ(v[1].pos.y, ys[row]);
            EXPECT_FLOAT_EQ(v[2].pos.x, xs[col + 1]);
            EXPECT_FLOAT_EQ(v[2].pos.y, ys[row + 1]);
            EXPECT_FLOAT_EQ(v[3].pos.x, xs[col]);
            EXPECT_FLOAT_EQ(v[3].pos.y, ys[row + 1]);
        }
}
} // namespace

TEST(NineGridSpriteNode, StretchesTheCentreAndKeepsTheCorners)
{
    SNineGridFixture f("ninegrid-draw");
    ASSERT_NE(f.atlas("plain"), nullptr);
    f.node->setBounds(core::vector3df(100.0f, 60.0f, 0.0f));
    f.node->setTintColor(video::SColor(0x80FF8040));
    f.node->setAtlasTexture(f.atlas("plain"));
    ASSERT_EQ(f.draw(f.node.get()), 1u);
    // Drawing rebuilds the quads and clears the dirty flag; the vertices read below are valid only
    // after that.
    EXPECT_FALSE(f.node->isGeometryDirty());
    // The default borders are 10 on each side, so the inner edges lie at 100 - 10 = 90 and 60 - 10
    // = 50.
    expectGrid(f.node.get(), {0.0f, 10.0f, 90.0f, 100.0f}, {0.0f, 10.0f, 50.0f, 60.0f});

    // Texture edges: the borders show exactly their pixels of the image.
    const video::SVertex* centre = f.node->getQuads()[4].vertices;
    EXPECT_FLOAT_EQ(centre[0].uv.x, 10.0f / 128.0f);
    EXPECT_FLOAT_EQ(centre[0].uv.y, 10.0f / 64.0f);
    // The plain image ends at 64 / 128 = 0.5 across and 32 / 64 = 0.5 down, so the far inner edge
    // is 0.5 less ten pixels, each measured against the size of the whole image rather than of the
    // entry.
    EXPECT_FLOAT_EQ(centre[2].uv.x, 0.5f - 10.0f / 128.0f);
    EXPECT_FLOAT_EQ(centre[2].uv.y, 0.5f - 10.0f / 64.0f);
    EXPECT_EQ(f.corner(8, 2).uv, core::vector2df(0.5f, 0.5f));
    EXPECT_EQ(f.corner(0, 0).uv, core::vector2df(0.0f, 0.0f));
    EXPECT_EQ(f.corner(5, 1).color, video::SColor(0x80FF8040));
    EXPECT_EQ(f.corner(5, 1).pos.z, 0.0f);

    // All nine quads went through the batch with the node's material.
    ASSERT_EQ(f.content.driver->draws.size(), 1u);
    const auto& drawn = f.content.driver->draws[0];
    // Nine quads of two triangles each make 18 primitives, and a single draw shows that they were
    // batched together.
    EXPECT_EQ(drawn.primitiveCount, 18u);
    EXPECT_EQ(drawn.material.materialType, video::EMT_SPRITE_COLOR_MODULATE);
    EXPECT_EQ(drawn.material.getTexture(0), f.atlas("plain")->getImageTexture());

    // Placed through the absolute transformation; a tint change recolours
    // the vertices at once.
    f.node->setPosition(core::vector3df(5.0f, 7.0f, 0.0f));
    f.node->setScale(core::vector3df(2.0f, 1.0f, 1.0f));
    f.draw(f.node.get());
    // The vertices hold absolute positions: an x edge becomes 5 + 2 * x, so 10 gives 25 and 90
    // gives 185, while y only moves by 7. The borders are scaled with the node and do not stay 10
    // wide on screen.
    expectGrid(f.node.get(), {5.0f, 25.0f, 185.0f, 205.0f}, {7.0f, 17.0f, 57.0f, 67.0f});
    f.node->setTintColor(video::SColor(0xFF102030));
    f.node->updateAbsoluteTintColor();
    EXPECT_EQ(f.corner(7, 3).color, video::SColor(0xFF102030));
}

TEST(NineGridSpriteNode, NarrowNodesCutTheirBordersAndMarginsShiftTheGrid)
{
    SNineGridFixture f("ninegrid-narrow");
    f.node->setAtlasTexture(f.atlas("plain"));
    struct SCase
    {
        f32 width, height;
        f32 xs[4];
        f32 ys[4];
    };
    // For a width of 12 the borders need 10 + 10 = 20, which is 8 too many. Each border holds half
    // of the sum and gives up 4, leaving 6 and 6, so the middle column has no width. The height of
    // 60 has room enough and keeps its borders of 10, which shows that the axes are handled
    // separately.
    const SCase cases[] = {
        // Overlap 8 taken from both borders in proportion: 6 wide each.
        {12.0f, 60.0f, {0.0f, 6.0f, 6.0f, 12.0f}, {0.0f, 10.0f, 50.0f, 60.0f}},
        // Exactly the border sum: borders unchanged, empty middle.
        {20.0f, 20.0f, {0.0f, 10.0f, 10.0f, 20.0f}, {0.0f, 10.0f, 10.0f, 20.0f}},
    };
    // One node serves all cases, so each new size must also cause the quads to be rebuilt.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.width);
        f.node->setBounds(core::vector3df(c.width, c.height, 0.0f));
        f.draw(f.node.get());
        expectGrid(f.node.get(), c.xs, c.ys);
    }
    // The cut border shows fewer pixels, not a squeezed image.
    f.node->setBounds(core::vector3df(12.0f, 60.0f, 0.0f));
    f.draw(f.node.get());
    // Six units of border show six pixels, at the same scale as an uncut border, whose edge would
    // be at 10 / 128.
    EXPECT_FLOAT_EQ(f.corner(0, 1).uv.x, 6.0f / 128.0f);

    // A trimmed image: the grid starts at the leading margin and the
    // borders lose what was trimmed away.
    f.node->setAtlasTexture(f.atlas("trim"));
    f.node->setBounds(core::vector3df(100.0f, 60.0f, 0.0f));
    f.draw(f.node.get());
    // The margins 2, 3 and 4, 5 move the outer edges to 2 and 100 - 4 = 96 across, and to 3 and 60
    // - 5 = 55 down. The inner edges stay at 10, 90 and 50, so the left border is 8 wide and the
    // right one 6.
    expectGrid(f.node.get(), {2.0f, 10.0f, 90.0f, 96.0f}, {3.0f, 10.0f, 50.0f, 55.0f});
}

// The numbers compared here are render-list entries, not draw calls: two nodes with the same image
// count as two even if the batch joins them.
TEST(NineGridSpriteNode, DrawsNothingWithoutImageOrAlphaButChildrenStillDo)
{
    SNineGridFixture f("ninegrid-empty");
    CNineGridSpriteNode* child = makeChild<CNineGridSpriteNode>(f.node.get());
    child->setAtlasTexture(f.atlas("plain"));
    EXPECT_EQ(f.draw(f.node.get()), 1u) << "only the child";

    f.node->setAtlasTexture(f.atlas("plain"));
    EXPECT_EQ(f.draw(f.node.get()), 2u);
    f.node->setTintColor(video::SColor(0x00FFFFFF));
    EXPECT_EQ(f.draw(f.node.get()), 0u) << "the child inherits the clear tint";
    // The tint is made opaque again before the node is hidden, so that the next zero can come only
    // from the visibility flag. Hiding the parent removes the child too.
    f.node->setTintColor(video::SColor(0xFFFFFFFF));
    f.node->setVisible(false);
    EXPECT_EQ(f.draw(f.node.get()), 0u);
    f.node->setVisible(true);
    f.node->setAtlasTexture(nullptr);
    EXPECT_EQ(f.node->getAtlasTexture(), nullptr);
    // Clearing the atlas must also clear the material, or the node would keep a pointer to an
    // image it no longer uses.
    EXPECT_EQ(f.node->getMaterial().getTexture(0), nullptr);
    EXPECT_EQ(f.draw(f.node.get()), 1u);
}

// The render list is keyed by image, so every way of changing the atlas has to move the node to
// the matching key: the setter, a change to none, the property and a clone.
TEST(NineGridSpriteNode, ListsItselfUnderTheImageTextureOfItsCurrentAtlas)
{
    SNineGridFixture f("ninegrid-keys");
    f.content.writePng("tile.png", 32, 32, [](s32, s32) { return video::SColor(255, 0, 0, 255); });
    auto tile = core::adopt<SAtlasTexture>(f.content.get<SAtlasTexture>(content::CT_ATLAS_TEXTURE, "tile.png"));
    ASSERT_NE(tile.get(), nullptr);
    // Without two different images the second step would leave the key as it was and prove
    // nothing.
    ASSERT_NE(tile->getImageTexture(), f.atlas("plain")->getImageTexture());
    struct SStep
    {
        const char* what;
        SAtlasTexture* atlas;
        bool asProperty;
    };
    // The steps build on each other, as each starts from the key left by the one before. The last
    // one goes from no atlas to "trim", which the clone check below relies on.
    const SStep steps[] = {{"set", f.atlas("plain"), false},
                           {"set from another image", tile.get(), false},
                           {"set to none", nullptr, false},
                           {"property", f.atlas("trim"), true}};
    f32 x = 0.0f;
    for (const SStep& step : steps)
    {
        if (step.asProperty)
            f.node->setPropertyByName("AtlasTexture", CPropertyDataAtlasTexture::create(step.atlas));
        else
            f.node->setAtlasTexture(step.atlas);
        expectListedUnderAtlasKey(*f.node, step.atlas, x, step.what);
    }
    expectCloneListedUnderAtlasKey(*f.node, f.atlas("trim"));
}

TEST(NineGridSpriteNode, HitNeedsATintAlphaOfAtLeast21)
{
    SNineGridFixture f("ninegrid-hit");
    f.node->setBounds(core::vector3df(100.0f, 60.0f, 0.0f));
    // Nothing is drawn in this test, so the absolute transformation that hitTest works with has to
    // be brought up to date by hand.
    f.node->updateAbsoluteTransformationNow();
    const core::vector2df inside(50.0f, 30.0f);
    EXPECT_TRUE(f.node->hitTest(inside)) << "hit by bounds, without an image";
    EXPECT_FALSE(f.node->hitTest(core::vector2df(150.0f, 30.0f)));
    // The limit is inclusive: alpha 20 misses and 21 hits at the same point. No draw comes
    // between, so a new tint must count for the very next hit test.
    f.node->setTintColor(video::SColor(20, 255, 255, 255));
    EXPECT_FALSE(f.node->hitTest(inside));
    f.node->setTintColor(video::SColor(21, 255, 255, 255));
    EXPECT_TRUE(f.node->hitTest(inside));
    f.node->setCanBeHit(false);
    EXPECT_FALSE(f.node->hitTest(inside));
}

// The parts of this test share one node and depend on their order: the delta loop expects no atlas
// to be set, and the loading check uses the bottom right delta left by the last case of the loop.
TEST(NineGridSpriteNode, PropertiesSavingLoadingAndCopies)
{
    SNineGridFixture f("ninegrid-props");
    CNineGridSpriteNode* node = f.node.get();
    EXPECT_EQ(node->getTopLeftDelta(), core::vector2df(10.0f, 10.0f));

    // "Reset" reads false and ignores writes; a delta of another type is (0, 0).
    EXPECT_TRUE(node->setPropertyByName("Reset", CPropertyDataBool::create(true)));
    EXPECT_FALSE(propertyCast<CPropertyDataBool>(node->getPropertyByName("Reset"))->value);
    EXPECT_TRUE(node->setPropertyByName("TopLeftDelta", CPropertyDataInt::create(3)));
    EXPECT_EQ(node->getTopLeftDelta(), core::vector2df(0.0f, 0.0f));
    EXPECT_TRUE(node->setPropertyByName("AtlasTexture", CPropertyDataAtlasTexture::create(f.atlas("plain"))));
    EXPECT_EQ(node->getAtlasTexture(), f.atlas("plain"));
    EXPECT_TRUE(node->setPropertyByName("AtlasTexture", CPropertyDataString::create("plain")));
    EXPECT_EQ(node->getAtlasTexture(), nullptr) << "a value of another type sets none";

    // Deltas within 0.000001 of the default are not written.
    struct SCase
    {
        core::vector2df delta;
        bool written;
    };
    // As a float, 10.0000005 becomes the next value above 10, about 0.00000095 away, which is
    // still inside the tolerance. The last case shows that one differing component is enough to
    // write the pair.
    const SCase cases[] = {{{10.0f, 10.0f}, false}, {{10.0000005f, 10.0f}, false}, {{10.1f, 10.0f}, true},
                           {{10.0f, 4.0f}, true}};
    for (const SCase& c : cases)
    {
        node->setTopLeftDelta(c.delta);
        node->setBottomRightDelta(c.delta);
        // Each case gets a new container, since a key saved by an earlier case would otherwise
        // still be found.
        CPropertyContainer saved(nullptr);
        node->saveProperties(&saved);
        EXPECT_EQ(saved.contains("TopLeftDelta"), c.written) << c.delta.x << " " << c.delta.y;
        EXPECT_EQ(saved.contains("BottomRightDelta"), c.written);
        EXPECT_FALSE(saved.contains("AtlasTexture"));
    }

    node->setAtlasTexture(f.atlas("trim"));
    node->setTopLeftDelta(core::vector2df(4.0f, 6.0f));
    CPropertyContainer saved(nullptr);
    node->saveProperties(&saved);
    ASSERT_TRUE(saved.contains("AtlasTexture"));

    // The new node gets an empty content reference, so the atlas must be found through what was
    // saved.
    auto loaded = core::adopt(new CNineGridSpriteNode(content::SContentRef(), nullptr, nullptr));
    loaded->loadProperties(&saved);
    EXPECT_EQ(loaded->getAtlasTexture(), f.atlas("trim"));
    EXPECT_EQ(loaded->getTopLeftDelta(), core::vector2df(4.0f, 6.0f));
    // This is the (10, 4) of the last loop case; only the top left delta was set again since.
    EXPECT_EQ(loaded->getBottomRightDelta(), core::vector2df(10.0f, 4.0f));
    EXPECT_TRUE(loaded->isGeometryDirty());
    loaded.reset();

    // A clone made without a parent belongs to the caller, hence the adopt.
    auto copy = core::adopt<CBaseNode>(node->clone());
    CNineGridSpriteNode* grid = nodeCast<CNineGridSpriteNode>(copy.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getAtlasTexture(), f.atlas("trim"));
    EXPECT_EQ(grid->getTopLeftDelta(), core::vector2df(4.0f, 6.0f));
    // Type 0 is accepted besides the node's own id, which is 4 in the factory table below; an
    // unrelated id such as 3 is not.
    EXPECT_TRUE(grid->isOfType(0));
    EXPECT_FALSE(grid->isOfType(3));
}

TEST(GuiNodeTypes, FactoryCreatesEveryRegisteredClass)
{
    CNodeFactory* factory = getEngineRegistry()->getNodeFactory();
    // The types go into the factory of the engine registry, not into one local to this test.
    registerGuiNodeTypes(factory);
    struct SCase
    {
        const c16* name;
        s32 typeId;
    };
    // Name and id are a fixed pair: the node created under a name must report that same name and
    // the id listed here.
    const SCase cases[] = {{u"NineGridSpriteNode", 4}, {u"ButtonNode", 9}, {u"BackButtonNode", 10},
                           {u"CheckBoxNode", 11}, {u"ProgressBarNode", 16},
                           {u"SliderNode", 17}, {u"ListNode", 14}, {u"EditNode", 12},
                           {u"TabSceneNode", 8}, {u"SpawnerNode", 20}};
    for (const SCase& c : cases)
    {
        auto node = core::adopt<CBaseNode>(factory->createNode(core::stringw(c.name), content::SContentRef()));
        ASSERT_NE(node.get(), nullptr);
        EXPECT_EQ(node->getTypeId(), c.typeId);
        EXPECT_EQ(node->getClassName(), core::stringw(c.name));
    }
}
} // namespace ketra::scene::test
