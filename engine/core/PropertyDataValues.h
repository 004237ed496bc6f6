#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/PropertyData.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"

// The plain value classes: numbers, colours, vectors, rectangles and texts.
// Each holds one public member `value`, is built from it (default: the
// type's zero) and has a create() that returns an adopting holder.

namespace ketra
{
// a + (b - a) * t in single precision: what every linear blend of the value
// classes writes.
inline f32 lerpValue(f32 a, f32 b, f32 t) { return a + (b - a) * t; }

class CPropertyDataInt : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_INT, IPropertyData, "int", "CPropertyDataInt")

public:
    explicit CPropertyDataInt(s32 v = 0) : value(v) {}
    static PropertyDataPtr create(s32 v) { return PropertyDataPtr(new CPropertyDataInt(v)); }

    IPropertyData* clone() const override { return new CPropertyDataInt(value); }
    core::stringc toString() const override;
    // Leading white space and a sign are accepted; out-of-range numbers
    // clamp like the engine's other integer texts.
    void fromString(const core::stringc& text) override;
    void fromStringW(const core::stringw& text) override;
    bool equals(const IPropertyData& other) const override;
    // Truncated linear step; eased through the curve of the index (an
    // index without curve gives this value).  Always true for valid operands.
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;
    bool interpolateEased(const IPropertyData* target, IPropertyData* out, f32 t, u32 easing, f32 reserved1 = 0.0f,
                          f32 reserved2 = 0.0f) const override;

    s32 value;
};

class CPropertyDataBool : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_BOOL, IPropertyData, "bool", "CPropertyDataBool")

public:
    explicit CPropertyDataBool(bool v = false) : value(v) {}
    static PropertyDataPtr create(bool v) { return PropertyDataPtr(new CPropertyDataBool(v)); }

    IPropertyData* clone() const override { return new CPropertyDataBool(value); }
    // "true" / "false"; only the exact text "true" reads as true.
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    void fromStringW(const core::stringw& text) override;
    bool equals(const IPropertyData& other) const override;
    // out = target at t == 1, else this value; true when out changed.
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;

    bool value;
};

class CPropertyDataFloat : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_FLOAT, IPropertyData, "float", "CPropertyDataFloat")

public:
    explicit CPropertyDataFloat(f32 v = 0.0f) : value(v) {}
    static PropertyDataPtr create(f32 v) { return PropertyDataPtr(new CPropertyDataFloat(v)); }

    IPropertyData* clone() const override { return new CPropertyDataFloat(value); }
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    void fromStringW(const core::stringw& text) override;
    bool equals(const IPropertyData& other) const override;
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;
    bool interpolateEased(const IPropertyData* target, IPropertyData* out, f32 t, u32 easing, f32 reserved1 = 0.0f,
                          f32 reserved2 = 0.0f) const override;

    // What interpolate and interpolateEased write into their out value
    // (the curve index being 1..30), for callers that keep plain values.
    static f32 blend(f32 from, f32 to, f32 t) { return lerpValue(from, to, t); }
    static f32 blendEased(f32 from, f32 to, f32 t, u32 easing);

    f32 value;
};

class CPropertyDataColor : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_COLOR, IPropertyData, "color", "CPropertyDataColor")

public:
    CPropertyDataColor() = default;
    explicit CPropertyDataColor(video::SColor v) : value(v) {}
    static PropertyDataPtr create(video::SColor v) { return PropertyDataPtr(new CPropertyDataColor(v)); }

    IPropertyData* clone() const override { return new CPropertyDataColor(value); }
    // Eight lower-case hexadecimal digits, ARGB, no prefix.
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    void fromStringW(const core::stringw& text) override;
    bool equals(const IPropertyData& other) const override;
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;

    // What interpolate writes into its out value (eased ones too).
    static video::SColor blend(video::SColor from, video::SColor to, f32 t) { return to.getInterpolated(from, t); }

    video::SColor value;
};

class CPropertyDataColorf : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_COLORF, IPropertyData, "colorf", "CPropertyDataColorf")

public:
    CPropertyDataColorf() = default;
    explicit CPropertyDataColorf(const video::SColorf& v) : value(v) {}

    IPropertyData* clone() const override { return new CPropertyDataColorf(value); }
    // r;g;b;a
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    void fromStringW(const core::stringw& text) override;
    bool equals(const IPropertyData& other) const override;
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;

    // What interpolate writes into its out value (eased ones too).
    static video::SColorf blend(const video::SColorf& from, const video::SColorf& to, f32 t)
    {
        return video::SColorf(lerpValue(from.r, to.r, t), lerpValue(from.g, to.g, t), lerpValue(from.b, to.b, t),
                              lerpValue(from.a, to.a, t));
    }

    video::SColorf value;
};

class CPropertyDataVector2d : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_VECTOR2D, IPropertyData, "vector2d", "CPropertyDataVector2d")

public:
    CPropertyDataVector2d() = default;
    explicit CPropertyDataVector2d(const core::vector2df& v) : value(v) {}
    static PropertyDataPtr create(const core::vector2df& v) { return PropertyDataPtr(new CPropertyDataVector2d(v)); }

    IPropertyData* clone() const override { return new CPropertyDataVector2d(value); }
    // x;y
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    void fromStringW(const core::stringw& text) override;
    bool equals(const IPropertyData& other) const override;
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;
    // False (out unchanged) for an index without curve.
    bool interpolateEased(const IPropertyData* target, IPropertyData* out, f32 t, u32 easing, f32 reserved1 = 0.0f,
                          f32 reserved2 = 0.0f) const override;

    // What interpolate and interpolateEased write into their out value
    // (the curve index being 1..30), for callers that keep plain values.
    static core::vector2df blend(const core::vector2df& from, const core::vector2df& to, f32 t)
    {
        return core::vector2df(lerpValue(from.x, to.x, t), lerpValue(from.y, to.y, t));
    }
    static core::vector2df blendEased(const core::vector2df& from, const core::vector2df& to, f32 t, u32 easing);

    core::vector2df value;
};

