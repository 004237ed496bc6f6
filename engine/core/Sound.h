#pragma once

#include "engine/core/ContentObject.h"

namespace ketra::audio
{
// A playable sound: content of type 'isnd' made by an audio device.  Static
// sounds are cached as prototypes and handed out as clones sharing their
// decoded data (flags 0); streamed sounds are never cached (flags 2).
class ISound : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::CT_SOUND;

    ISound(const content::SContentRef& ref, u32 flags) : IContentObject(ref, flags) {}

    // An independent sound over the same data, or null.
    virtual ISound* clone() = 0;
    content::IContentObject* cloneContent() override { return clone(); }
    u32 getContentType() const override { return CONTENT_TYPE; }

    // 0 stopped, 1 paused, 2 playing.
    virtual s32 getState() const = 0;
    // Starts from the beginning; false when the sound cannot play.
    virtual bool play() = 0;
    virtual void stop() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual f32 getVolume() const = 0;
    // Gain, 1.0 as recorded.
    virtual void setVolume(f32 gain) = 0;
    virtual bool isLooping() const = 0;
    virtual void setLooping(bool looping) = 0;
};
} // namespace ketra::audio
