/*
 * Implements the basic value types: text parsing and formatting, equality, interpolation and, for
 * string arrays, an XML form of their own. Interpolation checks the types first, which is what
 * allows the static casts after it, and then writes only to out. A true result means out has a
 * value to apply: numbers report it for any t, strings and arrays once t reaches 1, and bool when
 * out really changed. The eased versions pick a curve by number from EasingTable, and the types
 * differ in how they treat a number without a curve.
 */
#include "engine/core/PropertyDataValues.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "engine/core/Easing.h"
#include "engine/core/MathUtil.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"

namespace ketra
{
namespace
{
// Target and out of the very class of the value: they can be interpolated
// with it (the answer of the type-id test, without its virtual calls).
bool sameClass(const IPropertyData* self, const IPropertyData* target, const IPropertyData* out)
{
    // The pointers are tested first because typeid of a dereferenced null pointer throws. A false
    // answer is not final: the callers then ask canInterpolateWith, which goes by type id, so this
    // is only the quick way to a yes.
    return target && out && typeid(*target) == typeid(*self) && typeid(*out) == typeid(*self);
}

// Reads up to count numbers, each starting at a digit or '-'; whatever lies between them is a
// separator. With count 3, "10;-2.5" gives 10, -2.5 and 0.
template <class T>
void scanFloatsT(const T* text, f32* out, u32 count)
{
    // Zeroed before the null test, because callers pass uninitialised arrays and use all of them
    // whatever the text holds.
    for (u32 i = 0; i < count; ++i)
        out[i] = 0.0f;
    if (!text)
        return;
    for (u32 i = 0; i < count && *text; ++i)
    {
        while (*text && *text != T('-') && !(*text >= T('0') && *text <= T('9')))
            ++text;
        if (!*text)
            break;
        const T* end = text;
        // Chosen at compile time, so each instantiation only compiles the call that accepts its
        // character type.
        if constexpr (sizeof(T) == 1)
            out[i] = core::parseFloat(text, &end);
        else
            out[i] = core::parseFloatW(text, &end);
        // A lone '-' consumes nothing: step over it so the scan always ends.
        text = (end && end > text) ? end : text + 1;
    }
}

// Puts ';' between the values and none at the ends. scanFloats takes it as a separator, so the
// text reads back in the same order.
core::stringc joinFloats(const f32* values, u32 count)
{
    core::stringc text;
    for (u32 i = 0; i < count; ++i)
    {
        if (i)
            text += ';';
        text += values[i];
    }
    return text;
}

// 32-bit wrap-around arithmetic without signed overflow.
s32 wrapSub(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) - static_cast<u32>(b)); }
// Undoes wrapSub even when the difference wrapped: from 2000000000 to -2000000000 the change is
// 294967296, and adding it to the start wraps round to the target.
s32 wrapAdd(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b)); }

// A fixed set of characters, unlike the library's isspace, which depends on the locale and is
// undefined for negative char values.
bool isSpace(c8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Hands read the wide text narrowed the way a stringc built from it is (the
// low byte of each character, up to the first zero), from a buffer on the
// stack when the text is short: the number values parse attribute texts
// without building a string each.
template <class Read>
void readNarrowed(const core::stringw& text, Read&& read)
{
    constexpr u32 kOnStack = 64;
    const u32 length = text.size();
    // The longest text kept on the stack has 63 characters, which leaves the last byte of the
    // buffer for the terminating zero.
    if (length >= kOnStack)
    {
        const core::stringc narrow(text);
        read(narrow.c_str());
        return;
    }
    c8 buffer[kOnStack];
    const c16* from = text.c_str();
    for (u32 i = 0; i < length; ++i)
        buffer[i] = static_cast<c8>(static_cast<u16>(from[i]) & 0xFF);
    buffer[length] = 0;
    // The pointer is good only during this call, so read has to take its result at once and must
    // not keep it.
    read(static_cast<const c8*>(buffer));
}

s32 parseIntText(const c8* p)
{
    while (isSpace(*p))
        ++p;
    return core::parseInt(p);
}

// Exact and case-sensitive: "True", "1" and " true" all count as false.
bool isTrueText(const c8* p) { return std::strcmp(p, "true") == 0; }
} // namespace

void scanFloats(const c8* text, f32* out, u32 count) { scanFloatsT(text, out, count); }
void scanFloatsW(const c16* text, f32* out, u32 count) { scanFloatsT(text, out, count); }

// Components missing from the text are zero, so "5" gives (5, 0).
core::vector2df parseVector2dW(const core::stringw& text)
{
    f32 v[2];
    scanFloatsW(text.c_str(), v, 2);
    return core::vector2df(v[0], v[1]);
}

core::vector3df parseVector3dW(const core::stringw& text)
{
    f32 v[3];
    scanFloatsW(text.c_str(), v, 3);
    return core::vector3df(v[0], v[1], v[2]);
}

// ---------------------------------------------------------------------------
// int

core::stringc CPropertyDataInt::toString() const { return core::stringc(value); }

void CPropertyDataInt::fromString(const core::stringc& text) { value = parseIntText(text.c_str()); }

void CPropertyDataInt::fromStringW(const core::stringw& text)
{
    readNarrowed(text, [this](const c8* p) { value = parseIntText(p); });
}

bool CPropertyDataInt::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataInt>(&other);
    return o && o->value == value;
}

