/*
 * Plays the dust when a worker starts on a box, and on completion has finishWork replace the
 * "close" part with "open".
 */
#include "game/objects/ObjectBoxNode.h"

#include "game/level/NodeParts.h"

using namespace ketra;

namespace game
{
void GObjectBoxNode::onWorkStarted()
{
    playPart(this, "dust", "work");
}

void GObjectBoxNode::open()
{
    finishWork("open", "close");
}
} // namespace game
