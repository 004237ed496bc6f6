#include <gtest/gtest.h>

#include "engine/core/ContentRef.h"
#include "engine/core/NameId.h"

using namespace ketra;
using namespace ketra::core;

// Each TEST runs in a process of its own, so the registries start empty here.
TEST(NameId, IdsInFirstUseOrderAndEmptyTextIsMinusOne)
{
    const NameId none;
    const NameId empty(stringc(""));
    EXPECT_EQ(none.getId(), 0xFFFFFFFFu);
    EXPECT_EQ(none, empty);
    EXPECT_TRUE(none.getText().isEmpty());

    const NameId first("Button");
    const NameId second("Panel");
    const NameId again(stringc("Button"));
    EXPECT_EQ(first.getId(), 1u);
    EXPECT_EQ(second.getId(), 2u);
    EXPECT_EQ(again, first);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.getText(), "Button");
    EXPECT_EQ(second.getText(), "Panel");
    EXPECT_EQ(NameId(stringc("")).getId(), 0xFFFFFFFFu) << "the empty text uses no id";
    EXPECT_EQ(NameId("Third").getId(), 3u);
    EXPECT_EQ(NameId("button").getId(), 4u) << "case counts";

    // An id never handed out reads as the empty text and adds nothing.
    EXPECT_TRUE(NameId::fromId(12345).getText().isEmpty());
    EXPECT_EQ(CNameIdRegistry::getInstance().getLastId(), 4u);
    EXPECT_EQ(NameId("Next").getId(), 5u);
    // Characters find the text interned from a text, and the other way round;
    // no characters and a null pointer are the empty text.
    EXPECT_EQ(NameId("Panel"), second);
    EXPECT_EQ(NameId(stringc("Next")).getId(), 5u);
    EXPECT_TRUE(NameId("").isEmpty());
    EXPECT_TRUE(NameId(static_cast<const c8*>(nullptr)).isEmpty());
    EXPECT_EQ(CNameIdRegistry::getInstance().getLastId(), 5u);
}

TEST(NameId, WideRegistryNumbersOnItsOwn)
{
    EXPECT_EQ(NameId("narrow").getId(), 1u);
    EXPECT_EQ(CWideNameIdRegistry::getInstance().intern(stringw(u"scenes/a.kscn")), 1u);
    EXPECT_EQ(CWideNameIdRegistry::getInstance().intern(stringw(u"scenes/b.kscn")), 2u);
    EXPECT_EQ(CWideNameIdRegistry::getInstance().intern(stringw(u"scenes/a.kscn")), 1u);
    EXPECT_EQ(CWideNameIdRegistry::getInstance().intern(stringw()), 0xFFFFFFFFu);
    EXPECT_EQ(CWideNameIdRegistry::getInstance().getText(2), u"scenes/b.kscn");
    EXPECT_TRUE(CWideNameIdRegistry::getInstance().getText(99).isEmpty());

    const content::SContentRef empty(nullptr, stringw());
    EXPECT_EQ(empty.getNameId(), 0xFFFFFFFFu);
    EXPECT_TRUE(empty.getName().isEmpty());
    const content::SContentRef named(nullptr, stringw(u"scenes/b.kscn"));
    EXPECT_EQ(named.getNameId(), 2u);
    EXPECT_EQ(named.getName(), u"scenes/b.kscn");
}

