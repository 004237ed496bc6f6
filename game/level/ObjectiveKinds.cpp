#include "game/level/LevelObjectives.h"

namespace game
{
ILevelObjective* createLevelObjective(const ketra::core::stringw&)
{
    return nullptr;
}
} // namespace game
