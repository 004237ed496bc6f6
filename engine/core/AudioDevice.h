#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/String.h"
#include "engine/core/EventSystem.h"

namespace ketra
{
namespace io
{
class IReadFile;
class IFileSystem;
} // namespace io
namespace content
{
struct SContentRef;
}

namespace audio
{
class ISound;
class CSoundCodecManager;

// The engine's sound back end: turns sound files into playable sounds and
// runs its per-frame work on the update event.
class IAudioDevice : public IEventHandler
{
    // Update events (19) go to onUpdate.
    KETRA_DECLARE_EVENT_MAP()

public:
    IAudioDevice() { m_categoryMask = EC_SYSTEM | EC_FLOW; }

    virtual void setActive(bool active) = 0;
    virtual bool isActive() const = 0;
    virtual void setStreamingThreshold(u32 bytes) = 0;
    virtual u32 getStreamingThreshold() const = 0;
    // A new sound (one reference, the caller's) or null.
    virtual ISound* createSound(io::IReadFile* file, const content::SContentRef& contentRef) = 0;
    virtual ISound* createSoundFromFile(const core::stringw& path, const content::SContentRef& contentRef) = 0;
    virtual const core::stringc& getName() const = 0;
    virtual bool onUpdate(CEventSystemFlowUpdate* event) = 0;
    // Lets the system's audio device go at once, in order, while the object
    // stays for those that hold it: from then on nothing sounds.  For an
    // end that cannot wait for every holder (the display lost, say).
    virtual void close() {}
};
} // namespace audio
} // namespace ketra
