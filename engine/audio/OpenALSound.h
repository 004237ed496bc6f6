#pragma once

#include <atomic>
#include <memory>

#include "engine/core/RefPtr.h"
#include "engine/core/Sound.h"
#include "engine/audio/SoundTypes.h"
#include "engine/core/String.h"

namespace ketra::audio
{
class CSoundDecoder;
class COpenALAudioDevice;
class COpenALDeviceLink;

// The OpenAL format of a sound format; 0 when there is none.
s32 toALFormat(s32 format);

// A whole sound decoded into memory.
class CSoundData : public IReferenceCounted
{
public:
    // Decodes every frame of the decoder; holds no data when that fails.
    explicit CSoundData(CSoundDecoder* decoder);
    ~CSoundData() override;
    CSoundData(const CSoundData&) = delete;
    CSoundData& operator=(const CSoundData&) = delete;

    const core::stringc& getName() const { return m_name; }
    s32 getChannels() const { return m_channels; }
    s32 getSampleRate() const { return m_sampleRate; }
    s32 getFormat() const { return m_format; }
    s32 getFrameCount() const { return m_frameCount; }
    // Null when decoding failed.
    const u8* getData() const { return m_data.get(); }
    u32 getByteSize() const
    {
        return static_cast<u32>(bytesPerSample(m_format)) * static_cast<u32>(m_frameCount) *
               static_cast<u32>(m_channels);
    }

private:
    core::stringc m_name;
    s32 m_channels = 0;
    s32 m_sampleRate = 0;
    s32 m_format = ESF_NONE;
    s32 m_frameCount = 0;
    std::unique_ptr<u8[]> m_data;
};

// One OpenAL buffer holding a decoded sound, shared by a static sound and
// its clones.
class COpenALSoundBuffer : public IReferenceCounted
{
public:
    COpenALSoundBuffer(COpenALAudioDevice* device, CSoundData* data);
    ~COpenALSoundBuffer() override;
    COpenALSoundBuffer(const COpenALSoundBuffer&) = delete;
    COpenALSoundBuffer& operator=(const COpenALSoundBuffer&) = delete;

    // 0 when the data could not be given to OpenAL.
    u32 getBufferId() const { return m_bufferId; }

private:
    core::ref_ptr<COpenALDeviceLink> m_link;
    u32 m_bufferId = 0;
    // Held only while OpenAL plays straight from this memory.
    core::ref_ptr<CSoundData> m_pcmData;
};

// A sound decoded at once: one shared buffer, a source from the pool while
// it plays.  Cached as a prototype; callers get clones.
class COpenALStaticSound : public ISound
{
public:
    COpenALStaticSound(const content::SContentRef& ref, COpenALAudioDevice* device, COpenALSoundBuffer* buffer);
    ~COpenALStaticSound() override;

    ISound* clone() override;
    s32 getState() const override;
    bool play() override;
    void stop() override;
    void setPaused(bool paused) override;
    f32 getVolume() const override { return m_volume; }
    void setVolume(f32 gain) override;
    bool isLooping() const override { return m_looping; }
    void setLooping(bool looping) override;

    u32 getSourceId() const { return m_sourceId; }
    COpenALSoundBuffer* getBufferObject() const { return m_bufferObject.get(); }

private:
    COpenALAudioDevice* device() const;

    core::ref_ptr<COpenALDeviceLink> m_link;
    core::ref_ptr<COpenALSoundBuffer> m_bufferObject;
    u32 m_sourceId = 0;
    f32 m_volume = 1.0f;
    bool m_looping = false;
    f32 m_position[3] = {0.0f, 0.0f, 0.0f};
};

// A sound decoded while it plays, through four buffers that the device's
// update refills.  Never cached.
class COpenALStreamSound : public ISound
{
public:
    static constexpr u32 kBufferCount = 4;

    COpenALStreamSound(const content::SContentRef& ref, COpenALAudioDevice* device, CSoundDecoder* decoder,
                       s32 framesPerBuffer);
    ~COpenALStreamSound() override;

    // The same file loaded anew through the content manager.
    ISound* clone() override;
    s32 getState() const override;
    bool play() override;
    void stop() override;
    void setPaused(bool paused) override;
    f32 getVolume() const override { return m_volume; }
    void setVolume(f32 gain) override;
    bool isLooping() const override { return m_looping; }
    void setLooping(bool looping) override { m_looping = looping; }

    // Run by the device's update under its refill lock while streaming.
    void refill();
    bool isStreaming() const { return m_streaming.load(); }
    bool hasBuffers() const { return m_bufferIds[0] != 0; }
    u32 getSourceId() const { return m_sourceId; }
    s32 getStagedFrames() const { return m_stagedFrames; }
    const u8* getStagingBuffer() const { return m_stagingBuffer.get(); }

private:
    COpenALAudioDevice* device() const;
    void stopLocked();
    bool fillStaging();
    bool fillBuffer(u32 bufferId);

    core::ref_ptr<COpenALDeviceLink> m_link;
    bool m_registered = false;
    u32 m_sourceId = 0;
    s32 m_alFormat = 0;
    u32 m_bufferIds[kBufferCount] = {0, 0, 0, 0};
    core::ref_ptr<CSoundDecoder> m_decoder;
    std::unique_ptr<u8[]> m_stagingBuffer;
    s32 m_stagedFrames = 0;
    s32 m_framesPerBuffer;
    f32 m_volume = 1.0f;
    std::atomic<bool> m_looping{false};
    // Written by the main thread and the update thread.
    std::atomic<bool> m_streaming{false};
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_needsFill{false};
};
} // namespace ketra::audio
