#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/core/Array.h"
#include "engine/core/Reflection.h"
#include "engine/core/EventSystem.h"
#include "engine/core/RefPtr.h"

namespace ketra
{
namespace audio
{
class IAudioDevice;
}
namespace io
{
class IFileSystem;
}
namespace scene
{
class CNodeFactory;
}
namespace video
{
class IVideoDriver;
}
} // namespace ketra

namespace ketra::content
{
// The services a processor may be made with: the manager's, which may be null.
struct SContentProcessorServices
{
    video::IVideoDriver* videoDriver = nullptr;
    audio::IAudioDevice* audioDevice = nullptr;
    io::IFileSystem* fileSystem = nullptr;
    scene::CNodeFactory* nodeFactory = nullptr;
};

// Makes one processor (one reference, the caller's).
using ContentProcessorMaker = IContentProcessor* (*)(const SContentProcessorServices& services);

// Each module adds the makers of its processors when the program starts;
// every manager built later makes one processor from each maker, by
// ascending order (the same maker twice counts once).  The engine's order:
// image texture 10, atlas texture 20, atlas collection 30, image 40, scene
// node 50, font 60, particle collection 70, particle emitter 80, sound 90,
// sound pack 100.
void addContentProcessorMaker(s32 order, ContentProcessorMaker maker);
// Tells the content manager which processor serves a content type and
// passes the system events (driver released or created) to its processors.
class IContentProcessorsManager : public IEventHandler
{
public:
    // The first processor registered for the type, or null; no reference.
    virtual IContentProcessor* getProcessor(u32 type) const = 0;
    // A null processor and a second one for a type already served are refused.
    virtual void registerProcessor(IContentProcessor* processor) = 0;
};

class CContentProcessorsManager : public IContentProcessorsManager
{
    KETRA_DECLARE_EVENT_MAP()

public:
    // Holds a reference to each service given and creates a processor from
    // each maker the modules added.  The node factory is not counted: it
    // belongs to the engine registry, which outlives every content user
    // (null: the registry's).
    CContentProcessorsManager(video::IVideoDriver* driver, audio::IAudioDevice* audio, io::IFileSystem* fileSystem,
                              scene::CNodeFactory* nodeFactory);
    ~CContentProcessorsManager() override;

    bool routeEventDown(s32 mode, CEvent* event) override;

    IContentProcessor* getProcessor(u32 type) const override;
    void registerProcessor(IContentProcessor* processor) override;

    u32 getProcessorCount() const { return m_processors.size(); }
    IContentProcessor* getProcessorAt(u32 index) const { return m_processors[index].get(); }
    video::IVideoDriver* getVideoDriver() const { return m_videoDriver.get(); }
    audio::IAudioDevice* getAudioDevice() const { return m_audioDevice.get(); }

    virtual bool onVideoDriverReleased(CEventSystemVideoDriverReleased* event);
    virtual bool onVideoDriverCreated(CEventSystemVideoDriverCreated* event);
    virtual bool onAudioDriverReleased(CEventSystemAudioDriverReleased* event);
    virtual bool onAudioDriverCreated(CEventSystemAudioDriverCreated* event);

private:
    core::ref_ptr<video::IVideoDriver> m_videoDriver;
    core::ref_ptr<audio::IAudioDevice> m_audioDevice;
    core::ref_ptr<io::IFileSystem> m_fileSystem;
    scene::CNodeFactory* m_nodeFactory = nullptr;
    core::array<core::ref_ptr<IContentProcessor>> m_processors;
};
} // namespace ketra::content
