#include "engine/audio/NullAudioDevice.h"

namespace ketra::audio
{
CNullAudioDevice::CNullAudioDevice(const SKetraAudioParameters& parameters, io::IFileSystem* fileSystem,
                                   CSoundCodecManager* codecManager)
    : m_parameters(parameters), m_fileSystem(fileSystem), m_codecManager(codecManager)
{
}

CNullAudioDevice::~CNullAudioDevice() = default;

ISound* CNullAudioDevice::createSound(io::IReadFile*, const content::SContentRef&)
{
    return nullptr;
}

ISound* CNullAudioDevice::createSoundFromFile(const core::stringw&, const content::SContentRef&)
{
    // Opening the file would only hand it to createSound, which makes
    // nothing here.
    return nullptr;
}

const core::stringc& CNullAudioDevice::getName() const
{
    static const core::stringc name("Null audio device");
    return name;
}

IAudioDevice* createOpenALAudioDevice(const SKetraAudioParameters&, io::IFileSystem*, CSoundCodecManager*)
{
    return nullptr;
}
} // namespace ketra::audio
