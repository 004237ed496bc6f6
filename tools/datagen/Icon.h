#pragma once

#include "tools/datagen/Common.h"

namespace datagen
{
// Renders the icon's SVG (drawn at 256 x 256) into an icon file (".ico")
// holding it at 256, 48, 32 and 16 pixels, each as a PNG picture.  Without
// the SVG there is no icon, and no failure.
bool buildIcon(const fs::path& svgFile, const fs::path& iconFile);
} // namespace datagen
