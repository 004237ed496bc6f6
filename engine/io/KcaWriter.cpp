/*
 * Packs a list of files, or a whole folder, into one packed archive that is written front to back
 * without seeking. packFolderToKca gathers and sorts the files and opens the target;
 * writeKcaArchive then goes over them twice, first to check names and add up sizes, then to copy
 * the bytes, and ends with the directory. All output passes through one CCipherWriter, whose
 * running position selects the password byte, so no byte may reach the target another way.
 */
#include "engine/io/KcaWriter.h"

#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/platform/Files.h"

namespace ketra::io
{
namespace
{
constexpr u32 kHeaderSize = 16;

// Writes bytes at the running position, enciphered for that position.
class CCipherWriter
{
public:
    // A null password counts as empty, and an empty one leaves the bytes unchanged. The running
    // position starts at 0, so the first byte written through this object must be the first byte
    // of the archive.
    CCipherWriter(IWriteFile* out, const c8* password)
        : m_out(out), m_password(password ? password : ""), m_length(static_cast<u32>(m_password.size()))
    {
    }

    bool write(const u8* bytes, u32 count)
    {
        std::vector<u8> buffer(bytes, bytes + count);
        if (m_length && m_position + count > kHeaderSize)
        {
            for (u32 i = 0; i < count; ++i)
            {
                const u64 at = m_position + i;
                // Header bytes stay plain. With a password of length 3, position 20 uses password
                // byte (20 - 16) % 3 = 1.
                if (at >= kHeaderSize)
                    buffer[i] ^= static_cast<u8>(m_password[static_cast<size_t>((at - kHeaderSize) % m_length)]);
            }
        }
        // The position advances whether or not the output takes the bytes, so a writer that has
        // failed must not be used again.
        m_position += count;
        return count == 0 || m_out->write(buffer.data(), count) == static_cast<s32>(count);
    }

    bool write32(u32 value)
    {
        // Low byte first, whatever the machine's own byte order, to match getKca32 in the reader.
        const u8 bytes[4] = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
                             static_cast<u8>(value >> 24)};
        return write(bytes, 4);
    }

private:
    IWriteFile* m_out;
    std::string m_password;
    u32 m_length;
    u64 m_position = 0;
};

void collectFiles(const std::string& folder, const std::string& prefix, core::array<SKcaSource>& sources)
{
    std::vector<platform::FolderEntry> entries;
    if (!platform::listFolder(folder.c_str(), entries))
        return;
    for (const platform::FolderEntry& entry : entries)
    {
        // Following these two would lead back into the same folder or its parent without end.
        if (entry.name == "." || entry.name == "..")
            continue;
        const std::string path = folder + "/" + entry.name;
        // The stored name is relative to the packed root and uses forward slashes, such as
        // sub/a.txt; the full path serves only to open the file.
        const std::string name = prefix + entry.name;
        if (entry.isFolder)
            collectFiles(path, name + "/", sources);
        else
            sources.push_back(SKcaSource{core::utf8ToWide(name.c_str()), core::utf8ToWide(path.c_str())});
    }
}
} // namespace