// Many names later (the tables grow many times over), earlier ids still
// answer their texts, a text read before stays where it was, and findId
// adds nothing.
TEST(NameId, TextsStayPutWhileTheTablesGrow)
{
    const NameId first("first");
    const stringc& firstText = first.getText();
    const stringw& wideText = CWideNameIdRegistry::getInstance().getText(
        CWideNameIdRegistry::getInstance().intern(stringw(u"first")));
    for (u32 i = 0; i < 20000; ++i)
    {
        ASSERT_EQ(NameId(stringc("name") + stringc(i)).getId(), i + 2);
        ASSERT_EQ(CWideNameIdRegistry::getInstance().intern(stringw(u"wide") + stringw(i)), i + 2);
    }
    EXPECT_EQ(&firstText, &first.getText());
    EXPECT_EQ(firstText, "first");
    EXPECT_EQ(wideText, u"first");
    for (u32 i = 0; i < 20000; i += 997)
    {
        EXPECT_EQ(NameId::fromId(i + 2).getText(), stringc("name") + stringc(i));
        EXPECT_EQ(CWideNameIdRegistry::getInstance().getText(i + 2), stringw(u"wide") + stringw(i));
    }
    EXPECT_EQ(CNameIdRegistry::getInstance().findId(stringc("name77")), 79u);
    EXPECT_EQ(CNameIdRegistry::getInstance().findId(stringc("never")), 0u);
    EXPECT_EQ(CNameIdRegistry::getInstance().findId(stringc()), 0xFFFFFFFFu);
    EXPECT_EQ(CNameIdRegistry::getInstance().getLastId(), 20001u);
    EXPECT_TRUE(NameId::fromId(20002).getText().isEmpty());
    EXPECT_TRUE(NameId::fromId(0).getText().isEmpty());
}

// Room made ahead keeps every id and text as it was: a text read through
// its id before the room was made is still read right after (the list of
// texts moved), and names interned past the room still number on.
TEST(NameId, RoomMadeAheadKeepsIdsAndTexts)
{
    const NameId early("early");
    const NameId later("later");
    CNameIdRegistry::getInstance().reserve(50000);
    EXPECT_EQ(NameId::fromId(early.getId()).getText(), "early");
    EXPECT_EQ(NameId::fromId(later.getId()).getText(), "later");
    for (u32 i = 0; i < 60000; ++i)
        ASSERT_EQ(NameId(stringc("n") + stringc(i)).getId(), later.getId() + 1 + i);
    CNameIdRegistry::getInstance().reserve(10);
    for (u32 i = 0; i < 60000; i += 4999)
        EXPECT_EQ(NameId::fromId(later.getId() + 1 + i).getText(), stringc("n") + stringc(i));
    EXPECT_EQ(NameId("early").getId(), early.getId());
    EXPECT_EQ(CNameIdRegistry::getInstance().findId(stringc("n59999")), later.getId() + 60000);
}

TEST(NameId, SplitAndJoin)
{
    struct Case
    {
        const char* text;
        bool skipEmpty;
        std::vector<std::string> pieces; // "" stands for the empty name
    };
    const Case cases[] = {
        {"a;b;c", true, {"a", "b", "c"}},
        {" a ;\tb\r\n; c ", true, {"a", "b", "c"}},
        {"a;;b;", true, {"a", "b"}},
        {"a;;b;", false, {"a", "", "b", ""}},
        {"", true, {}},
        {"", false, {""}},
        {" ; ", false, {"", ""}},
        {"single", false, {"single"}},
    };
    for (const Case& c : cases)
    {
        const array<NameId> names = splitNameIds(stringc(c.text), c.skipEmpty);
        ASSERT_EQ(names.size(), c.pieces.size()) << c.text;
        for (u32 i = 0; i < names.size(); ++i)
        {
            EXPECT_EQ(std::string(names[i].getText().c_str()), c.pieces[i]) << c.text;
            if (c.pieces[i].empty())
            {
                EXPECT_EQ(names[i].getId(), 0xFFFFFFFFu);
            }
        }
    }

    array<NameId> names;
    EXPECT_TRUE(joinNameTexts(names).isEmpty());
    names.push_back(NameId("Idle"));
    EXPECT_EQ(joinNameTexts(names), u"Idle");
    names.push_back(NameId("Run"));
    names.push_back(NameId());
    names.push_back(NameId("Jump"));
    EXPECT_EQ(joinNameTexts(names), u"Idle;Run;;Jump");
}
