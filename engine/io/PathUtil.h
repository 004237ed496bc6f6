#pragma once

#include "engine/core/String.h"

// Taking paths apart and putting them together.  "/" and "\\" both count as
// separators; only getAbsolutePath and the folder and rename operations
// touch the disk.
namespace ketra::core
{
// "/" and "\\", in that order.
extern const stringw PathSeparators;
// ":".
extern const stringw DriveSeparator;

// The text after the last "." that follows the last separator; empty when
// there is none.  Letter case is kept.
stringw getFileExtension(const stringw& path);
// The drive letter (without its colon) or the network root ("\\\\srv\\share"),
// or empty.
stringw getDrive(const stringw& path);
bool hasDrive(const stringw& path);
// The folder part with its trailing separator; empty for a name alone or a
// single leading separator.
stringw getDirectory(const stringw& path);
// The same folder part, under the name the game code uses.
inline stringw getFileDirectory(const stringw& path) { return getDirectory(path); }
// The part after the last separator or colon.
stringw getFileName(const stringw& path);
// The working folder put before a relative path, "." and ".." resolved.
stringw getAbsolutePath(const stringw& path);
// target written relative to the folder of the file base; "/" separators.
stringw getRelativePath(const stringw& base, const stringw& target);
// relative (written inside the file base) as a path from base's own folder.
stringw resolvePath(const stringw& base, const stringw& relative);
// Recursive: makes every missing level; true when the last level was new.
bool createDirectory(const stringw& path, bool recursive);
bool removeDirectory(const stringw& path);
bool renameFile(const stringw& oldPath, const stringw& newPath);
} // namespace ketra::core

namespace ketra::io
{
// The process's working folder; empty when it cannot be read.
core::stringw getCurrentWorkingDirectory();
// Makes the folder (every missing level with withParents); a folder that is
// already there counts as success, so the answer is whether it exists now.
bool createDirectory(const core::stringw& path, bool withParents);
} // namespace ketra::io
