/*
 * Exercises push buttons through templates, stored properties, copies and backward scene
 * navigation. A button keeps its caption and image itself and hands them to the parts of whichever
 * template is instantiated, so the tests change values before, between and after instantiations
 * and compare the parts with the button. Reference counts show who still holds an atlas or a
 * replaced part. The last test builds its own device, scene manager and two scenes, because the
 * press there has to travel from the button through its scene to the manager.
 */
#include <gtest/gtest.h>

#include "engine/content/AtlasTexture.h"
#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "tests/gui/GuiTestSupport.h"

namespace ketra::scene::test
{
namespace
{
// Templates "Btn" (a face, a "Text" text node and an "Image" sprite) and
// "Odd" (a face and a "Text" that is a sprite node).
CTemplateCollectionNode* makeButtonTemplates()
{
    CTemplateCollectionNode* templates = new CTemplateCollectionNode(content::SContentRef(), nullptr, nullptr);
    CFaceNode* btn = new CFaceNode(templates, "Btn", 80.0f, 40.0f);
    new CFaceNode(btn, "Face", 80.0f, 40.0f);
    auto text = core::adopt(new CTextNode(content::SContentRef(), btn, nullptr));
    text->setName(core::NameId("Text"));
    // The parent given to the constructor keeps the node alive, so the creating reference can go
    // once the name is set.
    text.reset();
    auto image = core::adopt(new CSpriteNode(content::SContentRef(), btn, nullptr));
    image->setName(core::NameId("Image"));
    image.reset();

    CFaceNode* odd = new CFaceNode(templates, "Odd", 80.0f, 40.0f);
    new CFaceNode(odd, "Face", 80.0f, 40.0f);
    // Right name but wrong class: a lookup by name alone would find this node, so it shows that
    // the button also checks the type.
    auto wrong = core::adopt(new CSpriteNode(content::SContentRef(), odd, nullptr));
    wrong->setName(core::NameId("Text"));
    return templates;
}

// The caller receives the creating reference and has to adopt it.
SAtlasTexture* makeAtlas()
{
    return new SAtlasTexture(content::SContentRef(), nullptr, core::rectf(), core::vector2df(), core::vector2df());
}

using Buttons = GuiFixture;
} // namespace

TEST_F(Buttons, CaptionAndImageReachTheTemplatePartsWhenTheyExist)
{
    useTemplates(makeButtonTemplates());
    auto atlas = core::adopt<SAtlasTexture>(makeAtlas());

    // Set before the template exists: only stored, shown once instantiated.
    CButtonNode* button = new CButtonNode(content::SContentRef(), nullptr, nullptr);
    button->setText(u"Play");
    button->setImage(atlas.get());
    // One reference is the test's own and the other is the button's, taken although there is no
    // image part yet.
    EXPECT_EQ(atlas->getReferenceCount(), 2);
    EXPECT_EQ(button->getTextPart(), nullptr);
    add(button, "Play");
    // Choosing the name instantiates the template at once, which is when the stored caption and
    // image reach the new parts.
    button->setTemplateName(core::NameId("Btn"));
    ASSERT_NE(button->getTextPart(), nullptr);
    ASSERT_NE(button->getImagePart(), nullptr);
    EXPECT_EQ(button->getTextPart()->getText(), core::stringw(u"Play"));
    EXPECT_EQ(button->getImagePart()->getAtlasTexture(), atlas);
    button->setText(u"Again");
    EXPECT_EQ(button->getTextPart()->getText(), core::stringw(u"Again"));

    // Re-instantiating binds the new parts and gives them the current values.
    auto oldPart = core::share(button->getTextPart());
    // Forgets the events recorded so far, so that the count below covers only the second
    // instantiation.
    panel->types.clear();
    useTemplates(makeButtonTemplates());
    EXPECT_EQ(panel->count(43), 1u);
    ASSERT_NE(button->getTextPart(), nullptr);
    EXPECT_NE(button->getTextPart(), oldPart.get());
    EXPECT_EQ(button->getTextPart()->getText(), core::stringw(u"Again"));
    EXPECT_EQ(button->getImagePart()->getAtlasTexture(), atlas);
    // Only the reference taken above remains, so neither the button nor the old template instance
    // still holds the part.
    EXPECT_EQ(oldPart->getReferenceCount(), 1) << "the previous part is released";
    oldPart.reset();

    // A "Text" of the wrong class binds nothing; the button still presses.
    button->setTemplateName(core::NameId("Odd"));
    EXPECT_EQ(button->getTextPart(), nullptr);
    // "Odd" has no "Image" child, so the part bound from "Btn" must be dropped rather than kept
    // from the previous template.
    EXPECT_EQ(button->getImagePart(), nullptr);
    button->setText(u"Hidden");
    panel->types.clear();
    EXPECT_TRUE(pointer<CEventInputMouseLeftDown>(button, 120, 120));
    pointer<CEventInputMouseLeftUp>(button, 120, 120);
    EXPECT_EQ(panel->count(67), 1u);

    // Clearing the image gives up the button's reference; a count of 1 also shows that no part of
    // an earlier template still holds the atlas.
    button->setImage(nullptr);
    EXPECT_EQ(atlas->getReferenceCount(), 1);
}

TEST_F(Buttons, PropertiesSceneFileFormAndCopies)
{
    useTemplates(makeButtonTemplates());
    auto atlas = core::adopt<SAtlasTexture>(makeAtlas());
    CButtonNode* button = add(new CButtonNode(content::SContentRef(), nullptr, nullptr), "B");

    CPropertyContainer empty(nullptr);
    button->saveProperties(&empty);
    EXPECT_FALSE(empty.contains("Text")) << "an empty caption is not written";
    EXPECT_FALSE(empty.contains("Image"));

    EXPECT_TRUE(button->setPropertyByName("Text", CPropertyDataInt::create(42)));
    EXPECT_EQ(button->getText(), core::stringw(u"42")) << "any value as wide text";
    EXPECT_TRUE(button->setPropertyByName("Image", CPropertyDataAtlasTexture::create(atlas.get())));
    EXPECT_EQ(button->getImage(), atlas.get());
    // The setter still returns true for a value of the wrong type, but it clears the atlas set
    // just before instead of leaving it in place.
    EXPECT_TRUE(button->setPropertyByName("Image", CPropertyDataString::create("x")));
    EXPECT_EQ(button->getImage(), nullptr) << "another type counts as none";

    button->setImage(atlas.get());
    button->setText(u"Menu");
    CPropertyContainer saved(nullptr);
    button->saveProperties(&saved);
    EXPECT_EQ(saved.getStringW("Text"), core::stringw(u"Menu"));
    ASSERT_TRUE(saved.contains("Image"));

    // This button has no parent and no template, so the values read back come from its own fields
    // and not from any part.
    auto loaded = core::adopt(new CButtonNode(content::SContentRef(), nullptr, nullptr));
    loaded->loadProperties(&saved);
    EXPECT_EQ(loaded->getText(), core::stringw(u"Menu"));
    EXPECT_EQ(loaded->getImage(), atlas.get());
    loaded.reset();

    // The copy is made from a button with live template parts, so caption and image must survive
    // cloning in that state too.
    button->setTemplateName(core::NameId("Btn"));
    CButtonNode* copy = nodeCast<CButtonNode>(button->clone(panel));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getText(), core::stringw(u"Menu"));
    EXPECT_EQ(copy->getImage(), atlas.get());
    EXPECT_TRUE(copy->isOfType(9) && copy->isOfType(5) && copy->isOfType(0));
    EXPECT_FALSE(copy->isOfType(3));
}

