#include "engine/audio/SoundProcessors.h"

#include "engine/core/AudioDevice.h"
#include "engine/core/DeviceServices.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Sound.h"
#include "engine/audio/SoundPack.h"
#include "engine/io/ReadFile.h"
#include "engine/core/XmlReader.h"

namespace ketra::content
{
CSoundProcessor::CSoundProcessor(audio::IAudioDevice* device) : m_audioDevice(device)
{
    m_categoryMask = EC_SYSTEM;
}

CSoundProcessor::~CSoundProcessor() = default;

IContentObject* CSoundProcessor::load(CContentManager*, io::IReadFile* file, const SContentRef& ref)
{
    if (!file)
        return nullptr;
    // A device still waiting to open its audio device opens it now: the
    // device it makes reaches this processor through its event.
    if (!m_audioDevice)
        if (IDeviceServices* services = getDeviceServices())
            services->openPendingAudioDevice();
    if (!m_audioDevice)
        return nullptr;
    return m_audioDevice->createSound(file, ref);
}

void CSoundProcessor::onCachedContentEvent(CEvent* event, ContentCacheMap& cached)
{
    if (!event || event->getTypeId() != CEventSystemAudioDriverReleased::staticTypeId())
        return;
    // Sounds belong to the device that made them; they are requested again
    // and rebuilt once the next device exists.  Out of the table first, then
    // released in the order of the keys.
    ContentCacheMap sounds(std::move(cached));
    cached.clear();
    for (auto it = sounds.begin(); it != sounds.end(); ++it)
        it->getValue() = nullptr;
}

bool CSoundProcessor::onAudioDriverReleased(CEventSystemAudioDriverReleased*)
{
    m_audioDevice = nullptr;
    return false;
}

bool CSoundProcessor::onAudioDriverCreated(CEventSystemAudioDriverCreated* event)
{
    if (event->device != m_audioDevice)
    {
        m_audioDevice = nullptr;
        m_audioDevice.reset(event->device);
    }
    return false;
}

IContentObject* CSoundPackProcessor::load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref)
{
    auto reader = core::adopt<io::IXmlReader>(createReader(file));
    if (!reader)
        return nullptr;
    audio::CSoundPack* pack = new audio::CSoundPack(ref);
    if (manager)
        manager->pushBaseDirectory(file->getFileName());
    pack->load(reader.get());
    if (manager)
        manager->popBaseDirectory();
    return pack;
}
} // namespace ketra::content
