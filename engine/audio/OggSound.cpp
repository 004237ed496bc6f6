/*
 * Decodes Ogg Vorbis from an engine file into 16-bit samples through libvorbisfile, which reaches
 * the file only through callbacks that receive it as an opaque pointer. The decoder's constructor
 * does the whole setup: it walks the pages for damage, opens the stream, then takes channels, rate
 * and length from it. A frame count of 0 afterwards marks a decoder that cannot play, and
 * createDecoder turns that into null. Reads continue from the stream's current position until
 * rewind takes it back to the first sample.
 */
#include "engine/audio/OggSound.h"

#include <climits>
#include <cstring>

#include "engine/io/ReadFile.h"

namespace ketra::audio
{
namespace
{
size_t readCallback(void* buffer, size_t size, size_t count, void* source)
{
    io::IReadFile* file = static_cast<io::IReadFile*>(source);
    const u64 wanted = static_cast<u64>(size) * count;
    if (!file || !buffer || wanted == 0)
        return 0;
    const s32 got = file->read(buffer, wanted > 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<u32>(wanted));
    // A negative result would become a huge size_t, so failures are reported as 0 bytes.
    return got > 0 ? static_cast<size_t>(got) : 0;
}

// The library treats -1 as failure and anything else as success, so a
// failed or impossible seek must answer -1.
int seekCallback(void* source, ogg_int64_t offset, int origin)
{
    io::IReadFile* file = static_cast<io::IReadFile*>(source);
    if (!file)
        return -1;
    s64 target;
    switch (origin)
    {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<s64>(file->getPos()) + offset;
        break;
    case SEEK_END:
        target = static_cast<s64>(file->getSize()) + offset;
        break;
    default:
        return -1;
    }
    // A target equal to the file size is allowed, because the library seeks to the end to measure
    // the stream.
    if (target < 0 || target > file->getSize())
        return -1;
    if (target == file->getPos())
        return 0;
    return file->seek(static_cast<s32>(target)) ? 0 : -1;
}

// The decoder releases the file itself.
int closeCallback(void*)
{
    return 0;
}

long tellCallback(void* source)
{
    io::IReadFile* file = static_cast<io::IReadFile*>(source);
    return file ? static_cast<long>(file->getPos()) : -1;
}
} // namespace

ov_callbacks COggVorbisDecoder::getCallbacks()
{
    ov_callbacks callbacks;
    callbacks.read_func = &readCallback;
    callbacks.seek_func = &seekCallback;
    callbacks.close_func = &closeCallback;
    callbacks.tell_func = &tellCallback;
    return callbacks;
}

namespace
{
// Walks the pages of the file from its start: empty when the last page
// ends the stream and ends the file, else what is wrong.  The file is left
// at its start.
core::stringw checkPages(io::IReadFile* file)
{
    const s64 size = file->getSize();
    s64 position = 0;
    u8 lastFlags = 0;
    core::stringw problem;
    while (position < size)
    {
        // A page header has 27 fixed bytes, followed by a table of up to 255 segment lengths.
        u8 header[27 + 255];
        if (!file->seek(static_cast<s32>(position)) || file->read(header, 27) != 27 ||
            std::memcmp(header, "OggS", 4) != 0)
        {
            // With a size of 1000, a bad header at 990 counts as cut (1017 > 1000), while one at
            // 500 counts as damage.
            problem = position + 27 > size ? u"cut short: its last page is cut" : u"a page is damaged";
            break;
        }
        const u32 segments = header[26];
        if (file->read(header + 27, segments) != static_cast<s32>(segments))
        {
            problem = u"cut short: its last page is cut";
            break;
        }
        s64 body = 0;
        for (u32 i = 0; i < segments; ++i)
            body += header[27 + i];
        // The segment lengths add up to the page body: two segments of 255 and 10 bytes make a
        // page of 27 + 2 + 265 = 294 bytes.
        position += 27 + segments + body;
        if (position > size)
        {
            problem = u"cut short: its last page is cut";
            break;
        }
        lastFlags = header[5];
    }
    // Bit 4 of the header flags marks the last page of a stream. An empty file never enters the
    // loop, so it is reported here as well.
    if (problem.empty() && !(lastFlags & 4))
        problem = u"cut short: the page that ends the stream is missing";
    file->seek(0);
    return problem;
}
} // namespace

COggVorbisDecoder::COggVorbisDecoder(io::IReadFile* file) : m_file(file)
{
    std::memset(&m_stream, 0, sizeof(m_stream));
    // The walk has to come before the open: it moves the file and leaves it at the start, where
    // the library begins to read.
    const core::stringw pageProblem = m_file ? checkPages(m_file.get()) : core::stringw();
    if (!m_file || ov_open_callbacks(m_file.get(), &m_stream, nullptr, 0, getCallbacks()) != 0)
        return;
    m_open = true;
    const vorbis_info* info = ov_info(&m_stream, -1);
    if (info)
    {
        m_channels = info->channels;
        m_sampleRate = info->rate > INT_MAX ? 0 : static_cast<s32>(info->rate);
        if (m_channels == 1)
            m_format = ESF_MONO16;
        else if (m_channels == 2)
            m_format = ESF_STEREO16;
    }
    if (m_format != ESF_NONE)
    {
        // Negative totals are the library's errors (a stream it cannot seek).
        const ogg_int64_t total = ov_pcm_total(&m_stream, -1);
        m_frameCount = total <= 0 ? 0 : (total > INT_MAX ? INT_MAX : static_cast<s32>(total));
        const core::stringw& name = m_file->getFileName();
        for (u32 i = 0; i < name.size(); ++i)
            m_name.append(static_cast<c8>(name[i] & 0xFF));
        // Damage is only reported; the decoder stays usable for whatever the library can still
        // decode.
        if (!pageProblem.empty() && m_frameCount > 0)
            reportDamagedSoundFile(name, pageProblem);
    }
    if (m_frameCount == 0)
    {
        // Nothing can be played, so the stream is freed now. Clearing m_open keeps the destructor
        // from freeing it again and makes rewind and read refuse.
        ov_clear(&m_stream);
        m_open = false;
    }
}

COggVorbisDecoder::~COggVorbisDecoder()
{
    if (m_open)
        ov_clear(&m_stream);
}

bool COggVorbisDecoder::rewind()
{
    return m_open && ov_pcm_seek(&m_stream, 0) == 0;
}

s32 COggVorbisDecoder::read(void* buffer, s32 frameCount)
{
    if (!m_open || !buffer || frameCount <= 0)
        return 0;
    const s32 bytesPerFrame = getBytesPerFrame();
    if (bytesPerFrame <= 0)
        return 0;
    const s64 wanted = static_cast<s64>(frameCount) * bytesPerFrame;
    // The cap is rounded down to whole frames: at 4 bytes per frame, 2147483647 becomes
    // 2147483644.
    const s32 total = wanted > 0x7FFFFFFF ? 0x7FFFFFFF - 0x7FFFFFFF % bytesPerFrame : static_cast<s32>(wanted);
    char* out = static_cast<char*>(buffer);
    s32 done = 0;
    while (done < total)
    {
        int section = 0;
        // One call may deliver far less than asked, hence the loop. The arguments 0, 2, 1 ask for
        // little-endian, 16-bit, signed samples.
        const long got = ov_read(&m_stream, out + done, total - done, 0, 2, 1, &section);
        // 0 is the end of the stream; a decoding error ends the read too.
        if (got <= 0)
            break;
        done += static_cast<s32>(got);
    }
    // Fewer frames than requested, possibly 0, tell the caller that the stream ended or failed.
    return done / bytesPerFrame;
}

bool COggSoundLoader::isLoadableExtension(const core::stringw& extension) const
{
    return extension == core::stringw(u"ogg");
}

bool COggSoundLoader::isLoadableFile(io::IReadFile* file) const
{
    if (!file)
        return false;
    OggVorbis_File test;
    std::memset(&test, 0, sizeof(test));
    if (ov_open_callbacks(file, &test, nullptr, 0, COggVorbisDecoder::getCallbacks()) != 0)
        return false;
    const bool ok = ov_info(&test, -1) != nullptr;
    // This also runs the close callback, which does nothing, so the caller's file stays open after
    // the test.
    ov_clear(&test);
    return ok;
}

CSoundDecoder* COggSoundLoader::createDecoder(io::IReadFile* file, const content::SContentRef&)
{
    if (!file)
        return nullptr;
    auto decoder = core::adopt(new COggVorbisDecoder(file));
    // On success the caller receives the reference; otherwise the local pointer destroys the
    // decoder on return.
    return decoder->getFrameCount() == 0 ? nullptr : decoder.release();
}
} // namespace ketra::audio
