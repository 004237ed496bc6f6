#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/core/ContentRef.h"
#include "engine/core/EventHandler.h"

namespace ketra::io
{
class IReadFile;
class IWriteFile;
} // namespace ketra::io

namespace ketra::audio
{
class CSoundDecoder;
class ISoundLoader;
class ISoundWriter;

// Chooses a loader for a sound file and answers its decoder.  Built with the
// WAV loader and writer and the Ogg Vorbis loader; lives with the engine
// registry.
class CSoundCodecManager : public IEventHandler
{
public:
    CSoundCodecManager();
    ~CSoundCodecManager() override;

    // First by the lower-cased extension of the file's name, then by the
    // file's contents; each loader in list order.  One reference for the
    // caller, or null.  The content reference is handed to the loaders.
    CSoundDecoder* createDecoder(io::IReadFile* file, const content::SContentRef& ref);

    // Writes the decoder's frames (from its current position) with the
    // first writer that takes the file's name.
    bool writeSound(io::IWriteFile* file, CSoundDecoder* decoder);

    // The manager takes a reference; null is ignored.
    void addLoader(ISoundLoader* loader);
    void addWriter(ISoundWriter* writer);
    u32 getLoaderCount() const { return m_loaders.size(); }
    u32 getWriterCount() const { return m_writers.size(); }

private:
    core::array<core::ref_ptr<ISoundLoader>> m_loaders;
    core::array<core::ref_ptr<ISoundWriter>> m_writers;
};
} // namespace ketra::audio
