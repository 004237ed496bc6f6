/*
 * Checks the contract that the property value classes share through their common base: type
 * identity, cloning, conversion to and from 8-bit and wide text, equality and interpolation. Most
 * checks go through base class calls on values kept in a reference-counted holder, so the right
 * override has to answer. The conversion tests read a text into a value and compare what it writes
 * back, while the interpolation tests pass a start, an end and an output object and check both the
 * returned flag and what was written. The tests share no state, but inside a test the output
 * objects are reused, so the order of the calls matters there.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/PropertyData.h"
#include "engine/core/PropertyDataValues.h"

using namespace ketra;
using namespace ketra::core;

namespace
{
// The cast gives null when the value is of another class, so a result may be dereferenced straight
// away only where the class is already known.
template <class T>
T* as(const PropertyDataPtr& p)
{
    return propertyCast<T>(p);
}
} // namespace

TEST(PropertyData, IdentityTable)
{
    // The ids and names are written out as literals, so renumbering or renaming a class shows up
    // here instead of passing unnoticed.
    struct Case
    {
        PropertyDataPtr value;
        TypeId id;
        const char* typeName;
        const char* className;
    } cases[] = {
        {PropertyDataPtr(new CPropertyDataInt), 1, "int", "CPropertyDataInt"},
        {PropertyDataPtr(new CPropertyDataBool), 2, "bool", "CPropertyDataBool"},
        {PropertyDataPtr(new CPropertyDataFloat), 3, "float", "CPropertyDataFloat"},
        {PropertyDataPtr(new CPropertyDataColor), 4, "color", "CPropertyDataColor"},
        {PropertyDataPtr(new CPropertyDataColorf), 5, "colorf", "CPropertyDataColorf"},
        {PropertyDataPtr(new CPropertyDataVector2d), 6, "vector2d", "CPropertyDataVector2d"},
        {PropertyDataPtr(new CPropertyDataVector3d), 7, "vector3d", "CPropertyDataVector3d"},
        {PropertyDataPtr(new CPropertyDataRect), 8, "rect", "CPropertyDataRect"},
        {PropertyDataPtr(new CPropertyDataString), 9, "string", "CPropertyDataString"},
        {PropertyDataPtr(new CPropertyDataStringW), 10, "stringw", "CPropertyDataStringW"},
        {PropertyDataPtr(new CPropertyDataStringWArray), 11, "stringwArray", "CPropertyDataStringWArray"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.value->getTypeId(), c.id);
        EXPECT_TRUE(c.value->isOfType(c.id));
        // Id 0 matches whatever the class is, in addition to the value's own id.
        EXPECT_TRUE(c.value->isOfType(0));
        // Picks an id that is certainly foreign: 2 for the int case, whose own id is 1, and 1 for
        // the others.
        EXPECT_FALSE(c.value->isOfType(c.id == 1 ? 2 : 1));
        EXPECT_EQ(c.value->getTypeName(), stringw(c.typeName));
        EXPECT_EQ(c.value->getClassName(), stringw(c.className));
        // A clone is a separate value of the same class that equals the original.
        PropertyDataPtr copy = c.value.clone();
        EXPECT_NE(copy.get(), c.value.get());
        EXPECT_EQ(copy->getTypeId(), c.id);
        EXPECT_TRUE(copy->equals(*c.value));
        // The new holder is the sole owner of the clone; a count of 2 would leave the object alive
        // after the holder is gone.
        EXPECT_EQ(copy->getReferenceCount(), 1);
    }
    // Values of another type are never equal and never cast.
    EXPECT_FALSE(CPropertyDataInt(0).equals(CPropertyDataFloat(0)));
    // Entry 2 of the table is the float value, so this cast depends on the order of the rows.
    EXPECT_EQ(propertyCast<CPropertyDataInt>(cases[2].value), nullptr);
}

TEST(PropertyData, HolderReferenceCounting)
{
    // The plain pointer is kept beside the holders so that the count can still be read after they
    // are gone.
    auto* raw = new CPropertyDataInt(5);
    {
        PropertyDataPtr a(raw); // adopts
        EXPECT_EQ(raw->getReferenceCount(), 1);
        PropertyDataPtr b = a;
        EXPECT_EQ(raw->getReferenceCount(), 2);
        b = a; // same pointer: nothing
        EXPECT_EQ(raw->getReferenceCount(), 2);
        // Replacing b's object gives up its share of raw, which takes the count from 2 back to 1.
        b.reset(new CPropertyDataInt(6));
        EXPECT_EQ(raw->getReferenceCount(), 1);
        EXPECT_EQ(as<CPropertyDataInt>(b)->value, 6);
        // Without this extra reference the object would be destroyed with a at the end of the
        // block, and the read of the count after it would touch freed memory.
        raw->grab();
    }
    EXPECT_EQ(raw->getReferenceCount(), 1);
    // This releases the last reference and destroys the object, so raw must not be used below.
    raw->drop(); // the reference grabbed above, by hand: the counts are what is checked
    // An empty holder is valid input: cloning it gives another empty holder, and its text is
    // empty.
    EXPECT_FALSE(PropertyDataPtr().clone());
    EXPECT_TRUE(propertyToString(PropertyDataPtr()).empty());
    EXPECT_EQ(propertyToStringW(CPropertyDataVector2d::create(vector2df(1, 2.5f))), stringw("1;2.5"));
}

TEST(PropertyData, TextForms)
{
    // Rows pair an input with the text written back after reading it. The vector rows show the
    // scan: a number starts at a digit or sign, so the dot of ".5" is skipped and 5 is read;
    // missing components become 0 and surplus numbers are dropped. Colors come back as eight
    // lower-case hex digits, so "FF0A" gives "0000ff0a". The lower int clamp is -2147483647, one
    // above the smallest 32-bit value.
    struct Case
    {
        PropertyDataPtr value;
        const char* input;
        const char* output;
    } cases[] = {
        {PropertyDataPtr(new CPropertyDataBool), "true", "true"},
        {PropertyDataPtr(new CPropertyDataBool), "True", "false"},
        {PropertyDataPtr(new CPropertyDataBool), "1", "false"},
        {PropertyDataPtr(new CPropertyDataInt), "  -42xyz", "-42"},
        {PropertyDataPtr(new CPropertyDataInt), "abc", "0"},
        // Out of range clamps instead of overflowing.
        {PropertyDataPtr(new CPropertyDataInt), "99999999999", "2147483647"},
        {PropertyDataPtr(new CPropertyDataInt), "-99999999999", "-2147483647"},
        {PropertyDataPtr(new CPropertyDataFloat), "0.5", "0.5"},
        {PropertyDataPtr(new CPropertyDataFloat), "2", "2"},
        {PropertyDataPtr(new CPropertyDataFloat), "-1.25", "-1.25"},
        {PropertyDataPtr(new CPropertyDataColor), "ff00ff00", "ff00ff00"},
        {PropertyDataPtr(new CPropertyDataColor), "0xff00ff00", "00000000"},
        {PropertyDataPtr(new CPropertyDataColor), "FF0A", "0000ff0a"},
        {PropertyDataPtr(new CPropertyDataVector3d), "0.1;-2;1e3", "0.1;-2;1000"},
        {PropertyDataPtr(new CPropertyDataVector3d), "10;20", "10;20;0"},
        {PropertyDataPtr(new CPropertyDataVector3d), "1 2 3", "1;2;3"},
        {PropertyDataPtr(new CPropertyDataVector3d), ".5", "5;0;0"},
        {PropertyDataPtr(new CPropertyDataVector3d), "x;y", "0;0;0"},
        {PropertyDataPtr(new CPropertyDataVector2d), "3,4,5", "3;4"},
        {PropertyDataPtr(new CPropertyDataColorf), "1;0.5;0;1", "1;0.5;0;1"},
        {PropertyDataPtr(new CPropertyDataColorf), "1;2", "1;2;0;0"},
        {PropertyDataPtr(new CPropertyDataColorf), ".5", "5;0;0;0"},
        {PropertyDataPtr(new CPropertyDataRect), "+1 -2 3.5 4 5", "1;-2;3.5;4"},
        {PropertyDataPtr(new CPropertyDataString), "some text", "some text"},
        {PropertyDataPtr(new CPropertyDataStringW), "wide", "wide"},
        {PropertyDataPtr(new CPropertyDataStringWArray), "ignored", ""},
    };
    for (const Case& c : cases)
    {
        // Only the holder is const through c; the value it points to can still be changed.
        c.value->fromString(stringc(c.input));
        EXPECT_EQ(c.value->toString(), stringc(c.output)) << c.input;
        // The same object is read again, so a read has to replace the old value and not add to it.
        c.value->fromStringW(stringw(c.input));
        EXPECT_EQ(c.value->toStringW(), stringw(c.output)) << c.input;
    }
    EXPECT_EQ(CPropertyDataVector3d(vector3df(0.5f, 0, -3)).toString(), stringc("0.5;0;-3"));
    // Signs without digits read as zero and the scan still ends.
    CPropertyDataVector3d signs;
    signs.fromString(stringc("- -;-"));
    EXPECT_EQ(signs.value, vector3df(0, 0, 0));
    EXPECT_EQ(CPropertyDataColor(video::SColor(0xFF00FF00)).toString(), stringc("ff00ff00"));

    // Wide text is read as wide text, not through its low bytes.
    CPropertyDataStringW w;
    // The low byte of 0x263A is 0x3A, a colon, so going through 8-bit text would turn this into
    // "a:".
    const c16 wide[] = {u'a', 0x263A, 0};
    w.fromStringW(stringw(wide));
    EXPECT_EQ(w.value, stringw(wide));
    CPropertyDataVector2d v;
    const c16 trap[] = {0x0131, u';', u'2', 0}; // low byte of U+0131 is '1'
    v.fromStringW(stringw(trap));
    // The first character is no digit and is skipped, which makes 2 the first number found.
    // Narrowed text would read "1;2" and give (1, 2).
    EXPECT_EQ(v.value, vector2df(2, 0));
    // Letters and equals signs between numbers count as separators, so labelled text can be read
    // as well.
    EXPECT_EQ(parseVector2dW(stringw("x=3 y=-4.5")), vector2df(3, -4.5f));
    EXPECT_EQ(parseVector2dW(stringw("7")), vector2df(7, 0));
    EXPECT_EQ(parseVector3dW(stringw("1,2,3,4")), vector3df(1, 2, 3));
}

// The number, truth and 8-bit text values read a wide text as the 8-bit text
// it narrows to (the low byte of each character): short and long texts,
// characters whose low byte is a digit, a letter or zero (which ends the
// text) all read as through fromString.
TEST(PropertyData, WideTextReadsAsItsNarrowedText)
{
    // Two spaces, 70 zeros and "123.5" make 77 characters, so the digits that matter come only
    // after a long prefix.
    const std::u16string longNumber = u"  " + std::u16string(70, u'0') + u"123.5";
    const std::u16string texts[] = {
        u"", u"17", u" \t-42x", u"true", u"true ", u"tru", u"ff00ff00", u"0.25",
        u"\u0131\u0132", // low bytes "12"
        u"t\u0172ue",     // low bytes "true"
        u"\u0174rue",     // low bytes "true"
        u"12\u01003",     // low byte zero: "12", then the end
        u"true\u0100x",   // "true", then the end
        longNumber,
        longNumber + u"\u0100" + u"9",
    };
    // Builds a new value for a kind from 0 to 4. The start values differ from zero, false and
    // empty, so a read that leaves its target alone does not pass for one that resets it.
    const auto fresh = [](u32 kind) -> PropertyDataPtr {
        switch (kind)
        {
        case 0: return PropertyDataPtr(new CPropertyDataInt(5));
        case 1: return PropertyDataPtr(new CPropertyDataBool(true));
        case 2: return PropertyDataPtr(new CPropertyDataFloat(5));
        case 3: return PropertyDataPtr(new CPropertyDataColor(video::SColor(5)));
        default: return PropertyDataPtr(new CPropertyDataString(stringc("old")));
        }
    };
    for (const std::u16string& text : texts)
    {
        const stringw wide(text.c_str(), static_cast<u32>(text.size()));
        // The bound has to follow the cases in fresh: kinds past the last case fall into the
        // string default and would only repeat it.
        for (u32 kind = 0; kind < 5; ++kind)
        {
            const PropertyDataPtr fromWide = fresh(kind);
            const PropertyDataPtr fromNarrow = fresh(kind);
            fromWide->fromStringW(wide);
            fromNarrow->fromString(stringc(wide));
            EXPECT_TRUE(fromWide->equals(*fromNarrow)) << kind << " " << stringc(wide).c_str();
            EXPECT_EQ(fromWide->toString(), fromNarrow->toString()) << kind;
        }
    }
    CPropertyDataInt trap;
    trap.fromStringW(stringw(u"\u0131\u0132"));
    EXPECT_EQ(trap.value, 12);
    CPropertyDataString cut;
    cut.fromStringW(stringw(u"ab\u0100c", 4));
    EXPECT_EQ(cut.value.size(), 4u); // the text keeps its length, zero and all
    EXPECT_EQ(cut.value, stringc(stringw(u"ab\u0100c", 4)));
}

TEST(PropertyData, Equality)
{
    // 3.0000005f is a distinct float just above 3, so this equality needs a tolerance. The next
    // check shows that the 2d vector tells a difference of the same size apart.
    EXPECT_TRUE(CPropertyDataVector3d(vector3df(1, 2, 3)).equals(CPropertyDataVector3d(vector3df(1, 2, 3.0000005f))));
    EXPECT_FALSE(CPropertyDataVector2d(vector2df(1, 2)).equals(CPropertyDataVector2d(vector2df(1, 2.0000005f))));
    EXPECT_FALSE(CPropertyDataString(stringc("a")).equals(CPropertyDataString(stringc("A"))));
    array<stringw> ab, abc;
    ab.push_back(stringw("a"));
    ab.push_back(stringw("b"));
    abc = ab;
    abc.push_back(stringw("c"));
    EXPECT_TRUE(CPropertyDataStringWArray(ab).equals(CPropertyDataStringWArray(ab)));
    // The shorter list is a prefix of the longer one, so comparing only the common elements would
    // not be enough.
    EXPECT_FALSE(CPropertyDataStringWArray(ab).equals(CPropertyDataStringWArray(abc)));
}

TEST(PropertyData, LinearInterpolation)
{
    CPropertyDataInt i0(0), i10(10), iout;
    EXPECT_TRUE(i0.interpolate(&i10, &iout, 0.55f));
    // 10 * 0.55 is 5.5, and the fraction is cut off, not rounded.
    EXPECT_EQ(iout.value, 5);
    EXPECT_TRUE(i10.interpolate(&i0, &iout, 0.55f));
    EXPECT_EQ(iout.value, 5); // 10 + trunc(-5.5)
    // The smallest int is written as a subtraction because 2147483648 does not fit an int before
    // the minus is applied. The distance between the two ends does not fit either, so only the
    // returned flag is checked.
    CPropertyDataInt big(2147483647), small(-2147483647 - 1);
    EXPECT_TRUE(small.interpolate(&big, &iout, 1.0f)); // wraps, no overflow fault

    // Bools do not blend: the start holds until the factor reaches 1. The flag tells whether the
    // output changed, which is why bout begins as true.
    CPropertyDataBool f(false), t(true), bout(true);
    EXPECT_TRUE(f.interpolate(&t, &bout, 0.5f)); // out was true, becomes false
    EXPECT_FALSE(bout.value);
    EXPECT_FALSE(f.interpolate(&t, &bout, 0.5f)); // unchanged now
    EXPECT_TRUE(f.interpolate(&t, &bout, 1.0f));
    EXPECT_TRUE(bout.value);

    // Text also switches at 1, and before that the output is not written at all; the "x" makes
    // this visible. A factor above 1 counts as arrived.
    CPropertyDataString sa(stringc("a")), sb(stringc("b")), sout(stringc("x"));
    EXPECT_FALSE(sa.interpolate(&sb, &sout, 0.999f));
    EXPECT_EQ(sout.value, stringc("x"));
    EXPECT_TRUE(sa.interpolate(&sb, &sout, 1.5f));
    EXPECT_EQ(sout.value, stringc("b"));

    CPropertyDataStringW wa(stringw("a")), wb(stringw("b")), wout;
    EXPECT_FALSE(wa.interpolate(&wb, &wout, 0.99f));
    EXPECT_TRUE(wout.value.empty());
    EXPECT_TRUE(wa.interpolate(&wb, &wout, 1.0f));
    EXPECT_EQ(wout.value, stringw("b"));

    CPropertyDataVector3d v0(vector3df(0, 10, -4)), v1(vector3df(10, 20, 4)), vout;
    EXPECT_TRUE(v0.interpolate(&v1, &vout, 0.25f));
    EXPECT_EQ(vout.value, vector3df(2.5f, 12.5f, -2));

    CPropertyDataColor c0(video::SColor(0, 0, 0, 0)), c1(video::SColor(255, 200, 100, 50)), cout;
    EXPECT_TRUE(c0.interpolate(&c1, &cout, 0.5f));
    // 255 * 0.5 is 127.5 and becomes 127, so channels are truncated like ints.
    EXPECT_EQ(cout.value, video::SColor(127, 100, 50, 25));
    EXPECT_TRUE(c0.interpolate(&c1, &cout, 1.0f));
    EXPECT_EQ(cout.value, c1.value);

    CPropertyDataColorf cf0(video::SColorf(0, 0, 0, 0)), cf1(video::SColorf(1, 0.5f, 0.25f, 1)), cfout;
    EXPECT_TRUE(cf0.interpolate(&cf1, &cfout, 0.0f));
    EXPECT_TRUE(cfout.equals(cf0));
    EXPECT_TRUE(cf0.interpolateEased(&cf1, &cfout, 1.0f, 13));
    EXPECT_TRUE(cfout.equals(cf1));
    EXPECT_TRUE(cf0.interpolateEased(&cf1, &cfout, 0.5f, 1)); // easing ignored
    // This is the linear midpoint. Curve 1 gives 0.25 at this factor, so applying it would have
    // left 0.25 in the first channel.
    EXPECT_EQ(cfout.value, video::SColorf(0.5f, 0.25f, 0.125f, 0.5f));

    CPropertyDataRect r0(0, 0, 10, 10), r1(10, 20, 30, 40), rout;
    EXPECT_TRUE(r0.interpolate(&r1, &rout, 1.0f));
    EXPECT_TRUE(rout.equals(r1));

    array<stringw> list;
    list.push_back(stringw("x"));
    CPropertyDataStringWArray a0, a1(list), aout;
    EXPECT_FALSE(a0.interpolate(&a1, &aout, 0.5f));
    EXPECT_TRUE(aout.value.empty());
    EXPECT_TRUE(a0.interpolate(&a1, &aout, 1.0f));
    EXPECT_TRUE(aout.equals(a1));

    // Mismatched or missing operands are refused instead of being cast.
    CPropertyDataFloat fl;
    // The three calls cover a wrong end operand, a missing output and an output of the wrong
    // class.
    EXPECT_FALSE(i0.interpolate(&fl, &iout, 0.5f));
    EXPECT_FALSE(i0.interpolate(&i10, nullptr, 0.5f));
    EXPECT_FALSE(v0.interpolateEased(&v1, &fl, 0.5f, 0));
}

TEST(PropertyData, EasedInterpolation)
{
    // The output starts at (7, 7), which is neither end, so a refused call can be seen to leave it
    // alone.
    CPropertyDataVector2d v0(vector2df(0, 0)), v1(vector2df(1, 2)), vout(vector2df(7, 7));
    EXPECT_FALSE(v0.interpolateEased(&v1, &vout, 0.5f, 31));
    EXPECT_EQ(vout.value, vector2df(7, 7));
    EXPECT_TRUE(v0.interpolateEased(&v1, &vout, 0.5f, 2)); // quadratic out: 0.75 of the way
    EXPECT_EQ(vout.value, vector2df(0.75f, 1.5f));

    CPropertyDataVector3d w0, w1(vector3df(4, 4, 4)), wout;
    EXPECT_FALSE(w0.interpolateEased(&w1, &wout, 0.5f, 31));
    EXPECT_TRUE(w0.interpolateEased(&w1, &wout, 0.5f, 1));
    EXPECT_EQ(wout.value, vector3df(1, 1, 1));

    CPropertyDataInt i3(3), i13(13), iout(99);
    // Unlike the vectors, an int accepts index 31: it reports success and writes the start value
    // over the 99.
    EXPECT_TRUE(i3.interpolateEased(&i13, &iout, 0.5f, 31));
    EXPECT_EQ(iout.value, 3);
    EXPECT_TRUE(i3.interpolateEased(&i13, &iout, 0.5f, 1)); // 3 + 10 * 0.25 = 5.5
    EXPECT_EQ(iout.value, 5);

    CPropertyDataFloat f0(1), f1(3), fout;
    EXPECT_TRUE(f0.interpolateEased(&f1, &fout, 0.5f, 1));
    EXPECT_EQ(fout.value, 1.5f);
    EXPECT_TRUE(f0.interpolateEased(&f1, &fout, 0.5f, 40)); // no curve: the start
    // The 1.5 left by the previous call is overwritten, so the start really is written here.
    EXPECT_EQ(fout.value, 1.0f);

    // Classes without easing interpolate linearly whatever the index.
    CPropertyDataColor c0(video::SColor(0)), c1(video::SColor(0xFFFFFFFF)), cout;
    // Vectors refuse this same index, but a color never consults it and gives 127 from 255 * 0.5.
    EXPECT_TRUE(c0.interpolateEased(&c1, &cout, 0.5f, 31));
    EXPECT_EQ(cout.value, video::SColor(127, 127, 127, 127));
}
