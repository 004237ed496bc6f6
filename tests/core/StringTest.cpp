/*
 * Checks the string class in its 8-bit and 16-bit forms, together with number parsing and the
 * conversion to and from UTF-8. The early tests fix the storage rules (used and allocated sizes
 * count the terminator) and how characters change width; later ones cover comparing, searching and
 * number texts. The parsing tests run the same table through both character widths, and compare
 * the value as well as how many characters were consumed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/String.h"
#include "engine/core/Utf8.h"

using namespace ketra;
using namespace ketra::core;

TEST(String, EmptyStringHasOneCharacterBuffer)
{
    stringc s;
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(s.getUsed(), 1u);
    EXPECT_EQ(s.getAllocated(), 1u);
    EXPECT_EQ(s.c_str()[0], 0);
    EXPECT_TRUE(s.isEmpty());

    stringw w(u"hello");
    const c16* before = w.c_str();
    w = static_cast<const c16*>(nullptr);
    EXPECT_TRUE(w.isEmpty());
    EXPECT_EQ(w.c_str(), before) << "assigning null keeps the buffer";
    EXPECT_EQ(w.getAllocated(), 6u);
}

TEST(String, AssignmentAllocatesExactlyAndNeverShrinks)
{
    stringc s("abc");
    EXPECT_EQ(s.getAllocated(), 4u);
    s = "a";
    EXPECT_EQ(s.getAllocated(), 4u);
    EXPECT_EQ(s.getUsed(), 2u);
    // The text needs 2 + 5 = 7 places including the terminator, more than the 4 held, so the
    // buffer grows to exactly 7.
    s.append("bcdef");
    EXPECT_EQ(s.getAllocated(), 7u);
    EXPECT_EQ(s, stringc("abcdef"));
    // Source and target are the same buffer, and it must grow from 7 to 13 places; the old text
    // has to stay readable until it is copied.
    s.append(s); // appending itself
    EXPECT_EQ(s, stringc("abcdefabcdef"));
}

TEST(String, WidthConversions)
{
    const c16 wide[] = {0x1241, 0x00E9, 0};
    stringc narrow(wide);
    // Narrowing keeps the low byte, so 0x1241 becomes 0x41.
    EXPECT_EQ(static_cast<u8>(narrow[0]), 0x41);
    EXPECT_EQ(static_cast<u8>(narrow[1]), 0xE9);

    const c8 bytes[] = {static_cast<c8>(0xE9), 'a', 0};
    stringw w(bytes);
    // As a signed byte 0xE9 is -23, which is 0xFFE9 in 16 bits. assignBytes below gives 0x00E9 for
    // the same byte.
    EXPECT_EQ(w[0], 0xFFE9) << "bytes are sign-extended";
    EXPECT_EQ(w[1], u'a');

    // Bytes taken as ISO 8859-1 keep their number, in short and long runs,
    // in the storage already held when it is large enough, taken one by one
    // or in blocks (the last block of a run ending with it).
    std::string latin1;
    // The values run from 0x60 to 0xFC and reach 0x80 at i = 8, so the longer runs contain bytes
    // that sign extension would change.
    for (int i = 0; i < 40; ++i)
        latin1 += static_cast<char>(0x60 + i * 4);
    const u8* raw = reinterpret_cast<const u8*>(latin1.data());
    // The lengths lie on both sides of 16 and 32. The 3 after the 40 shows that the terminator is
    // written even when the buffer still holds a longer text.
    for (const bool blocks : {false, true})
        for (u32 length : {0u, 1u, 7u, 15u, 16u, 17u, 31u, 32u, 33u, 40u, 3u})
        {
            if (blocks)
                w.assignBytesInBlocks(raw, length);
            else
                w.assignBytes(raw, length);
            ASSERT_EQ(w.size(), length);
            for (u32 i = 0; i < length; ++i)
                EXPECT_EQ(w[i], static_cast<c16>(0x60 + i * 4)) << blocks << " " << length << " " << i;
            EXPECT_EQ(w.c_str()[length], 0);
        }
    const c16* held = w.c_str();
    w.assignBytes(raw, 3);
    EXPECT_EQ(w.c_str(), held);

    // Concatenation with a C text of either width converts it the same way.
    EXPECT_EQ("+ " + stringw(3), stringw(u"+ 3"));
    EXPECT_EQ(u"x" + stringc("y"), stringc("xy"));
    EXPECT_EQ("Level" + stringc(4u), stringc("Level4"));
    // U+0142 loses its high byte and arrives as 0x42.
    EXPECT_EQ(stringc("a") + u"\u0142", stringc("a\x42"));
}

TEST(String, Ordering)
{
    EXPECT_TRUE(stringc("abc") < stringc("abd"));
    EXPECT_TRUE(stringc("ab") < stringc("abc"));
    EXPECT_FALSE(stringc("abc") < stringc("ab"));
    const c8 high[] = {static_cast<c8>(0x80), 0};
    // 0x80 is -128 as a signed character and so sorts before 'a', which is 97.
    EXPECT_TRUE(stringc(high) < stringc("a")) << "8-bit characters compare signed";
    const c16 eacute[] = {0x00E9, 0};
    EXPECT_TRUE(stringw(u"a") < stringw(eacute)) << "16-bit characters compare unsigned";
    EXPECT_TRUE(stringw(u"ABC").equalsIgnoreCase(stringw(u"abc")));
    EXPECT_FALSE(stringw(u"ABC").equalsIgnoreCase(stringw(u"abcd")));
    EXPECT_EQ(stringc("abc"), "abc");
    EXPECT_FALSE(stringc("abc") == "ab");
    EXPECT_FALSE(stringc("abc") == static_cast<const c8*>(nullptr));
}

TEST(String, SubStringAndSearch)
{
    stringw s(u"hello world");
    // A count that runs past the end is cut: from index 6 there are five characters left, not 100.
    EXPECT_EQ(s.subString(6, 100), stringw(u"world"));
    EXPECT_EQ(s.subString(0, 5), stringw(u"hello"));
    EXPECT_TRUE(s.subString(0, 0).isEmpty());
    EXPECT_TRUE(s.subString(11, 1).isEmpty());
    EXPECT_TRUE(s.subString(2, -3).isEmpty());

    stringc c("a;b;c");
    EXPECT_EQ(c.find(';'), 1);
    EXPECT_EQ(c.find(';', 2), 3);
    // The start may equal the length, here 5, or lie beyond it; both find nothing.
    EXPECT_EQ(c.find(';', 5), -1);
    EXPECT_EQ(c.find(';', 99), -1);
    EXPECT_EQ(c.findLast(';'), 3);
    const c8 set[] = {'c', 'b'};
    // The order within the set does not matter: 'b' at index 2 is met before 'c' at 4, although
    // 'c' is listed first. The set has no terminator, so its length is passed.
    EXPECT_EQ(c.findFirstOf(set, 2), 2);
    EXPECT_EQ(c.findLastOf(set, 2), 4);
    EXPECT_EQ(c.findFirstOf(set, 0), -1);

    stringc t("  \t padded \r\n");
    t.trim();
    EXPECT_EQ(t, stringc("padded"));
    stringc blank(" \t\r\n");
    blank.trim();
    EXPECT_TRUE(blank.isEmpty());

    stringw e(u"abcd");
    e.erase(1);
    EXPECT_EQ(e, stringw(u"acd"));
}

TEST(String, NumberTexts)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Six decimals are kept and trailing zeros go, so 1/3 gives 0.333333 and 0.0000001 rounds to
    // 0. The sign survives that rounding, hence "-0".
    const Case cases[] = {{3.0, "3"},     {-2.5, "-2.5"},      {0.000001, "0.000001"}, {0.0000001, "0"},
                          {-0.0000001, "-0"}, {1.5, "1.5"},    {100.0, "100"},         {1.0 / 3.0, "0.333333"}};
    for (const Case& c : cases)
        EXPECT_EQ(stringc(c.value), stringc(c.text)) << c.value;
    EXPECT_EQ(stringc(0.1f), stringc("0.1"));
    // Too long for fixed notation: exponent form, never a cut-off number.
    EXPECT_EQ(stringc(-1e300), stringc("-1.0000000000000001e+300"));
    // The largest float has 39 digits before the point, which still come out in fixed notation.
    EXPECT_EQ(stringc(3.4028235e38f), stringc("340282346638528859811704183484516925440"));
    EXPECT_EQ(stringw(2.0f), stringw(u"2"));

    EXPECT_EQ(stringc(-42), stringc("-42"));
    // The lowest value has no positive counterpart in 32 bits, so negating it before writing the
    // digits would overflow.
    EXPECT_EQ(stringc(static_cast<s32>(-2147483647 - 1)), stringc("-2147483648"));
    EXPECT_EQ(stringc(0), stringc("0"));
    EXPECT_EQ(stringc(4294967295u), stringc("4294967295"));
    EXPECT_EQ(stringw(0u), stringw(u"0"));

    stringw w(u"x=");
    // Numbers are appended as text, not as a character code: "x=" followed by 12, 0.5 and -3 reads
    // x=120.5-3.
    w += 12;
    w += 0.5f;
    w.appendInt(-3);
    EXPECT_EQ(w, stringw(u"x=120.5-3"));
}

TEST(String, ParseIntCases)
{
    struct Case
    {
        const char* text;
        s32 value;
        int consumed;
    };
    // Values stop at 2147483647 in either direction. Ten nines already exceed that, so the
    // eleventh is left unread; with the minus sign this makes 11 characters consumed.
    const Case cases[] = {{"+12x", 12, 3}, {"99999999999", 2147483647, 10}, {"-5", -5, 2},
                          {"-99999999999", -2147483647, 11}, {"abc", 0, 0}, {"", 0, 0}};
    for (const Case& c : cases)
    {
        const c8* end = nullptr;
        EXPECT_EQ(parseInt(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;

        stringw wide(c.text);
        const c16* wend = nullptr;
        EXPECT_EQ(parseIntW(wide.c_str(), &wend), c.value) << c.text;
        EXPECT_EQ(wend - wide.c_str(), c.consumed) << c.text;
    }
    EXPECT_EQ(parseInt(nullptr), 0);
    EXPECT_EQ(stringc("77").toInt(), 77);
}

TEST(String, ParseHexCases)
{
    struct Case
    {
        const char* text;
        u32 value;
        int consumed;
    };
    // At most eight digits are consumed, and a ninth turns the value into 0xFFFFFFFF. Neither a
    // sign nor a 0x prefix is understood: "0x1F" stops after the 0 and "-1" consumes nothing.
    const Case cases[] = {{"ff00ff00", 0xFF00FF00u, 8}, {"123456789", 0xFFFFFFFFu, 8}, {"0x1F", 0u, 1},
                          {"AbC", 0xABCu, 3}, {"-1", 0u, 0}};
    for (const Case& c : cases)
    {
        const c8* end = nullptr;
        EXPECT_EQ(parseHex(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
        stringw wide(c.text);
        const c16* wend = nullptr;
        EXPECT_EQ(parseHexW(wide.c_str(), &wend), c.value) << c.text;
        EXPECT_EQ(wend - wide.c_str(), c.consumed) << c.text;
    }
}

TEST(String, ParseFloatCases)
{
    struct Case
    {
        const char* text;
        f32 value;
        int consumed;
    };
    // A leading plus is not accepted here, unlike in parseInt, so "+1" gives 0 with nothing
    // consumed. Digits may be absent on either side of the point.
    const Case cases[] = {{"-1.25e2", -125.f, 7}, {".5", 0.5f, 2}, {"+1", 0.f, 0}, {"1.", 1.f, 2},
                          {"3.25xyz", 3.25f, 4},  {"1e3", 1000.f, 3}, {"12", 12.f, 2}};
    for (const Case& c : cases)
    {
        const c8* end = nullptr;
        EXPECT_FLOAT_EQ(parseFloat(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.consumed) << c.text;
        stringw wide(c.text);
        const c16* wend = nullptr;
        EXPECT_FLOAT_EQ(parseFloatW(wide.c_str(), &wend), c.value) << c.text;
        EXPECT_EQ(wend - wide.c_str(), c.consumed) << c.text;
    }
    // Starting from a non-null pointer shows that parseFloat itself sets end to null when the text
    // is null.
    const c8* end = reinterpret_cast<const c8*>(1);
    EXPECT_EQ(parseFloat(nullptr, &end), 0.f);
    EXPECT_EQ(end, nullptr);
    // Long digit runs continue in single precision and stop once past the
    // largest float, leaving the rest unconsumed.
    std::string many(60, '9');
    const c8* stop = nullptr;
    // The largest float is about 3.4e38, so a run of nines passes it at around 39 digits; the
    // bounds 35 and 45 allow for where exactly the loop stops.
    parseFloat(many.c_str(), &stop);
    EXPECT_LT(stop - many.c_str(), 45);
    EXPECT_GT(stop - many.c_str(), 35);
}

TEST(String, Utf8AtTheBoundary)
{
    // The characters need one, two, three and four bytes in UTF-8; the last is a surrogate pair in
    // the 16-bit text and must be joined before encoding.
    const stringw text(u"K\u00e9tra \u20ac \U0001F600");
    const stringc utf8 = wideToUtf8(text);
    EXPECT_EQ(utf8, stringc("K\xC3\xA9tra \xE2\x82\xAC \xF0\x9F\x98\x80"));
    EXPECT_EQ(utf8ToWide(utf8.c_str()), text);
    // A truncated sequence ends in a replacement character, never a read past the end.
    const stringw broken = utf8ToWide("ab\xE2\x82", 4);
    // The given length cuts the three-byte sequence after two bytes; these become one replacement
    // character after a and b.
    EXPECT_EQ(broken.size(), 3u);
    EXPECT_EQ(broken[2], 0xFFFD);

    // Long texts convert in one pass (a clipboard or a whole document), and
    // the result carries no spare room.
    std::string longText;
    for (int i = 0; i < (1 << 18); ++i)
        longText += (i % 3 == 0) ? "\xC3\xA9" : "a";
    const stringw wide = utf8ToWide(longText.c_str());
    // 262144 characters come from 349526 bytes, as every third one takes two. A buffer sized by
    // the byte count would be too large, which the next check rules out.
    EXPECT_EQ(wide.size(), static_cast<u32>(1 << 18));
    EXPECT_EQ(wide.getAllocated(), wide.getUsed());
    EXPECT_EQ(wide[0], 0xE9);
    EXPECT_EQ(std::string(wideToUtf8(wide).c_str()), longText);
}
