#pragma once

#include "engine/io/FileSystemBase.h"

namespace ketra::io
{
class IFileList;

// The file system of the desktop platform: existence checks that find
// folders too, and default per-user, shared and cache folders.
//   per-user: <application-data folder>/<PublisherName>/<TitleName>
//   shared:   <shared data folder>/<PublisherName>/<TitleName>, opened to
//             every local user when it is first made
//   cache:    "cache" in the working folder
// Missing levels are created when a getter is asked; nothing is stored.
class CWin32FileSystem : public CFileSystemBase
{
public:
    explicit CWin32FileSystem(const IFileSystemSettings* settings = nullptr);

    bool exists(const core::stringw& path, bool checkArchives = true) override;
    core::stringw getUserDataDirectory() override;
    core::stringw getSharedDataDirectory() override;
    core::stringw getCacheDirectory() override;

private:
    core::stringw makeDataDirectory(const core::stringw& base, bool shareTitleFolder);
};

// The current working folder, or empty text.
core::stringw getWorkingDirectory();
bool setWorkingDirectory(const core::stringw& folder);
// The per-user application-data folder (XDG data home, overridable by
// KETRA_USER_DATA_HOME), or empty text.
core::stringw getAppDataFolder();
// The folder shared by every user (overridable by KETRA_SHARED_DATA_HOME).
core::stringw getCommonAppDataFolder();
// The user's documents folder ($HOME/Documents), or empty text.
core::stringw getDocumentsFolder();
// Makes "cache" in the working folder when missing and answers "cache".
core::stringw getDefaultCacheDirectory();
// Opens a folder to every local user; answers whether that succeeded.
bool grantUsersAccess(const core::stringw& folder);
// A new listing of the working folder.
IFileList* createFileList();
} // namespace ketra::io
