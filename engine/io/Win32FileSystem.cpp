/*
 * Answers where the program's data lives and whether a path exists, turning wide text into UTF-8
 * for the platform calls and back. Each directory getter prefers the folder already set in the
 * object and otherwise works out a default. The per-user and shared defaults go through one helper
 * that builds the path level by level and makes what is missing.
 */
#include "engine/io/Win32FileSystem.h"

#include "engine/core/Logger.h"
#include "engine/core/Utf8.h"
#include "engine/io/DirectoryListing.h"
#include "engine/io/PathUtil.h"
#include "engine/io/VirtualFilesReader.h"
#include "engine/platform/Files.h"

namespace ketra::io
{
namespace
{
core::stringw fromUtf8(const std::string& text) { return core::utf8ToWide(text.c_str(), static_cast<u32>(text.size())); }
} // namespace

CWin32FileSystem::CWin32FileSystem(const IFileSystemSettings* settings) : CFileSystemBase(settings) {}

bool CWin32FileSystem::exists(const core::stringw& path, bool checkArchives)
{
    // Archives are asked first, in list order, and the first that knows the path settles it; the
    // disk is asked only after all of them.
    if (checkArchives)
        for (u32 i = 0; i < m_archives.size(); ++i)
            if (m_archives[i]->findFile(path) != -1)
                return true;
    return platform::pathExists(core::wideToUtf8(path).c_str());
}

core::stringw CWin32FileSystem::makeDataDirectory(const core::stringw& base, bool shareTitleFolder)
{
    if (base.empty())
        return core::stringw();
    // The settings may hold "\\" between folder levels; the path is built
    // with "/" throughout, and each missing level is made.
    core::stringw folder = base;
    folder += u"/";
    folder += getSetting("PublisherName");
    // Runs over the whole path, base included: "/data" with the setting "North\East" becomes
    // "/data/North/East".
    folder.replace(u'\\', u'/');
    // Archives are left out, since an archive entry of the same name would hide that the folder is
    // missing on disk.
    if (!exists(folder, false))
        core::createDirectory(folder, true);
    folder += u"/";
    folder += getSetting("TitleName");
    folder.replace(u'\\', u'/');
    if (!exists(folder, false))
    {
        core::createDirectory(folder, true);
        // Only a title folder made just now is opened to all users, not one already there. A
        // refusal is logged and the path is still returned.
        if (shareTitleFolder && !grantUsersAccess(folder))
            logLine(core::stringw("Could not open the shared data folder to all users: ") + folder, LOG_WARNING);
    }
    return folder;
}

core::stringw CWin32FileSystem::getUserDataDirectory()
{
    if (!m_userDataDirectory.empty())
        return m_userDataDirectory;
    return makeDataDirectory(getAppDataFolder(), false);
}

core::stringw CWin32FileSystem::getSharedDataDirectory()
{
    if (!m_sharedDataDirectory.empty())
        return m_sharedDataDirectory;
    return makeDataDirectory(getCommonAppDataFolder(), true);
}

core::stringw CWin32FileSystem::getCacheDirectory()
{
    if (!m_cacheDirectory.empty())
        return m_cacheDirectory;
    return getDefaultCacheDirectory();
}

core::stringw getWorkingDirectory() { return fromUtf8(platform::getWorkingFolder()); }

bool setWorkingDirectory(const core::stringw& folder)
{
    return platform::setWorkingFolder(core::wideToUtf8(folder).c_str());
}

core::stringw getAppDataFolder() { return fromUtf8(platform::getUserDataFolder()); }

core::stringw getCommonAppDataFolder() { return fromUtf8(platform::getSharedDataFolder()); }

core::stringw getDocumentsFolder() { return fromUtf8(platform::getDocumentsFolder()); }

core::stringw getDefaultCacheDirectory()
{
    // The name is relative, so it means another folder once the working folder changes.
    platform::makeFolder("cache");
    return core::stringw("cache");
}

bool grantUsersAccess(const core::stringw& folder)
{
    return platform::shareFolderWithAllUsers(core::wideToUtf8(folder).c_str());
}

IFileList* createFileList() { return new CDirectoryListing(); }
} // namespace ketra::io
