#include "engine/gui/GuiSupport.h"

#include "engine/content/PropertyDataContent.h"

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
} // namespace ketra::scene::gui
