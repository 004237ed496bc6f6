#pragma once

#include <string>
#include <vector>

namespace ketra::scene
{
class CBaseNode;
class CTextNode;
} // namespace ketra::scene

namespace game::test
{
class CGameDriver;

// Where a text node's laid-out glyphs leave its box (its bounds, by more
// than a pixel of the glyphs' own edge): "runs 37 px past the right edge"
// and the like; "" when the text fits.  Needs a font with textures (a
// video driver that makes them), else nothing is laid out.
std::string textOverflow(ketra::scene::CTextNode* text);

// Every shown text node of the tree (controls' template instances
// included) whose text leaves its box, one line each, named by its path
// under the root.
std::vector<std::string> findTextOverflows(ketra::scene::CBaseNode* root);

// The texts of every scene file of the running game's data, and the texts
// the game puts into the level's HUD at run time (the start card's title
// and text of each level, the lines of the levels' dialogs and hints, each
// level's goal lines in the goals panel),
// measured against their boxes; one line per text that does not fit.
std::vector<std::string> checkTextFits(CGameDriver& game);
// Every text of the data's dictionary as the hint of the level's tooltip
// (the HUD's "focus_bubble", laid out as the level lays it out), under a
// title and alone: one line for each where a text leaves the bubble's
// dashed frame (2 px in from it) or the hint comes closer than 3 px to the
// title above it.
std::vector<std::string> checkTooltipHints(CGameDriver& game);
} // namespace game::test
