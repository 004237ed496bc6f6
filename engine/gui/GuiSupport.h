#pragma once

#include "engine/core/PropertyData.h"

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
} // namespace gui
} // namespace ketra::scene
