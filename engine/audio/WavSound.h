#pragma once

#include "engine/audio/SoundDecoder.h"
#include "engine/audio/SoundLoader.h"
#include "engine/core/RefPtr.h"

namespace ketra::io
{
class IReadFile;
}

namespace ketra::audio
{
// What the header walk of a RIFF/WAVE file found.
struct SWavFormatInfo
{
    // 1 plain PCM format chunk, 2 extensible format chunk, 0 none.
    s32 kind = 0;
    u16 formatTag = 0;
    u16 channels = 0;
    u32 sampleRate = 0;
    u32 averageBytesPerSecond = 0;
    u16 blockAlign = 0;
    u16 bitsPerSample = 0;
    u16 extensionSize = 0;
    u16 validBits = 0;
    u32 channelMask = 0;
    u8 subFormat[16] = {};
    // Size of the "data" chunk, limited to the bytes the file holds.
    u32 dataSize = 0;
    // What the "data" chunk says it holds, when the file ends before that.
    u32 claimedDataSize = 0;
    // File position of the first sample byte.
    u32 dataOffset = 0;
};

// Walks the chunks of the file from position 0.  On failure the record is
// zeroed and false answered.
bool readWavFormat(io::IReadFile* file, SWavFormatInfo& info);

// PCM samples of a WAV file, read straight from the file.  Reading stops at
// the end of the "data" chunk.
class CWavDecoder : public CSoundDecoder
{
public:
    explicit CWavDecoder(io::IReadFile* file);
    ~CWavDecoder() override;

    bool rewind() override;
    s32 read(void* buffer, s32 frameCount) override;

    const SWavFormatInfo& getFormatInfo() const { return m_info; }

private:
    core::ref_ptr<io::IReadFile> m_file;
    SWavFormatInfo m_info;
    // Bytes of the "data" chunk delivered since the last rewind.
    u32 m_position = 0;
};

class CWavSoundLoader : public ISoundLoader
{
public:
    bool isLoadableExtension(const core::stringw& extension) const override;
    bool isLoadableFile(io::IReadFile* file) const override;
    CSoundDecoder* createDecoder(io::IReadFile* file, const content::SContentRef& ref) override;
};

// Writes 16-byte PCM format chunks.
class CWavSoundWriter : public ISoundWriter
{
public:
    bool isWritableFileName(const core::stringw& fileName) const override;
    bool writeSound(io::IWriteFile* file, CSoundDecoder* decoder) override;
};
} // namespace ketra::audio
