/*
 * Reads and writes PCM sound in RIFF/WAVE files. readWavFormat() walks the chunks into a record,
 * from which CWavDecoder picks a playable format and then delivers frames straight from the file.
 * The loader recognises a file by the walk alone and opens it through a decoder, where a frame
 * count of 0 means unusable. The decoder's constructor leaves the file where the walk ended, so
 * rewind() has to come before the first read(). The writer goes the other way and pulls frames
 * from a decoder behind a fixed 44-byte header.
 */
#include "engine/audio/WavSound.h"

#include <cstring>

#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"

namespace ketra::audio
{
namespace
{
u16 readU16(const u8* p)
{
    // Low byte first: 0x44 0xAC gives 0xAC44, which is 44100.
    return static_cast<u16>(p[0] | (p[1] << 8));
}

u32 readU32(const u8* p)
{
    // Widened to unsigned before the shift, as a top byte of 0x80 or more would not fit a signed
    // int.
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

void writeU16(u8* p, u32 value)
{
    p[0] = static_cast<u8>(value);
    p[1] = static_cast<u8>(value >> 8);
}

void writeU32(u8* p, u32 value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<u8>(value >> (8 * i));
}

bool sameIdIgnoringCase(const u8* id, const c8* text)
{
    // Compares exactly four characters, so the text needs at least four; "fmt " counts its
    // trailing space.
    for (int i = 0; i < 4; ++i)
    {
        c8 a = static_cast<c8>(id[i]);
        c8 b = text[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<c8>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<c8>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// The format of the PCM the record describes, or 0.  Only 8- and 16-bit
// samples are played; other depths would come out as noise.
s32 formatOf(const SWavFormatInfo& info)
{
    if (info.bitsPerSample != 8 && info.bitsPerSample != 16)
        return ESF_NONE;
    // No rate, or one that does not fit the decoder's signed field.
    if (info.sampleRate == 0 || info.sampleRate > 0x7FFFFFFFu)
        return ESF_NONE;
    const bool wide = info.bitsPerSample == 16;
    if (info.kind == 2)
    {
        // An extensible record must also name the expected speakers: front centre (4) for mono,
        // front left and right (1 + 2) for stereo.
        if ((info.channels == 1 && info.channelMask != 4) || (info.channels == 2 && info.channelMask != 3))
            return ESF_NONE;
    }
    else if (info.kind != 1)
        return ESF_NONE;
    if (info.channels == 1)
        return wide ? ESF_MONO16 : ESF_MONO8;
    if (info.channels == 2)
        return wide ? ESF_STEREO16 : ESF_STEREO8;
    return ESF_NONE;
}
} // namespace

bool readWavFormat(io::IReadFile* file, SWavFormatInfo& info)
{
    info = SWavFormatInfo();
    if (!file)
        return false;
    u8 header[12];
    if (file->read(header, 12) != 12 || !sameIdIgnoringCase(header, "RIFF") ||
        !sameIdIgnoringCase(header + 8, "WAVE"))
        return false;

    const s64 fileSize = file->getSize();
    u8 chunk[8];
    while (file->read(chunk, 8) == 8)
    {
        const u32 size = readU32(chunk + 4);
        // Positions are 64-bit so that adding a 32-bit size cannot wrap. A chunk of 5 bytes
        // starting at 20 puts the next header at 26.
        const s64 chunkStart = file->getPos();
        // Where the next chunk header starts, the pad byte of odd sizes
        // included.  Sizes are taken as unsigned so that a damaged size can
        // never lead the walk backwards.
        const s64 next = chunkStart + static_cast<s64>(size) + (size & 1u);
        if (sameIdIgnoringCase(chunk, "fmt "))
        {
            if (size <= 40)
            {
                // Zeroed first, so the fields a short chunk does not reach read as 0.
                u8 record[40] = {};
                file->read(record, size);
                const u16 tag = readU16(record);
                if (tag == 1 || tag == 0xFFFE)
                {
                    info.kind = tag == 1 ? 1 : 2;
                    info.formatTag = tag;
                    info.channels = readU16(record + 2);
                    info.sampleRate = readU32(record + 4);
                    info.averageBytesPerSecond = readU32(record + 8);
                    info.blockAlign = readU16(record + 12);
                    info.bitsPerSample = readU16(record + 14);
                    // Only the extensible layout has these fields; the last one ends at 24 + 16 =
                    // 40, exactly the size of the record.
                    if (tag == 0xFFFE)
                    {
                        info.extensionSize = readU16(record + 16);
                        info.validBits = readU16(record + 18);
                        info.channelMask = readU32(record + 20);
                        std::memcpy(info.subFormat, record + 24, 16);
                    }
                }
            }
        }
        else if (sameIdIgnoringCase(chunk, "data"))
        {
            // A size beyond the end of the file is cut to what is there.
            const s64 available = fileSize > chunkStart ? fileSize - chunkStart : 0;
            // With 1000 bytes claimed and 600 left in the file, dataSize becomes 600 and
            // claimedDataSize 1000; a chunk that fits leaves claimedDataSize at 0.
            info.dataSize = static_cast<u32>(size < available ? static_cast<s64>(size) : available);
            info.claimedDataSize = size > info.dataSize ? size : 0;
            info.dataOffset = static_cast<u32>(chunkStart);
        }
        // seek() takes a signed 32-bit position, so the walk ends before one that does not fit.
        // What was found until then still counts.
        if (next >= fileSize || next > 0x7FFFFFFF)
            break;
        if (!file->seek(static_cast<s32>(next)))
            break;
    }

    // Judged only after the walk, so the format chunk may come before or after the samples.
    if (info.dataSize > 0 && info.dataOffset > 0 && (info.kind == 1 || info.kind == 2))
        return true;
    info = SWavFormatInfo();
    return false;
}

// ---- decoder ----------------------------------------------------------------

CWavDecoder::CWavDecoder(io::IReadFile* file) : m_file(file)
{
    if (!m_file || !readWavFormat(m_file.get(), m_info))
        return;
    m_channels = m_info.channels;
    m_sampleRate = static_cast<s32>(m_info.sampleRate);
    m_format = formatOf(m_info);
    if (m_format == ESF_NONE)
        return;
    // Counts whole frames only: 1003 bytes in frames of 4 bytes make 250.
    m_frameCount = static_cast<s32>(m_info.dataSize / static_cast<u32>(getBytesPerFrame()));
    const core::stringw& name = m_file->getFileName();
    for (u32 i = 0; i < name.size(); ++i)
        m_name.append(static_cast<c8>(name[i] & 0xFF));
    if (m_info.claimedDataSize > 0)
        reportDamagedSoundFile(name, core::stringw(u"cut short: it holds ") + core::stringw(m_info.dataSize) +
                                     u" of the " + core::stringw(m_info.claimedDataSize) +
                                     u" bytes of sound its header gives");
}

CWavDecoder::~CWavDecoder() = default;

bool CWavDecoder::rewind()
{
    // The position is reset only once the seek has worked, so it keeps matching the file.
    if (!m_file || !m_file->seek(static_cast<s32>(m_info.dataOffset)))
        return false;
    m_position = 0;
    return true;
}

s32 CWavDecoder::read(void* buffer, s32 frameCount)
{
    if (!m_file || m_frameCount == 0 || !buffer || frameCount <= 0)
        return 0;
    const u32 bytesPerFrame = static_cast<u32>(getBytesPerFrame());
    const u32 left = m_position < m_info.dataSize ? m_info.dataSize - m_position : 0;
    u64 wanted = static_cast<u64>(frameCount) * bytesPerFrame;
    // Cut to the whole frames left: with 10 bytes left and 4-byte frames, 8 are read.
    if (wanted > left)
        wanted = left - left % bytesPerFrame;
    if (wanted == 0)
        return 0;
    const s32 got = m_file->read(buffer, static_cast<u32>(wanted));
    if (got <= 0)
        return 0;
    m_position += static_cast<u32>(got);
    return static_cast<s32>(static_cast<u32>(got) / bytesPerFrame);
}

// ---- loader and writer --------------------------------------------------------

bool CWavSoundLoader::isLoadableExtension(const core::stringw& extension) const
{
    return extension == core::stringw(u"wav");
}

bool CWavSoundLoader::isLoadableFile(io::IReadFile* file) const
{
    SWavFormatInfo info;
    // Only the structure is tested, not the sample depth: a 24-bit PCM file is accepted here, yet
    // createDecoder() answers null for it.
    return readWavFormat(file, info);
}

CSoundDecoder* CWavSoundLoader::createDecoder(io::IReadFile* file, const content::SContentRef&)
{
    if (!file)
        return nullptr;
    // The adopted reference frees a decoder without frames; a usable one is released to the
    // caller, who then owns it.
    auto decoder = core::adopt(new CWavDecoder(file));
    return decoder->getFrameCount() == 0 ? nullptr : decoder.release();
}

bool CWavSoundWriter::isWritableFileName(const core::stringw& fileName) const
{
    return fileName.find(core::stringw(u".wav")) >= 0;
}

bool CWavSoundWriter::writeSound(io::IWriteFile* file, CSoundDecoder* decoder)
{
    // Frames are taken from the decoder's current position, so a caller who wants the whole sound
    // rewinds it first.
    if (!file || !decoder)
        return false;
    const u32 sampleBytes = static_cast<u32>(bytesPerSample(decoder->getFormat()));
    const u32 channels = static_cast<u32>(decoder->getChannels());
    const u32 rate = static_cast<u32>(decoder->getSampleRate());
    const u32 frameBytes = sampleBytes * channels;
    // Catches an unknown format and zero channels, and keeps the division for the piece size from
    // dividing by zero.
    if (frameBytes == 0)
        return false;
    const u32 dataSize = static_cast<u32>(decoder->getFrameCount()) * frameBytes;

    u8 header[44];
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    writeU32(header + 4, dataSize + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    writeU32(header + 16, 16);
    writeU16(header + 20, 1);
    writeU16(header + 22, channels);
    writeU32(header + 24, rate);
    writeU32(header + 28, sampleBytes * rate * channels);
    writeU16(header + 32, frameBytes);
    writeU16(header + 34, sampleBytes * 8);
    std::memcpy(header + 36, "data", 4);
    writeU32(header + 40, dataSize);
    if (file->write(header, 44) != 44)
        return false;

    // Whole frames in pieces of at most 4096 bytes.
    u8 piece[4096];
    // Rounded down to whole frames: 1024 for 4-byte frames, 682 (4092 bytes) for 6-byte ones.
    const s32 framesPerPiece = static_cast<s32>(sizeof(piece) / frameBytes);
    for (;;)
    {
        const s32 frames = decoder->read(piece, framesPerPiece);
        if (frames <= 0)
            break;
        const u32 bytes = static_cast<u32>(frames) * frameBytes;
        if (file->write(piece, bytes) != static_cast<s32>(bytes))
            return false;
    }
    return true;
}
} // namespace ketra::audio
