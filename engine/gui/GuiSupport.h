#pragma once

#include "engine/core/PropertyData.h"

namespace ketra
{
class CPropertyContainer;
}

namespace ketra::scene
{
struct SAtlasTexture;

namespace gui
{
// The atlas texture held by a value of type atlasTexture; null for any
// other value (no reference added).
SAtlasTexture* atlasTextureOfValue(const PropertyDataPtr& value);
// A new atlasTexture value holding the texture.
PropertyDataPtr atlasTextureValue(SAtlasTexture* atlas);

// The float stored under the name; 0 when it holds another type.
f32 floatProperty(const CPropertyContainer* container, const c8* name);

// A float value kept inside a minimum and a maximum, as progress bars and
// sliders hold it, with its scene-file properties "MinValue", "MaxValue"
// and "Value".
struct SValueRange
{
    f32 minValue = 0.0f;
    f32 maxValue = 100.0f;
    f32 value = 50.0f;

    // Taken only below the maximum (raising the value to it); answers
    // whether it was taken.
    bool setMin(f32 newMin);
    // Taken only above the minimum (lowering the value to it); answers
    // whether it was taken.
    bool setMax(f32 newMax);
    // Clamped into [minimum, maximum].
    void setValue(f32 newValue);

    // Writes the values that differ from the defaults.
    void save(CPropertyContainer* container) const;
    // Reads the stored values as they are: no clamping.
    void load(const CPropertyContainer* container);
};
} // namespace gui
} // namespace ketra::scene
