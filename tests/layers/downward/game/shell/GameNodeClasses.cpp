#include "game/gameplay/Scene.h"
#include "game/units/Walker.h"
