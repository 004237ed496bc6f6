// The GUI control classes join every node factory, after the control node
// and before the scene node.

#include "engine/gui/GuiNodeTypes.h"
#include "engine/scene/NodeFactory.h"

namespace ketra::scene
{
namespace
{
const bool g_added = [] {
    addNodeTypeRegistrar(60, &registerGuiNodeTypes);
    return true;
}();
} // namespace
} // namespace ketra::scene
