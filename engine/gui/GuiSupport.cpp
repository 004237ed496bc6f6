/*
 * Helpers shared by GUI controls: typed access to property values, and a number held between two
 * limits. The setters of SValueRange keep minimum below maximum and move the value along with a
 * limit that passes it.
 */
#include "engine/gui/GuiSupport.h"

#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"

namespace ketra::scene::gui
{
SAtlasTexture* atlasTextureOfValue(const PropertyDataPtr& value)
{
    const CPropertyDataAtlasTexture* typed = propertyCast<CPropertyDataAtlasTexture>(value);
    return typed ? typed->getAtlasTexture() : nullptr;
}

PropertyDataPtr atlasTextureValue(SAtlasTexture* atlas)
{
    return CPropertyDataAtlasTexture::create(atlas);
}

f32 floatProperty(const CPropertyContainer* container, const c8* name)
{
    const CPropertyDataFloat* number = propertyCast<CPropertyDataFloat>(container->get(name));
    return number ? number->value : 0.0f;
}

bool SValueRange::setMin(f32 newMin)
{
    // Written as a negation so that NaN is refused as well. From the defaults, setMin(60) lifts
    // the value from 50 to 60, while setMin(100) is refused.
    if (!(newMin < maxValue))
        return false;
    minValue = newMin;
    if (value < newMin)
        value = newMin;
    return true;
}

bool SValueRange::setMax(f32 newMax)
{
    if (!(newMax > minValue))
        return false;
    maxValue = newMax;
    if (value > newMax)
        value = newMax;
    return true;
}

void SValueRange::setValue(f32 newValue)
{
    if (newValue < minValue)
        newValue = minValue;
    if (newValue > maxValue)
        newValue = maxValue;
    value = newValue;
}

void SValueRange::save(CPropertyContainer* container) const
{
    if (minValue != 0.0f)
        container->setFloat("MinValue", minValue);
    if (maxValue != 100.0f)
        container->setFloat("MaxValue", maxValue);
    if (value != 50.0f)
        container->setFloat("Value", value);
}

// A property that save left out keeps the field's present value, so the result matches what was
// saved only if the range still has its defaults.
void SValueRange::load(const CPropertyContainer* container)
{
    if (container->contains("MinValue"))
        minValue = floatProperty(container, "MinValue");
    if (container->contains("MaxValue"))
        maxValue = floatProperty(container, "MaxValue");
    if (container->contains("Value"))
        value = floatProperty(container, "Value");
}
} // namespace ketra::scene::gui
