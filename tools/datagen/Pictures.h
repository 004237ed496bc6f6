#pragma once

#include "tools/datagen/Common.h"

namespace datagen
{
// Builds the composed pictures of a list file (data/pictures/Pictures.xml):
// each picture is a cut of one SVG of the data sources as its ground, with
// further SVGs of the sources placed on it, in a rounded wooden frame.
//
//   <Pictures Width="300" Height="160">
//     <Picture File="images/start_panel/img/1.png" Ground="art/level/ground_level1.svg" View="0 0 1366 768"/>
//     <Piece Art="art/level/castle.svg" X="12" Y="40" Height="100"/>
//     ...
//   </Pictures>
//
// A picture's pieces follow it; File is a path under the assets folder,
// Ground and Art are paths under the data folder.  The ground's View (its
// own units: x, y, width, height) fills the picture, cut to its shape; a
// piece stands with its top left corner at X, Y (picture pixels), Height
// pixels tall, as wide as its own shape makes it.  No list: nothing to do.
bool buildPictures(const fs::path& listFile, const fs::path& dataFolder, const fs::path& assetsFolder);
} // namespace datagen
