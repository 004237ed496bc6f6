#pragma once
#include "game/gameplay/Scene.h"
