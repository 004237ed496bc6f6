/*
 * Keeps at most one processor per content type, finds it by type and passes events on to the
 * processors. Makers collect in one list for the whole program, sorted by order number. The
 * constructor runs them in that order with the services it was given and registers what they
 * return, so a maker added later does not reach a manager that already exists. The manager also
 * follows the driver and device events to keep its own references current.
 */
#include "engine/content/ContentProcessorsManager.h"

#include <algorithm>
#include <vector>

#include "engine/content/ImageProcessors.h"
#include "engine/core/AudioDevice.h"
#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "engine/video/VideoDriver.h"

namespace ketra::content
{
namespace
{
struct SProcessorMakerEntry
{
    s32 order;
    ContentProcessorMaker maker;
};

std::vector<SProcessorMakerEntry>& processorMakers()
{
    // Built on the first call, so makers added during static initialisation find the list ready,
    // whichever source file is initialised first.
    static std::vector<SProcessorMakerEntry> makers;
    return makers;
}

// The processors of this folder; the modules above add theirs.
const bool g_imageProcessorsAdded = [] {
    // Runs during static initialisation. The gaps between the order numbers leave room for makers
    // that belong in between.
    addContentProcessorMaker(10, [](const SContentProcessorServices& services) -> IContentProcessor* {
        return new CImageTextureProcessor(services.videoDriver);
    });
    addContentProcessorMaker(20, [](const SContentProcessorServices&) -> IContentProcessor* {
        return new CAtlasTextureProcessor();
    });
    addContentProcessorMaker(40, [](const SContentProcessorServices&) -> IContentProcessor* {
        return new CImageProcessor();
    });
    return true;
}();
} // namespace

void addContentProcessorMaker(s32 order, ContentProcessorMaker maker)
{
    if (!maker)
        return;
    // A maker already in the list is ignored even when it comes with another order number: its
    // first place stays.
    std::vector<SProcessorMakerEntry>& makers = processorMakers();
    for (const SProcessorMakerEntry& entry : makers)
        if (entry.maker == maker)
            return;
    // Stable: makers of the same order keep the order they were added in.
    auto at = std::upper_bound(makers.begin(), makers.end(), order,
                               [](s32 value, const SProcessorMakerEntry& entry) { return value < entry.order; });
    // With orders 10, 20 and 40 present, a second maker of order 20 goes in just before the 40,
    // behind the first 20.
    makers.insert(at, SProcessorMakerEntry{order, maker});
}

KETRA_EVENT_MAP_BEGIN(CContentProcessorsManager, IEventHandler)
KETRA_EVENT_HANDLER(CEventSystemVideoDriverReleased::staticTypeId(), &ThisClass::onVideoDriverReleased)
KETRA_EVENT_HANDLER(CEventSystemVideoDriverCreated::staticTypeId(), &ThisClass::onVideoDriverCreated)
KETRA_EVENT_HANDLER(CEventSystemAudioDriverReleased::staticTypeId(), &ThisClass::onAudioDriverReleased)
KETRA_EVENT_HANDLER(CEventSystemAudioDriverCreated::staticTypeId(), &ThisClass::onAudioDriverCreated)
KETRA_EVENT_MAP_END()

CContentProcessorsManager::CContentProcessorsManager(video::IVideoDriver* driver, audio::IAudioDevice* audio,
                                                     io::IFileSystem* fileSystem, scene::CNodeFactory* nodeFactory)
    : m_videoDriver(driver), m_audioDevice(audio), m_fileSystem(fileSystem),
      m_nodeFactory(nodeFactory)
{
    m_categoryMask = EC_SYSTEM;

    SContentProcessorServices services;
    services.videoDriver = m_videoDriver.get();
    services.audioDevice = m_audioDevice.get();
    services.fileSystem = m_fileSystem.get();
    services.nodeFactory = m_nodeFactory;
    for (const SProcessorMakerEntry& entry : processorMakers())
    {
        // A maker may return null, which is skipped. The holder drops the maker's reference after
        // each round, so a processor refused as a duplicate does not leak.
        if (const auto processor = core::adopt(entry.maker(services)))
            registerProcessor(processor.get()); // the list holds its own reference
    }
}

CContentProcessorsManager::~CContentProcessorsManager()
{
    // The processors go first, so that one destroyed here still finds the services this manager
    // holds alive.
    m_processors.clear();
    m_videoDriver = nullptr;
    m_audioDevice = nullptr;
    m_fileSystem = nullptr;
}

IContentProcessor* CContentProcessorsManager::getProcessor(u32 type) const
{
    // The pointer is lent without an added reference.
    for (u32 i = 0; i < m_processors.size(); ++i)
        if (m_processors[i]->getType() == type)
            return m_processors[i].get();
    return nullptr;
}

void CContentProcessorsManager::registerProcessor(IContentProcessor* processor)
{
    if (!processor)
        return;
    // The first processor of a type stays. As makers run in ascending order, the lower order
    // number wins when two serve the same type.
    if (getProcessor(processor->getType()))
    {
        CLogger::getInstance()->trace("CContentProcessorsManager: ", "IContentProcessor for the type #",
                                      processor->getType(), " is already present");
        return;
    }
    m_processors.push_back(core::share(processor));
}

bool CContentProcessorsManager::routeEventDown(s32, CEvent* event)
{
    if (!event)
        return false;
    // Processors are asked in the order they were registered, and the result of one does not stop
    // the event from reaching the next.
    for (u32 i = 0; i < m_processors.size(); ++i)
        if (m_processors[i]->acceptsEvent(event))
            m_processors[i]->onEvent(event);
    return false;
}

bool CContentProcessorsManager::onVideoDriverReleased(CEventSystemVideoDriverReleased*)
{
    m_videoDriver = nullptr;
    return false;
}

bool CContentProcessorsManager::onVideoDriverCreated(CEventSystemVideoDriverCreated* event)
{
    // Normally null after event 10; a driver still held is let go rather
    // than leaked.
    if (event->driver != m_videoDriver)
    {
        m_videoDriver.reset(event->driver);
    }
    return false;
}

// The audio device is followed like the video driver, so that a replaced
// device is not kept alive here.
bool CContentProcessorsManager::onAudioDriverReleased(CEventSystemAudioDriverReleased*)
{
    m_audioDevice = nullptr;
    return false;
}

bool CContentProcessorsManager::onAudioDriverCreated(CEventSystemAudioDriverCreated* event)
{
    // A device announced again while it is already held leaves the reference as it is.
    if (event->device != m_audioDevice)
    {
        m_audioDevice.reset(event->device);
    }
    return false;
}
} // namespace ketra::content
