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

// Finds the key-frame animations of the nodes' states that change a node's
// tint (its alpha in a fade, or its colour) over a key frame without
// blending towards it: without an interpolation ("i") on the key frame the
// values of the one before hold until its time has passed, so the node
// jumps at the end instead of fading.  A key frame under one frame's time
// (17 ms) is a jump on purpose (a loop going back to its start) and counts
// not, nor does one that follows a key frame jumping elsewhere (it is never
// played from there).  A control's template instance is left to its
// template's file.
//
// Answers one line per key frame, the node named by its path under the root
// ("Scene/Logo2 state Swap: key frame 1 ...").
std::vector<std::string> findUnblendedTints(ketra::scene::CBaseNode* root);

// The same for every scene file of the running game's data, each line
// prefixed with the file's name; a template collection's templates are
// named by their template.
std::vector<std::string> checkUnblendedTints(CGameDriver& game);

// The scene files given are screens that take the place of every other
// (nothing of the screen before stays under them): a state that brings one
// in ("navTo", "NavTo") must not start any of its nodes see-through, or the
// bare window, cleared white, flashes through before the screen has faded
// in.  One line per such key frame, prefixed with the file's name; one per
// file that has no such state at all or does not load.
std::vector<std::string> checkOpaqueArrivals(CGameDriver& game, const std::vector<std::string>& files);
} // namespace game::test
