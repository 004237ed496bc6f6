/*
 * Drives text nodes through their setters, the render list and scene files, and compares the
 * layout, draw calls and saved properties with numbers worked out by hand. Tests that need no
 * content files take a node and an in-memory font from STextFixture, whose glyphs are all 10 by 20
 * pixels, so that positions can be counted off from the letters. Tests of loaded fonts and sprites
 * first write small font, atlas and scene files into a data folder and read them back through a
 * content manager. Nodes, fonts and trees are reference counted: a raw pointer that comes from new
 * or from a loader is adopted at once, and the resets mark where a test gives its share up early.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/content/Dictionary.h"
#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/EventNode.h"
#include "engine/core/RefPtr.h"
#include "engine/core/XmlWriter.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "tests/scene/TextTestSupport.h"

namespace ketra::scene::test
{
namespace
{
using content::test::CDataFolder;
using content::test::SAtlasContent;
using content::test::w;

// A text node over the monospaced font, 100x100.
struct STextFixture
{
    // The node has no parent and no content reference, so nothing but the font set here feeds its
    // layout. Its text is still empty; each test sets its own.
    STextFixture()
    {
        font = core::adopt(makeMonoFont());
        node = core::adopt(new CTextNode(content::SContentRef(), nullptr, nullptr));
        node->setFont(font.get());
    }
    // Declared before the node and therefore destroyed after it: the node lets go of the font
    // while the fixture still holds its own reference.
    core::ref_ptr<CTestFont> font;
    core::ref_ptr<CTextNode> node;
};

// The dictionary-changed node event, which nothing in the engine sends.
class CDictionaryChangedEvent : public CEventNode
{
    KETRA_EVENT_CLASS(44, CEventNode)
};

// A one-page font file: "a" and "b" 10x20 and a space of 5.
void writeFontFiles(SAtlasContent& content, CDataFolder& data)
{
    // The font file names its texture relative to its own folder, so "page.png" in
    // fonts/small.kfnt is this fonts/page.png. Each r lists left, top, right and bottom on the
    // page: "10 0 20 20" is a glyph 10 wide and 20 high, and "20 0 25 20" makes the space 5 wide.
    content.writePng("fonts/page.png", 32, 32, [](s32, s32) { return video::SColor(255, 255, 255, 255); });
    data.write("fonts/small.kfnt", "<Font Type=\"Bitmap\">\n"
                                   "  <Texture Filename=\"page.png\"/>\n"
                                   "  <c c=\"a\" r=\"0 0 10 20\"/>\n"
                                   "  <c c=\"b\" r=\"10 0 20 20\"/>\n"
                                   "  <c c=\" \" r=\"20 0 25 20\"/>\n"
                                   "</Font>\n");
}
} // namespace

TEST(TextNode, TextsPassThroughTheDictionary)
{
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    if (!dictionary)
        GTEST_SKIP() << "the engine registry holds no dictionary";
    // The entry must be there before the text is set, because the translation happens inside
    // setText and its result is kept.
    dictionary->setText("greet", w("hello"));
    STextFixture f;
    f.node->setText(w("%greet%, %nokey%"));
    // getText gives back the raw text with its placeholders, getShownText the translated one. A
    // key the dictionary does not know stays as written, percent signs included.
    EXPECT_EQ(f.node->getText(), w("%greet%, %nokey%"));
    EXPECT_EQ(f.node->getShownText(), w("hello, %nokey%"));
    // The same text again is not translated again.
    dictionary->setText("greet", w("bye"));
    f.node->setText(w("%greet%, %nokey%"));
    EXPECT_EQ(f.node->getShownText(), w("hello, %nokey%"));
    // A text that differs from the last one is translated afresh, so the new entry shows now.
    f.node->setText(w("%greet%"));
    EXPECT_EQ(f.node->getShownText(), w("bye"));
    // The dictionary belongs to the engine registry and outlives this test; without clearing it,
    // "greet" would still be translated in tests that run later in the same process.
    dictionary->clear();
}

TEST(TextNode, DrawsItsGlyphQuadsThroughTheBatch)
{
    auto driver = core::adopt(new content::test::CTextureDriver());
    STextFixture f;
    // The fractions are chosen to fall on either side of a half, so that rounding to the nearest
    // pixel can be told from cutting off: 10.4 becomes 10 and 20.6 becomes 21 in the transform
    // checked below.
    f.node->setPosition(core::vector3df(10.4f, 20.6f, 5.0f));
    f.node->setTintColor(video::SColor(0xC0FFFFFF));
    f.node->setText(w("ab c"));
    RenderList list;
    f.node->collectRenderList(list);
    // The node adds one entry for itself; its z position serves as the entry's depth, although the
    // world transform it draws with carries no depth.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0].depth, 5.0f);
    EXPECT_EQ(list[0].batchKey, 0u);

    const core::rectf clip(0.0f, 0.0f, 60.0f, 40.0f);
    list[0].node->render(driver.get(), const_cast<core::rectf*>(&clip));
    // One batch of the four glyphs, coloured by the refreshed tint.
    ASSERT_EQ(driver->draws.size(), 1u);
    const auto& drawn = driver->draws[0];
    // The space counts as a glyph with a quad of its own: 4 glyphs with 4 vertices and 2 triangles
    // each give 16 vertices and 8 primitives.
    EXPECT_EQ(drawn.vertexCount, 16u);
    EXPECT_EQ(drawn.primitiveCount, 8u);
    EXPECT_EQ(drawn.vertices[0].color, video::SColor(0xC0FFFFFF));
    // Glyphs of one page are drawn in text order.
    EXPECT_EQ(drawn.vertices[4].pos, core::vector3df(9.5f, -0.5f, 0.0f));
    // Vertex 12 opens the fourth quad. Three glyphs of 10 stand before the "c", so it starts at
    // 30, and quads are moved by half a pixel to the left and up: 29.5 and -0.5.
    EXPECT_EQ(drawn.vertices[12].pos, core::vector3df(29.5f, -0.5f, 0.0f));
    EXPECT_EQ(drawn.material.materialType, video::EMT_SPRITE_COLOR_MODULATE);
    EXPECT_EQ(drawn.material.getTexture(0), f.font->getPage(0)->getImageTexture());

    // World transform at whole pixels without depth, identity afterwards.
    ASSERT_EQ(driver->transforms.size(), 2u);
    // Elements 12 to 14 of the matrix are its translation.
    EXPECT_FLOAT_EQ(driver->transforms[0][12], 10.0f);
    EXPECT_FLOAT_EQ(driver->transforms[0][13], 21.0f);
    EXPECT_FLOAT_EQ(driver->transforms[0][14], 0.0f);
    EXPECT_TRUE(driver->transforms[1].isIdentity());
    // Four clip planes in the node's space, switched off again.
    ASSERT_EQ(driver->clipEquations.size(), 4u);
    // Each plane keeps the points where a*x + b*y + c*z + d is not negative. The clip rectangle
    // reaches from 0 to 60 and from 0 to 40 on the screen and the node stands at (10, 21), so in
    // its own space y runs from -21 to 19 and x from -10 to 50. That gives the distances 21, 19,
    // 10 and 50, in the order top, bottom, left, right.
    const f32 expected[4][4] = {{0, 1, 0, 21}, {0, -1, 0, 19}, {1, 0, 0, 10}, {-1, 0, 0, 50}};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(driver->clipEquations[i].index, i);
        EXPECT_TRUE(driver->clipEquations[i].enabled);
        for (u32 k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(driver->clipEquations[i].plane[k], expected[i][k]) << i << "," << k;
    }
    EXPECT_EQ(driver->clipEnables.size(), 4u);

    // Neither new bounds nor the same text again lay the text out anew.
    f.node->setHorizontalAlignment(3);
    // Setting the alignment does lay the text out again. Alignment 3 puts lines at the right edge:
    // 100 wide less the 40 of "ab c" is 60, less the half pixel 59.5.
    EXPECT_FLOAT_EQ(f.node->getLayout().getGlyphQuads()[0].vertices[0].pos.x, 59.5f);
    f.node->setBounds(core::vector3df(200.0f, 100.0f, 0.0f));
    f.node->setText(w("ab c"));
    EXPECT_FLOAT_EQ(f.node->getLayout().getGlyphQuads()[0].vertices[0].pos.x, 59.5f);
    f.node->setText(w("ab cd"));
    // Only the changed text brings the new width into the layout: 200 less the 50 of "ab cd" is
    // 150, less the half pixel 149.5.
    EXPECT_FLOAT_EQ(f.node->getLayout().getGlyphQuads()[0].vertices[0].pos.x, 149.5f);

    // A tint change only recolours the quads.
    f.node->setTintColor(video::SColor(0x40FFFFFF));
    list.clear();
    f.node->collectRenderList(list);
    // The quads are looked at after the render list was collected, the step in which a node brings
    // its quad colours up to date with its tint.
    EXPECT_EQ(f.node->getLayout().getGlyphQuads()[3].vertices[1].color, video::SColor(0x40FFFFFF));
}

TEST(TextNode, RenderEntriesOnlyWithFontTextAndTint)
{
    STextFixture f;
    // The child has its own font and text and keeps them through all cases, so it adds one entry
    // whenever its parent's tint lets it show. The counts below are therefore the parent's own
    // entry plus this one.
    auto child = core::adopt(new CTextNode(content::SContentRef(), f.node.get(), nullptr));
    child->setFont(f.font.get());
    child->setText(w("a"));
    struct SCase
    {
        bool font;
        const char* text;
        u32 alpha;
        u32 entries;
    };
    // With all three in place both nodes are listed (2). Without a font, or with an empty text,
    // only the parent drops out (1). With alpha 0 the child goes as well (0).
    const SCase cases[] = {{true, "x", 255, 2}, {false, "x", 255, 1}, {true, "", 255, 1}, {true, "x", 0, 0}};
    for (const SCase& c : cases)
    {
        f.node->setFont(c.font ? f.font.get() : nullptr);
        f.node->setText(w(c.text));
        f.node->setTintColor(video::SColor(c.alpha, 255, 255, 255));
        RenderList list;
        f.node->collectRenderList(list);
        EXPECT_EQ(list.size(), c.entries) << c.font << c.text << c.alpha;
    }
    // A clear parent tint makes the child clear too; hit tests use the bounds.
    f.node->setTintColor(video::SColor(0xFFFFFFFF));
    f.node->updateAbsoluteTransformationNow();
    // The node stands at the origin and is 100 by 100, so (50, 50) is inside and (150, 50) is not.
    // The transform is updated first because the test works on absolute positions. An invisible
    // node is not hit even inside its bounds.
    EXPECT_TRUE(f.node->hitTest(core::vector2df(50, 50)));
    EXPECT_FALSE(f.node->hitTest(core::vector2df(150, 50)));
    f.node->setVisible(false);
    EXPECT_FALSE(f.node->hitTest(core::vector2df(50, 50)));
}

TEST(TextNode, PropertiesAndSceneFileValues)
{
    STextFixture f;
    f.node->setText(w("ab cd"));
    struct SCase
    {
        const char* name;
        PropertyDataPtr value;
    };
    // "TextHAlign" 5 lays out like left; a float property given an int is 0.
    EXPECT_TRUE(f.node->setPropertyByName("TextHAlign", CPropertyDataInt::create(5)));
    EXPECT_FLOAT_EQ(f.node->getLineLeft(0), 0.0f);
    EXPECT_TRUE(f.node->setPropertyByName("TextVAlign", CPropertyDataInt::create(0)));
    EXPECT_FLOAT_EQ(f.node->getLineTop(0), 0.0f);
    EXPECT_TRUE(f.node->setPropertyByName("FontScale", CPropertyDataInt::create(3)));
    EXPECT_FLOAT_EQ(f.node->getFontScale(), 0.0f);
    // Unlike the float property, the text takes a value of another type in its string form, so the
    // int 42 becomes "42".
    EXPECT_TRUE(f.node->setPropertyByName("Text", CPropertyDataInt::create(42)));
    EXPECT_EQ(f.node->getText(), w("42"));
    EXPECT_TRUE(f.node->setPropertyByName("Kerning", CPropertyDataVector2d::create(core::vector2df(1.0f, 2.0f))));
    EXPECT_EQ(f.node->getKerning(), core::vector2df(1.0f, 2.0f));
    EXPECT_TRUE(f.node->isOfType(2));
    EXPECT_EQ(f.node->getClassName(), w("TextNode"));

    f.node->setFontScale(2.0f);
    f.node->setHorizontalAlignment(3);
    f.node->setWordWrap(true);
    auto saved = core::adopt(new CPropertyContainer());
    f.node->saveProperties(saved.get());
    EXPECT_EQ(saved->getVector2d("Kerning"), core::vector2df(1.0f, 2.0f));
    EXPECT_FLOAT_EQ(saved->getFloat("FontScale"), 2.0f);
    EXPECT_EQ(saved->getInt("TextHAlign"), 3);
    EXPECT_EQ(saved->getInt("TextVAlign"), 0);
    EXPECT_TRUE(saved->getBool("WordWrap"));
    EXPECT_EQ(saved->getStringW("Text"), w("42"));
    // The font is saved as a value of its own type and not as a plain string; as a string it reads
    // as the font's content name.
    ASSERT_NE(propertyCast<CPropertyDataFont>(saved->get("Font")), nullptr);
    EXPECT_EQ(propertyToStringW(saved->get("Font")), w("test.kfnt"));

    auto copy = core::adopt(new CTextNode(content::SContentRef(), nullptr, nullptr));
    auto defaults = core::adopt(new CPropertyContainer());
    copy->saveProperties(defaults.get());
    // A node that was never changed saves no properties at all, so a scene file only needs to
    // carry what differs from the defaults.
    EXPECT_EQ(defaults->getCount(), 0u);
    defaults.reset();
    copy->loadProperties(saved.get());
    EXPECT_EQ(copy->getText(), w("42"));
    EXPECT_EQ(copy->getHorizontalAlignment(), 3);
    EXPECT_TRUE(copy->getWordWrap());
    EXPECT_EQ(copy->getFont(), f.font.get()); // the value holds the font itself
    // The copy and the saved values each hold the font; both are let go before the clone is made.
    copy.reset();
    saved.reset();

    // Clones copy the text settings and share the font.
    auto cloned = core::adopt<CBaseNode>(f.node->clone());
    // clone returns the base type, so the cast also checks that the clone really is a text node.
    CTextNode* clone = nodeCast<CTextNode>(cloned.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getFont(), f.font.get());
    EXPECT_EQ(clone->getText(), w("42"));
    EXPECT_FLOAT_EQ(clone->getFontScale(), 2.0f);
    EXPECT_EQ(clone->getLayout().getLineCount(), f.node->getLayout().getLineCount());
    cloned.reset();

    auto factory = core::adopt(new CNodeFactory());
    // The factory starts without this type; after registration it makes text nodes under the name
    // "TextNode", the same name the class reports and scene files use.
    registerTextNodeType(factory.get());
    auto made = core::adopt<CBaseNode>(factory->createNode(w("TextNode"), content::SContentRef()));
    EXPECT_NE(nodeCast<CTextNode>(made.get()), nullptr);
}

TEST(TextNode, EditingByLineAndColumn)
{
    STextFixture f;
    f.node->setText(w("ab\r\ncd"));
    ASSERT_EQ(f.node->getLayout().getLineCount(), 2u);
    f.node->insertChar(u'x', 1, 0);
    EXPECT_EQ(f.node->getText(), w("ab\r\nxcd"));
    f.node->removeChar(0, 2);
    EXPECT_EQ(f.node->getText(), w("abxcd"));
    f.node->insertChar(u'y', 0, 0);
    // The text is now "yabxcd", 6 characters long. A column equal to the length is still allowed
    // when inserting and appends; 9 lies past it and changes nothing.
    f.node->insertChar(u'z', 0, 6);
    f.node->insertChar(u'!', 0, 9); // past the end: nothing
    EXPECT_EQ(f.node->getText(), w("yabxcdz"));
    f.node->removeChar(0, 7); // at the end: nothing
    f.node->removeChar(5, 0); // lines past the last count as the whole text
    // Counted from 0 in "yabxcdz", column 3 is the "x".
    f.node->removeChar(0, 3);
    EXPECT_EQ(f.node->getText(), w("yabcdz"));
    EXPECT_EQ(f.node->getLayout().getGlyphQuads().size(), 6u);
}

TEST(TextNode, FontsFromTheContentManager)
{
    CDataFolder data("text-font");
    SAtlasContent content;
    writeFontFiles(content, data);
    // The empty name in the content reference means the font name below is given from the data
    // root, and the reference carries the manager that loads it.
    auto node = core::adopt(new CTextNode(content::SContentRef(content.manager.get(), w("")), nullptr, nullptr));
    node->setFontByName(w("fonts/small.kfnt"));
    ASSERT_NE(node->getFont(), nullptr);
    EXPECT_EQ(node->getFontName(), w("fonts/small.kfnt"));
    node->setText(w("ab ba"));
    EXPECT_EQ(node->getLayout().getGlyphQuads().size(), 5u);
    // Two letters, the space and two letters: 10 + 10 + 5 + 10 + 10 = 45. Character 3, the second
    // "b", follows the first 25 pixels, and its rectangle has the same half pixel offset as the
    // quads: 24.5.
    EXPECT_FLOAT_EQ(node->getLineWidth(0), 45.0f);
    EXPECT_FLOAT_EQ(node->getCharRect(0, 3).upperLeft.x, 24.5f);

    // A changed dictionary reloads the font: a new object once the cache
    // let go of the old one.
    auto before = core::share(node->getFont());
    // The node reloads its font and still returns false. The share held in "before" keeps the old
    // font alive meanwhile, so the new one cannot lie at the same address and the comparison of
    // pointers means something.
    EXPECT_FALSE(node->onEvent(core::adopt<CEvent>(new CDictionaryChangedEvent()).get()));
    ASSERT_NE(node->getFont(), nullptr);
    EXPECT_NE(node->getFont(), before.get());
    EXPECT_EQ(node->getLayout().getGlyphQuads().size(), 5u);
    before.reset();

    // With caching off the manager keeps no reference to what it loads, so the node's own is the
    // only one left on the new font.
    content.manager->setCaching(false);
    node->onEvent(core::adopt<CEvent>(new CDictionaryChangedEvent()).get());
    ASSERT_NE(node->getFont(), nullptr);
    EXPECT_EQ(node->getFont()->getReferenceCount(), 1);

    // A name that cannot be loaded does not leave the old font in place: the font becomes null and
    // the quads are dropped with it.
    node->setFontByName(w("fonts/none.kfnt"));
    EXPECT_EQ(node->getFont(), nullptr);
    EXPECT_EQ(node->getLayout().getGlyphQuads().size(), 0u);
}
} // namespace ketra::scene::test

namespace ketra::scene::test
{
TEST(TextNode, SpritesAndTextsFromASceneFile)
{
    CDataFolder data("text-scene");
    SAtlasContent content;
    content.writePng("scenes/fonts/page.png", 32, 32, [](s32, s32) { return video::SColor(255, 255, 255, 255); });
    content.writePng("scenes/art/atlas.png", 64, 64, [](s32, s32) { return video::SColor(255, 0, 0, 0); });
    data.write("scenes/fonts/small.kfnt", "<Font Type=\"Bitmap\"><Texture Filename=\"page.png\"/>"
                                          "<c c=\"a\" r=\"0 0 10 20\"/><c c=\"b\" r=\"10 0 20 20\"/></Font>");
    data.write("scenes/art/atlas.xml", "<AtlasTextureCollection><a f=\"atlas.png\"/>"
                                       "<t n=\"art/hero.png\" r=\"0 0 32 16\"/></AtlasTextureCollection>");
    // Names in the scene are relative to its folder: "art/atlas.xml" is scenes/art/atlas.xml and
    // "fonts/small.kfnt" is scenes/fonts/small.kfnt. The atlas region is named "art/hero.png" from
    // the root, so the scene has to climb out of its folder with "../art/hero.png" to reach it.
    data.write("scenes/test.kscn", "<SceneNode Type=\"BaseNode\">\n"
                                   "  <Uses><AtlasTextureCollection Value=\"art/atlas.xml\"/></Uses>\n"
                                   "  <SceneNode Type=\"SpriteNode\">\n"
                                   "    <Properties>\n"
                                   "      <stringw Name=\"AtlasTexture\" Value=\"../art/hero.png\"/>\n"
                                   "      <int Name=\"FlipX\" Value=\"1\"/>\n"
                                   "      <vector2d Name=\"ImagePivotPoint\" Value=\"16;8\"/>\n"
                                   "    </Properties>\n"
                                   "  </SceneNode>\n"
                                   "  <SceneNode Type=\"TextNode\">\n"
                                   "    <Properties>\n"
                                   "      <stringw Name=\"Font\" Value=\"fonts/small.kfnt\"/>\n"
                                   "      <stringw Name=\"Text\" Value=\"abba\"/>\n"
                                   "      <int Name=\"TextHAlign\" Value=\"2\"/>\n"
                                   "    </Properties>\n"
                                   "  </SceneNode>\n"
                                   "</SceneNode>\n");
    auto factory = core::adopt(new CNodeFactory());
    // Both node types must be registered before the tree is loaded, as the loader makes nodes
    // through this factory by the Type in the file.
    registerSpriteNodeType(factory.get());
    registerTextNodeType(factory.get());
    auto reader = core::adopt<io::IXmlReader>(content.fileSystem->createXMLReader(w("scenes/test.kscn")));
    ASSERT_NE(reader.get(), nullptr);
    auto root = core::adopt<CBaseNode>(loadSceneTree(content.manager.get(), reader.get(), factory.get(),
                                                     content::SContentRef(content.manager.get(), w("scenes/test.kscn")),
                                                     w("scenes/test.kscn")));
    reader.reset();
    ASSERT_NE(root.get(), nullptr);
    ASSERT_EQ(root->getChildCount(), 2u);

    CSpriteNode* sprite = nodeCast<CSpriteNode>(root->getChild(0));
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getAtlasTexture(), nullptr);
    // Region names are names from the data root; the scene names them
    // relative to itself.
    EXPECT_EQ(sprite->getAtlasTexture()->getContentName(), w("art/hero.png"));
    EXPECT_FALSE(sprite->getFlipX()); // an int where a bool belongs reads as false
    EXPECT_EQ(sprite->getImagePivotPoint(), core::vector2df(16.0f, 8.0f));

    CTextNode* text = nodeCast<CTextNode>(root->getChild(1));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getFont(), nullptr);
    EXPECT_EQ(text->getFontName(), w("scenes/fonts/small.kfnt"));
    EXPECT_EQ(text->getLayout().getGlyphQuads().size(), 4u);
    // Alignment 2 centres the line: the four letters take 40 of the 100 pixels, which leaves 30 on
    // each side.
    EXPECT_FLOAT_EQ(text->getLineLeft(0), 30.0f);

    RenderList list;
    root->collectRenderList(list);
    // One entry each for the sprite and the text; the root only groups them and adds none.
    EXPECT_EQ(list.size(), 2u);
}
} // namespace ketra::scene::test

namespace ketra::scene::test
{
// Fonts and atlas textures go back into scene files as "font" and
// "atlasTexture" values named relative to the file, and read back the same.
TEST(TextNode, FontsAndAtlasTexturesRoundTripThroughSceneFiles)
{
    getEngineRegistry(); // knows the "font" and "atlasTexture" value types
    CDataFolder data("text-roundtrip");
    SAtlasContent content;
    content.writePng("fonts/page.png", 32, 32, [](s32, s32) { return video::SColor(255, 255, 255, 255); });
    content.writePng("art/atlas.png", 64, 64, [](s32, s32) { return video::SColor(255, 0, 0, 0); });
    content.writePng("art/whole.png", 8, 8, [](s32, s32) { return video::SColor(255, 0, 0, 0); });
    data.write("fonts/small.kfnt", "<Font Type=\"Bitmap\"><Texture Filename=\"page.png\"/>"
                                   "<c c=\"a\" r=\"0 0 10 20\"/></Font>");
    data.write("art/atlas.xml", "<AtlasTextureCollection><a f=\"atlas.png\"/>"
                                "<t n=\"hero\" r=\"0 0 32 16\"/></AtlasTextureCollection>");
    // The three values cover a region of a loaded atlas, an image file used whole, and a font.
    // "hero" is a region name at the data root, so from the scenes folder it is "../hero".
    data.write("scenes/test.kscn", "<SceneNode Type=\"BaseNode\">\n"
                                   "  <Uses><AtlasTextureCollection Value=\"../art/atlas.xml\"/></Uses>\n"
                                   "  <SceneNode Type=\"SpriteNode\"><Properties>\n"
                                   "    <atlasTexture Name=\"AtlasTexture\" Value=\"../hero\"/>\n"
                                   "  </Properties></SceneNode>\n"
                                   "  <SceneNode Type=\"SpriteNode\"><Properties>\n"
                                   "    <atlasTexture Name=\"AtlasTexture\" Value=\"../art/whole.png\"/>\n"
                                   "  </Properties></SceneNode>\n"
                                   "  <SceneNode Type=\"TextNode\"><Properties>\n"
                                   "    <font Name=\"Font\" Value=\"../fonts/small.kfnt\"/>\n"
                                   "    <stringw Name=\"Text\" Value=\"a\"/>\n"
                                   "  </Properties></SceneNode>\n"
                                   "</SceneNode>\n");
    auto factory = core::adopt(new CNodeFactory());
    registerSpriteNodeType(factory.get());
    registerTextNodeType(factory.get());

    // The caller owns the returned tree and has to adopt it. The reader only lives for the call;
    // the tree does not need it afterwards.
    const auto load = [&](const char* file) -> CBaseNode*
    {
        auto reader = core::adopt<io::IXmlReader>(content.fileSystem->createXMLReader(w(file)));
        if (!reader)
            return nullptr;
        CBaseNode* root = loadSceneTree(content.manager.get(), reader.get(), factory.get(),
                                        content::SContentRef(content.manager.get(), w(file)), w(file));
        return root;
    };
    const auto check = [&](CBaseNode* root) {
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->getChildCount(), 3u);
        CSpriteNode* region = nodeCast<CSpriteNode>(root->getChild(0));
        CSpriteNode* whole = nodeCast<CSpriteNode>(root->getChild(1));
        CTextNode* text = nodeCast<CTextNode>(root->getChild(2));
        ASSERT_TRUE(region && whole && text);
        ASSERT_NE(region->getAtlasTexture(), nullptr);
        EXPECT_EQ(region->getAtlasTexture()->getContentName(), w("hero"));
        ASSERT_NE(whole->getAtlasTexture(), nullptr);
        EXPECT_EQ(whole->getAtlasTexture()->getContentName(), w("art/whole.png"));
        ASSERT_NE(text->getFont(), nullptr);
        EXPECT_EQ(text->getFontName(), w("fonts/small.kfnt"));
    };

    auto root = core::adopt<CBaseNode>(load("scenes/test.kscn"));
    check(root.get());
    // An assertion that fails inside the lambda only leaves the lambda, so the root is tested once
    // more here before it is saved.
    ASSERT_NE(root.get(), nullptr);
    auto writer = core::adopt<io::IXmlWriter>(content.fileSystem->createXMLWriter(w("scenes/saved.kscn")));
    ASSERT_NE(writer.get(), nullptr);
    EXPECT_TRUE(saveSceneTree(content.manager.get(), root.get(), writer.get(), w("scenes/saved.kscn")));
    // Releasing the writer finishes and closes the file; it has to happen before the file is read
    // back below.
    writer.reset();
    root.reset();

    std::ifstream file("scenes/saved.kscn", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string saved;
    // The writer may write 16-bit text: keep the low bytes.
    for (char c : bytes)
        if (c != '\0')
            saved += c;
    EXPECT_NE(saved.find("<atlasTexture Name=\"AtlasTexture\" Value=\"../hero\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<atlasTexture Name=\"AtlasTexture\" Value=\"../art/whole.png\""), std::string::npos)
        << saved;
    EXPECT_NE(saved.find("<font Name=\"Font\" Value=\"../fonts/small.kfnt\""), std::string::npos) << saved;
    // No font may also appear as a string value, the other form the loader accepts for it.
    EXPECT_EQ(saved.find("<stringw Name=\"Font\""), std::string::npos) << saved;

    // Saved in the same folder as the first scene, so the same relative names have to lead to the
    // same content.
    auto again = core::adopt<CBaseNode>(load("scenes/saved.kscn"));
    check(again.get());
    again.reset();
}
} // namespace ketra::scene::test
