#pragma once
#include "game/level/Castle.h"
#include "game/scripts/Script.h"
#include "game/shell/BaseScene.h"
