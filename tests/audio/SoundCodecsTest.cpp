/*
 * Drives WAV and Ogg Vorbis decoding, and WAV writing, through CSoundCodecManager. Input is built
 * in memory by the shared fixtures, wrapped as a read file under a chosen name and passed to
 * createDecoder, which gives null for what it refuses. Tests own the decoders they get and check
 * their format, frame count and bytes. Some tables also capture standard output, because a refused
 * or shortened file has to be named in the log. The writer test goes the other way, from a decoder
 * to a file on disk that is read back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/OggSound.h"
#include "engine/audio/SoundCodecManager.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/audio/WavSound.h"
#include "engine/core/RefPtr.h"
#include "engine/io/BufferFile.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "tests/audio/SoundFixtures.h"

using namespace ketra;
using namespace ketra::audio;
using namespace ketra::test;

namespace
{
// A read file over a copy of the bytes, under the given name.
io::IReadFile* memoryFile(const Bytes& bytes, const c16* name)
{
    // The extra byte keeps the allocation non-empty when the input is empty, as in the "empty
    // file" case. It is not counted in the size passed on, so the file still ends after the real
    // bytes.
    char* copy = new char[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    return new io::CBufferFile(copy, static_cast<s32>(bytes.size()), core::stringw(name), true);
}

// The result carries a reference that the caller has to adopt; it is null when no decoder was
// made.
CSoundDecoder* decode(CSoundCodecManager& codecs, const Bytes& bytes, const c16* name)
{
    // This reference to the file ends when the function returns, while the tests go on reading and
    // rewinding the decoder. A decoder that reads on demand therefore has to hold a reference of
    // its own.
    auto file = core::adopt<io::IReadFile>(memoryFile(bytes, name));
    CSoundDecoder* decoder = codecs.createDecoder(file.get(), content::SContentRef());
    return decoder;
}

// Reads from the decoder's current position to its end, so a second call gives nothing unless
// rewind() comes between.
Bytes readAll(CSoundDecoder* decoder)
{
    Bytes out;
    char piece[1000];
    const s32 frameBytes = decoder->getBytesPerFrame();
    for (;;)
    {
        // read() counts in frames, not bytes: the 1000-byte buffer takes 250 frames of 16-bit
        // stereo or 500 of 16-bit mono. A short count is not the end; the loop stops at zero or a
        // negative result.
        const s32 frames = decoder->read(piece, static_cast<s32>(sizeof(piece)) / frameBytes);
        if (frames <= 0)
            break;
        out.append(piece, static_cast<size_t>(frames * frameBytes));
    }
    return out;
}
} // namespace

// Every row is opened under the same name, sound.wav, so what decides between a decoder and null
// is the content alone.
TEST(WavReader, HeaderWalkTable)
{
    // 44100 Hz stereo at 16 bits makes 4 bytes per frame, so 1001 data bytes hold 250 whole frames
    // and the odd last byte is dropped.
    const Bytes fmt16s = chunk("fmt ", fmtPcm(2, 44100, 16));
    const Bytes data1001 = chunk("data", Bytes(1001, '\x10'));
    struct Case
    {
        const char* what;
        Bytes bytes;
        s32 frames; // 0: no decoder
        // Compared only when frames is not 0.
        s32 format;
    };
    // Expected frames are the data bytes divided by channels times bytes per sample: 300 bytes of
    // 8-bit stereo give 150. The oversized format chunk has 16 + 26 = 42 bytes, while the
    // extensible one has exactly 40 and is accepted. In the last row 0xFFFFFFF8 is -8 as a signed
    // 32-bit number; added to the position after the 8-byte chunk header it would lead back to the
    // start of the same chunk, and the walk would not end.
    const Case cases[] = {
        {"stereo 16-bit, data of 1001 bytes", riff(fmt16s + data1001), 250, ESF_STEREO16},
        {"mono 8-bit", riff(chunk("fmt ", fmtPcm(1, 8000, 8)) + chunk("data", Bytes(300, '\x80'))), 300, ESF_MONO8},
        {"stereo 8-bit", riff(chunk("fmt ", fmtPcm(2, 8000, 8)) + chunk("data", Bytes(300, '\x80'))), 150,
         ESF_STEREO8},
        {"odd list chunk between fmt and data, pad byte skipped",
         riff(fmt16s + chunk("LIST", Bytes(7, 'x')) + chunk("data", Bytes(8, 0))), 2, ESF_STEREO16},
        {"fmt after data", riff(chunk("data", Bytes(8, 0)) + fmt16s), 2, ESF_STEREO16},
        {"identifiers in other letter case",
         riff(chunk("FMT ", fmtPcm(1, 8000, 16)) + chunk("DATA", Bytes(8, 0)), "riff", "wave"), 4, ESF_MONO16},
        {"extensible stereo, mask 3", riff(chunk("fmt ", fmtExtensible(2, 44100, 16, 3)) + chunk("data", Bytes(8, 0))),
         2, ESF_STEREO16},
        {"extensible mono, mask 4", riff(chunk("fmt ", fmtExtensible(1, 44100, 16, 4)) + chunk("data", Bytes(8, 0))),
         4, ESF_MONO16},
        {"extensible stereo, other mask",
         riff(chunk("fmt ", fmtExtensible(2, 44100, 16, 0x33)) + chunk("data", Bytes(8, 0))), 0, 0},
        {"floating-point samples", riff(chunk("fmt ", fmtPcm(1, 8000, 32, 3)) + chunk("data", Bytes(8, 0))), 0, 0},
        {"format chunk above 40 bytes",
         riff(chunk("fmt ", fmtPcm(1, 8000, 16) + Bytes(26, 0)) + chunk("data", Bytes(8, 0))), 0, 0},
        {"no data chunk", riff(fmt16s), 0, 0},
        {"empty data chunk", riff(fmt16s + chunk("data", Bytes())), 0, 0},
        {"three channels", riff(chunk("fmt ", fmtPcm(3, 8000, 16)) + chunk("data", Bytes(12, 0))), 0, 0},
        {"24-bit samples", riff(chunk("fmt ", fmtPcm(1, 8000, 24)) + chunk("data", Bytes(12, 0))), 0, 0},
        {"not RIFF", riff(fmt16s + data1001, "RIFX"), 0, 0},
        {"too short", Bytes("RIFF\0\0\0\0WAV", 11), 0, 0},
        // A data size beyond the file is cut to the bytes that are there.
        {"data size beyond the end", riff(fmt16s + chunk("data", Bytes(16, 0), true, 100000)), 4, ESF_STEREO16},
        // A size that would lead the walk backwards ends it instead.
        {"size field near 4 GiB", riff(fmt16s + chunk("data", Bytes(8, 0)) + chunk("junk", Bytes(), true, 0xFFFFFFF8)),
         2, ESF_STEREO16},
    };
    CSoundCodecManager codecs;
    for (const Case& c : cases)
    {
        auto decoder = core::adopt(decode(codecs, c.bytes, u"sound.wav"));
        if (c.frames == 0)
        {
            EXPECT_EQ(decoder.get(), nullptr) << c.what;
            continue;
        }
        ASSERT_NE(decoder.get(), nullptr) << c.what;
        EXPECT_EQ(decoder->getFrameCount(), c.frames) << c.what;
        EXPECT_EQ(decoder->getFormat(), c.format) << c.what;
    }
}

TEST(WavReader, DeliversTheDataChunkOnlyAndRewinds)
{
    // Samples 0..99, then a trailing chunk that must not come out as sound.
    const Bytes samples = countingSamples16(100, 1);
    // The LIST chunk follows the samples directly, so a reader that ran to the end of the file
    // instead of the end of the data chunk would return 64 bytes too many.
    const Bytes file = riff(chunk("fmt ", fmtPcm(1, 11025, 16)) + chunk("data", samples) + chunk("LIST", Bytes(64, 'z')));
    CSoundCodecManager codecs;
    // The dot in the folder name and the upper-case extension must not disturb the lookup, and the
    // name has to come back with its case and folder intact.
    auto decoder = core::adopt<CSoundDecoder>(decode(codecs, file, u"dir.x/Sound.WAV"));
    ASSERT_NE(decoder.get(), nullptr);
    EXPECT_EQ(decoder->getName(), core::stringc("dir.x/Sound.WAV"));
    EXPECT_EQ(decoder->getChannels(), 1);
    EXPECT_EQ(decoder->getSampleRate(), 11025);
    // Rewinding before anything was read has to work too and must leave the decoder at the first
    // sample.
    ASSERT_TRUE(decoder->rewind());
    EXPECT_EQ(readAll(decoder.get()), samples);
    // At the end read() returns 0 without touching the buffer, which is why a null pointer can be
    // passed here.
    EXPECT_EQ(decoder->read(nullptr, 10), 0);
    ASSERT_TRUE(decoder->rewind());
    char first[4];
    // Two mono 16-bit frames fill the 4 bytes exactly.
    ASSERT_EQ(decoder->read(first, 2), 2);
    EXPECT_EQ(Bytes(first, 4), samples.substr(0, 4));
}

TEST(SoundCodecManager, ChoosesByExtensionThenByContent)
{
    const Bytes ogg = oggTone(5000);
    // oggTone gives empty bytes when the encoder refuses its settings; stopping here keeps that
    // from looking like a decoder failure.
    ASSERT_FALSE(ogg.empty());
    const Bytes wav = wav16(64);
    struct Case
    {
        const c16* name;
        const Bytes* bytes;
        s32 format; // 0: no decoder
    };
    // The rows point to their bytes, so the Ogg and WAV data are shared. The garbage row has an
    // extension that is known but content that is not, and must end without a decoder.
    const Case cases[] = {
        {u"music/THEME.OGG", &ogg, ESF_MONO16},  // upper-case extension
        {u"click.snd", &wav, ESF_MONO16},        // WAV found by content
        {u"named.wav", &ogg, ESF_MONO16},        // wrong extension, content decides
        {u"noext", &ogg, ESF_MONO16},
        {u"garbage.ogg", new Bytes(5000, 'g'), 0},
    };
    CSoundCodecManager codecs;
    // The manager has its codecs as soon as it is constructed, since nothing is registered here:
    // two loaders, but one writer.
    EXPECT_EQ(codecs.getLoaderCount(), 2u);
    EXPECT_EQ(codecs.getWriterCount(), 1u);
    EXPECT_EQ(codecs.createDecoder(nullptr, content::SContentRef()), nullptr);
    for (const Case& c : cases)
    {
        auto decoder = core::adopt<CSoundDecoder>(decode(codecs, *c.bytes, c.name));
        // A missing decoder is turned into 0 so that one comparison serves both outcomes.
        EXPECT_EQ(decoder ? decoder->getFormat() : 0, c.format) << core::stringc(c.name).c_str();
    }
    // Only row 4 allocated its bytes; the others point to locals. A row inserted before it shifts
    // this index.
    delete cases[4].bytes;
}

TEST(OggReader, ExactFrameCountRewindAndChannels)
{
    CSoundCodecManager codecs;
    // The tone is 30000 mono frames of 2 bytes, hence the 60000 bytes expected below. The count
    // must be exact although Vorbis codes in blocks, so the end position stored in the stream has
    // to be honoured.
    auto mono = core::adopt<CSoundDecoder>(decode(codecs, oggTone(30000, 1, 22050), u"a.ogg"));
    ASSERT_NE(mono.get(), nullptr);
    EXPECT_EQ(mono->getFrameCount(), 30000);
    EXPECT_EQ(mono->getSampleRate(), 22050);
    EXPECT_EQ(mono->getBytesPerFrame(), 2);
    const Bytes once = readAll(mono.get());
    EXPECT_EQ(once.size(), 60000u);
    ASSERT_TRUE(mono->rewind());
    // Decoding again after a rewind must give identical bytes, not just the same number; decoder
    // state left over from the first pass would show up here.
    EXPECT_EQ(readAll(mono.get()), once);
    mono.reset();

    auto stereo = core::adopt<CSoundDecoder>(decode(codecs, oggTone(1000, 2, 44100), u"b.ogg"));
    ASSERT_NE(stereo.get(), nullptr);
    EXPECT_EQ(stereo->getFormat(), ESF_STEREO16);
    EXPECT_EQ(stereo->getFrameCount(), 1000);
    stereo.reset();

    // More than two channels: no decoder.
    EXPECT_EQ(decode(codecs, oggTone(1000, 3, 22050), u"c.ogg"), nullptr);
    // A stream cut in the middle still opens; it delivers what is there.
    const Bytes whole = oggTone(30000);
    if (auto cut = core::adopt(decode(codecs, whole.substr(0, whole.size() / 2), u"d.ogg")))
    {
        // The bound is the size of the whole tone, 30000 frames of 2 bytes.
        EXPECT_LE(readAll(cut.get()).size(), 60000u);
    }
}

TEST(SoundCodecManager, DamagedFilesGiveNoDecoderAndALogLine)
{
    const Bytes wav = wav16(500);
    const Bytes ogg = oggTone(5000);
    ASSERT_FALSE(ogg.empty());
    struct Case
    {
        const char* what;
        Bytes bytes;
        const c16* name;
    };
    // The WAV cuts follow the layout of wav16: 12 bytes of RIFF header, 24 of format chunk, 8 of
    // data chunk header. So 30 ends inside the format fields, 36 right after them, and 44 leaves a
    // complete header with no sample behind it.
    const Case cases[] = {
        {"WAV cut inside its format chunk", wav.substr(0, 30), u"a.wav"},
        {"WAV cut before its data chunk", wav.substr(0, 36), u"b.wav"},
        {"WAV cut after the data chunk header", wav.substr(0, 44), u"c.wav"},
        {"WAV without sample rate", riff(chunk("fmt ", fmtPcm(1, 0, 16)) + chunk("data", Bytes(8, 0))), u"d.wav"},
        {"Ogg cut inside its headers", ogg.substr(0, 60), u"e.ogg"},
        {"Ogg cut after its first page", ogg.substr(0, 200), u"f.ogg"},
        {"empty file", Bytes(), u"g.ogg"},
    };
    CSoundCodecManager codecs;
    for (const Case& c : cases)
    {
        // The capture spans just the opening and is fetched before the first check, so that
        // messages from failed checks do not end up in the captured text.
        testing::internal::CaptureStdout();
        auto decoder = core::adopt<CSoundDecoder>(decode(codecs, c.bytes, c.name));
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(decoder.get(), nullptr) << c.what;
        decoder.reset();
        EXPECT_NE(log.find("Unsupported or damaged sound file: " + std::string(core::stringc(c.name).c_str())),
                  std::string::npos)
            << c.what << ": " << log;
    }
}

// A file cut short after its headers still plays up to the cut, and the
// log says once which file it is and what was wrong; a whole file says
// nothing.
TEST(SoundCodecManager, FilesCutAfterTheirHeadersPlayAndAreReportedOnce)
{
    const Bytes wav = wav16(5000);
    // Long enough to spread over many Ogg pages, so that a cut near the middle falls well behind
    // the headers.
    const Bytes ogg = oggTone(200000);
    ASSERT_FALSE(ogg.empty());
    struct Case
    {
        const char* what;
        Bytes bytes;
        const c16* name;
        const char* line; // "" for a whole file
    };
    // The WAV has 44 + 10000 bytes; half of it, 5022, leaves 4978 bytes of samples under a size
    // field that still says 10000. For the Ogg file the search finds the next page mark after the
    // middle, and the cut comes 40 bytes into that page.
    const Case cases[] = {
        {"whole WAV", wav, u"whole.wav", ""},
        {"whole Ogg", ogg, u"whole.ogg", ""},
        {"WAV cut in its samples", wav.substr(0, wav.size() / 2), u"cut.wav",
         "WRN: Damaged sound file, it plays up to the damage (cut short: it holds "},
        {"Ogg cut inside a page", ogg.substr(0, ogg.find("OggS", ogg.size() / 2) + 40), u"cut-page.ogg",
         "WRN: Damaged sound file, it plays up to the damage (cut short: its last page is cut)"},
    };
    CSoundCodecManager codecs;
    for (const Case& c : cases)
    {
        // The same manager opens the same name twice: the first opening reports the damage, the
        // second has to stay quiet but still give a playable decoder.
        for (int opening = 0; opening < 2; ++opening)
        {
            testing::internal::CaptureStdout();
            auto decoder = core::adopt<CSoundDecoder>(decode(codecs, c.bytes, c.name));
            const std::string log = testing::internal::GetCapturedStdout();
            ASSERT_NE(decoder.get(), nullptr) << c.what;
            // Reading starts after the log was fetched, so the report must be made while the
            // decoder is created, not when playback reaches the cut.
            EXPECT_GT(readAll(decoder.get()).size(), 0u) << c.what;
            const std::string name = core::stringc(c.name).c_str();
            if (!*c.line || opening == 1)
            {
                EXPECT_EQ(log.find("Damaged sound file"), std::string::npos) << c.what << " " << opening << ": " << log;
                continue;
            }
            // The WAV text stops before a figure that is not checked; the file name is then looked
            // for after the closing bracket of the reason.
            const size_t at = log.find(c.line);
            ASSERT_NE(at, std::string::npos) << c.what << ": " << log;
            EXPECT_NE(log.find("): " + name, at), std::string::npos) << log;
        }
    }
}

TEST(WavWriter, WritesWhatItReads)
{
    CScratch scratch;
    CSoundCodecManager codecs;
    // Starting at 7 with two channels gives 7, 7, 8, 8 and so on, 12000 bytes in all, so a shifted
    // or dropped frame would show in the comparison.
    const Bytes samples = countingSamples16(3000, 2, 7);
    auto decoder =
        core::adopt(decode(codecs, riff(chunk("fmt ", fmtPcm(2, 32000, 16)) + chunk("data", samples)), u"in.wav"));
    ASSERT_NE(decoder.get(), nullptr);
    ASSERT_TRUE(decoder->rewind());
    auto out = core::adopt<io::IWriteFile>(io::createWriteFile(scratch.wpath("out.wav"), false));
    ASSERT_NE(out.get(), nullptr);
    EXPECT_TRUE(codecs.writeSound(out.get(), decoder.get()));
    // The write file is released before the path is read back through a separate stream; data
    // still buffered in it would be missing from the comparison.
    out.reset();
    decoder.reset();
    // The whole file is compared, not just the samples: the writer has to produce the plain
    // 16-byte format chunk, correct sizes and no additional chunks.
    EXPECT_EQ(scratch.read("out.wav"), riff(chunk("fmt ", fmtPcm(2, 32000, 16)) + chunk("data", samples)));

    auto other = core::adopt<io::IWriteFile>(io::createWriteFile(scratch.wpath("out.raw"), false));
    ASSERT_NE(other.get(), nullptr);
    decoder = core::adopt(decode(codecs, wav16(4), u"x.wav"));
    // The source is an ordinary WAV decoder, as above; it is the name out.raw for which no writer
    // is found.
    EXPECT_FALSE(codecs.writeSound(other.get(), decoder.get()));
    other.reset();
    decoder.reset();
}