bool writeKcaArchive(IWriteFile* out, const core::array<SKcaSource>& sources, const c8* password)
{
    if (!out)
        return false;
    // Sizes first: the directory's offset goes into the header.
    std::vector<u32> sizes;
    u64 directoryOffset = kHeaderSize;
    for (u32 i = 0; i < sources.size(); ++i)
    {
        for (u32 k = 0; k < sources[i].name.size(); ++k)
        {
            // The directory stores one byte per character, so a character above 0xFF has no place
            // in it. Checking in the first pass means that nothing has been written yet when a
            // name is refused.
            if (sources[i].name[k] > 0xFF)
            {
                logLine(core::stringw("Name cannot be stored in a packed archive: ") + sources[i].name, LOG_ERROR);
                return false;
            }
        }
        if (sources[i].name.size() > 0xFFFF)
        {
            logLine(core::stringw("Name too long for a packed archive: ") + sources[i].name, LOG_ERROR);
            return false;
        }
        auto file = core::adopt<IReadFile>(createReadFile(sources[i].diskPath));
        if (!file)
        {
            logLine(core::stringw("Could not open file to pack: ") + sources[i].diskPath, LOG_ERROR);
            return false;
        }
        // These sizes are binding: the second pass copies exactly this many bytes from each file,
        // and a file that has become shorter since then fails the pack.
        sizes.push_back(static_cast<u32>(file->getSize()));
        directoryOffset += static_cast<u32>(file->getSize());
    }
    // Offsets are stored in 32 bits; the sum is kept in 64 bits so that going past that limit can
    // be seen.
    if (directoryOffset > 0xFFFFFFFFull)
    {
        logLine("Files too large for a packed archive", LOG_ERROR);
        return false;
    }

    CCipherWriter writer(out, password);
    const u8 magic[4] = {'K', 'C', 'A', 0};
    bool ok = writer.write(magic, 4) && writer.write32(static_cast<u32>(directoryOffset)) &&
              writer.write32(sources.size()) && writer.write32(0);

    std::vector<u8> chunk(65536);
    std::vector<u32> offsets;
    // Follows the sums of the first pass: two files of 10 and 20 bytes get the offsets 16 and 26,
    // and the directory starts at 46.
    u32 position = kHeaderSize;
    for (u32 i = 0; ok && i < sources.size(); ++i)
    {
        offsets.push_back(position);
        const auto file = core::adopt(createReadFile(sources[i].diskPath));
        if (!file)
        {
            ok = false;
            break;
        }
        u32 left = sizes[i];
        while (ok && left > 0)
        {
            const u32 want = left < chunk.size() ? left : static_cast<u32>(chunk.size());
            const s32 got = file->read(chunk.data(), want);
            if (got != static_cast<s32>(want))
                ok = false;
            else
                ok = writer.write(chunk.data(), want);
            left -= want;
        }
        if (!ok)
            logLine(core::stringw("Could not pack file: ") + sources[i].diskPath, LOG_ERROR);
        position += sizes[i];
    }

    for (u32 i = 0; ok && i < sources.size(); ++i)
    {
        const core::stringw& name = sources[i].name;
        std::vector<u8> record;
        record.push_back(static_cast<u8>(name.size() & 0xFF));
        record.push_back(static_cast<u8>(name.size() >> 8));
        for (u32 k = 0; k < name.size(); ++k)
            record.push_back(static_cast<u8>(name[k]));
        ok = writer.write(record.data(), static_cast<u32>(record.size())) && writer.write32(offsets[i]) &&
             writer.write32(sizes[i]);
    }
    if (!ok)
        logLine("Could not write the packed archive", LOG_ERROR);
    return ok;
}

bool packFolderToKca(const core::stringw& folder, const core::stringw& archivePath, const c8* password)
{
    const std::string root = platform::toSystemPath(core::wideToUtf8(folder).c_str());
    if (!platform::isFolder(root.c_str()))
    {
        logLine(core::stringw("Not a folder: ") + folder, LOG_ERROR);
        return false;
    }
    core::array<SKcaSource> sources;
    collectFiles(root, "", sources);
    // An archive written into the folder it packs (left there by an earlier
    // run) must not pack itself: it is truncated before its size is taken.
    const std::string target = platform::getAbsolutePath(core::wideToUtf8(archivePath).c_str());
    // After an erase the next source moves into slot i, so the index advances only when nothing
    // was removed.
    for (u32 i = 0; i < sources.size();)
    {
        if (platform::getAbsolutePath(core::wideToUtf8(sources[i].diskPath).c_str()) == target)
            sources.erase(i);
        else
            ++i;
    }
    // Name order makes the archive the same on every run.
    for (u32 i = 1; i < sources.size(); ++i)
        for (u32 k = i; k > 0 && sources[k].name < sources[k - 1].name; --k)
        {
            SKcaSource t = sources[k];
            sources[k] = sources[k - 1];
            sources[k - 1] = t;
        }
    auto out = core::adopt<IWriteFile>(createWriteFile(archivePath, false));
    if (!out)
    {
        logLine(core::stringw("Could not create archive file: ") + archivePath, LOG_ERROR);
        return false;
    }
    const bool ok = writeKcaArchive(out.get(), sources, password);
    // Dropping the reference closes the file before the removal below, which some platforms refuse
    // while a file is open.
    out.reset();
    // A half-written archive would mount as damaged: leave none behind.
    if (!ok)
        platform::removeFile(platform::toSystemPath(core::wideToUtf8(archivePath).c_str()).c_str());
    return ok;
}
} // namespace ketra::io
