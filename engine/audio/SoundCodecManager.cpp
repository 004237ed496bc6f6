/*
 * Picks a codec from ordered lists that the constructor fills and callers may extend. Reading
 * tries the loaders by file extension and then by contents, while writing goes by the file name
 * alone. Files found damaged are reported through a separate function that keeps its own record of
 * names.
 */
#include "engine/audio/SoundCodecManager.h"

#include <mutex>
#include <set>
#include <string>

#include "engine/audio/OggSound.h"
#include "engine/audio/WavSound.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/PathUtil.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"

namespace ketra::audio
{
// Warns once per file name for the life of the program; a later report of other damage in the same
// file is dropped.
void reportDamagedSoundFile(const core::stringw& fileName, const core::stringw& what)
{
    static std::mutex guard;
    static std::set<std::u16string> reported;
    {
        const std::lock_guard<std::mutex> lock(guard);
        // Testing and recording are one step under the lock, so two threads cannot both report a
        // name.
        if (!reported.insert(std::u16string(fileName.c_str(), fileName.size())).second)
            return;
    }
    CLogger::getInstance()->log(core::stringw(u"Damaged sound file, it plays up to the damage (") + what + u"): " + fileName,
                                LOG_WARNING);
}

CSoundCodecManager::CSoundCodecManager()
{
    auto wav = core::adopt<ISoundLoader>(new CWavSoundLoader());
    addLoader(wav.get());
    // The list holds its own reference, so this drops only the local one.
    wav.reset();
    auto writer = core::adopt<ISoundWriter>(new CWavSoundWriter());
    addWriter(writer.get());
    writer.reset();
    auto ogg = core::adopt<ISoundLoader>(new COggSoundLoader());
    addLoader(ogg.get());
}

CSoundCodecManager::~CSoundCodecManager()
{
    m_loaders.clear();
    m_writers.clear();
}

void CSoundCodecManager::addLoader(ISoundLoader* loader)
{
    if (loader)
        m_loaders.push_back(core::share(loader));
}

void CSoundCodecManager::addWriter(ISoundWriter* writer)
{
    if (writer)
        m_writers.push_back(core::share(writer));
}

CSoundDecoder* CSoundCodecManager::createDecoder(io::IReadFile* file, const content::SContentRef& ref)
{
    if (!file)
        return nullptr;
    core::stringw extension = core::getFileExtension(file->getFileName());
    extension.make_lower();
    for (u32 i = 0; i < m_loaders.size(); ++i)
    {
        if (!m_loaders[i]->isLoadableExtension(extension))
            continue;
        file->seek(0);
        // A loader that fails does not end the search: the next one is tried, then the contents
        // decide.
        if (CSoundDecoder* decoder = m_loaders[i]->createDecoder(file, ref))
            return decoder;
    }
    for (u32 i = 0; i < m_loaders.size(); ++i)
    {
        file->seek(0);
        if (!m_loaders[i]->isLoadableFile(file))
            continue;
        // The probe may have moved the file position, and the decoder has to start from the
        // beginning.
        file->seek(0);
        if (CSoundDecoder* decoder = m_loaders[i]->createDecoder(file, ref))
            return decoder;
    }
    CLogger::getInstance()->log(core::stringw(u"Unsupported or damaged sound file: ") + file->getFileName(), LOG_ERROR);
    return nullptr;
}

bool CSoundCodecManager::writeSound(io::IWriteFile* file, CSoundDecoder* decoder)
{
    if (!file || !decoder)
        return false;
    // The first match decides alone; if its writing fails, no other writer is tried.
    for (u32 i = 0; i < m_writers.size(); ++i)
        if (m_writers[i]->isWritableFileName(file->getFileName()))
            return m_writers[i]->writeSound(file, decoder);
    return false;
}
} // namespace ketra::audio
