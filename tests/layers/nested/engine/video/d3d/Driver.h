#pragma once
#include "engine/content/Texture.h"
