#include <gtest/gtest.h>

#include <string>

#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Timer.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/EditNode.h"
#include "engine/scene/TextNode.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/scene/TextTestSupport.h"

namespace ketra::scene::test
{
namespace
{
// Template "Edit": a "Text" of 200 x 100 in the monospaced test font
// (10 x 20 per character), with digits and two kana added, holding a
// "Cursor".  "NoCursor" and "NoText" lack those parts.
CTemplateCollectionNode* makeEditTemplates()
{
    CTemplateCollectionNode* templates = new CTemplateCollectionNode(content::SContentRef(), nullptr, nullptr);
    auto font = core::adopt<CTestFont>(makeMonoFont());
    font->addGlyphs(u"0123456789\u304b\u306a", 10.0f, 20.0f);
    for (const char* name : {"Edit", "NoCursor"})
    {
        CFaceNode* look = new CFaceNode(templates, name, 200.0f, 100.0f);
        CTextNode* text = makeChild<CTextNode>(look);
        text->setName(core::NameId("Text"));
        text->setBounds(core::vector3df(200.0f, 100.0f, 0.0f));
        text->setFont(font.get());
        if (std::string(name) == "Edit")
            new CFaceNode(text, "Cursor", 2.0f, 20.0f);
    }
    CFaceNode* none = new CFaceNode(templates, "NoText", 200.0f, 100.0f);
    new CFaceNode(none, "Face", 200.0f, 100.0f);
    return templates;
}

class Edits : public GuiFixture
{
protected:
    void SetUp() override
    {
        clock = core::adopt(new core::CManualTimerSource(1000));
        core::CTimer* timer = new core::CTimer(clock.get());
        device = core::adopt(new CKetraDevice(SKetraCreationParameters(), timer)); // takes the timer over
        setGlobalDevice(device.get());
        GuiFixture::SetUp();
        useTemplates(makeEditTemplates());
    }
    void TearDown() override
    {
        GuiFixture::TearDown();
        setGlobalDevice(nullptr);
    }

    CEditNode* addEdit(const char* look = "Edit", const c16* text = u"")
    {
        CEditNode* edit = add(new CEditNode(content::SContentRef(), nullptr, nullptr), "Edit");
        edit->setTemplateName(core::NameId(look));
        edit->setText(text);
        clock->advance(101);
        return edit;
    }
    // Types the keys; a key below 32 that is no character is sent as a
    // virtual key without character.
    void type(CEditNode* edit, const std::u16string& keys)
    {
        for (c16 k : keys)
        {
            const bool control = k == 8 || k == 13 || (k >= 35 && k <= 40) || k == 46;
            key(edit, control ? k : 0, control ? (k == 13 ? 13 : 0) : k);
        }
    }

