/*
 * Gives dams with the "barrier1" or "barrier2" template their own title key; others use the one in
 * the traits.
 */
#include "game/objects/ObjectDamNode.h"

using namespace ketra;

namespace game
{
const char* GObjectDamNode::titleKey() const
{
    const core::stringc& look = getTemplateName().getText();
    return look == "barrier1" || look == "barrier2" ? "Bridges_dam" : m_traits.titleKey;
}
} // namespace game
