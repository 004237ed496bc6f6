#include "engine/audio/OpenALAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>

#include "engine/audio/ALCheck.h"
#include "engine/audio/OpenALSound.h"
#include "engine/audio/SoundCodecManager.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/ReadFile.h"

namespace ketra::audio
{
namespace
{
void logError(const c8* text)
{
    CLogger::getInstance()->log(text, LOG_ERROR);
}

bool removeFirst(core::array<COpenALStreamSound*>& list, COpenALStreamSound* stream)
{
    for (u32 i = 0; i < list.size(); ++i)
    {
        if (list[i] == stream)
        {
            list.eraseUnordered(i);
            return true;
        }
    }
    return false;
}
} // namespace

COpenALAudioDevice::COpenALAudioDevice(const SKetraAudioParameters& parameters, io::IFileSystem* fileSystem,
                                       CSoundCodecManager* codecManager)
    : CNullAudioDevice(parameters, fileSystem, codecManager), m_useUpdateThread(parameters.useUpdateThread),
      m_link(core::adopt(new COpenALDeviceLink(this)))
{
}

COpenALAudioDevice::~COpenALAudioDevice()
{
    close();
}

void COpenALAudioDevice::close()
{
    // The thread's run uses this object: it must end before anything here
    // goes (the thread base would join only after this part is gone).
    stopUpdateThread();
    // Sounds that outlive the device fall silent from here on.
    if (m_link)
        m_link->device = nullptr;

    // Another device may have made its own context current since: the ids
    // are deleted in this device's context (the same numbers name that
    // device's objects in its own), and its context stays current after.
    ALCcontext* current = alcGetCurrentContext();
    const bool ownIsCurrent = m_alcContext && current == m_alcContext;
    if (m_alcContext && !ownIsCurrent)
        alcMakeContextCurrent(m_alcContext);
    {
        core::CMutexLock lock(m_sourceLock);
        if (m_alcContext && !m_allSources.empty())
            KETRA_AL(alDeleteSources(static_cast<ALsizei>(m_allSources.size()), m_allSources.pointer()));
        m_allSources.clear();
        m_freeSources.clear();
    }
    {
        core::CMutexLock lock(m_bufferLock);
        if (m_alcContext && !m_allBuffers.empty())
            KETRA_AL(alDeleteBuffers(static_cast<ALsizei>(m_allBuffers.size()), m_allBuffers.pointer()));
        m_allBuffers.clear();
        m_freeBuffers.clear();
    }
    if (m_alcContext)
    {
        alcMakeContextCurrent(ownIsCurrent ? nullptr : current);
        alcDestroyContext(m_alcContext);
        m_alcContext = nullptr;
    }
    m_isContextActive = false;
    if (m_alcDevice)
    {
        alcCloseDevice(m_alcDevice);
        m_alcDevice = nullptr;
    }
}

void COpenALAudioDevice::stopUpdateThread()
{
    {
        std::lock_guard<std::mutex> guard(m_wakeMutex);
        m_isOpen = false;
    }
    m_wake.notify_all();
    join();
}

bool COpenALAudioDevice::open(COpenALDeviceOpening* opening)
{
    // Opened here, or taken from an opening that ran beforehand: the same
    // calls in the same order, and the same lines about their failures.
    const COpenALDeviceOpening::SResult opened =
        opening ? opening->take() : COpenALDeviceOpening::openDeviceAndContext();
    if (opened.genericDeviceFailed)
    {
        // The default device is the usual way on systems without that one:
        // only when it fails too is the missing first device an error.
        // Without any device the caller says in one line that the game goes
        // on without sound; these are details for the debug log.
        const bool noDevice = !opened.device && !opened.contextFailed;
        CLogger::getInstance()->log("Failed to open the OpenAL \"Generic Software\" audio device",
                                    noDevice ? LOG_DEBUG : LOG_INFO);
        if (noDevice)
        {
            CLogger::getInstance()->log("Failed to open the OpenAL best audio device", LOG_DEBUG);
            return false;
        }
    }
    if (!opened.device || !opened.context)
    {
        logError("Failed to create the OpenAL audio context");
        return false;
    }
    m_alcDevice = opened.device;
    m_alcContext = opened.context;
    m_isOpen = true;
    m_bufferDataStatic = alcGetProcAddress(nullptr, "alBufferDataStatic");
    if (alcMakeContextCurrent(m_alcContext))
        m_isContextActive = true;

    if (m_useUpdateThread)
    {
        if (!start())
        {
            m_isOpen = false;
            logError("Failed to create the OpenAL update thread");
            return false;
        }
        setPriority(PRIORITY_LOW);
    }

    // A stale error of earlier calls would end the pools at once.
    alGetError();
    {
        core::CMutexLock lock(m_sourceLock);
        for (u32 i = 0; i < kMaxSources; ++i)
        {
            ALuint id = 0;
            alGenSources(1, &id);
            if (alGetError() != AL_NO_ERROR || id == 0)
                break;
            m_allSources.push_back(id);
        }
        m_freeSources = m_allSources;
    }
    {
        core::CMutexLock lock(m_bufferLock);
        for (u32 i = 0; i < kMaxBuffers; ++i)
        {
            ALuint id = 0;
            alGenBuffers(1, &id);
            if (alGetError() != AL_NO_ERROR || id == 0)
                break;
            m_allBuffers.push_back(id);
        }
        m_freeBuffers = m_allBuffers;
    }
    return true;
}

void COpenALAudioDevice::setActive(bool active)
{
    if (active)
    {
        if (!m_alcContext || !alcMakeContextCurrent(m_alcContext))
            return;
        alcProcessContext(m_alcContext);
        m_isContextActive = true;
    }
    else
    {
        alcMakeContextCurrent(nullptr);
        if (m_alcContext)
            alcSuspendContext(m_alcContext);
        m_isContextActive = false;
    }
}

const core::stringc& COpenALAudioDevice::getName() const
{
    m_name = "OpenAL\r";
    m_name += " Device: ";
    const ALCchar* specifier = m_alcDevice ? alcGetString(m_alcDevice, ALC_DEVICE_SPECIFIER) : nullptr;
    if (specifier)
        m_name += specifier;
    m_name += "\r";
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT"))
    {
        m_name += " Available devices: ";
        // A list of texts, each ended by a zero, the list by a second zero.
        const ALCchar* list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
        if (!list || !*list)
            m_name += "none";
        else
        {
            for (const ALCchar* entry = list; *entry; entry += core::stringc(entry).size() + 1)
            {
                m_name += entry;
                m_name += " ";
            }
        }
        m_name += "\r";
    }
    return m_name;
}

bool COpenALAudioDevice::onUpdate(CEventSystemFlowUpdate*)
{
    if (!m_useUpdateThread)
        update();
    return false;
}

ISound* COpenALAudioDevice::createSound(io::IReadFile* file, const content::SContentRef& contentRef)
{
    if (!isOpen() || !file || !m_codecManager)
        return nullptr;
    const auto decoder = core::adopt(m_codecManager->createDecoder(file, contentRef));
    if (!decoder || decoder->getFrameCount() == 0)
        return nullptr;
    ISound* sound = nullptr;
    const u64 size = static_cast<u64>(decoder->getFrameCount()) * static_cast<u64>(decoder->getChannels()) *
                     static_cast<u64>(bytesPerSample(decoder->getFormat()));
    if (size > m_streamingThreshold)
        sound = new COpenALStreamSound(contentRef, this, decoder.get(), kFramesPerStreamBuffer);
    else
    {
        auto data = core::adopt(new CSoundData(decoder.get()));
        if (data->getData())
        {
            auto buffer = core::adopt(new COpenALSoundBuffer(this, data.get()));
            sound = new COpenALStaticSound(contentRef, this, buffer.get());
        }
        else
            CLogger::getInstance()->log(core::stringw(u"Could not decode the sound file: ") + file->getFileName(),
                                        LOG_ERROR);
    }
    return sound; // the sounds hold their own reference to the decoder
}

// ---- pools ------------------------------------------------------------------

u32 COpenALAudioDevice::acquireSource()
{
    core::CMutexLock lock(m_sourceLock);
    if (m_freeSources.empty())
        return 0;
    const u32 id = m_freeSources.getLast();
    m_freeSources.erase(m_freeSources.size() - 1);
    return id;
}

void COpenALAudioDevice::releaseSource(u32 source)
{
    if (source == 0)
        return;
    core::CMutexLock lock(m_sourceLock);
    m_freeSources.push_back(source);
}

bool COpenALAudioDevice::acquireBuffers(u32 count, u32* ids)
{
    if (!ids)
        return false;
    core::CMutexLock lock(m_bufferLock);
    if (m_freeBuffers.size() < count)
        return false;
    for (u32 i = 0; i < count; ++i)
    {
        ids[i] = m_freeBuffers.getLast();
        m_freeBuffers.erase(m_freeBuffers.size() - 1);
    }
    return true;
}

void COpenALAudioDevice::releaseBuffers(u32 count, const u32* ids)
{
    if (!ids)
        return;
    core::CMutexLock lock(m_bufferLock);
    for (u32 i = 0; i < count; ++i)
        if (ids[i] != 0)
            m_freeBuffers.push_back(ids[i]);
}

u32 COpenALAudioDevice::getFreeSourceCount()
{
    core::CMutexLock lock(m_sourceLock);
    return m_freeSources.size();
}

u32 COpenALAudioDevice::getFreeBufferCount()
{
    core::CMutexLock lock(m_bufferLock);
    return m_freeBuffers.size();
}

// ---- streams ------------------------------------------------------------------

void COpenALAudioDevice::registerStream(COpenALStreamSound* stream)
{
    if (!stream)
        return;
    core::CMutexLock lock(m_pendingLock);
    m_pendingStreams.push_back(stream);
}

void COpenALAudioDevice::unregisterStream(COpenALStreamSound* stream)
{
    {
        core::CMutexLock lock(m_pendingLock);
        removeFirst(m_pendingStreams, stream);
    }
    // Waits here while a refill is in progress.
    core::CMutexLock lock(m_activeLock);
    removeFirst(m_activeStreams, stream);
}

bool COpenALAudioDevice::isStreamActive(COpenALStreamSound* stream)
{
    core::CMutexLock lock(m_activeLock);
    for (u32 i = 0; i < m_activeStreams.size(); ++i)
        if (m_activeStreams[i] == stream)
            return true;
    return false;
}

void COpenALAudioDevice::update()
{
    if (!isOpen())
        return; // closed: nothing is played or refilled any more
    core::array<COpenALStreamSound*> streams;
    {
        // The pending entries move while lock B is held, so that a stream
        // unregistering meanwhile finds itself in one of the two lists.  Lock
        // A is only ever taken inside B here and never the other way round.
        core::CMutexLock lockB(m_activeLock);
        {
            core::CMutexLock lockA(m_pendingLock);
            for (u32 i = 0; i < m_pendingStreams.size(); ++i)
                m_activeStreams.push_back(m_pendingStreams[i]);
            m_pendingStreams.clear();
        }
        streams = m_activeStreams;
    }
    for (u32 i = 0; i < streams.size(); ++i)
    {
        core::CMutexLock lock(m_activeLock);
        bool listed = false;
        for (u32 j = 0; j < m_activeStreams.size() && !listed; ++j)
            listed = m_activeStreams[j] == streams[i];
        if (listed && streams[i]->isStreaming())
            streams[i]->refill();
    }
}

u32 COpenALAudioDevice::run()
{
    while (m_isOpen.load())
    {
        update();
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(kUpdatePeriodMs), [this] { return !m_isOpen.load(); });
    }
    return 0;
}

IAudioDevice* createOpenALAudioDevice(const SKetraAudioParameters& parameters, io::IFileSystem* fileSystem,
                                      CSoundCodecManager* codecManager, COpenALDeviceOpening* opening)
{
    auto device = core::adopt(new COpenALAudioDevice(parameters, fileSystem, codecManager));
    return device->open(opening) ? device.release() : nullptr;
}
} // namespace ketra::audio
