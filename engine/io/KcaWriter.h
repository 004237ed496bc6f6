#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

namespace ketra::io
{
class IWriteFile;

// One file to pack: its name inside the archive (8-bit characters, "/"
// between folders) and the disk file that holds its bytes.
struct SKcaSource
{
    core::stringw name;
    core::stringw diskPath;
};

// Writes a packed archive of the sources, in the given order, enciphered
// with the password (null or empty: plain).  False, with a log line, when a
// source cannot be read or a name cannot be stored.
bool writeKcaArchive(IWriteFile* out, const core::array<SKcaSource>& sources, const c8* password);

// Every file under a folder (recursively, names relative to it, in name
// order) packed into a new archive file.
bool packFolderToKca(const core::stringw& folder, const core::stringw& archivePath, const c8* password);
} // namespace ketra::io
