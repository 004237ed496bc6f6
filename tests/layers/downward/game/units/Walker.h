#pragma once
#include "game/level/Castle.h"
