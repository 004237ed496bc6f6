#pragma once

namespace ketra::scene
{
class CNodeFactory;
}

namespace game
{
// Registers the game's own node classes with the node factory, so that scene
// files can create them by class name.  The game's node classes are added
// here as they are written; until then it registers nothing.
void registerGameNodeClasses(ketra::scene::CNodeFactory* factory);
} // namespace game
