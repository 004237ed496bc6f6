/*
 * Builds sound data as byte strings, so that tests can state exactly what a file contains or where
 * it is broken. For WAV the helpers nest: a format payload goes into a chunk, chunks are joined
 * with +, and riff() puts the outer header around them. For Ogg, oggTone runs the whole encoder
 * and returns the finished pages. CScratch gives tests that need real files a folder on disk.
 */
#pragma once

// Sound files made at test time: WAV files assembled chunk by chunk and Ogg
// Vorbis files encoded with libvorbisenc.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/String.h"

namespace ketra::test
{
using Bytes = std::string;

// Low byte first, as RIFF requires. Bits above the lowest 16 are dropped.
inline void putU16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void putU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One chunk: identifier, size field (the payload's size unless given) and
// payload, padded to an even size when padded is set.
inline Bytes chunk(const char* id, const Bytes& payload, bool padded = true, int64_t sizeField = -1)
{
    // Takes exactly four characters, so the identifier must have at least that many, the trailing
    // space of "fmt " included.
    Bytes out(id, 4);
    // A given size is written as it is, even if it does not match the payload; that is how tests
    // make damaged files. The 64-bit parameter lets -1 mean "not given" while every 32-bit size
    // can still be passed.
    putU32(out, sizeField >= 0 ? static_cast<uint32_t>(sizeField) : static_cast<uint32_t>(payload.size()));
    out += payload;
    // The pad byte is not counted in the size field: 7 payload bytes give a field of 7 and 16
    // bytes altogether.
    if (padded && (payload.size() & 1))
        out.push_back('\0');
    return out;
}

// Gives the 16-byte format payload without a chunk header. For 2 channels at 44100 Hz and 16 bits
// the derived fields are 176400 bytes per second and 4 bytes per frame.
inline Bytes fmtPcm(uint32_t channels, uint32_t rate, uint32_t bits, uint32_t tag = 1)
{
    Bytes p;
    putU16(p, tag);
    putU16(p, channels);
    putU32(p, rate);
    putU32(p, rate * channels * bits / 8);
    putU16(p, channels * bits / 8);
    putU16(p, bits);
    return p;
}

// The plain 16 bytes plus 2 + 2 + 4 + 16 make 40. The 22 is the length of what follows that field,
// and the last 16 bytes are filler in the place of the sub-format identifier.
inline Bytes fmtExtensible(uint32_t channels, uint32_t rate, uint32_t bits, uint32_t mask)
{
    Bytes p = fmtPcm(channels, rate, bits, 0xFFFE);
    putU16(p, 22);
    putU16(p, bits);
    putU32(p, mask);
    p += Bytes(16, '\x01');
    return p;
}

inline Bytes riff(const Bytes& chunks, const char* riffId = "RIFF", const char* waveId = "WAVE")
{
    Bytes out(riffId, 4);
    // The size covers the four bytes of waveId and the chunks, but not the identifier and the size
    // field themselves.
    putU32(out, static_cast<uint32_t>(chunks.size() + 4));
    out += Bytes(waveId, 4);
    return out + chunks;
}

// 16-bit samples counting up from `first` (wrapping), one per channel and
// frame, so that every frame tells where it came from.
inline Bytes countingSamples16(uint32_t frames, uint32_t channels, int first = 0)
{
    // Channels of one frame get the same value, so a stereo frame is recognised by either half.
    Bytes p;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            putU16(p, static_cast<uint16_t>(first + static_cast<int>(f)));
    return p;
}

// The samples begin at byte 44; wav16(64) is 44 + 128 = 172 bytes long.
inline Bytes wav16(uint32_t frames, uint32_t channels = 1, uint32_t rate = 22050)
{
    return riff(chunk("fmt ", fmtPcm(channels, rate, 16)) + chunk("data", countingSamples16(frames, channels)));
}

// A folder of its own for each test, below the working folder.
class CScratch
{
public:
    // Must be constructed inside a running test, because the folder is named after the current
    // one. Leftovers of an earlier run are removed here and not at the end, so the files of a run
    // stay on disk.
    CScratch()
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::current_path() / "audio-scratch" /
                (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    core::stringw wpath(const std::string& name) const
    {
        const std::string p = path(name);
        core::stringw out;
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a
        // different 16-bit value.
        for (char c : p)
            out.append(static_cast<c16>(static_cast<unsigned char>(c)));
        return out;
    }
    std::string write(const std::string& name, const Bytes& bytes) const
    {
        // The name may contain subfolders, which are created on the way.
        std::filesystem::create_directories((m_dir / name).parent_path());
        std::ofstream out(path(name), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }
    // A file that cannot be opened reads as empty bytes, not as an error.
    Bytes read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
};

// An Ogg Vorbis stream of exactly `frames` frames of a quiet tone.
inline Bytes oggTone(uint32_t frames, int channels = 1, long rate = 22050)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.1f) != 0)
    {
        vorbis_info_clear(&vi);
        return Bytes();
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);

    Bytes out;
    // Without force, pages come out only once enough data has gathered; with it, whatever is
    // waiting is written.
    auto flushPages = [&](bool force) {
        ogg_page page;
        while (force ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page))
        {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
        }
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    // Forced, so that the first audio packet starts on a new page, as Ogg Vorbis demands.
    flushPages(true);

    const uint32_t step = 1024;
    // For 5000 frames the passes take 1024 four times, then 904, then 0. The condition is <= so
    // that this last, empty pass happens: writing 0 frames tells the encoder that the stream ends,
    // which lets it mark the exact length.
    for (uint32_t done = 0; done <= frames;)
    {
        const uint32_t n = frames - done < step ? frames - done : step;
        if (n > 0)
        {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (uint32_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = 0.25f * std::sin(static_cast<float>(done + i) * 0.05f);
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        done += n;
        // Each round must be drained before more samples are added: blocks are analysed, pass
        // through the bitrate stage and leave as packets for the pages.
        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet))
            {
                ogg_stream_packetin(&os, &packet);
                flushPages(false);
            }
        }
        if (n == 0)
            break;
    }
    flushPages(true);
    // The block refers to the encoder state and the state to vi, so they are cleared in that
    // order, with vi last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
} // namespace ketra::test
