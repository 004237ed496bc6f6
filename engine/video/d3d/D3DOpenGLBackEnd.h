#pragma once

#include "engine/video/d3d/D3DInterfaces.h"

namespace ketra::video::d3d
{
// The back end that draws through an OpenGL context on the device's window
// (named "opengl"); the one the modules are served by unless another is
// chosen.
IBackEnd* getOpenGLBackEnd();
} // namespace ketra::video::d3d