bool CPropertyDataInt::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    const s32 change = wrapSub(static_cast<const CPropertyDataInt*>(target)->value, value);
    // Only the scaled change is truncated, and the start is added as an integer, so a large start
    // keeps all its digits. From 10 to 21 at 0.5 the change of 5.5 becomes 5 and the result is 15.
    static_cast<CPropertyDataInt*>(out)->value = wrapAdd(value, core::truncToS32(static_cast<f32>(change) * t));
    return true;
}

bool CPropertyDataInt::interpolateEased(const IPropertyData* target, IPropertyData* out, f32 t, u32 easing, f32,
                                        f32) const
{
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    auto* o = static_cast<CPropertyDataInt*>(out);
    const core::EasingFunction ease = core::EasingTable::get(easing);
    // Without a curve out takes the start value and the result is still true, so the value stands
    // still for the whole run, even at t 1. The vector types return false in this case.
    if (!ease)
    {
        o->value = value;
        return true;
    }
    const s32 change = wrapSub(static_cast<const CPropertyDataInt*>(target)->value, value);
    // Here the curve's result is truncated as a whole, start included, so it can differ from
    // interpolate. From -3 to 2 at half way, interpolate gives -3 + 2 = -1, while a curve result
    // of -0.5 becomes 0.
    o->value = core::truncToS32(ease(t, static_cast<f32>(value), static_cast<f32>(change)));
    return true;
}

// ---------------------------------------------------------------------------
// bool

core::stringc CPropertyDataBool::toString() const { return core::stringc(value ? "true" : "false"); }

void CPropertyDataBool::fromString(const core::stringc& text) { value = (text == "true"); }

// As text == "true" compares: up to the first zero.
void CPropertyDataBool::fromStringW(const core::stringw& text)
{
    readNarrowed(text, [this](const c8* p) { value = isTrueText(p); });
}

bool CPropertyDataBool::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataBool>(&other);
    return o && o->value == value;
}

bool CPropertyDataBool::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    auto* o = static_cast<CPropertyDataBool*>(out);
    // The target is taken only at exactly 1; any other t, a larger one included, gives the start
    // value.
    const bool next = (t == 1.0f) ? static_cast<const CPropertyDataBool*>(target)->value : value;
    // Compared with what out held before, so the caller has to keep the same out between calls for
    // the result to mean a change. Going from false to true with out at false, t 0.5 returns
    // false, the first call at 1 returns true and a second one false.
    const bool changed = o->value != next;
    o->value = next;
    return changed;
}

// ---------------------------------------------------------------------------
// float

core::stringc CPropertyDataFloat::toString() const { return core::stringc(value); }

void CPropertyDataFloat::fromString(const core::stringc& text) { value = core::parseFloat(text.c_str()); }

void CPropertyDataFloat::fromStringW(const core::stringw& text)
{
    readNarrowed(text, [this](const c8* p) { value = core::parseFloat(p); });
}

bool CPropertyDataFloat::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataFloat>(&other);
    // An exact comparison without tolerance: a NaN is not equal even to itself, while 0 and -0 are
    // equal.
    return o && o->value == value;
}

