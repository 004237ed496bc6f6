/*
 * Checks how a dictionary stores texts, replaces references and placeholders in them, loads them
 * from XML, and marks changes with a revision. Texts are written as UTF-8 literals and converted
 * to wide strings before they are compared. Documents go from a string into a memory file, through
 * an XML reader and into the dictionary, so loading needs no files on disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/content/Dictionary.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/io/BufferFile.h"
#include "engine/core/XmlReader.h"

namespace ketra
{
namespace
{
core::stringw wideText(const char* text)
{
    return core::utf8ToWide(text);
}

// A reader over a UTF-8 document held in memory.
io::IXmlReader* readerOf(const std::string& text)
{
    // The copy has no terminating zero; the length travels with it, so an empty text gives a file
    // of zero bytes.
    c8* bytes = new c8[text.size()];
    std::memcpy(bytes, text.data(), text.size());
    auto file = core::adopt(new io::CBufferFile(bytes, static_cast<s32>(text.size()), wideText("mem.xml"), true));
    io::IXmlReader* reader = io::createXmlReader(file.get());
    return reader;
}

bool loadText(CDictionary& dictionary, const std::string& text)
{
    // The reader has to live until load returns; the adopted pointer releases it on leaving the
    // function.
    auto reader = core::adopt<io::IXmlReader>(readerOf(text));
    const bool ok = dictionary.load(reader.get());
    return ok;
}
} // namespace

TEST(Dictionary, TranslateTextReplacesKeyReferences)
{
    CDictionary dictionary;
    dictionary.setText("title", wideText("Game"));
    dictionary.setText("empty", wideText(""));
    struct SCase
    {
        const char* text;
        const char* expected;
    };
    // A known key is replaced even by an empty text, while an unknown one stays as written,
    // percent signs included. "%%" gives one percent sign, so "%%%title%" reads as "%%" followed
    // by "%title%" and becomes "%Game". An opening "%" without a closing one drops the rest, as in
    // "x%title" to "x", unless it is the last character, which is kept.
    const SCase cases[] = {
        {"Play %title% now", "Play Game now"},
        {"100%% sure", "100% sure"},
        {"%missing%", "%missing%"},
        {"cut % here", "cut "},
        {"ends with %", "ends with %"},
        {"%", "%"},
        {"", ""},
        {"%title%%title%", "GameGame"},
        {"a%empty%b", "ab"},
        {"%%%title%", "%Game"},
        {"x%title", "x"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(dictionary.translateText(wideText(c.text)), wideText(c.expected)) << c.text;
}

TEST(Dictionary, GetTextAndFormatText)
{
    CDictionary dictionary;
    // A missing key answers with its own name between percent signs, so the gap shows up in the
    // displayed text.
    EXPECT_EQ(dictionary.getText("K"), wideText("%K%"));
    dictionary.setText("three", wideText("#p-#P-#p!"));
    dictionary.setText("five", wideText("#p#p#p#p#p"));
    dictionary.setText("tail", wideText("x#"));
    dictionary.setText("K", wideText("one"));
    // Setting a key again replaces its text rather than keeping the first.
    dictionary.setText("K", wideText("two"));
    EXPECT_EQ(dictionary.getText("K"), wideText("two"));
    // Placeholders take the arguments in order, and "#P" counts like "#p". With three of them the
    // fourth argument goes unused.
    EXPECT_EQ(dictionary.formatText("three", wideText("a"), wideText("b"), wideText("c"), wideText("d")), wideText("a-b-c!"));
    // Four arguments fill the first four placeholders; the fifth has none left and stays as "#p".
    EXPECT_EQ(dictionary.formatText("five", wideText("1"), wideText("2"), wideText("3"), wideText("4")), wideText("1234#p"));
    // A "#" at the very end starts no placeholder and is kept.
    EXPECT_EQ(dictionary.formatText("tail", wideText("1"), wideText("2"), wideText("3"), wideText("4")), wideText("x#"));
    EXPECT_EQ(dictionary.formatText("none", wideText("1"), wideText("2"), wideText("3"), wideText("4")), wideText("%none%"));
    dictionary.clear();
    EXPECT_EQ(dictionary.getTextCount(), 0u);
}

TEST(Dictionary, LoadsBothLayoutsAndMerges)
{
    CDictionary dictionary;
    // No reader at all is a failure, but an empty document loads successfully and adds nothing.
    EXPECT_FALSE(dictionary.load(nullptr));
    EXPECT_TRUE(loadText(dictionary, ""));

    // The first layout keeps the key in attribute n and the text between the tags. An entry with
    // an empty key and an element of another name are passed over without failing the load.
    ASSERT_TRUE(loadText(dictionary, "<?xml version=\"1.0\"?>\n"
                                     "<Dictionary>\n"
                                     "    <s n=\"hello\">Hello &amp; welcome</s>\n"
                                     "    <s n=\"blank\"></s>\n"
                                     "    <s n=\"self\"/>\n"
                                     "    <s n=\"next\">taken by next</s>\n"
                                     "    <s n=\"\">no key</s>\n"
                                     "    <unknown n=\"u\">skipped</unknown>\n"
                                     "    <s n=\"keep\">first</s>\n"
                                     "</Dictionary>\n"));
    EXPECT_EQ(dictionary.getText("hello"), wideText("Hello & welcome"));
    EXPECT_EQ(dictionary.getText("blank"), wideText(""));
    // getText alone couldn't tell much about how the entry is held; hasText shows that an empty
    // text is stored as a real entry.
    EXPECT_TRUE(dictionary.hasText("blank"));
    // A self-closing entry is replaced by the next entry's key while pending.
    EXPECT_FALSE(dictionary.hasText("self"));
    EXPECT_EQ(dictionary.getText("next"), wideText("taken by next"));
    EXPECT_FALSE(dictionary.hasText("u"));
    EXPECT_FALSE(dictionary.hasText(""));

    // A second document overwrites repeated keys and keeps the others.
    ASSERT_TRUE(loadText(dictionary, "<texts>\n"
                                     "  <phrase tag=\"keep\" text=\"second\"/>\n"
                                     "  <phrase tag=\"lines\" text=\"a&#xA;b\"/>\n"
                                     "  <phrase tag=\"notext\"/>\n"
                                     "</texts>\n"));
    // In the second layout both key and text are attributes. A phrase without a text attribute is
    // still stored, with an empty text, and the character reference &#xA; arrives as a line break.
    EXPECT_EQ(dictionary.getText("keep"), wideText("second"));
    EXPECT_EQ(dictionary.getText("hello"), wideText("Hello & welcome"));
    EXPECT_EQ(dictionary.getText("notext"), wideText(""));
    EXPECT_EQ(dictionary.getText("lines"), wideText("a\nb"));
}
} // namespace ketra

namespace ketra
{
// Readers keep what they read of a dictionary while its revision stays: every
// change gives a revision no dictionary had before.
TEST(Dictionary, RevisionChangesWithEveryChangeOfTheTexts)
{
    CDictionary a;
    CDictionary b;
    // Two dictionaries differ from the start, though both are empty, so a reader that switches
    // between them notices.
    EXPECT_NE(a.getRevision(), b.getRevision());
    u32 last = a.getRevision();
    // Each call also moves last forward, so it reports on the time since the previous call. Call
    // it once per step: a second call after the same change answers false.
    const auto changed = [&] {
        const bool fresh = a.getRevision() != last && a.getRevision() != b.getRevision();
        last = a.getRevision();
        return fresh;
    };
    EXPECT_FALSE(changed());
    // Lookups leave the revision alone, even for a key that doesn't exist; otherwise readers would
    // throw away what they keep for nothing.
    a.getText("Missing");
    a.translateText(wideText("%Missing%"));
    EXPECT_FALSE(changed());
    a.setText("Key", wideText("text"));
    EXPECT_TRUE(changed());
    EXPECT_TRUE(loadText(a, "<Dictionary><s n=\"Other\">more</s></Dictionary>"));
    EXPECT_TRUE(changed());
    a.clear();
    EXPECT_TRUE(changed());
}
} // namespace ketra
