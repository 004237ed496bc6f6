#pragma once
#include "engine/scene/High.h"
