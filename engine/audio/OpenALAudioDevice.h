#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/OpenALDeviceOpening.h"
#include "engine/core/Array.h"
#include "engine/core/Mutex.h"
#include "engine/core/Thread.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace ketra::audio
{
class COpenALAudioDevice;
class COpenALStreamSound;

// The sounds' way to their device.  Sounds do not keep the device alive;
// the device clears the link when it goes, and sounds that outlive it fall
// silent instead of touching freed OpenAL objects.
class COpenALDeviceLink : public IReferenceCounted
{
public:
    explicit COpenALDeviceLink(COpenALAudioDevice* owner) : device(owner) {}
    COpenALAudioDevice* device;
};

// The OpenAL audio device: pools of sources and buffers made at opening,
// static and streamed sounds, and the refill of streams on an update thread
// of its own (every 30 ms) or, without it, at each update event.
class COpenALAudioDevice : public CNullAudioDevice, public core::CThread
{
public:
    static constexpr u32 kMaxSources = 64;
    static constexpr u32 kMaxBuffers = 512;
    static constexpr s32 kFramesPerStreamBuffer = 22050;
    static constexpr u32 kUpdatePeriodMs = 30;

    COpenALAudioDevice(const SKetraAudioParameters& parameters, io::IFileSystem* fileSystem,
                       CSoundCodecManager* codecManager);
    ~COpenALAudioDevice() override;

    // Opens the device and context (or takes them from an opening started
    // earlier), starts the update thread when asked and fills the pools;
    // false (with a log line) when it cannot.
    bool open(COpenALDeviceOpening* opening = nullptr);

    // Ends the update thread, silences every sound and lets the pools, the
    // context and the device go, in that order; the object then answers
    // as a device without sound.  The destructor closes too.
    void close() override;

    void setActive(bool active) override;
    bool isActive() const override { return m_isContextActive; }
    ISound* createSound(io::IReadFile* file, const content::SContentRef& contentRef) override;
    const core::stringc& getName() const override;
    bool onUpdate(CEventSystemFlowUpdate* event) override;

    // Pools.  0 means no source; buffers come all or none.
    u32 acquireSource();
    void releaseSource(u32 source);
    bool acquireBuffers(u32 count, u32* ids);
    void releaseBuffers(u32 count, const u32* ids);
    u32 getFreeSourceCount();
    u32 getFreeBufferCount();

    // Streams that the update refills.
    void registerStream(COpenALStreamSound* stream);
    void unregisterStream(COpenALStreamSound* stream);
    bool isStreamActive(COpenALStreamSound* stream);

    // Moves the pending streams into the active list and refills every
    // active stream that is playing.
    void update();

    bool isOpen() const { return m_isOpen.load(); }
    bool usesUpdateThread() const { return m_useUpdateThread; }
    // The lock held during every refill.
    core::CMutex& getActiveLock() { return m_activeLock; }
    // OpenAL's "alBufferDataStatic" where the implementation has it.
    void* getBufferDataStatic() const { return m_bufferDataStatic; }
    COpenALDeviceLink* getLink() const { return m_link.get(); }

protected:
    u32 run() override;

private:
    void stopUpdateThread();

    std::atomic<bool> m_isOpen{false};
    bool m_isContextActive = false;
    bool m_useUpdateThread = false;
    ALCdevice_struct* m_alcDevice = nullptr;
    ALCcontext_struct* m_alcContext = nullptr;

    core::CMutex m_sourceLock;
    core::array<u32> m_freeSources;
    core::array<u32> m_allSources;
    core::CMutex m_bufferLock;
    core::array<u32> m_freeBuffers;
    core::array<u32> m_allBuffers;

    core::array<COpenALStreamSound*> m_activeStreams;
    core::array<COpenALStreamSound*> m_pendingStreams;
    // Lock A: the pending list only.
    core::CMutex m_pendingLock;
    // Lock B: the active list and every refill.  Never held with lock A.
    core::CMutex m_activeLock;

    void* m_bufferDataStatic = nullptr;
    core::ref_ptr<COpenALDeviceLink> m_link;

    // Wakes the update thread early when the device closes.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;

    mutable core::stringc m_name;
};
} // namespace ketra::audio