namespace
{
// A scene that counts the button notices reaching it and holds a part that
// plays the transition states as tints.
class CCountingScene : public CSceneNode
{
public:
    explicit CCountingScene(const char* sceneName) : CSceneNode(content::SContentRef(), nullptr, nullptr)
    {
        setName(core::NameId(sceneName));
        part = new CFaceNode(this, "Part", 10.0f, 10.0f);
        // The two states use different colours, so the part's tint tells afterwards which of them
        // was played.
        addTintState(part, "NavBackFrom", "ff00ff00");
        addTintState(part, "NavBackTo", "ff0000ff");
    }
    bool onEvent(CEvent* event) override
    {
        // Counted before the base class handles the event, so the number does not depend on what
        // the base does with it.
        if (event->getTypeId() == EV_NODE_BUTTON_NOTIFY)
            ++notices;
        return CSceneNode::onEvent(event);
    }
    // Created as a child of this scene, so the pointer is valid as long as the scene keeps the
    // child.
    CFaceNode* part;
    u32 notices = 0;
};
} // namespace

TEST(BackButtonNode, PressGoesBackAndTheNoticeStillReachesTheScene)
{
    auto device = core::adopt(new CKetraDevice(SKetraCreationParameters()));
    setGlobalDevice(device.get());
    auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    auto first = core::adopt(new CCountingScene("first"));
    auto second = core::adopt(new CCountingScene("second"));
    // The scenes define no state of this name, so going forward plays neither tint and any tint
    // seen at the end comes from going back.
    const core::NameId none("NoTransTo");
    ASSERT_TRUE(manager->setScene(first.get(), none));
    ASSERT_TRUE(first->navigateToScene(second.get(), false, none, none));
    // The switch is carried out by the manager's update, so the current scene is checked only
    // after it.
    manager->update(0);
    ASSERT_EQ(manager->getCurrentScene(), second.get());

    CBackButtonNode* back = makeChild<CBackButtonNode>(second.get());
    back->setSceneManager(manager.get(), second.get());
    // The face is 50 by 50, so the press at 10, 10 falls on it once the absolute transformation
    // has been brought up to date.
    new CFaceNode(back, "Face", 50.0f, 50.0f);
    back->updateAbsoluteTransformationNow();
    // In this mode the button-down event alone is enough: no release is sent before the notice is
    // expected.
    back->setPressMode(1);
    auto down = core::adopt<CEvent>(new CEventInputMouseLeftDown(10, 10));
    EXPECT_TRUE(back->onEvent(down.get()));
    down.reset();
    manager->update(0);
    manager->update(0);

    EXPECT_EQ(second->notices, 1u) << "the press notice went on up";
    // The scene being left plays "NavBackFrom" (green) and the scene returned to plays "NavBackTo"
    // (blue).
    EXPECT_EQ(second->part->getTintColor().color, 0xff00ff00u);
    EXPECT_EQ(first->part->getTintColor().color, 0xff0000ffu);
    EXPECT_EQ(manager->getCurrentScene(), first.get());

    // A back button outside any scene manager presses without effect.
    auto loose = core::adopt(new CBackButtonNode(content::SContentRef(), nullptr, nullptr));
    // The notice is handed straight to the button, which has no manager to navigate with; false
    // means that it does not consume the event.
    auto notice = core::adopt(new CEventNodeButtonNotify(loose.get()));
    EXPECT_FALSE(loose->onEvent(notice.get()));
    notice.reset();
    EXPECT_EQ(loose->getClassName(), core::stringw(u"BackButtonNode"));
    loose.reset();

    // Scenes and manager are released before the global device is cleared, so it remains set while
    // they are torn down.
    first.reset();
    second.reset();
    manager.reset();
    setGlobalDevice(nullptr);
}
} // namespace ketra::scene::test
