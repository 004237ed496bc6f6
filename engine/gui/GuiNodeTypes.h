#pragma once

namespace ketra::scene
{
class CNodeFactory;

// Registers the GUI control node classes under their class names (a name
// already registered keeps its creator).
void registerGuiNodeTypes(CNodeFactory* factory);
} // namespace ketra::scene
