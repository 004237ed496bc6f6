#pragma once

#include <vorbis/vorbisfile.h>

#include "engine/audio/SoundDecoder.h"
#include "engine/audio/SoundLoader.h"
#include "engine/core/RefPtr.h"

namespace ketra::io
{
class IReadFile;
}

namespace ketra::audio
{
// Ogg Vorbis through libvorbisfile over an engine read file; always
// delivers 16-bit samples.
class COggVorbisDecoder : public CSoundDecoder
{
public:
    explicit COggVorbisDecoder(io::IReadFile* file);
    ~COggVorbisDecoder() override;

    bool rewind() override;
    s32 read(void* buffer, s32 frameCount) override;

    bool isOpen() const { return m_open; }

    // The callbacks that let libvorbisfile read an engine file.
    static ov_callbacks getCallbacks();

private:
    core::ref_ptr<io::IReadFile> m_file;
    OggVorbis_File m_stream;
    bool m_open = false;
};

class COggSoundLoader : public ISoundLoader
{
public:
    bool isLoadableExtension(const core::stringw& extension) const override;
    bool isLoadableFile(io::IReadFile* file) const override;
    CSoundDecoder* createDecoder(io::IReadFile* file, const content::SContentRef& ref) override;
};
} // namespace ketra::audio
