#pragma once

#include "tools/datagen/Common.h"

namespace datagen
{
// Renders SVG text at its viewBox size (one SVG unit = one pixel).
bool renderSvg(const std::string& svgText, const std::string& label, Picture& picture);

// Expands "${name}" and "${name+N}" / "${name-N}" placeholders from the
// variables; false (with a message) for an unknown name.
bool expandTemplate(const std::string& text, const std::map<std::string, std::string>& variables,
                    std::string& expanded, const std::string& label);

// A colour "#RRGGBB" as it looks in a button state: "normal", "hover"
// (12% lighter), "pressed" (12% darker) or "disabled" (half saturation).
std::string stateColour(const std::string& colour, const std::string& state);

// Builds every atlas collection of data/art into assets/atlases (and the
// extra collection files data/art/Atlases.xml asks for).
bool buildAtlases(const fs::path& artFolder, const fs::path& assetsFolder);

// Renders every SVG below imagesFolder to assets/<into>/**.png (".jpg.svg":
// JPEG): data/images gives assets/images, data/logos gives assets/logos.
bool buildImages(const fs::path& imagesFolder, const fs::path& assetsFolder, const std::string& into);

// Packs rectangles (with padding) into pages of power-of-two sides up to
// maxSide; fills page, x and y of each rectangle.  False when one is larger
// than a page.
struct PackItem
{
    int width = 0;
    int height = 0;
    int page = 0;
    int x = 0;
    int y = 0;
};
struct PackPage
{
    int width = 0;
    int height = 0;
};
bool packRectangles(std::vector<PackItem>& items, int padding, int maxSide, std::vector<PackPage>& pages);
} // namespace datagen
