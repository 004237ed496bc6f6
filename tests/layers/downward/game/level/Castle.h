#pragma once
#include "game/shell/BaseScene.h"
#include "game/units/Walker.h"