bool CPropertyDataFloat::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    static_cast<CPropertyDataFloat*>(out)->value =
        blend(value, static_cast<const CPropertyDataFloat*>(target)->value, t);
    return true;
}

f32 CPropertyDataFloat::blendEased(f32 from, f32 to, f32 t, u32 easing)
{
    // The curve takes a start and a difference, not an end value: from 2 to 5 it is given 2 and 3.
    return core::EasingTable::evaluate(easing, t, from, to - from);
}

bool CPropertyDataFloat::interpolateEased(const IPropertyData* target, IPropertyData* out, f32 t, u32 easing, f32,
                                          f32) const
{
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    // A number without a curve is not tested for here; it is left to EasingTable::evaluate, and
    // the result is true either way.
    static_cast<CPropertyDataFloat*>(out)->value =
        blendEased(value, static_cast<const CPropertyDataFloat*>(target)->value, t, easing);
    return true;
}

// ---------------------------------------------------------------------------
// color

core::stringc CPropertyDataColor::toString() const
{
    // Eight hex digits and the terminating zero need 9 bytes. The padding keeps leading zeros, so
    // 0xff is written as "000000ff" and the text always has the same length.
    c8 buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(value.color));
    return core::stringc(buffer);
}

void CPropertyDataColor::fromString(const core::stringc& text) { value.color = core::parseHex(text.c_str()); }

void CPropertyDataColor::fromStringW(const core::stringw& text)
{
    readNarrowed(text, [this](const c8* p) { value.color = core::parseHex(p); });
}

bool CPropertyDataColor::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataColor>(&other);
    return o && o->value == value;
}

bool CPropertyDataColor::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    static_cast<CPropertyDataColor*>(out)->value =
        blend(value, static_cast<const CPropertyDataColor*>(target)->value, t);
    return true;
}

// ---------------------------------------------------------------------------
// colorf

core::stringc CPropertyDataColorf::toString() const
{
    // The order r, g, b, a is the one both parsers below expect. Text with only three numbers
    // therefore reads back with an alpha of 0.
    const f32 v[4] = {value.r, value.g, value.b, value.a};
    return joinFloats(v, 4);
}

void CPropertyDataColorf::fromString(const core::stringc& text)
{
    f32 v[4];
    scanFloats(text.c_str(), v, 4);
    value = video::SColorf(v[0], v[1], v[2], v[3]);
}

void CPropertyDataColorf::fromStringW(const core::stringw& text)
{
    f32 v[4];
    // Scans the wide characters directly, without narrowing. A character such as U+0131, whose low
    // byte is the digit '1', is thus a separator here and not a number.
    scanFloatsW(text.c_str(), v, 4);
    value = video::SColorf(v[0], v[1], v[2], v[3]);
}

bool CPropertyDataColorf::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataColorf>(&other);
    return o && o->value == value;
}

bool CPropertyDataColorf::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    static_cast<CPropertyDataColorf*>(out)->value =
        blend(value, static_cast<const CPropertyDataColorf*>(target)->value, t);
    return true;
}

// ---------------------------------------------------------------------------
// vector2d

core::stringc CPropertyDataVector2d::toString() const
{
    const f32 v[2] = {value.x, value.y};
    return joinFloats(v, 2);
}

void CPropertyDataVector2d::fromString(const core::stringc& text)
{
    f32 v[2];
    scanFloats(text.c_str(), v, 2);
    value.set(v[0], v[1]);
}

void CPropertyDataVector2d::fromStringW(const core::stringw& text)
{
    f32 v[2];
    scanFloatsW(text.c_str(), v, 2);
    // Both components are overwritten: a text with one number sets y to 0 and does not keep its
    // old value.
    value.set(v[0], v[1]);
}

bool CPropertyDataVector2d::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataVector2d>(&other);
    return o && o->value == value;
}

bool CPropertyDataVector2d::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    // The blended vector is complete before it is assigned, so out may be the same object as the
    // start or the target.
    static_cast<CPropertyDataVector2d*>(out)->value =
        blend(value, static_cast<const CPropertyDataVector2d*>(target)->value, t);
    return true;
}