    core::ref_ptr<core::CManualTimerSource> clock;
    core::ref_ptr<CKetraDevice> device; // released before the clock
};

constexpr c16 BS = 8, ENTER = 13, END = 35, HOME = 36, LEFT = 37, UP = 38, RIGHT = 39, DOWN = 40, DEL = 46;

TEST_F(Edits, KeysEditAtTheCursor)
{
    struct SCase
    {
        const c16* start;
        std::u16string keys;
        const c16* text;
        s32 line, column;
        u32 reports;
    };
    const SCase cases[] = {
        {u"", u"ab", u"ab", 0, 1, 2},
        {u"abc", {LEFT, BS}, u"ac", 0, 0, 1},
        {u"abc", {HOME, u'x'}, u"xabc", 0, 0, 1},
        {u"abc", {HOME, DEL}, u"bc", 0, -1, 1},
        {u"abc", {DEL}, u"abc", 0, 2, 1},
        {u"", {BS}, u"", 0, -1, 0},
        {u"ab", {ENTER, u'c'}, u"ab\nc", 1, 0, 2},
        {u"ab", {ENTER, BS}, u"ab", 0, 1, 2},
        {u"ab", {ENTER, u'c', UP, END}, u"ab\nc", 0, 1, 2},
        {u"ab", {ENTER, u'c', HOME, LEFT, LEFT}, u"ab\nc", 0, 0, 2},
        {u"ab", {HOME, RIGHT, RIGHT, RIGHT}, u"ab", 0, 1, 0},
        {u"ab", {ENTER, u'c', UP, HOME, DOWN}, u"ab\nc", 1, 0, 2},
        {u"ab", {ENTER, UP, RIGHT, RIGHT}, u"ab\n", 0, 1, 1},
        {u"ab", {ENTER, UP, RIGHT, RIGHT, RIGHT}, u"ab\n", 1, -1, 1},
        // Tab is a character like any other without a mask.
        {u"a", {9}, u"a\t", 0, 1, 1},
        // Text an input method composed comes as characters without a key.
        {u"", u"\u304b\u306a", u"\u304b\u306a", 0, 1, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(core::stringc(core::stringw(c.start)).c_str() + std::string(" + ") +
                     std::to_string(c.keys.size()) + " keys");
        panel->removeAllChildren();
        panel->types.clear();
        CEditNode* edit = addEdit("Edit", c.start);
        type(edit, c.keys);
        EXPECT_EQ(edit->getText(), core::stringw(c.text));
        EXPECT_EQ(edit->getCursorLine(), c.line);
        EXPECT_EQ(edit->getCursorColumn(), c.column);
        EXPECT_EQ(panel->count(68), c.reports);
    }
}

TEST_F(Edits, MaskAndLengthLimitWhatIsTyped)
{
    struct SCase
    {
        const char* mask;
        c16 character;
        bool accepted;
    };
    const SCase cases[] = {
        {"", u'%', true},   {"0", u'5', true},   {"0", u'a', false},  {"0", u' ', false}, {"AS", u'q', true},
        {"as", u' ', true}, {"AS", u'7', false}, {"0r", u'\n', true}, {"0r", u'\r', true}, {"0", u'\n', false},
        {"t", u'\t', true}, {"X", u'a', false},  {"X", u'1', false},
        // Letters beyond ASCII, whatever the C library's locale says.
        {"A", u'\u00e9', true}, {"A", u'\u00c5', true}, {"A", u'\u0416', true}, {"A", u'\u00d7', false},
        {"A", u'%', false}, {"S", u'\u00a0', true},
        // Printable signs, never control characters (Escape types 27).
        {"P", u'%', true}, {"P", u'&', true}, {"P", u'"', true}, {"P", u'<', true}, {"P", u'\u20ac', true},
        {"P", u'a', false}, {"P", u'5', false}, {"P", u'\x1b', false}, {"0ASP", u'\x1b', false},
    };
    CEditNode* edit = addEdit();
    for (const SCase& c : cases)
    {
        edit->setInputMask(c.mask);
        EXPECT_EQ(edit->acceptsChar(c.character), c.accepted) << c.mask << " " << static_cast<int>(c.character);
    }

    edit->setInputMask("0");
    edit->setText(u"");
    clock->advance(101);
    EXPECT_FALSE(key(edit, 0, u'a')) << "a refused character goes to the navigation";
    type(edit, {ENTER, u'4'});
    EXPECT_EQ(edit->getText(), core::stringw(u"4"));
    edit->setInputMask("0r");
    type(edit, {ENTER});
    EXPECT_EQ(edit->getText(), core::stringw(u"4\n"));

    edit->setInputMask("");
    edit->setMaxTextLength(3);
    edit->setText(u"abc");
    clock->advance(101);
    type(edit, {u'd', ENTER});
    EXPECT_EQ(edit->getText(), core::stringw(u"abc"));
    type(edit, {BS});
    EXPECT_EQ(edit->getText(), core::stringw(u"ab"));
}

// A character the field's font has no glyph for would show as nothing: it
// is not typed, whatever the mask allows.
TEST_F(Edits, OnlyCharactersTheFontDrawsAreTyped)
{
    CEditNode* edit = addEdit();
    // Han characters, an emoji (two surrogates) and a capital the font lacks,
    // between characters it has.
    type(edit, u"a\u738b\u5c0f\U0001F600Zb4\u304b");
    EXPECT_EQ(edit->getText(), core::stringw(u"ab4\u304b"));
    EXPECT_EQ(edit->getCursorColumn(), 3);
}

TEST_F(Edits, KeysRightAfterSetTextAreSwallowed)
{
    CEditNode* edit = addEdit();
    edit->setText(u"ab");
    clock->advance(100);
    EXPECT_TRUE(key(edit, 0, u'c'));
    EXPECT_EQ(edit->getText(), core::stringw(u"ab"));
    clock->advance(1);
    EXPECT_TRUE(key(edit, 0, u'c'));
    EXPECT_EQ(edit->getText(), core::stringw(u"abc"));
}

TEST_F(Edits, ArrowsAtTheEdgesMoveTheFocusAndPartsMayBeMissing)
{
    CEditNode* edit = addEdit("Edit", u"ab");
    ASSERT_TRUE(edit->getCursorPart());
    edit->setFocused(true);
    EXPECT_TRUE(edit->getCursorPart()->isVisible());

    // Up on the first line and Down on the last are left to the navigation
    // (the edit has no focused child to move from: not taken here, so the
    // key goes on to the control that holds the neighbours).
    EXPECT_FALSE(key(edit, UP));
    EXPECT_FALSE(key(edit, DOWN));
    EXPECT_EQ(edit->getText(), core::stringw(u"ab"));
    EXPECT_EQ(edit->getCursorColumn(), 1);
    edit->setFocused(false);
    EXPECT_FALSE(edit->getCursorPart()->isVisible());

    // The cursor sits after the last character, on the first line's top.
    edit->updateCursor();
    EXPECT_EQ(edit->getCursorPart()->getPosition().x,
              edit->getTextPart()->getCharRect(0, 1).lowerRight.x);

    panel->removeAllChildren();
    CEditNode* noCursor = addEdit("NoCursor", u"a");
    type(noCursor, u"b");
    EXPECT_EQ(noCursor->getText(), core::stringw(u"ab"));

    CEditNode* noText = addEdit("NoText", u"a");
    EXPECT_TRUE(key(noText, 0, u'b'));
    EXPECT_EQ(noText->getText(), core::stringw(u"a"));
    EXPECT_EQ(panel->count(68), 1u);
}

TEST_F(Edits, SceneFileFormAndCopies)
{
    CEditNode* edit = addEdit();
    CPropertyContainer empty(nullptr);
    edit->saveProperties(&empty);
    EXPECT_FALSE(empty.contains("Text") || empty.contains("MaxTextLength") || empty.contains("InputMask"));

    edit->setText(u"name");
    edit->setMaxTextLength(64);
    edit->setInputMask("AS");
    CPropertyContainer saved(nullptr);
    edit->saveProperties(&saved);
    auto loaded = core::adopt(new CEditNode(content::SContentRef(), nullptr, nullptr));
    loaded->loadProperties(&saved);
    EXPECT_EQ(loaded->getText(), core::stringw(u"name"));
    EXPECT_EQ(loaded->getMaxTextLength(), 64);
    EXPECT_FALSE(loaded->acceptsChar(u'1'));
    loaded.reset();

    CEditNode* copy = nodeCast<CEditNode>(edit->clone(panel));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getText(), core::stringw(u"name"));
    EXPECT_EQ(copy->getInputMask(), core::stringc("AS"));
}
} // namespace
} // namespace ketra::scene::test
