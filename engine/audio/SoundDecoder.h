#pragma once

#include "engine/audio/SoundTypes.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra::audio
{
// Describes the PCM of one sound file and delivers it frame by frame from
// the start: interleaved samples, 8-bit unsigned or 16-bit signed
// little-endian.  Used by one thread at a time.
class CSoundDecoder : public virtual IReferenceCounted
{
public:
    CSoundDecoder() = default;
    ~CSoundDecoder() override = default;
    CSoundDecoder(const CSoundDecoder&) = delete;
    CSoundDecoder& operator=(const CSoundDecoder&) = delete;

    // Back to the first frame.
    virtual bool rewind() { return true; }
    // Reads up to frameCount frames into buffer; answers the frames read.
    virtual s32 read(void* buffer, s32 frameCount)
    {
        (void)buffer;
        (void)frameCount;
        return 0;
    }

    const core::stringc& getName() const { return m_name; }
    s32 getChannels() const { return m_channels; }
    s32 getSampleRate() const { return m_sampleRate; }
    s32 getFormat() const { return m_format; }
    s32 getFrameCount() const { return m_frameCount; }
    s32 getBytesPerFrame() const { return bytesPerSample(m_format) * m_channels; }

protected:
    // The file's name with each 16-bit character reduced to its low byte.
    core::stringc m_name;
    s32 m_channels = 0;
    s32 m_sampleRate = 0;
    s32 m_format = ESF_NONE;
    s32 m_frameCount = 0;
};

// Logs that a sound file is cut short or damaged past its headers, once a
// file for the whole run however often it is opened: it still plays, up to
// the damage.
void reportDamagedSoundFile(const core::stringw& fileName, const core::stringw& what);
} // namespace ketra::audio