core::vector2df CPropertyDataVector2d::blendEased(const core::vector2df& from, const core::vector2df& to, f32 t,
                                                  u32 easing)
{
    // The curve is taken once for both components.
    const f32 start[2] = {from.x, from.y};
    const f32 change[2] = {to.x - from.x, to.y - from.y};
    f32 eased[2];
    // One curve and one t serve both components, so x and y move in step. A component whose start
    // and end agree is passed with a change of 0.
    core::EasingTable::evaluateMany(easing, t, start, change, eased, 2);
    return core::vector2df(eased[0], eased[1]);
}

bool CPropertyDataVector2d::interpolateEased(const IPropertyData* target, IPropertyData* out, f32 t, u32 easing, f32,
                                             f32) const
{
    // The curve is looked up before the types are checked. Without one the result is false and out
    // keeps what it held, so the caller has nothing to apply.
    const core::EasingFunction ease = core::EasingTable::get(easing);
    if (!ease || !(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    static_cast<CPropertyDataVector2d*>(out)->value =
        blendEased(value, static_cast<const CPropertyDataVector2d*>(target)->value, t, easing);
    return true;
}

// ---------------------------------------------------------------------------
// vector3d

core::stringc CPropertyDataVector3d::toString() const
{
    const f32 v[3] = {value.x, value.y, value.z};
    return joinFloats(v, 3);
}

void CPropertyDataVector3d::fromString(const core::stringc& text)
{
    f32 v[3];
    scanFloats(text.c_str(), v, 3);
    value.set(v[0], v[1], v[2]);
}

void CPropertyDataVector3d::fromStringW(const core::stringw& text)
{
    f32 v[3];
    scanFloatsW(text.c_str(), v, 3);
    // Takes the first three numbers and ignores the rest: "1;2;3;4" gives (1, 2, 3), and "1;2"
    // gives (1, 2, 0).
    value.set(v[0], v[1], v[2]);
}

bool CPropertyDataVector3d::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataVector3d>(&other);
    return o && o->value == value;
}

bool CPropertyDataVector3d::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    static_cast<CPropertyDataVector3d*>(out)->value =
        blend(value, static_cast<const CPropertyDataVector3d*>(target)->value, t);
    return true;
}

core::vector3df CPropertyDataVector3d::blendEased(const core::vector3df& from, const core::vector3df& to, f32 t,
                                                  u32 easing)
{
    // The curve is taken once for the three components.
    const f32 start[3] = {from.x, from.y, from.z};
    const f32 change[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    f32 eased[3];
    core::EasingTable::evaluateMany(easing, t, start, change, eased, 3);
    return core::vector3df(eased[0], eased[1], eased[2]);
}

bool CPropertyDataVector3d::interpolateEased(const IPropertyData* target, IPropertyData* out, f32 t, u32 easing, f32,
                                             f32) const
{
    const core::EasingFunction ease = core::EasingTable::get(easing);
    // Both conditions must hold before the casts below. The curve test also keeps blendEased from
    // being called with a number that has no curve.
    if (!ease || !(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    static_cast<CPropertyDataVector3d*>(out)->value =
        blendEased(value, static_cast<const CPropertyDataVector3d*>(target)->value, t, easing);
    return true;
}

// ---------------------------------------------------------------------------
// rect

core::stringc CPropertyDataRect::toString() const
{
    // Stored as two corners, not as a position and a size: a rect from (10, 20) to (110, 70) is
    // written with 110 and 70, not 100 and 50.
    const f32 v[4] = {value.upperLeft.x, value.upperLeft.y, value.lowerRight.x, value.lowerRight.y};
    return joinFloats(v, 4);
}

void CPropertyDataRect::fromString(const core::stringc& text)
{
    f32 v[4];
    scanFloats(text.c_str(), v, 4);
    value = core::rectf(v[0], v[1], v[2], v[3]);
}

void CPropertyDataRect::fromStringW(const core::stringw& text)
{
    f32 v[4];
    scanFloatsW(text.c_str(), v, 4);
    // The corners are taken in the order written, and missing numbers are 0, so "10;20" gives a
    // lower right corner of (0, 0).
    value = core::rectf(v[0], v[1], v[2], v[3]);
}

bool CPropertyDataRect::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataRect>(&other);
    return o && o->value == value;
}

bool CPropertyDataRect::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)))
        return false;
    const core::rectf& to = static_cast<const CPropertyDataRect*>(target)->value;
    // Each corner coordinate is interpolated on its own, so position and size change together.
    // From (0, 0, 10, 10) to (20, 0, 50, 10) at 0.5 the result is (10, 0, 30, 10).
    static_cast<CPropertyDataRect*>(out)->value =
        core::rectf(lerpValue(value.upperLeft.x, to.upperLeft.x, t), lerpValue(value.upperLeft.y, to.upperLeft.y, t),
                    lerpValue(value.lowerRight.x, to.lowerRight.x, t), lerpValue(value.lowerRight.y, to.lowerRight.y, t));
    return true;
}