class CPropertyDataVector3d : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_VECTOR3D, IPropertyData, "vector3d", "CPropertyDataVector3d")

public:
    CPropertyDataVector3d() = default;
    explicit CPropertyDataVector3d(const core::vector3df& v) : value(v) {}
    static PropertyDataPtr create(const core::vector3df& v) { return PropertyDataPtr(new CPropertyDataVector3d(v)); }

    IPropertyData* clone() const override { return new CPropertyDataVector3d(value); }
    // x;y;z
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    void fromStringW(const core::stringw& text) override;
    bool equals(const IPropertyData& other) const override;
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;
    bool interpolateEased(const IPropertyData* target, IPropertyData* out, f32 t, u32 easing, f32 reserved1 = 0.0f,
                          f32 reserved2 = 0.0f) const override;

    // What interpolate and interpolateEased write into their out value
    // (the curve index being 1..30), for callers that keep plain values.
    static core::vector3df blend(const core::vector3df& from, const core::vector3df& to, f32 t)
    {
        return core::vector3df(lerpValue(from.x, to.x, t), lerpValue(from.y, to.y, t), lerpValue(from.z, to.z, t));
    }
    static core::vector3df blendEased(const core::vector3df& from, const core::vector3df& to, f32 t, u32 easing);

    core::vector3df value;
};

class CPropertyDataRect : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_RECT, IPropertyData, "rect", "CPropertyDataRect")

public:
    CPropertyDataRect() = default;
    explicit CPropertyDataRect(const core::rectf& v) : value(v) {}
    CPropertyDataRect(f32 x1, f32 y1, f32 x2, f32 y2) : value(x1, y1, x2, y2) {}

    IPropertyData* clone() const override { return new CPropertyDataRect(value); }
    // x1;y1;x2;y2
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    void fromStringW(const core::stringw& text) override;
    bool equals(const IPropertyData& other) const override;
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;

    core::rectf value;
};

class CPropertyDataString : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_STRING, IPropertyData, "string", "CPropertyDataString")

public:
    CPropertyDataString() = default;
    explicit CPropertyDataString(const core::stringc& v) : value(v) {}
    static PropertyDataPtr create(const core::stringc& v) { return PropertyDataPtr(new CPropertyDataString(v)); }

    IPropertyData* clone() const override { return new CPropertyDataString(value); }
    core::stringc toString() const override { return value; }
    void fromString(const core::stringc& text) override { value = text; }
    // Narrowed straight into the value (the low byte of each character).
    void fromStringW(const core::stringw& text) override { value.assign(text.c_str(), text.size()); }
    bool equals(const IPropertyData& other) const override;
    // A switch: at t >= 1 out takes the target text (true); before, false.
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;

    core::stringc value;
};

class CPropertyDataStringW : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_STRINGW, IPropertyData, "stringw", "CPropertyDataStringW")

public:
    CPropertyDataStringW() = default;
    explicit CPropertyDataStringW(const core::stringw& v) : value(v) {}
    static PropertyDataPtr create(const core::stringw& v) { return PropertyDataPtr(new CPropertyDataStringW(v)); }

    IPropertyData* clone() const override { return new CPropertyDataStringW(value); }
    core::stringw toStringW() const override { return value; }
    core::stringc toString() const override { return core::stringc(value); }
    void fromString(const core::stringc& text) override { value = text; }
    void fromStringW(const core::stringw& text) override { value = text; }
    bool equals(const IPropertyData& other) const override;
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;

    core::stringw value;
};

// A list of wide texts.  It has no text form; in XML it is an element with
// one "stringw" child per text.
class CPropertyDataStringWArray : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_STRINGW_ARRAY, IPropertyData, "stringwArray", "CPropertyDataStringWArray")

public:
    CPropertyDataStringWArray() = default;
    explicit CPropertyDataStringWArray(const core::array<core::stringw>& v) : value(v) {}
    static PropertyDataPtr create(const core::array<core::stringw>& v)
    {
        return PropertyDataPtr(new CPropertyDataStringWArray(v));
    }

    IPropertyData* clone() const override { return new CPropertyDataStringWArray(value); }
    core::stringw toStringW() const override { return core::stringw(); }
    core::stringc toString() const override { return core::stringc(); }
    void fromString(const core::stringc&) override {}
    void fromStringW(const core::stringw&) override {}
    bool equals(const IPropertyData& other) const override;
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;
    void readXml(io::IXmlReader* reader) override;
    void writeXml(io::IXmlWriter* writer, const core::stringc& name) const override;

    core::array<core::stringw> value;
};

// Number-list scans shared by the vector, colour and rectangle values: up
// to `count` numbers, each starting at '-' or a digit (everything else is
// skipped, a leading '.' included); missing numbers stay 0.
void scanFloats(const c8* text, f32* out, u32 count);
void scanFloatsW(const c16* text, f32* out, u32 count);

// Vectors from texts by the same scan (0 for each missing number).
core::vector2df parseVector2dW(const core::stringw& text);
core::vector3df parseVector3dW(const core::stringw& text);
} // namespace ketra
