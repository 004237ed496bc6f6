/*
 * Loads a scene file text with ten controls and reads the stored values back through the getters.
 * The text is written to a virtual file, an XML reader parses that, and the tree loader uses the
 * node factory to make a node per Type name and fills in its properties. The node types therefore
 * have to be registered before loading. The checks find a control by its position under the root,
 * so the text and the indices must stay in step.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/gui/ButtonNode.h"
#include "engine/gui/CheckBoxNode.h"
#include "engine/gui/EditNode.h"
#include "engine/gui/GuiNodeTypes.h"
#include "engine/gui/ListNode.h"
#include "engine/gui/NineGridSpriteNode.h"
#include "engine/gui/ProgressBarNode.h"
#include "engine/gui/SliderNode.h"
#include "engine/gui/SpawnerNode.h"
#include "engine/gui/TabSceneNode.h"
#include "engine/io/VirtualFile.h"
#include "engine/core/XmlReader.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"

namespace ketra::scene::test
{
namespace
{
// Children are looked up by position, ButtonNode at 0 to BackButtonNode at 9. A control added in
// the middle shifts the later indices, and the expected child count of 10 changes with any
// addition. The last node has no Properties block and must load all the same.
const char* const kControls = R"(<?xml version="1.0"?>
<SceneNode Type="ControlNode">
  <SceneNode Type="ButtonNode"><Properties>
    <string Name="Name" Value="Play"/><stringw Name="Text" Value="menu_play"/><int Name="PressMode" Value="1"/>
  </Properties></SceneNode>
  <SceneNode Type="CheckBoxNode"><Properties><bool Name="IsChecked" Value="true"/></Properties></SceneNode>
  <SceneNode Type="SliderNode"><Properties>
    <float Name="MaxValue" Value="100"/><float Name="Value" Value="500"/><float Name="DeltaValue" Value="2.5"/>
    <int Name="KnobType" Value="2"/>
  </Properties></SceneNode>
  <SceneNode Type="ListNode"><Properties>
    <bool Name="Circular" Value="false"/><int Name="Orientation" Value="3"/><int Name="ItemsCount" Value="4"/>
    <int Name="SelectedItem" Value="2"/>
  </Properties></SceneNode>
  <SceneNode Type="EditNode"><Properties>
    <stringw Name="Text" Value="Ann"/><int Name="MaxTextLength" Value="64"/><string Name="InputMask" Value="AS"/>
  </Properties></SceneNode>
  <SceneNode Type="ProgressBarNode"><Properties><float Name="Value" Value="25"/><int Name="KnobType" Value="1"/></Properties></SceneNode>
  <SceneNode Type="SpawnerNode"><Properties>
    <string Name="ObjTemplate" Value="Bird;Cloud"/><vector2d Name="ObjectsPerSecRange" Value="2;3"/>
    <bool Name="Enabled" Value="false"/>
  </Properties></SceneNode>
  <SceneNode Type="TabSceneNode"><Properties><int Name="TabsCount" Value="2"/><int Name="ActiveTabIndex" Value="1"/></Properties></SceneNode>
  <SceneNode Type="NineGridSpriteNode"><Properties><vector2d Name="TopLeftDelta" Value="4;6"/></Properties></SceneNode>
  <SceneNode Type="BackButtonNode"/>
</SceneNode>
)";

// Gives null both for an index past the end and for a node of another type, so one null check
// covers both. The result is borrowed from the root.
template <class T>
T* childAs(CBaseNode* root, u32 index)
{
    return index < root->getChildCount() ? nodeCast<T>(root->getChild(index)) : nullptr;
}
} // namespace

TEST(GuiSceneFile, ControlsReadTheirPropertiesFromASceneFile)
{
    auto factory = core::adopt(new CNodeFactory());
    registerControlNodeType(factory.get());
    registerGuiNodeTypes(factory.get());
    const std::string text(kControls);
    auto file = core::adopt(new io::CVirtualFile(core::stringw(u"controls.kscn"), 256));
    file->write(text.data(), static_cast<u32>(text.size()));
    // Writing leaves the position at the end of the text; the reader has to start at 0.
    file->seek(0);
    auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    // Only the test's own reference goes; the reader has to keep the file alive or be done with
    // it.
    file.reset();
    ASSERT_NE(reader.get(), nullptr);
    auto root = core::adopt<CBaseNode>(
        loadSceneTree(nullptr, reader.get(), factory.get(), content::SContentRef(), core::stringw(u"controls.kscn")));
    // The tree must stand on its own: reader and factory are released before any value is read.
    reader.reset();
    factory.reset();
    ASSERT_NE(root.get(), nullptr);
    ASSERT_EQ(root->getChildCount(), 10u);

    CButtonNode* button = childAs<CButtonNode>(root.get(), 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getText(), core::stringw(u"menu_play"));
    EXPECT_EQ(button->getPressMode(), 1);
    CCheckBoxNode* box = childAs<CCheckBoxNode>(root.get(), 1);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    CSliderNode* slider = childAs<CSliderNode>(root.get(), 2);
    ASSERT_NE(slider, nullptr);
    // 500 lies above the MaxValue of 100 in the text, so this shows that loading does not clamp.
    EXPECT_EQ(slider->getValue(), 500.0f) << "stored as read";
    EXPECT_EQ(slider->getDeltaValue(), 2.5f);
    EXPECT_EQ(slider->getKnobType(), 2);
    CListNode* list = childAs<CListNode>(root.get(), 3);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isCircular());
    EXPECT_EQ(list->getOrientation(), 3);
    EXPECT_EQ(list->getItemsCount(), 4u);
    EXPECT_EQ(list->getSelectedItem(), 2);
    CEditNode* edit = childAs<CEditNode>(root.get(), 4);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getText(), core::stringw(u"Ann"));
    EXPECT_EQ(edit->getMaxTextLength(), 64);
    // Shows the loaded mask AS at work: it takes letters and white space, so a digit is refused.
    EXPECT_FALSE(edit->acceptsChar(u'7'));
    CProgressBarNode* bar = childAs<CProgressBarNode>(root.get(), 5);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getValue(), 25.0f);
    EXPECT_EQ(bar->getKnobType(), 1);
    CSpawnerNode* spawner = childAs<CSpawnerNode>(root.get(), 6);
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->getObjTemplate(), core::stringc("Bird;Cloud"));
    // A vector is written with a semicolon between its parts, while the same sign in ObjTemplate
    // stays in the string.
    EXPECT_EQ(spawner->getPerSecondRange(), core::vector2df(2.0f, 3.0f));
    EXPECT_FALSE(spawner->isEnabled());
    CTabSceneNode* tabs = childAs<CTabSceneNode>(root.get(), 7);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->getTabsCount(), 2);
    EXPECT_EQ(tabs->getActiveTabIndex(), 1);
    CNineGridSpriteNode* grid = childAs<CNineGridSpriteNode>(root.get(), 8);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getTopLeftDelta(), core::vector2df(4.0f, 6.0f));
    EXPECT_NE(childAs<CBackButtonNode>(root.get(), 9), nullptr);
}
} // namespace ketra::scene::test
