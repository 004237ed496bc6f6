#pragma once

// The OpenGL declarations the driver uses: the 1.1 interface of the system
// library plus the constants and entry-point types of later versions and
// extensions (entry points beyond 1.1 are fetched by name at run time).
#define GL_GLEXT_PROTOTYPES 0
#include <GL/gl.h>
#include <GL/glext.h>
