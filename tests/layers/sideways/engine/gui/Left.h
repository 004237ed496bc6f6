#pragma once
#include "engine/audio/Right.h"
