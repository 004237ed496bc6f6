#pragma once

#include "tools/datagen/Common.h"

namespace datagen
{
// Renders every font of data/fonts/Fonts.xml with FreeType into a ".kfnt"
// file and its page pictures under the assets folder.
//
//   <Font File="fonts/body.kfnt" Face="DejaVuSans.ttf" Size="18" Color="#3B2A1A"
//         Outline="2" OutlineColor="#5A3A1E"/>
//
// Size is the pixel size of the em; Outline (pixels, default 0) rings every
// glyph in OutlineColor.  Faces are looked up in fontFolder.
bool buildFonts(const fs::path& fontsList, const fs::path& fontFolder, const fs::path& assetsFolder);
} // namespace datagen
