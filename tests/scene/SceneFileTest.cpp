/*
 * Writes small XML scene files into a folder for the test, loads them as node trees and checks the
 * result, often by comparing one text made of the whole tree. SSceneFiles ties the pieces
 * together: its content manager passes a scene request to CSceneFileProcessor, which builds the
 * tree through the node factory, and saving takes the same path backwards. Two small node classes
 * make loading visible: one counts its loaded calls, the other keeps the values it was given. The
 * loaded root comes with a reference the test must release, so results are adopted at once. The
 * tests cover round trips, defaults, files that include themselves, broken input, caching and
 * navigation between scenes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/RefPtr.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/content/PropertyDataContent.h"
#include "engine/scene/ActionAnimator.h"
#include "engine/scene/Animator.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SetPropsAction.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SceneProcessors.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/device/KetraDevice.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/scene/ContentObjectsSupport.h"

using namespace ketra;
using namespace ketra::scene;
using ketra::content::test::CDataFolder;
using ketra::content::test::CTestProcessor;
using ketra::content::test::CTestProcessorsManager;

namespace
{
// A game class that files name in "ClassOverride".
class CGameNode : public CBaseNode
{
    // The name has to match the one SSceneFiles registers with the factory. A node read through
    // ClassOverride is saved with Type="GameNode", and that file can be read again only while the
    // factory knows the name.
    KETRA_NODE_TYPE_IDENTITY(1100, CBaseNode, "GameNode")
public:
    using CBaseNode::CBaseNode;
    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* manager = nullptr) const override
    {
        return cloneNode(*this, parent, manager);
    }
    // Counts instead of setting a flag, so that a second call for the same node would show up as 2
    // where the round-trip test expects 1.
    void onLoaded() override { ++loaded; }
    int loaded = 0;
};

// Keeps every value its file gives beyond the base node's, and writes them
// back.
class CAllValuesNode : public CBaseNode
{
    KETRA_NODE_TYPE_IDENTITY(1101, CBaseNode, "AllValuesNode")
public:
    // The container is made here and adopted, so the load, save and copy methods below can use it
    // without a null check.
    CAllValuesNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* manager)
        : CBaseNode(ref, parent, manager), values(core::adopt(new CPropertyContainer()))
    {
    }
    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* manager = nullptr) const override
    {
        return cloneNode(*this, parent, manager);
    }
    // The base copies its own part first. The values are replaced only if the source is of this
    // class too: the cast gives null for another kind of node, which leaves the present values as
    // they are. Copying a node onto itself skips the replacement as well.
    void copyFrom(const CBaseNode* source, CSceneManager* manager) override
    {
        CBaseNode::copyFrom(source, manager);
        if (auto* other = dynamic_cast<const CAllValuesNode*>(source); other && other != this)
        {
            // The clone gives this node a container of its own, so adding a value to one node
            // later does not add it to the other. adopt takes over the reference the clone comes
            // with.
            values = core::adopt(other->values->clone());
        }
    }
    void saveProperties(CPropertyContainer* container) const override
    {
        // Base properties go in first, then the kept values in index order. That order decides how
        // they stand in the file, and the test of all value types compares the values of two nodes
        // index by index.
        CBaseNode::saveProperties(container);
        for (u32 i = 0; i < values->getCount(); ++i)
            container->add(values->getNameByIndex(i), values->getByIndex(i));
    }
    void loadProperties(const CPropertyContainer* container) override
    {
        CBaseNode::loadProperties(container);
        // No entry is filtered out by name, so the count after a load is the number of values the
        // file lists, 15 for All.kscn. Entries are added to what the node already holds; the
        // container is not cleared first.
        for (u32 i = 0; i < container->getCount(); ++i)
            values->add(container->getNameByIndex(i), container->getByIndex(i));
    }
    core::ref_ptr<CPropertyContainer> values;
};

// Reads and writes scene files as the engine's scene content does.
class CSceneFileProcessor : public content::IContentProcessor
{
public:
    // The factory is kept as a plain pointer without a reference, so it must outlive this
    // processor. SSceneFiles sees to that by declaring the factory before it.
    explicit CSceneFileProcessor(CNodeFactory* factory) : m_factory(factory) {}
    u32 getType() const override { return content::CT_SCENE_NODE; }
    content::IContentObject* load(content::CContentManager* manager, io::IReadFile* file,
                                  const content::SContentRef& ref) override
    {
        // Counted before anything is parsed, so a failed load counts too. A request answered from
        // the content manager's cache does not get here, which is how the template test tells the
        // two apart.
        ++loads;
        auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file));
        // The file's name goes along because names inside a scene are relative to its folder:
        // atlas/Items.xml in scenes/Main.kscn means scenes/atlas/Items.xml. The reader is released
        // on return, while the root is handed on to the caller with its reference.
        CBaseNode* root = loadSceneTree(manager, reader.get(), m_factory, ref, file->getFileName());
        return root;
    }
    bool save(content::CContentManager* manager, content::IContentObject* object, io::IWriteFile* file,
              void*) override
    {
        auto writer = core::adopt<io::IXmlWriter>(io::createXmlWriter(file));
        // The target's name lets content names be written relative to it, so scenes/fonts/Big.kfnt
        // becomes fonts/Big.kfnt in scenes/Copy.kscn.
        const bool saved = saveSceneTree(manager, dynamic_cast<CBaseNode*>(object), writer.get(), file->getFileName());
        return saved;
    }
    // Cache events need no answer here, since this processor keeps no content of its own, only a
    // counter.
    void onCachedContentEvent(CEvent*, content::ContentCacheMap&) override {}

    int loads = 0;

private:
    CNodeFactory* m_factory;
};

CBaseNode* createGameNode(const content::SContentRef& ref)
{
    return new CGameNode(ref, nullptr, nullptr);
}

// Everything one test needs to read and write scenes, built afresh for each test. The constructor
// goes from the bottom up: the factory before the scene processor that uses it, and the file
// system and processors before the content manager that is given both.
struct SSceneFiles
{
    explicit SSceneFiles(const char* name) : folder(name)
    {
        factory = core::adopt(new CNodeFactory());
        factory->registerNodeType(u"GameNode", &createGameNode);
        factory->registerNodeType(u"AllValuesNode", [](const content::SContentRef& ref) -> CBaseNode* {
            return new CAllValuesNode(ref, nullptr, nullptr);
        });
        processors = core::adopt(new CTestProcessorsManager());
        sceneProcessor = core::adopt(new CSceneFileProcessor(factory.get()));
        processors->registerProcessor(sceneProcessor.get());
        // Stands in for the real atlas loader, so the text "atlas" is enough as a file. Its own
        // load counter shows whether a scene's Uses entry was followed.
        atlases = core::adopt(new CTestProcessor(content::CT_ATLAS_COLLECTION, content::CONTENT_SHARED));
        processors->registerProcessor(atlases.get());
        scene::test::registerObjectProcessors(processors.get());
        fileSystem = core::adopt(content::test::makeTestFileSystem());
        manager = core::adopt(new content::CContentManager(nullptr, fileSystem.get(), processors.get()));
    }

    CBaseNode* load(const char* name)
    {
        // Gives null both when the manager returns nothing and when the content is not a node. The
        // raw pointer carries a reference that the caller has to adopt.
        return dynamic_cast<CBaseNode*>(manager->getContent(content::CT_SCENE_NODE, core::stringw(name), false));
    }

    // The written file's text (its characters are all ASCII).
    std::string save(CBaseNode* node, const char* name)
    {
        EXPECT_TRUE(manager->saveContent(content::CT_SCENE_NODE, node, core::stringw(name), nullptr));
        std::string bytes;
        // The file is opened again through the file system, not asked of the content manager, so
        // the text is what was really written.
        if (auto file = core::adopt(fileSystem->createAndOpenFile(core::stringw(name))))
        {
            bytes.resize(static_cast<size_t>(file->getSize()));
            file->read(bytes.data(), static_cast<u32>(bytes.size()));
        }
        std::string text;
        // Each character takes two bytes with the low one first, so every second byte is kept:
        // after the two bytes of the mark, 3C 00 53 00 gives "<S". Testing i + 1 against the size
        // avoids a subtraction that would wrap round for an empty file, and leaves out a lone last
        // byte.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) // after the byte-order mark
            text += bytes[i];
        return text;
    }

    // Declared first and so destroyed last, after the file system and the manager that work on its
    // files.
    CDataFolder folder;
    // Released in the reverse order: the manager first, the factory last.
    core::ref_ptr<CNodeFactory> factory;
    core::ref_ptr<CTestProcessorsManager> processors;
    core::ref_ptr<CTestProcessor> atlases;
    core::ref_ptr<CSceneFileProcessor> sceneProcessor;
    core::ref_ptr<io::IFileSystem> fileSystem;
    core::ref_ptr<content::CContentManager> manager;
};

std::string text(const core::vector3df& v)
{
    // to_string prints six decimals, so 1 reads 1.000000 and a difference such as 0.0000001 does
    // not show. Expected texts have to be written in this form.
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

// Everything a scene file carries about a subtree, as one text.
std::string describe(const CBaseNode* node)
{
    std::string d = std::string(core::stringc(node->getTypeName()).c_str()) + "(" + node->getName().getText().c_str();
    d += " p=" + text(node->getPosition()) + " r=" + text(node->getRotation()) + " s=" + text(node->getScale());
    d += " b=" + text(node->getBoundsRef());
    d += " pv=" + std::to_string(node->getPivotPoint().x) + "," + std::to_string(node->getPivotPoint().y);
    // The colour is printed as a decimal number: 80ff0000 in the file becomes 2164195328, and the
    // default ffffffff becomes 4294967295.
    d += " tint=" + std::to_string(node->getTintColor().color) + " layout=" + std::to_string(node->getLayout());
    d += " def=" + std::string(node->getDefaultState().getText().c_str());
    // One letter for each flag, upper case when set. The main scene switches off visibility and
    // hits and switches on the other three, giving vhCDB; an untouched node gives VHcdb.
    d += std::string(" flags=") + (node->isVisible() ? "V" : "v") + (node->canBeHit() ? "H" : "h") +
         (node->isChildrenClipped() ? "C" : "c") + (node->isDebugDataVisible() ? "D" : "d") +
         (node->getBubbleStateEvents() ? "B" : "b");
    // Only these three names are looked up, so a state under another name would go unnoticed: add
    // it here when a test file uses one. A state without an animator adds nothing to the text.
    for (const char* state : {"Idle", "Blink", "Other"})
        if (const CAnimator* animator = node->getStateAnimator(core::NameId(state)))
        {
            d += std::string(" state ") + state + ">" + animator->getNextState().getText().c_str();
            if (auto* actions = dynamic_cast<const CActionAnimator*>(animator))
                for (u32 i = 0; i < actions->getStartActions().size(); ++i)
                    d += std::string(" start:") + core::stringc(actions->getStartActions()[i]->getTypeName()).c_str();
        }
    // Children are written inside their parent's brackets and in order, so a lost, added, moved or
    // swapped child changes the text.
    for (u32 i = 0; i < node->getChildCount(); ++i)
        d += " " + describe(node->getChild(i));
    return d + ")";
}

const char* const kPart = R"(<?xml version="1.0"?>
<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="part"/></Properties></SceneNode>
)";

// Several entries are there for their edge cases. DefaultState is given twice, and the Idle under
// States wins over Blink. The state Idle is also given twice, and the first, leading to Blink,
// stays. The unregistered type is dropped together with its child, while the unknown ClassOverride
// falls back to BaseNode. Left over are five children: game, part, part, one without a name, and
// last.
const char* const kMain = R"(<?xml version="1.0"?>
<!-- a main scene -->
<SceneNode Type="SceneNode">
  <Uses><AtlasTextureCollection Value="atlas/Items.xml"/></Uses>
  <Properties>
    <string Name="Name" Value="root"/>
    <bool Name="Visible" Value="false"/>
    <vector3d Name="Position" Value="1;2;3"/>
    <vector3d Name="Rotation" Value="0;0;45"/>
    <vector3d Name="Scale" Value="2;2;1"/>
    <vector3d Name="Bounds" Value="1366;768;0"/>
    <vector2d Name="PivotPoint" Value="4;5"/>
    <color Name="TintColor" Value="80ff0000"/>
    <int Name="NodeLayout" Value="305419776"/>
    <string Name="DefaultState" Value="Blink"/>
    <bool Name="CanBeHit" Value="false"/>
    <bool Name="BubbleAnimStateEvents" Value="true"/>
    <bool Name="ChildrenClipped" Value="true"/>
    <bool Name="DebugDataVisible" Value="true"/>
  </Properties>
  <States>
    <Properties><string Name="DefaultState" Value="Idle"/></Properties>
    <State Name="Idle" NextState="Blink"></State>
    <State Name="Blink"><StartAnimator Type="SetProps"><vector3d Name="Position" Value="7;8;9"/></StartAnimator></State>
    <State Name="Idle" NextState="Other"/>
  </States>
  <SceneNode Type="BaseNode" ClassOverride="GameNode">
    <Properties><string Name="Name" Value="game"/></Properties>
    <SceneNode Type="BaseNode"><Properties><string Name="Name" Value="grandchild"/></Properties></SceneNode>
  </SceneNode>
  <SceneNode File="Part.kscn"/>
  <SceneNode File="Part.kscn"/>
  <SceneNode Type="Unregistered">
    <Properties><string Name="Name" Value="lost"/></Properties>
    <SceneNode Type="BaseNode"><Properties><string Name="Name" Value="lostChild"/></Properties></SceneNode>
  </SceneNode>
  <SceneNode Type="BaseNode"/>
  <SceneNode Type="BaseNode" ClassOverride="Missing"><Properties><string Name="Name" Value="last"/></Properties></SceneNode>
</SceneNode>
)";
} // namespace

TEST(SceneFile, ReadsTreeAndWritesItBackAsOneFile)
{
    SSceneFiles f("read-write");
    // States read their actions through the registry's factory.
    getEngineRegistry()->getNodeFactory()->registerActionType(u"SetProps", [] () -> CBaseAction* {
        return new CSetPropsAction();
    });
    f.folder.write("scenes/Main.kscn", kMain);
    f.folder.write("scenes/Part.kscn", kPart);
    f.folder.write("scenes/atlas/Items.xml", "atlas");

    auto root = core::adopt<CBaseNode>(f.load("scenes/Main.kscn"));
    ASSERT_NE(root.get(), nullptr);
    EXPECT_EQ(f.atlases->loads, 1); // resolved against the scene file's folder

    // Nodes that set nothing but a name show the defaults: scale 1, bounds of 100 by 100, white
    // tint, visible and open to hits. Neither lost nor lostChild may appear.
    const std::string expected =
        "SceneNode(root p=1.000000,2.000000,3.000000 r=0.000000,0.000000,45.000000 s=2.000000,2.000000,1.000000 "
        "b=1366.000000,768.000000,0.000000 pv=4.000000,5.000000 tint=2164195328 layout=305419776 def=Idle "
        "flags=vhCDB state Idle>Blink state Blink> start:SetProps "
        "GameNode(game p=0.000000,0.000000,0.000000 r=0.000000,0.000000,0.000000 s=1.000000,1.000000,1.000000 "
        "b=100.000000,100.000000,0.000000 pv=0.000000,0.000000 tint=4294967295 layout=0 def= flags=VHcdb "
        "BaseNode(grandchild p=0.000000,0.000000,0.000000 r=0.000000,0.000000,0.000000 s=1.000000,1.000000,1.000000 "
        "b=100.000000,100.000000,0.000000 pv=0.000000,0.000000 tint=4294967295 layout=0 def= flags=VHcdb)) "
        "BaseNode(part p=0.000000,0.000000,0.000000 r=0.000000,0.000000,0.000000 s=1.000000,1.000000,1.000000 "
        "b=100.000000,100.000000,0.000000 pv=0.000000,0.000000 tint=4294967295 layout=0 def= flags=VHcdb) "
        "BaseNode(part p=0.000000,0.000000,0.000000 r=0.000000,0.000000,0.000000 s=1.000000,1.000000,1.000000 "
        "b=100.000000,100.000000,0.000000 pv=0.000000,0.000000 tint=4294967295 layout=0 def= flags=VHcdb) "
        "BaseNode( p=0.000000,0.000000,0.000000 r=0.000000,0.000000,0.000000 s=1.000000,1.000000,1.000000 "
        "b=100.000000,100.000000,0.000000 pv=0.000000,0.000000 tint=4294967295 layout=0 def= flags=VHcdb) "
        "BaseNode(last p=0.000000,0.000000,0.000000 r=0.000000,0.000000,0.000000 s=1.000000,1.000000,1.000000 "
        "b=100.000000,100.000000,0.000000 pv=0.000000,0.000000 tint=4294967295 layout=0 def= flags=VHcdb))";
    EXPECT_EQ(describe(root.get()), expected);
    // Each "File" reference has nodes of its own; children are read before
    // their parents are told they are loaded.
    ASSERT_EQ(root->getChildCount(), 5u);
    EXPECT_NE(root->getChild(1), root->getChild(2));
    // The cast relies on child 0 being the class named by ClassOverride, not the BaseNode its Type
    // gives.
    EXPECT_EQ(static_cast<CGameNode*>(root->getChild(0))->loaded, 1);
    EXPECT_EQ(root->getChild(0)->getContentManager(), f.manager.get());

    // The written file stands alone. Both Part.kscn references have become plain nodes, the
    // override has become the node's Type, and the Uses list is gone, so it can be saved outside
    // the scenes folder and still load.
    const std::string written = f.save(root.get(), "Written.kscn");
    EXPECT_EQ(written.find("File="), std::string::npos);
    EXPECT_EQ(written.find("ClassOverride"), std::string::npos);
    EXPECT_EQ(written.find("<Uses"), std::string::npos);
    EXPECT_NE(written.find("<SceneNode Type=\"GameNode\">"), std::string::npos);
    EXPECT_NE(written.find("<State Name=\"Idle\" NextState=\"Blink\">"), std::string::npos);
    EXPECT_NE(written.find("<StartAnimator Type=\"SetProps\">"), std::string::npos);

    // Read back it is the same tree, and writing that gives the same file.
    auto again = core::adopt<CBaseNode>(f.load("Written.kscn"));
    ASSERT_NE(again.get(), nullptr);
    EXPECT_EQ(describe(again.get()), expected);
    // Comparing the bytes as well as the trees also catches a change in order or format that
    // describe would not show.
    EXPECT_EQ(f.save(again.get(), "Again.kscn"), written);
}

TEST(SceneFile, DefaultsWriteNoPropertiesAndWrongTypesReadAsZero)
{
    SSceneFiles f("defaults");
    auto node = core::adopt<CBaseNode>(new CBaseNode(content::SContentRef(), nullptr, nullptr));
    // Only values that differ from a new node's are written, so a node left untouched gives an
    // element with neither Properties nor States.
    const std::string written = f.save(node.get(), "Plain.kscn");
    EXPECT_EQ(written.find("Properties"), std::string::npos);
    EXPECT_EQ(written.find("States"), std::string::npos);
    EXPECT_NE(written.find("<SceneNode Type=\"BaseNode\">"), std::string::npos);
    node.reset();

    auto container = core::adopt(new CPropertyContainer());
    // The next three values have the wrong type for their names. A value that is present but of
    // another type is read as zero and does not leave the default in place: the tint becomes 0,
    // not 4294967295, and the text "true" makes the node invisible.
    container->setString("Position", "1;2;3");
    container->setInt("TintColor", 5);
    container->setString("Visible", "true");
    // As a float this is the next number above 1, about 1.00000012, so an exact comparison with
    // the default would write it out.
    container->setVector3d("Scale", core::vector3df(1.0f, 1.0f, 1.0000001f));
    node = core::adopt<CBaseNode>(new CBaseNode(content::SContentRef(), nullptr, nullptr));
    loadBaseNodeProperties(node.get(), container.get());
    EXPECT_EQ(node->getPosition(), core::vector3df(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(node->getTintColor().color, 0u);
    EXPECT_FALSE(node->isVisible());
    // Emptied first, or the entries set above would still be found and the checks on what was
    // saved would prove nothing.
    container->clear();
    saveBaseNodeProperties(node.get(), container.get());
    EXPECT_FALSE(container->contains("Scale")); // within the tolerance of 1
    EXPECT_TRUE(container->contains("Visible"));
    EXPECT_TRUE(container->contains("TintColor"));
    container.reset();
}

TEST(SceneFile, SelfIncludingFilesAreRefused)
{
    SSceneFiles f("self");
    // The reference to the file itself is dropped, but its sibling after it must still be read.
    f.folder.write("Loop.kscn", R"(<SceneNode Type="BaseNode">
  <SceneNode File="Loop.kscn"/>
  <SceneNode Type="BaseNode"><Properties><string Name="Name" Value="kept"/></Properties></SceneNode>
</SceneNode>)");
    // A loop over two files in different folders: A asks for ../b/B.kscn, which asks for
    // ../a/A.kscn. It can be noticed only by comparing resolved names, as neither spelling equals
    // the name first loaded. B stays as A's child and loses only its own reference.
    f.folder.write("a/A.kscn", R"(<SceneNode Type="BaseNode"><SceneNode File="../b/B.kscn"/></SceneNode>)");
    f.folder.write("b/B.kscn", R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="b"/></Properties>
<SceneNode File="../a/A.kscn"/></SceneNode>)");

    // Refusal must not depend on the cache, so both modes are tried, with the cache emptied so
    // that the second pass reads the files again.
    for (bool caching : {true, false})
    {
        f.manager->setCaching(caching);
        f.manager->clearCache();
        auto loop = core::adopt<CBaseNode>(f.load("Loop.kscn"));
        ASSERT_NE(loop.get(), nullptr);
        ASSERT_EQ(loop->getChildCount(), 1u);
        EXPECT_EQ(loop->getChild(0)->getName(), core::NameId("kept"));
        loop.reset();

        auto a = core::adopt<CBaseNode>(f.load("a/A.kscn"));
        ASSERT_NE(a.get(), nullptr);
        ASSERT_EQ(a->getChildCount(), 1u);
        EXPECT_EQ(a->getChild(0)->getName(), core::NameId("b"));
        EXPECT_EQ(a->getChild(0)->getChildCount(), 0u);
    }
}

TEST(SceneFile, BrokenFilesGiveNullOrWhatWasRead)
{
    SSceneFiles f("broken");
    // One broken text, whether a root is expected from it, and how many children that root has.
    // The child count is checked only if a root came back.
    struct SCase
    {
        const char* text;
        bool loads;
        u32 children;
    };
    // Without a usable root element the result is null. Once the root is known, later damage costs
    // only the part concerned: a cut file keeps the nodes begun so far, a missing reference adds
    // no child, and incomplete states are passed over.
    const SCase cases[] = {
        {"", false, 0},
        {"<Other/>", false, 0},
        {"<SceneNode Type=\"Nothing\"></SceneNode>", false, 0},
        {"<SceneNode Type=\"BaseNode\"/>", true, 0},
        {"<SceneNode Type=\"BaseNode\"><SceneNode Type=\"BaseNode\">", true, 1}, // ends inside
        {"<SceneNode Type=\"BaseNode\"><Properties><int Name=\"NodeLayout\"", true, 0},
        {"<SceneNode Type=\"BaseNode\"><SceneNode File=\"Missing.kscn\"/></SceneNode>", true, 0},
        {"<SceneNode Type=\"BaseNode\"><States><State/><State Name=\"A\"/></States></SceneNode>", true, 0},
    };
    // The cases all reuse the name Case.kscn, so a cached result of one could answer for the next.
    f.manager->setCaching(false);
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<SceneNode Type=\"BaseNode\">";
    f.folder.write("Deep.kscn", deep);
    auto node = core::adopt(f.load("Deep.kscn")); // deep nesting is cut, not followed to the end of the stack
    ASSERT_NE(node, nullptr);
    u32 depth = 0;
    // Counts the steps down from the root, so 255 means 256 levels including the root itself, out
    // of the 5000 in the file.
    for (CBaseNode* level = node.get(); level->getChildCount(); level = level->getChild(0))
        ++depth;
    EXPECT_EQ(depth, 255u);
    for (const SCase& c : cases)
    {
        f.folder.write("Case.kscn", c.text);
        auto node = core::adopt(f.load("Case.kscn"));
        EXPECT_EQ(node != nullptr, c.loads) << c.text;
        if (node)
        {
            EXPECT_EQ(node->getChildCount(), c.children) << c.text;
        }
    }
}

TEST(SceneFile, EachLoadBuildsItsOwnTreeFromWhatTheFileHoldsThen)
{
    // The engine's own scene content, read as games read it: each load by a
    // manager of its own, as a program that starts one game after another.
    SSceneFiles f("each-load");
    // A separate set of processors, so that scenes go through the engine's own CSceneNodeProcessor
    // and not the test's. The fixture lends only its folder, file system and factory.
    auto processors = core::adopt(new CTestProcessorsManager());
    auto scenes = core::adopt(new content::CSceneNodeProcessor(f.fileSystem.get(), f.factory.get()));
    processors->registerProcessor(scenes.get());
    // The content manager lives only for this call, and its cache goes with it. Anything carried
    // from one load to the next could therefore sit only in the processor or below it, which
    // outlive the call. The returned node has to stay usable after its manager is gone.
    const auto load = [&](const char* name) {
        auto manager = core::adopt(new content::CContentManager(nullptr, f.fileSystem.get(), processors.get()));
        return core::adopt(dynamic_cast<CBaseNode*>(manager->getContent(content::CT_SCENE_NODE, core::stringw(name), false)));
    };
    const auto named = [](const char* name) {
        return std::string("<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"") + name +
               "\"/></Properties><SceneNode Type=\"BaseNode\"/></SceneNode>";
    };

    f.folder.write("Tree.kscn", named("one"));
    auto first = load("Tree.kscn");
    auto second = load("Tree.kscn");
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->getChildCount(), 1u);
    ASSERT_EQ(second->getChildCount(), 1u);
    EXPECT_NE(first->getChild(0), second->getChild(0));
    // Both the root and the child are renamed, so sharing at either level would show in the second
    // tree or in the third one loaded below.
    first->setName(core::NameId("changed"));
    first->getChild(0)->setName(core::NameId("changed"));
    EXPECT_EQ(describe(second.get()), describe(load("Tree.kscn").get()));
    EXPECT_EQ(std::string(second->getName().getText().c_str()), "one");

    // Rewritten in place with as many bytes: the new content is read.
    f.folder.write("Tree.kscn", named("two"));
    EXPECT_EQ(std::string(load("Tree.kscn")->getName().getText().c_str()), "two");

    // A file cut inside a tag and one without a known node say so and give
    // the same result every time.
    for (const char* broken : {"<SceneNode Type=\"BaseNode\"><SceneNode Type=\"Ba", "<Other"})
    {
        f.folder.write("Broken.kscn", broken);
        std::vector<u32> lines;
        std::vector<std::string> trees;
        // The second round must log as many lines as the first. If a result remembered from the
        // first round were reused, its messages might be missing while the tree still looked
        // right.
        for (int round = 0; round < 2; ++round)
        {
            // The counter keeps running, so only the difference over one load says anything about
            // that load.
            const u32 before = CLogger::getLinesAskedOnThisThread();
            auto node = load("Broken.kscn");
            lines.push_back(CLogger::getLinesAskedOnThisThread() - before);
            trees.push_back(node ? describe(node.get()) : "null");
        }
        EXPECT_GE(lines[0], 1u) << broken;
        EXPECT_EQ(lines[1], lines[0]) << broken;
        EXPECT_EQ(trees[1], trees[0]) << broken;
    }
}

TEST(SceneFile, NavigateToOpensAFreshCopyOfASceneFile)
{
    SSceneFiles f("navigate");
    f.folder.write("scenes/First.kscn", R"(<SceneNode Type="SceneNode"></SceneNode>)");
    f.folder.write("scenes/Next.kscn",
                   R"(<SceneNode Type="SceneNode"><SceneNode Type="BaseNode"></SceneNode></SceneNode>)");
    f.folder.write("scenes/Plain.kscn", R"(<SceneNode Type="BaseNode"></SceneNode>)");
    // The device is made global before any scene is opened, and is taken away again only after the
    // manager and its scenes have been released at the end.
    auto device = core::adopt(new CKetraDevice(SKetraCreationParameters()));
    setGlobalDevice(device.get());
    auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));

    auto loaded = core::adopt(f.load("scenes/First.kscn"));
    CSceneNode* first = dynamic_cast<CSceneNode*>(loaded.get());
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(manager->setScene(first));
    loaded.reset(); // the manager holds the scene from here on

    EXPECT_EQ(first->navigateTo(core::stringw()), nullptr);
    EXPECT_EQ(first->navigateTo(core::stringw(u"scenes/Plain.kscn")), nullptr); // not a scene
    EXPECT_EQ(first->navigateTo(core::stringw(u"scenes/Missing.kscn")), nullptr);
    // The three refused calls, with an empty name, a root that is no scene and a missing file,
    // must leave the current scene in place.
    EXPECT_EQ(manager->getCurrentScene(), first);

    CSceneNode* next = first->navigateTo(core::stringw(u"scenes/Next.kscn"));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(manager->getCurrentScene(), next);
    manager->update(0); // queued events hold their receivers until delivered
    EXPECT_EQ(next->getReferenceCount(), 1); // the manager's
    // Opens the very file the current scene came from. That must still give a new tree, and the
    // scene that was left is remembered as the one it was opened from.
    CSceneNode* again = next->navigateTo(core::stringw(u"scenes/Next.kscn"));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, next);
    EXPECT_NE(again->getChild(0), next->getChild(0));
    EXPECT_EQ(again->getOpenedFrom(), next);
    // First, next and again: scenes that were left stay children of the manager, which keeps the
    // raw pointers used above valid.
    EXPECT_EQ(manager->getChildCount(), 3u);

    manager.reset();
    setGlobalDevice(nullptr);
}

TEST(SceneFile, ValuesOfEveryTypeTravelThroughAFile)
{
    getEngineRegistry(); // its property data factory reads the content values
    SSceneFiles f("all-values");
    f.folder.write("scenes/fonts/Big.kfnt", "font");
    f.folder.write("scenes/sounds/Click.ogg", "sound");
    f.folder.write("scenes/images/walk0001.png", "image");
    f.folder.write("scenes/All.kscn", R"(<SceneNode Type="AllValuesNode"><Properties>
  <int Name="I" Value="-3"/>
  <bool Name="B" Value="true"/>
  <float Name="F" Value="0.5"/>
  <color Name="C" Value="ff00ff00"/>
  <colorf Name="CF" Value="1;0.5;0;1"/>
  <vector2d Name="V2" Value="1;2"/>
  <vector3d Name="V3" Value="1;2;3"/>
  <rect Name="R" Value="1;2;3;4"/>
  <string Name="S" Value="text"/>
  <stringw Name="SW" Value="wide"/>
  <stringwArray Name="SA"><stringw Value="a"/><stringw Value="b"/></stringwArray>
  <properties Name="P"><int Name="Inner" Value="1"/></properties>
  <font Name="Font" Value="fonts/Big.kfnt"/>
  <sound Name="Sound" Value="sounds/Click.ogg"/>
  <atlasTexture Name="Image" Value="images/walk0001.png"/>
</Properties></SceneNode>)");

    auto node = core::adopt(dynamic_cast<CAllValuesNode*>(f.load("scenes/All.kscn")));
    ASSERT_NE(node.get(), nullptr);
    ASSERT_EQ(node->values->getCount(), 15u);
    for (u32 i = 0; i < node->values->getCount(); ++i)
        EXPECT_TRUE(node->values->getByIndex(i)) << node->values->getNameByIndex(i).c_str();
    // propertyCast gives null if the value was read as another type, so this checks the kind of
    // value before the font inside it.
    auto* font = propertyCast<CPropertyDataFont>(node->values->get("Font"));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->getFont(), nullptr);
    EXPECT_EQ(font->getFont()->getContentName(), core::stringw(u"scenes/fonts/Big.kfnt"));

    // Content names are written relative to the file being written.
    const std::string written = f.save(node.get(), "scenes/Copy.kscn");
    // The copy is saved in the same folder as the original, so the relative names come out as they
    // were and lead to the same files when read.
    EXPECT_NE(written.find("Value=\"fonts/Big.kfnt\""), std::string::npos);
    EXPECT_NE(written.find("Value=\"images/walk0001.png\""), std::string::npos);
    auto copy = core::adopt(dynamic_cast<CAllValuesNode*>(f.load("scenes/Copy.kscn")));
    ASSERT_NE(copy.get(), nullptr);
    ASSERT_EQ(copy->values->getCount(), 15u);
    for (u32 i = 0; i < copy->values->getCount(); ++i)
    {
        // Names are compared at the same index, so the order of the values has to survive the trip
        // as well.
        const core::stringc& name = node->values->getNameByIndex(i);
        EXPECT_EQ(copy->values->getNameByIndex(i), name);
        if (name == "P") // compared by identity: check the inner value instead
            EXPECT_EQ(copy->values->getProperties("P")->getInt("Inner"), 1);
        else
            EXPECT_TRUE(copy->values->getByIndex(i)->equals(*node->values->getByIndex(i))) << name.c_str();
    }
}

TEST(SceneFile, OneTemplateCollectionIsSharedByItsLoaders)
{
    SSceneFiles f("templates");
    f.folder.write("scenes/Templates.kscn", R"(<SceneNode Type="TemplateCollectionNode">
  <SceneNode Type="BaseNode"><Properties><string Name="Name" Value="Button"/></Properties></SceneNode>
</SceneNode>)");
    f.folder.write("scenes/Plain.kscn", R"(<SceneNode Type="BaseNode"></SceneNode>)");

    auto first = core::adopt(f.load("scenes/Templates.kscn"));
    ASSERT_NE(dynamic_cast<CTemplateCollectionNode*>(first.get()), nullptr);
    auto second = core::adopt(f.load("scenes/Templates.kscn"));
    EXPECT_EQ(second, first) << "the cached collection itself, not a copy";
    // The second request was answered without reading the file again, which the equal pointers
    // alone already suggest and the counter confirms.
    EXPECT_EQ(f.sceneProcessor->loads, 1);
    EXPECT_NE(static_cast<CTemplateCollectionNode*>(first.get())->findTemplate(core::NameId("Button")), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 3); // the cache's and the two loaders'

    // Other scenes still give every loader its own copy.
    auto plainA = core::adopt(f.load("scenes/Plain.kscn"));
    auto plainB = core::adopt(f.load("scenes/Plain.kscn"));
    ASSERT_NE(plainA, nullptr);
    EXPECT_NE(plainA, plainB);
}
