#pragma once

namespace ketra::platform
{
// Loading the system's OpenGL libraries is the slow part of making the first
// OpenGL window (a software driver brings a whole compiler along).  These load
// them on a worker thread beforehand, so that the loading overlaps what the
// program does meanwhile (reaching the display); the window then finds them
// loaded.  The system's loader does one load at a time: a library load
// elsewhere (and, with some C libraries, a new thread) waits meanwhile.

// Starts the worker once per process; later calls do nothing.
void startPreloadingGLLibraries();

// Waits for the worker, if one runs.
void finishPreloadingGLLibraries();
} // namespace ketra::platform
