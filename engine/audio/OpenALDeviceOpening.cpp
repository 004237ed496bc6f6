#include "engine/audio/OpenALDeviceOpening.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/core/RefPtr.h"
#include "engine/platform/LargePageHeap.h"
#include "engine/platform/SoundSystem.h"

namespace ketra::audio
{
COpenALDeviceOpening::~COpenALDeviceOpening()
{
    join();
    if (m_taken)
        return;
    if (m_result.context)
        alcDestroyContext(m_result.context);
    if (m_result.device)
        alcCloseDevice(m_result.device);
}

COpenALDeviceOpening::SResult COpenALDeviceOpening::openDeviceAndContext()
{
    SResult result;
    // What comes of it is logged here, in one line, not by the libraries.
    platform::quietSoundLibraries();
    result.device = alcOpenDevice("Generic Software");
    if (!result.device)
    {
        result.genericDeviceFailed = true;
        result.device = alcOpenDevice(nullptr);
    }
    if (result.device)
    {
        result.context = alcCreateContext(result.device, nullptr);
        if (!result.context)
        {
            alcCloseDevice(result.device);
            result.device = nullptr;
            result.contextFailed = true;
        }
    }
    return result;
}

u32 COpenALDeviceOpening::run()
{
    // Making the context clears several megabytes of mixing state in this
    // thread's own heap: on pages the system may make large that is a few
    // page faults instead of one for every 4 KB.
    platform::prepareThreadHeapForLargeBlocks();
    m_result = openDeviceAndContext();
    m_finished.store(true, std::memory_order_release);
    return 0;
}

COpenALDeviceOpening::SResult COpenALDeviceOpening::take()
{
    join();
    if (m_taken)
        return SResult{};
    m_taken = true;
    return m_result;
}

COpenALDeviceOpening* startOpenALDeviceOpening()
{
    auto opening = core::adopt(new COpenALDeviceOpening());
    return opening->start() ? opening.release() : nullptr;
}
} // namespace ketra::audio
