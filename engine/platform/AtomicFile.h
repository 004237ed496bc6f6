#pragma once

#include <cstddef>
#include <string>

// Replacing a file without ever leaving it half written.
namespace ketra::platform
{
// The file a path leads to: the path itself when it is no symbolic link,
// else the end of its chain of links (each relative link read from its own
// folder), which may be missing.  The path itself for a chain that loops
// or runs too deep.
std::string followFileLinks(const char* path);

// Writes the bytes to a new temporary file in the folder of `path`, checks
// every write, flushes it to the disk and renames it over `path`; the
// temporary file is locked (flock) from its making to its renaming.  On any
// failure the temporary file is removed, the old file at `path` is left as it
// was and false is returned (`error` tells why when given).
// A write over the process's file-size limit fails like any other write.
// A symbolic link is written through: the file it leads to is replaced (the
// temporary file sits beside that file) and the link stays.  A link into a
// folder that is not there (a drive not mounted) is never replaced: the
// save fails with ENOENT.  `errorCode` gets the system's error number of a
// failure when given.
bool replaceFileAtomically(const char* path, const void* data, std::size_t size, std::string* error = nullptr,
                           int* errorCode = nullptr);

// Whether `path` is a symbolic link (or a chain of them) whose last target
// lies in a folder that is not there; `target` gets that target.
bool isLinkIntoMissingFolder(const char* path, std::string* target = nullptr);

// Why nothing can be written into `folder` (or the nearest folder above it
// that is there, when it is missing): EROFS for a read-only file system,
// EACCES when the user may not write there, 0 when neither is the case.
int folderWriteProblem(const char* folder);

// Removes the temporary files that replaceFileAtomically leaves for `path`
// when the process dies in the middle ("<name>.tmp-" and six letters or
// digits, regular files only, in the folder of `path`).  Nothing else in the
// folder is touched, nor a file that is locked (a save in flight in another
// process).  For a symbolic link at `path` the folder of the file it leads to
// is cleaned as well.  Answers how many were removed.
int removeStaleTemporaryFiles(const char* path);

// Renames the file at `path` to a free name beside it: path + suffix, or
// path + suffix + "." + N for the first free N from 2.  Answers the new path,
// empty when the file could not be moved.  A symbolic link at `path` stays
// and the file it leads to is moved beside that file.
std::string moveFileAside(const char* path, const char* suffix);

// Whether the folder of `path` holds a file (no folder) named as the file at
// `path` followed by "." and more: a copy moveFileAside kept, or a save
// replaceFileAtomically left unfinished.  A symbolic link at `path` is
// looked beside too, as removeStaleTemporaryFiles does.
bool hasFilesNamedAfter(const char* path);
} // namespace ketra::platform
