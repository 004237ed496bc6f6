// Sound files from the outside world: the WAV header walk, the Ogg Vorbis
// decoder and the whole-sound decoding of static sounds must refuse or
// survive any bytes.

#include <cstdint>
#include <cstring>

#include "engine/audio/OpenALSound.h"
#include "engine/audio/SoundCodecManager.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/audio/WavSound.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/BufferFile.h"

using namespace ketra;

namespace
{
void decodeAs(audio::CSoundCodecManager* codecs, const uint8_t* data, size_t size, const c16* name)
{
    char* copy = new char[size + 1];
    std::memcpy(copy, data, size);
    auto file =
        core::adopt<io::IReadFile>(new io::CBufferFile(copy, static_cast<s32>(size), core::stringw(name), true));

    audio::SWavFormatInfo info;
    audio::readWavFormat(file.get(), info);

    file->seek(0);
    auto decoder = core::adopt<audio::CSoundDecoder>(codecs->createDecoder(file.get(), content::SContentRef()));
    file.reset();
    if (!decoder)
        return;
    // Read through twice with a rewind between, in uneven pieces.
    static char piece[4096 * 4];
    const s32 frameBytes = decoder->getBytesPerFrame();
    for (int pass = 0; pass < 2 && frameBytes > 0; ++pass)
    {
        decoder->rewind();
        s32 total = 0;
        for (s32 n = 1; total < (1 << 20); n = n * 3 % 4093 + 1)
        {
            const s32 got = decoder->read(piece, n < 4096 / frameBytes ? n : 4096 / frameBytes);
            if (got <= 0)
                break;
            total += got;
        }
    }
    // What a static sound decodes; bounded to small sounds so that a damaged
    // frame count cannot make a run slow.
    if (decoder->getFrameCount() < (1 << 20))
    {
        auto whole = core::adopt(new audio::CSoundData(decoder.get()));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static audio::CSoundCodecManager* codecs = [] {
        CLogger::getInstance()->setMinimumLevel(LOG_USER);
        return new audio::CSoundCodecManager();
    }();
    if (size > (1u << 20))
        return 0;
    decodeAs(codecs, data, size, u"fuzz.wav");
    decodeAs(codecs, data, size, u"fuzz.ogg");
    return 0;
}
