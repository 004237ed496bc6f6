/*
 * Classifies an order kind by its number alone.
 */
#include "game/level/LevelServices.h"

namespace game
{
bool GLevelServices::isPrepaidOrder(ketra::s32 orderKind)
{
    // Kind 4 and negative kinds give false.
    return (orderKind >= 0 && orderKind <= 3) || (orderKind >= 5 && orderKind <= 8);
}
} // namespace game
