#pragma once

// The system's sound libraries, as the audio device meets them.
namespace ketra::platform
{
// Keeps the sound libraries under the audio device from writing their own
// complaints to standard error (ALSA's "ALSA lib ..." lines on a machine
// without a sound card, OpenAL's "AL lib: (EE)" ones): the device's own log
// line says what came of opening it.  OpenAL's level is left alone where
// ALSOFT_LOGLEVEL is set.  Called before the first OpenAL call; calling it
// again does nothing more.
void quietSoundLibraries();
} // namespace ketra::platform
