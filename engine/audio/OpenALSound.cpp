/*
 * Carries decoded audio to OpenAL in two ways. A sound decoded whole passes from CSoundData into
 * one COpenALSoundBuffer, which a static sound and its clones bind to a source borrowed from the
 * device. A streamed sound keeps its decoder, and its play() only prepares the state; the device's
 * update then calls refill(), which decodes, queues and recycles a few buffers. The classes reach
 * the device through a shared link and test it for null before they touch OpenAL objects.
 * Starting, stopping and pausing a stream take the device's active lock, since refills run on
 * another thread.
 */
#include "engine/audio/OpenALSound.h"

#include <AL/al.h>

#include <cstring>
#include <new>

#include "engine/audio/OpenALAudioDevice.h"
#include "engine/audio/ALCheck.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"

namespace ketra::audio
{
namespace
{
using BufferDataStaticProc = void(AL_APIENTRY*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei);

// Frames decoded per step of a static sound: the buffer grows with what the
// decoder really delivers, never with what a damaged header claims.
constexpr s32 kDecodeStepFrames = 65536;
} // namespace

// 0 is no OpenAL format, so callers can test for it: the sound buffer then stays without an id,
// and a stream refuses to play.
s32 toALFormat(s32 format)
{
    switch (format)
    {
    case ESF_MONO8:
        return AL_FORMAT_MONO8;
    case ESF_STEREO8:
        return AL_FORMAT_STEREO8;
    case ESF_MONO16:
        return AL_FORMAT_MONO16;
    case ESF_STEREO16:
        return AL_FORMAT_STEREO16;
    default:
        return 0;
    }
}

// ---- decoded data -------------------------------------------------------------

CSoundData::CSoundData(CSoundDecoder* decoder)
{
    // The rewind stands last, so the decoder is moved only when its header is usable. Each early
    // return leaves m_data null, which is how users learn of the failure.
    if (!decoder || decoder->getFrameCount() <= 0 || decoder->getFormat() == ESF_NONE ||
        decoder->getSampleRate() <= 0 || decoder->getChannels() <= 0 || !decoder->rewind())
        return;
    const s32 frames = decoder->getFrameCount();
    const u64 bytesPerFrame = static_cast<u64>(decoder->getBytesPerFrame());
    // The product is formed in 64 bits and kept within the signed size OpenAL takes. At 4 bytes
    // per frame, 536870911 frames make 2147483644 bytes and pass; one frame more makes 2147483648
    // and is refused.
    if (bytesPerFrame == 0 || static_cast<u64>(frames) * bytesPerFrame > 0x7FFFFFFFull)
        return;

    std::unique_ptr<u8[]> data;
    s32 capacity = 0;
    s32 done = 0;
    while (done < frames)
    {
        if (done == capacity)
        {
            // Starts with one step at most, then doubles, and goes straight to the full count once
            // less than the present capacity is left. 200000 frames give capacities of 65536,
            // 131072 and 200000. Because the remainder is tested first, the doubling cannot pass
            // the frame count or overflow.
            const s32 grown = capacity == 0 ? (frames < kDecodeStepFrames ? frames : kDecodeStepFrames)
                                            : (frames - capacity < capacity ? frames : capacity * 2);
            std::unique_ptr<u8[]> fresh(new (std::nothrow)
                                            u8[static_cast<size_t>(static_cast<u64>(grown) * bytesPerFrame)]);
            // The allocation answers null instead of throwing, so running out of memory ends like
            // any other failed decode.
            if (!fresh)
                break;
            if (data)
                std::memcpy(fresh.get(), data.get(), static_cast<size_t>(static_cast<u64>(done) * bytesPerFrame));
            data = std::move(fresh);
            capacity = grown;
        }
        // A decoder may deliver fewer frames than asked for; reading goes on from where it stopped
        // until it gives nothing more.
        const s32 got = decoder->read(data.get() + static_cast<u64>(done) * bytesPerFrame, capacity - done);
        if (got <= 0)
            break;
        done += got;
    }
    // All or nothing: a decode that ended early is dropped, so m_frameCount counts only frames
    // that are really in memory.
    if (done != frames)
        return;
    m_data = std::move(data);
    m_name = decoder->getName();
    m_channels = decoder->getChannels();
    m_sampleRate = decoder->getSampleRate();
    m_format = decoder->getFormat();
    m_frameCount = frames;
}

CSoundData::~CSoundData() = default;

// ---- buffer object ----------------------------------------------------------------

COpenALSoundBuffer::COpenALSoundBuffer(COpenALAudioDevice* device, CSoundData* data)
    : m_link(device ? device->getLink() : nullptr), m_pcmData(data)
{
    if (!device || !data || !data->getData())
        return;
    const s32 alFormat = toALFormat(data->getFormat());
    if (alFormat == 0)
    {
        CLogger::getInstance()->log("Unsupported OpenAL buffer format", LOG_ERROR);
        return;
    }
    u32 id = 0;
    if (!device->acquireBuffers(1, &id))
        return;
    // Stored only once the device has given the buffer, so the destructor returns nothing that was
    // not acquired.
    m_bufferId = id;
    if (BufferDataStaticProc staticData = reinterpret_cast<BufferDataStaticProc>(device->getBufferDataStatic()))
    {
        // OpenAL plays from our memory: keep it.
        staticData(id, alFormat, data->getData(), static_cast<ALsizei>(data->getByteSize()), data->getSampleRate());
        return;
    }
    KETRA_AL(alBufferData(id, alFormat, data->getData(), static_cast<ALsizei>(data->getByteSize()),
                          data->getSampleRate()));
    // alBufferData has made its own copy, so this reference can go and the decoded memory is freed
    // once nobody else holds it.
    m_pcmData = nullptr;
}

COpenALSoundBuffer::~COpenALSoundBuffer()
{
    // The buffer goes back before the samples are let go, because after a static upload OpenAL
    // still reads from that memory.
    if (m_link && m_link->device && m_bufferId)
        m_link->device->releaseBuffers(1, &m_bufferId);
    m_link = nullptr;
    m_pcmData = nullptr;
}

// ---- static sound ---------------------------------------------------------------------

COpenALStaticSound::COpenALStaticSound(const content::SContentRef& ref, COpenALAudioDevice* device,
                                       COpenALSoundBuffer* buffer)
    : ISound(ref, content::CONTENT_CLONED), m_link(device ? device->getLink() : nullptr), m_bufferObject(buffer)
{
}

COpenALStaticSound::~COpenALStaticSound()
{
    // Must come first: it needs the link to reach the device, and it detaches the buffer from the
    // source before the reference to that buffer is dropped.
    stop();
    m_bufferObject = nullptr;
    m_link = nullptr;
}

// Looked up at each use instead of being kept, because a null in the link is how a sound learns
// that its device has gone.
COpenALAudioDevice* COpenALStaticSound::device() const
{
    return m_link ? m_link->device : nullptr;
}

// The copy shares the buffer and takes over volume and looping, but gets no source, so it begins
// stopped even if this sound is playing. The reference belongs to the caller.
ISound* COpenALStaticSound::clone()
{
    COpenALStaticSound* copy = new COpenALStaticSound(getContentRef(), device(), m_bufferObject.get());
    copy->m_volume = m_volume;
    copy->m_looping = m_looping;
    return copy;
}

s32 COpenALStaticSound::getState() const
{
    if (!m_sourceId || !device())
        return ESS_STOPPED;
    ALint state = 0;
    KETRA_AL(alGetSourcei(m_sourceId, AL_SOURCE_STATE, &state));
    if (state == AL_PLAYING)
        return ESS_PLAYING;
    if (state == AL_PAUSED)
        return ESS_PAUSED;
    // A source that has not been played yet is in AL_INITIAL and counts as stopped too.
    return ESS_STOPPED;
}

// The source is taken at the first play and kept until stop(), even when the sound has ended by
// itself. Playing again then skips the set-up, which is sound because the setters write to a held
// source directly.
bool COpenALStaticSound::play()
{
    COpenALAudioDevice* owner = device();
    if (!owner)
        return false;
    if (!m_sourceId)
    {
        m_sourceId = owner->acquireSource();
        if (!m_sourceId)
            return false;
        // Settings made while no source was held live only in the members; without these calls a
        // volume set before play() would not be heard.
        KETRA_AL(alSourcei(m_sourceId, AL_BUFFER,
                           m_bufferObject ? static_cast<ALint>(m_bufferObject->getBufferId()) : 0));
        KETRA_AL(alSourcef(m_sourceId, AL_GAIN, m_volume));
        KETRA_AL(alSourcei(m_sourceId, AL_LOOPING, m_looping ? AL_TRUE : AL_FALSE));
        KETRA_AL(alSource3f(m_sourceId, AL_POSITION, m_position[0], m_position[1], m_position[2]));
    }
    KETRA_AL(alSourcePlay(m_sourceId));
    return true;
}

void COpenALStaticSound::stop()
{
    if (!m_sourceId)
        return;
    if (COpenALAudioDevice* owner = device())
    {
        KETRA_AL(alSourceStop(m_sourceId));
        // Detached before the source is given back: OpenAL will not delete a buffer that is still
        // attached to a source.
        KETRA_AL(alSourcei(m_sourceId, AL_BUFFER, 0));
        owner->releaseSource(m_sourceId);
    }
    // Cleared even when the device has gone, so a stale id is not used again.
    m_sourceId = 0;
}

// Without a source the request is not remembered: a sound paused before play() still starts
// playing.
void COpenALStaticSound::setPaused(bool paused)
{
    if (!m_sourceId || !device())
        return;
    if (paused)
        KETRA_AL(alSourcePause(m_sourceId));
    else
        KETRA_AL(alSourcePlay(m_sourceId));
}

void COpenALStaticSound::setVolume(f32 gain)
{
    // Kept in any case, so that the next play() and later clones get it even when there is no
    // source now.
    m_volume = gain;
    if (m_sourceId && device())
        KETRA_AL(alSourcef(m_sourceId, AL_GAIN, gain));
}

void COpenALStaticSound::setLooping(bool looping)
{
    m_looping = looping;
    if (m_sourceId && device())
        KETRA_AL(alSourcei(m_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE));
}

// ---- streamed sound ---------------------------------------------------------------------

COpenALStreamSound::COpenALStreamSound(const content::SContentRef& ref, COpenALAudioDevice* device,
                                       CSoundDecoder* decoder, s32 framesPerBuffer)
    : ISound(ref, content::CONTENT_NOT_CACHEABLE), m_link(device ? device->getLink() : nullptr), m_decoder(decoder),
      m_framesPerBuffer(framesPerBuffer > 0 ? framesPerBuffer : 1)
{
    if (!m_decoder)
        return;
    m_alFormat = toALFormat(m_decoder->getFormat());
    // Zeroed ids make hasBuffers() false, and fillBuffer() refuses them, so such a stream ends at
    // its first refill.
    if (device && !device->acquireBuffers(kBufferCount, m_bufferIds))
        std::memset(m_bufferIds, 0, sizeof(m_bufferIds));
}

// The order matters: first no refill may run any more, then the source lets go of the queue, then
// the buffers can be returned, and the decoder and staging memory go last.
COpenALStreamSound::~COpenALStreamSound()
{
    COpenALAudioDevice* owner = device();
    // Waits for a refill of this stream in progress on the update thread.
    if (owner && m_registered)
        owner->unregisterStream(this);
    // Buffers were asked for only with both a device and a decoder, so they are given back under
    // the same condition.
    if (owner && m_decoder)
    {
        if (m_sourceId)
        {
            KETRA_AL(alSourceStop(m_sourceId));
            KETRA_AL(alSourcei(m_sourceId, AL_BUFFER, 0));
            owner->releaseSource(m_sourceId);
        }
        owner->releaseBuffers(kBufferCount, m_bufferIds);
    }
    m_sourceId = 0;
    m_decoder = nullptr;
    m_stagingBuffer.reset();
    m_link = nullptr;
}

COpenALAudioDevice* COpenALStreamSound::device() const
{
    return m_link ? m_link->device : nullptr;
}

// A decoder has one read position, so the clone needs a decoder of its own and cannot share this
// one. Volume and looping are carried over, the playing state is not.
ISound* COpenALStreamSound::clone()
{
    content::CContentManager* manager = getContentManager();
    if (!manager)
        return nullptr;
    auto sound = manager->loadContent<ISound>(content::CT_SOUND, getContentName(), true);
    if (!sound)
        return nullptr;
    sound->setVolume(m_volume);
    sound->setLooping(m_looping);
    return sound.release(); // the clone's reference goes to the caller
}

// Answers from the flags and not from OpenAL, so a stream whose queue has run dry for a moment
// still counts as playing. Pause is tested first, since a paused stream is still streaming.
s32 COpenALStreamSound::getState() const
{
    // A stream whose device has gone plays no more, whatever its flags say.
    if (!m_sourceId || !device())
        return ESS_STOPPED;
    if (m_paused)
        return ESS_PAUSED;
    if (m_streaming)
        return ESS_PLAYING;
    return ESS_STOPPED;
}

// Nothing is heard yet on return: the next refill() decodes the first buffers and starts the
// source. True therefore does not promise that the decoder delivers anything.
bool COpenALStreamSound::play()
{
    COpenALAudioDevice* owner = device();
    if (!m_decoder || m_alFormat == 0)
    {
        CLogger::getInstance()->log("Failed to play streamed sound", LOG_ERROR);
        return false;
    }
    if (!owner)
        return false;
    // The queue is rebuilt from the start: no refill may run meanwhile.
    core::CMutexLock lock(owner->getActiveLock());
    // Empties the queue of an earlier play; the source stays with the stream and is used again.
    stopLocked();
    if (!m_sourceId)
    {
        m_sourceId = owner->acquireSource();
        if (!m_sourceId)
            return false;
    }
    KETRA_AL(alSourcef(m_sourceId, AL_GAIN, m_volume));
    // Looping on the source would repeat the queued buffers and keep them from being reported as
    // processed. fillStaging() loops by rewinding the decoder instead.
    KETRA_AL(alSourcei(m_sourceId, AL_LOOPING, AL_FALSE));
    if (!m_decoder->rewind())
        return false;
    m_streaming = true;
    m_paused = false;
    m_needsFill = true;
    // Registered once and left so until the destructor; stop() does not take the stream off the
    // device's list.
    if (!m_registered)
    {
        owner->registerStream(this);
        m_registered = true;
    }
    return true;
}

void COpenALStreamSound::stop()
{
    COpenALAudioDevice* owner = device();
    if (!owner)
    {
        // The lock belongs to the device, so without one only the flags can be put right.
        m_streaming = false;
        m_paused = false;
        return;
    }
    core::CMutexLock lock(owner->getActiveLock());
    stopLocked();
}

// The caller holds the active lock. Unlike the static sound's stop(), this keeps the source; the
// destructor returns it.
void COpenALStreamSound::stopLocked()
{
    if (!m_sourceId)
        return;
    m_streaming = false;
    m_paused = false;
    KETRA_AL(alSourceStop(m_sourceId));
    // Stopping marks the queued buffers as processed, and buffer 0 then clears the queue, which
    // frees their ids for the next first fill.
    KETRA_AL(alSourcei(m_sourceId, AL_BUFFER, 0));
}

void COpenALStreamSound::setPaused(bool paused)
{
    COpenALAudioDevice* owner = device();
    if (!owner)
    {
        m_paused = paused;
        return;
    }
    // A refill between reading the flag and starting the source would undo
    // a pause given meanwhile.
    core::CMutexLock lock(owner->getActiveLock());
    // Set before the source is tested, so a refill() that has yet to start the source sees it.
    // play() clears it again.
    m_paused = paused;
    if (!m_sourceId)
        return;
    // Resuming touches the source only while streaming, so a stopped stream is not started on an
    // empty queue.
    if (paused)
        KETRA_AL(alSourcePause(m_sourceId));
    else if (m_streaming)
        KETRA_AL(alSourcePlay(m_sourceId));
}

void COpenALStreamSound::setVolume(f32 gain)
{
    m_volume = gain;
    if (m_sourceId && device())
        KETRA_AL(alSourcef(m_sourceId, AL_GAIN, gain));
}

// Collects up to m_framesPerBuffer frames and, when looping, joins the start to the end within the
// same buffer, so there is no gap. With 1000 frames per buffer, 300 left and a sound of 400, it
// takes 300, 400 and 300. Without looping the last buffer is simply shorter.
bool COpenALStreamSound::fillStaging()
{
    m_stagedFrames = 0;
    if (!m_decoder || !m_stagingBuffer)
        return false;
    const s32 bytesPerFrame = m_decoder->getBytesPerFrame();
    s32 total = m_decoder->read(m_stagingBuffer.get(), m_framesPerBuffer);
    // A failed read counts as no frames, since the total is used as an offset below.
    if (total < 0)
        total = 0;
    while (total < m_framesPerBuffer && m_looping)
    {
        if (!m_decoder->rewind())
            break;
        const s32 got = m_decoder->read(m_stagingBuffer.get() + static_cast<u64>(total) * bytesPerFrame,
                                        m_framesPerBuffer - total);
        // A decoder that delivers nothing even from its start would spin.
        if (got <= 0)
            break;
        total += got;
    }
    m_stagedFrames = total;
    return total != 0;
}

// The buffer must not be in the queue. One that gets no frames stays out of it, which lets the
// queue drain at the end of the sound.
bool COpenALStreamSound::fillBuffer(u32 bufferId)
{
    if (bufferId == 0 || !fillStaging() || m_stagedFrames == 0)
        return false;
    // OpenAL copies the frames here, so one staging block serves all the buffers in turn.
    KETRA_AL(alBufferData(bufferId, m_alFormat, m_stagingBuffer.get(), m_stagedFrames * m_decoder->getBytesPerFrame(),
                          m_decoder->getSampleRate()));
    ALuint id = bufferId;
    KETRA_AL(alSourceQueueBuffers(m_sourceId, 1, &id));
    return true;
}

// Works in two ways: the first call after play() builds the queue and starts the source, later
// calls take out played buffers and fill them again.
void COpenALStreamSound::refill()
{
    if (!m_decoder || !m_sourceId)
        return;
    if (m_needsFill)
    {
        m_needsFill = false;
        if (!m_stagingBuffer)
            m_stagingBuffer.reset(new u8[static_cast<size_t>(static_cast<u64>(m_framesPerBuffer) *
                                                            static_cast<u64>(m_decoder->getBytesPerFrame()))]);
        bool queued = false;
        // A short sound fills only some buffers: 2500 frames without looping, at 1000 per buffer,
        // give 1000, 1000 and 500, and the fourth stays unused.
        for (u32 i = 0; i < kBufferCount; ++i)
        {
            if (!fillBuffer(m_bufferIds[i]))
                break;
            queued = true;
        }
        // Nothing to play (no buffers, or a decoder that delivers nothing):
        // the stream ends here instead of playing silence for ever.
        if (!queued)
        {
            m_streaming = false;
            stopLocked();
            return;
        }
        // If a pause came before this first fill, the queue stands ready and setPaused(false)
        // starts it.
        if (!m_paused)
            KETRA_AL(alSourcePlay(m_sourceId));
        return;
    }

    ALint state = 0;
    ALint processed = 0;
    KETRA_AL(alGetSourcei(m_sourceId, AL_SOURCE_STATE, &state));
    KETRA_AL(alGetSourcei(m_sourceId, AL_BUFFERS_PROCESSED, &processed));
    if (processed > 0)
    {
        bool refilled = false;
        for (ALint i = 0; i < processed; ++i)
        {
            ALuint id = 0;
            KETRA_AL(alSourceUnqueueBuffers(m_sourceId, 1, &id));
            if (fillBuffer(id) && !refilled)
            {
                refilled = true;
                // The queue had run dry: start again, unless paused meanwhile.
                if (state == AL_STOPPED && !m_paused)
                    KETRA_AL(alSourcePlay(m_sourceId));
            }
        }
        ALint queued = 0;
        KETRA_AL(alGetSourcei(m_sourceId, AL_BUFFERS_QUEUED, &queued));
        // A decoder with nothing left is not yet the end, because buffers still queued have to be
        // heard. Streaming ends only when none was refilled and the queue is empty.
        if (!refilled && queued == 0)
            m_streaming = false;
    }

    ALint queued = 0;
    KETRA_AL(alGetSourcei(m_sourceId, AL_SOURCE_STATE, &state));
    KETRA_AL(alGetSourcei(m_sourceId, AL_BUFFERS_QUEUED, &queued));
    if (state == AL_STOPPED && queued == 0 && !m_streaming)
        stop();
}
} // namespace ketra::audio