// ---------------------------------------------------------------------------
// string, stringw

bool CPropertyDataString::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataString>(&other);
    return o && o->value == value;
}

bool CPropertyDataString::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    // Text has no values in between, so below 1 the result is false and out is left alone. Written
    // as !(t >= 1) so that a NaN is refused too, and a t beyond 1 still gives the target, unlike
    // bool.
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)) || !(t >= 1.0f))
        return false;
    static_cast<CPropertyDataString*>(out)->value = static_cast<const CPropertyDataString*>(target)->value;
    return true;
}

bool CPropertyDataStringW::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataStringW>(&other);
    return o && o->value == value;
}

bool CPropertyDataStringW::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    // The same rule as for the 8-bit string: the target text arrives in one step, once t reaches
    // 1.
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)) || !(t >= 1.0f))
        return false;
    static_cast<CPropertyDataStringW*>(out)->value = static_cast<const CPropertyDataStringW*>(target)->value;
    return true;
}

// ---------------------------------------------------------------------------
// stringwArray

bool CPropertyDataStringWArray::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataStringWArray>(&other);
    // The sizes must agree before the loop, which indexes both arrays by the length of this one.
    // Order counts: the same strings in another order are not equal.
    if (!o || o->value.size() != value.size())
        return false;
    for (u32 i = 0; i < value.size(); ++i)
        if (o->value[i] != value[i])
            return false;
    return true;
}

bool CPropertyDataStringWArray::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    if (!(sameClass(this, target, out) || canInterpolateWith(target, out)) || !(t >= 1.0f))
        return false;
    // The whole array is replaced at once, so the lengths of the start and target need not match.
    static_cast<CPropertyDataStringWArray*>(out)->value = static_cast<const CPropertyDataStringWArray*>(target)->value;
    return true;
}

void CPropertyDataStringWArray::readXml(io::IXmlReader* reader)
{
    // Cleared before the tests, so a null reader or an empty element leaves an empty array and not
    // the old strings.
    value.clear();
    // An empty element has no end node. Reading on from it would take in the elements that follow,
    // up to the end of some later array.
    if (!reader || reader->isEmptyElement())
        return;
    // Stops at the array's own end tag, or when the reader runs out. Other nodes in between, such
    // as the line breaks that writeXml puts in, are passed over.
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        // The first attribute is taken whatever its name. An element without attributes still adds
        // an empty string, so the positions of the later strings do not shift.
        if (type == io::EXN_ELEMENT && reader->getNodeName() == u"stringw")
            value.push_back(reader->getAttributeCount() > 0 ? reader->getAttributeValue(0u) : core::stringw());
        else if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"stringwArray")
            break;
    }
}

void CPropertyDataStringWArray::writeXml(io::IXmlWriter* writer, const core::stringc& name) const
{
    if (!writer)
        return;
    const core::stringw wideName(name);
    // Left open for the children and closed by the matching tag at the end. An array without
    // strings is therefore written as a start tag and an end tag.
    writer->writeElement(u"stringwArray", false, u"Name", wideName.c_str());
    writer->writeLineBreak();
    for (u32 i = 0; i < value.size(); ++i)
    {
        // Each string has an element of its own, so no separator is needed and a string may
        // contain ';' or be empty without changing the count.
        writer->writeElement(u"stringw", true, u"Value", value[i].c_str());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(u"stringwArray");
}
} // namespace ketra
