/*
 * Checks the rules that sort attribute texts into whole numbers, numbers, number lists, names and
 * booleans, and the one-line warning built from damage noted while data is loaded. The first test
 * runs a table of texts through the predicates. The second collects notes in a CDataDamage,
 * captures standard output around log and compares the printed line, then shows that a reader
 * which met a broken document silences it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "engine/io/BufferFile.h"
#include "engine/io/DataDamage.h"

using namespace ketra;

namespace
{
core::stringw w(const char* text)
{
    return core::stringw(text);
}
} // namespace

// The texts the data loaders take as numbers, flags and names.
TEST(DataDamage, ValueTexts)
{
    // One text with the answer expected from each of the four predicates, so a row also shows
    // which kinds must refuse it.
    struct SCase
    {
        const char* text;
        bool whole;
        bool number;
        bool fourNumbers;
        bool name;
    };
    // Near misses matter most here: "10.9" is a number but not whole, "1e" lacks its exponent
    // digits, and "2500 " fails for its trailing space, though a list may have spaces around it.
    // Commas, semicolons, spaces and tabs separate list entries; a backtick does not.
    const SCase cases[] = {
        {"0", true, true, false, true},
        {"-12", true, true, false, true},
        {"+7", true, true, false, false},
        {"10.9", false, true, false, true},
        {"1e3", false, true, false, true},
        {"1e", false, false, false, true},
        {".5", false, true, false, true},
        {"-", false, false, false, true},
        {"", false, false, false, false},
        {"1x3", false, false, false, true},
        {"2500 ", false, false, false, false},
        {"0 0 64 32", false, false, true, false},
        {"0,0;64 32", false, false, true, false},
        {" 0  0\t64 32 ", false, false, true, false},
        {"0 0 64", false, false, false, false},
        {"0 0 64 32 1", false, false, false, false},
        {"0 0 6x 32", false, false, false, false},
        {"0`0 64 32", false, false, false, false},
        {"fx/spark_7.png", false, false, false, true},
        {"arrow left", false, false, false, false},
        {"arrow!left", false, false, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(io::isWholeNumberText(w(c.text)), c.whole);
        EXPECT_EQ(io::isNumberText(w(c.text)), c.number);
        // Least and most count are both 4, so three or five numbers fail.
        EXPECT_EQ(io::isNumberListText(w(c.text), 4, 4), c.fourNumbers);
        EXPECT_EQ(io::isNameText(w(c.text)), c.name);
    }
    EXPECT_TRUE(io::isBooleanText(w("true")));
    EXPECT_TRUE(io::isBooleanText(w("false")));
    EXPECT_FALSE(io::isBooleanText(w("True")));
    EXPECT_FALSE(io::isBooleanText(w("1")));
    EXPECT_TRUE(io::isNumberListText(w("3"), 1, 2));
    // An empty text holds no numbers and so falls below the least count of 1.
    EXPECT_FALSE(io::isNumberListText(w(""), 1, 2));
}

// One line a file: the first damage found and how many more there are;
// nothing when nothing was found or the reader has reported the document.
TEST(DataDamage, OneLineNamesTheFileAndTheFirstDamage)
{
    io::CDataDamage none;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(none.log(w("a.xml")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    io::CDataDamage damage;
    damage.note(w("t n=\"hero\""), w("r"), w("0 0 6x 32"), u"is not four numbers");
    damage.noteMissing(w("a"), u"f");
    damage.noteElement(w("Lgoo"), u"is not known");
    EXPECT_EQ(damage.count(), 3u);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(damage.log(w("atlases/hero.xml")));
    std::string said = testing::internal::GetCapturedStdout();
    // Only the text before the first line break is compared, so the kind of line ending does not
    // matter.
    EXPECT_EQ(said.substr(0, said.find_first_of("\r\n")),
              "WRN: Data file has damaged values: atlases/hero.xml: <t n=\"hero\"> r=\"0 0 6x 32\" is not four "
              "numbers (and 2 more in the file)");

    // A long value is quoted in part.
    io::CDataDamage longValue;
    longValue.note(w("Logo"), w("Image"), core::stringw(std::string(300, 'x').c_str()), u"names no file");
    // The value alone has 300 characters, so a result under 100 proves it was cut.
    EXPECT_LT(longValue.describe().size(), 100u);

    // The document itself is not whole: its reader has said so.
    std::string text = "<Logos><Logo";
    io::CBufferFile file(text.data(), static_cast<s32>(text.size()), w("logos/Logos.xml"), false);
    auto reader = core::adopt(io::createXmlReader(&file));
    testing::internal::CaptureStdout();
    // The unfinished tag is met only by reading on, so the loop runs to the end before isDamaged
    // is asked.
    while (reader->read())
    {
    }
    said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("XML document ends inside a tag: logos/Logos.xml"), std::string::npos) << said;
    ASSERT_TRUE(reader->isDamaged());
    testing::internal::CaptureStdout();
    // damage still holds its three notes, so the false answer comes from the damaged reader and
    // not from an empty record.
    EXPECT_FALSE(damage.log(w("logos/Logos.xml"), reader.get()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
