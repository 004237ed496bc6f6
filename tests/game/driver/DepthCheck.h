#pragma once

#include <string>
#include <vector>

namespace ketra::scene
{
class CBaseNode;
}

namespace game::test
{
class CGameDriver;

// Finds sprites whose drawing order the scene leaves to chance: the render
// list orders entries by depth and, at equal depth, by the identity of their
// image texture, so of two overlapping sprites of different textures at one
// depth either may come out on top.  (Sprites sharing a texture at one depth
// are drawn in tree order.)
//
// Only sprites shown together count: a node hidden in the data is taken as
// shown with its whole subtree, but a pair is left out when one of the two
// lies under a hidden node the other does not (alternatives shown one at a
// time); fully transparent sprites draw nothing and are left out.  A
// clipping node's children are sorted among themselves only.
//
// Answers one line per pair, its nodes named by their paths under the root
// ("start_panel/[start_panel]/veil": a part of a control's template).
std::vector<std::string> findEqualDepthOverlaps(ketra::scene::CBaseNode* root);

// Loads every scene file of the running game's data (its controls filled
// from whichever template collection knows all their templates, each
// template of a collection on its own) and answers the pairs found in each,
// prefixed with the file's name.  Needs a video driver that makes textures.
std::vector<std::string> checkEqualDepthOverlaps(CGameDriver& game);

// The things of a level (each child of the lists under the level's "Scene":
// a field, an object, a building, ...) whose pictures overlap another
// thing's at the same depth: the render list orders such a pair by texture,
// or by the order the level happens to list its things in when they share
// one, not by where the two stand.  Checks every level scene of the running game's data
// ("scenes/Scene<N>.kscn"); `levels` is set to the number checked.
std::vector<std::string> checkLevelThingOverlaps(CGameDriver& game, int& levels);
// The same for one level's root.
std::vector<std::string> findLevelThingOverlaps(ketra::scene::CBaseNode* root);
} // namespace game::test
