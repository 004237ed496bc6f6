#include "game/shell/GameNodeClasses.h"

namespace game
{
void registerGameNodeClasses(ketra::scene::CNodeFactory* factory)
{
    (void)factory;
}
} // namespace game
