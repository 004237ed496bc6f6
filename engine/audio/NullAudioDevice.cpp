/*
 * Provides an audio device that makes no sounds but keeps the parameters, file system and codec
 * manager for devices derived from it. Loading by path opens the file here and passes it to the
 * virtual createSound, so a derived device that overrides only createSound gains loading by path
 * too.
 */
#include "engine/audio/NullAudioDevice.h"

#include "engine/audio/SoundCodecManager.h"
#include "engine/core/RefPtr.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"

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

ISound* CNullAudioDevice::createSoundFromFile(const core::stringw& path, const content::SContentRef& contentRef)
{
    if (!m_fileSystem)
        return nullptr;
    // The local pointer takes over the opened file's reference and drops it on return.
    auto file = core::adopt<io::IReadFile>(m_fileSystem->createAndOpenFile(path));
    if (!file)
        return nullptr;
    ISound* sound = createSound(file.get(), contentRef);
    return sound;
}

const core::stringc& CNullAudioDevice::getName() const
{
    static const core::stringc name("Null audio device");
    return name;
}
} // namespace ketra::audio
