#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The operating system's file and folder calls, behind plain C++ types.
// Every path is UTF-8; a "\\" in a path is taken as a folder separator and
// becomes "/" before the system sees it.  Names are case-sensitive.
namespace ketra::platform
{
// Replaces every "\\" by "/".
std::string toSystemPath(const char* path);

// Makes a write past the process's file-size limit fail with its error
// (EFBIG) instead of ending the process by SIGXFSZ.  A handler that the host
// program installed itself is left alone.  Safe to call any number of times.
void ignoreFileSizeLimitSignal();

// Opens a file with a C stdio mode ("rb", "wb", "ab" ...); null on failure.
// A file opened for reading only must be a regular file: a pipe, a device
// or a folder under the name is not opened (and never waited on).
std::FILE* openFile(const char* path, const char* mode);

// Whether openFile would open the file for reading: a regular file that can
// be opened, asked without making a stream of it.
bool canReadFile(const char* path);

// The length of the regular file an open stream reads; false for anything
// else (the caller then asks the stream).
bool regularFileSize(std::FILE* file, std::int64_t& size);

bool removeFile(const char* path);
bool renameFile(const char* oldPath, const char* newPath);

// True when anything (file or folder) exists under the path.
bool pathExists(const char* path);
bool isFolder(const char* path);

// What lies under a path, to tell a missing file from one that is there but
// cannot be read.  Links are followed; one that leads nowhere is told apart.
struct PathInfo
{
    enum Kind
    {
        Missing,
        DanglingLink,
        RegularFile,
        Folder,
        OtherFile, // a pipe, a device, a socket
    };
    Kind kind = Missing;
    // For a regular file: the system's error when it is opened for reading
    // (0 when it opens).
    int readError = 0;
};
PathInfo inspectPath(const char* path);

enum class MakeFolderResult
{
    Created,
    AlreadyExists,
    Failed,
};
// Creates one folder level (its parent must exist).
MakeFolderResult makeFolder(const char* path);
bool removeFolder(const char* path);

// The current working folder, empty on failure.
std::string getWorkingFolder();
bool setWorkingFolder(const char* path);

// The absolute form of a path: the working folder put before a relative
// path, "." and ".." resolved textually (the path need not exist).
std::string getAbsolutePath(const char* path);

struct FolderEntry
{
    std::string name;
    std::int64_t size = 0;
    bool isFolder = false;
};
// Every entry of a folder, "." and ".." included, in the system's order.
// False when the folder cannot be read.
bool listFolder(const char* path, std::vector<FolderEntry>& entries);

// The per-user application-data folder: $KETRA_USER_DATA_HOME when set,
// else $XDG_DATA_HOME, else ~/.local/share.  Empty when none is known.
std::string getUserDataFolder();
// The folder that every user of the machine can write: $KETRA_SHARED_DATA_HOME
// when set, else /var/tmp.
std::string getSharedDataFolder();

// The user's documents folder ($HOME/Documents), empty when HOME is unset.
std::string getDocumentsFolder();

// Opens a folder to every local user (read, write and enter for all).
// Answers whether the mode change succeeded.
bool shareFolderWithAllUsers(const char* path);
} // namespace ketra::platform
