#pragma once
#include "engine/core/Low.h"
#include "engine/video/d3d/Driver.h"
#include <vector>
