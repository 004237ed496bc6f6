/*
 * Puts a check box under the logging panel and compares three things as it is driven: the state
 * names it asks to show, its checked flag and the events that reach the panel. The recording
 * subclass notes each requested name before the base class handles it, so a test sees the request
 * even where the face lacks that state. The pointer helper drains the queue itself; after direct
 * setters a test has to drain before it counts events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/CheckBoxNode.h"
#include "tests/gui/GuiTestSupport.h"

namespace ketra::scene::test
{
namespace
{
// A check box that writes down every state it is asked to show.
class CRecordingCheckBox : public CCheckBoxNode
{
public:
    CRecordingCheckBox() : CCheckBoxNode(content::SContentRef(), nullptr, nullptr) {}
    void setState(core::NameId state, StateFallback fallback) override
    {
        // Noted before the base call, so the record holds the requested name and not the fallback
        // the face ends up playing.
        shown.push_back(state.getText().c_str());
        CCheckBoxNode::setState(state, fallback);
    }
    std::string last() const { return shown.empty() ? std::string() : shown.back(); }
    std::vector<std::string> shown;
};

class CheckBoxes : public GuiFixture
{
protected:
    // A check box at (100, 100) with a face of 50 x 50.
    CRecordingCheckBox* addBox()
    {
        CRecordingCheckBox* box = new CRecordingCheckBox();
        // With a parent the face gives up its creation reference, so the box owns it and the
        // member is a borrowed pointer that dies with the box.
        face = new CFaceNode(box, "Face", 50.0f, 50.0f);
        return add(box, "Box");
    }
    CFaceNode* face = nullptr;
};

// The face covers 100 to 150 on both axes, so 120 lies inside it and 300 outside.
constexpr s32 kIn = 120, kOut = 300;

TEST_F(CheckBoxes, ShowsTheStateOfItsFlags)
{
    CRecordingCheckBox* box = addBox();
    // Hovering can also give the focus; switched off here so that each row's focused flag stays as
    // set.
    box->setFocusOnHover(false);
    struct SCase
    {
        bool checked, enabled, focused, hovered;
        const char* state;
    };
    // The name is built from Focus or Normal, then Check if checked, then Disable if disabled or
    // else Hover if hovered. Disabled wins over hovered: {true, false, true, true} gives
    // FocusCheckDisable, without Hover.
    const SCase cases[] = {
        {true, true, true, true, "FocusCheckHover"},   {true, true, true, false, "FocusCheck"},
        {true, true, false, true, "NormalCheckHover"}, {true, true, false, false, "NormalCheck"},
        {true, false, true, true, "FocusCheckDisable"}, {true, false, false, false, "NormalCheckDisable"},
        {false, true, true, true, "FocusHover"},       {false, true, true, false, "Focus"},
        {false, true, false, true, "NormalHover"},     {false, true, false, false, "Normal"},
        {false, false, true, false, "FocusDisable"},   {false, false, false, true, "NormalDisable"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.state);
        // Enabled first and set to the wanted value only after focus and hover, so a disabled row
        // starts with both flags already in place.
        box->setEnabled(true);
        box->setFocused(c.focused);
        box->setHovered(c.hovered);
        box->setEnabled(c.enabled);
        box->setChecked(c.checked);
        EXPECT_EQ(box->last(), c.state);
    }

    // Leaving the hover shows the leaving states.
    struct SLeave
    {
        bool checked, focused;
        const char* state;
    };
    const SLeave leaves[] = {{true, true, "FocusCheckKillHover"},
                             {true, false, "NormalCheckKillHover"},
                             {false, true, "FocusKillHover"},
                             {false, false, "NormalKillHover"}};
    box->setEnabled(true);
    for (const SLeave& c : leaves)
    {
        SCOPED_TRACE(c.state);
        box->setChecked(c.checked);
        box->setFocused(c.focused);
        box->setHovered(true);
        box->setHovered(false);
        EXPECT_EQ(box->last(), c.state);
    }

    // Losing the focus while not hovered: the plain state, not "KillFocus".
    box->setChecked(false);
    // The last row above left the box without focus, so it is given first to make losing it a
    // change.
    box->setFocused(true);
    box->setFocused(false);
    EXPECT_EQ(box->last(), "Normal");
}

TEST_F(CheckBoxes, PressTogglesAndReportsTheChangeToTheParent)
{
    CRecordingCheckBox* box = addBox();
    panel->types.clear();
    EXPECT_TRUE(pointer<CEventInputMouseMove>(box, kIn, kIn));
    EXPECT_TRUE(box->isFocused()) << "hovering gives the focus";
    EXPECT_TRUE(pointer<CEventInputMouseLeftDown>(box, kIn, kIn));
    // Cleared after the first press, so the loop further down covers the first release, the second
    // click and the leave.
    box->shown.clear();
    pointer<CEventInputMouseLeftUp>(box, kIn, kIn);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(panel->count(68), 1u);
    EXPECT_EQ(panel->count(67), 1u) << "the button's press flow goes on";
    EXPECT_EQ(box->last(), "FocusCheckHover");

    pointer<CEventInputMouseLeftDown>(box, kIn, kIn);
    pointer<CEventInputMouseLeftUp>(box, kIn, kIn);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(panel->count(68), 2u);
    pointer<CEventInputMouseMove>(box, kOut, kOut);
    EXPECT_EQ(box->last(), "FocusKillHover");
    for (const std::string& state : box->shown)
        EXPECT_TRUE(state != "Pressed" && state != "KillPressed") << state;

    // Set in code or from properties: shown, but no event.
    box->setChecked(true);
    // The box is checked at this point, so the integer has a visible effect: the call still
    // reports success and the flag falls to false.
    EXPECT_TRUE(box->setPropertyByName("IsChecked", CPropertyDataInt::create(1)));
    EXPECT_FALSE(box->isChecked()) << "another type counts as false";
    // Setters do not drain; without this a posted event would still sit in the queue and the count
    // would miss it.
    drain();
    EXPECT_EQ(panel->count(68), 2u);
}

TEST_F(CheckBoxes, RefusedPressNeitherTogglesNorReports)
{
    CRecordingCheckBox* box = addBox();
    // In this mode the press fires on the button going down, so no release is sent in this test.
    box->setPressMode(1);
    // The Press state runs from key 0 to key 100, which keeps the press fired until the scheduler
    // has advanced by 100.
    addStateFromXml(face, "<State Name=\"Press\"><Animator Type=\"KeyFrame\"><KeyFrame t=\"0\"/>"
                          "<KeyFrame t=\"100\"/></Animator></State>");
    EXPECT_TRUE(pointer<CEventInputMouseLeftDown>(box, kIn, kIn));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(panel->count(68), 1u);
    ASSERT_TRUE(box->isPressFired()) << "the press state still plays";

    EXPECT_FALSE(box->press());
    pointer<CEventInputMouseLeftDown>(box, kIn, kIn);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(panel->count(68), 1u);

    scheduler->update(100);
    drain();
    EXPECT_FALSE(box->isPressFired());
    pointer<CEventInputMouseLeftDown>(box, kIn, kIn);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(panel->count(68), 2u);
}

TEST_F(CheckBoxes, MissingCheckStatesFallBackToNormalCheck)
{
    CRecordingCheckBox* box = addBox();
    addTintState(face, "Normal", "ff0000ff");
    addTintState(face, "NormalCheck", "ffff0000");
    box->setFocused(true);
    box->setHovered(true);
    box->setChecked(true);
    EXPECT_EQ(box->last(), "FocusCheckHover");
    // The face has no focus or hover looks: FocusCheckHover falls to NormalCheckHover and that to
    // NormalCheck, whose tint is red.
    EXPECT_EQ(face->getTintColor().color, 0xffff0000u);
    box->setChecked(false);
    box->setFocused(false);
    box->setHovered(false);
    EXPECT_EQ(face->getTintColor().color, 0xff0000ffu);

    struct SCase
    {
        const char* from;
        const char* to;
    };
    // Each pair is a single step; a face that lacks the target takes the next step from there, as
    // FocusCheckHover needs two to reach NormalCheck.
    const SCase fallbacks[] = {{"FocusCheck", "NormalCheck"},          {"NormalCheckDisable", "NormalCheck"},
                               {"FocusCheckDisable", "FocusCheck"},     {"NormalCheckHover", "NormalCheck"},
                               {"NormalCheckKillHover", "NormalCheck"}, {"FocusCheckHover", "NormalCheckHover"},
                               {"FocusCheckKillHover", "FocusCheck"},   {"Pressed", "Focus"},
                               {"FocusHover", "NormalHover"}};
    for (const SCase& c : fallbacks)
        EXPECT_EQ(CCheckBoxNode::resolveStateFallback(core::NameId(c.from)), core::NameId(c.to)) << c.from;
}

TEST_F(CheckBoxes, SceneFileFormAndCopies)
{
    CRecordingCheckBox* box = addBox();
    CPropertyContainer unchecked(nullptr);
    box->saveProperties(&unchecked);
    EXPECT_FALSE(unchecked.contains("IsChecked"));
    EXPECT_TRUE(box->isFocusOnHover());

    box->setChecked(true);
    CPropertyContainer saved(nullptr);
    box->saveProperties(&saved);
    EXPECT_TRUE(saved.getBool("IsChecked"));

    auto loaded = core::adopt(new CRecordingCheckBox());
    loaded->loadProperties(&saved);
    EXPECT_TRUE(loaded->isChecked());
    EXPECT_EQ(loaded->last(), "NormalCheck");
    loaded.reset();

    CBaseNode* copy = box->clone(panel);
    CCheckBoxNode* copied = nodeCast<CCheckBoxNode>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->isChecked());
    EXPECT_TRUE(copied->isOfType(11) && copied->isOfType(9) && copied->isOfType(5));
}
} // namespace
} // namespace ketra::scene::test
