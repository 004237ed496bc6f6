/*
 * Wraps the POSIX file and folder calls behind plain functions that report failure by their result
 * instead of throwing on a failed call. A path is first turned into system form, then handed to
 * the system call; null and empty paths are mostly turned away before that. Opening for reading
 * and the readability test share one helper that accepts regular files only. The functions keep no
 * state of their own, but relative paths depend on the working folder, which belongs to the whole
 * process.
 */
#include "engine/platform/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ketra::platform
{
// Null gives an empty text. Since each backslash becomes a slash, a file whose name really holds a
// backslash cannot be reached through this.
std::string toSystemPath(const char* path)
{
    std::string result(path ? path : "");
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

// By default SIGXFSZ ends the process when a write passes the file-size limit. With the signal
// ignored, that write fails with EFBIG and the caller can handle it.
void ignoreFileSizeLimitSignal()
{
    // Asked each time (it is cheap): the default may have been put back.
    struct sigaction current{};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0)
        return;
    // Only the default action is replaced, so a handler installed elsewhere stays. The flag is
    // tested first because sa_handler holds no meaningful value when SA_SIGINFO is set.
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL)
    {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

namespace
{
// The regular file under the path opened for reading, -1 when there is none
// or it cannot be opened.  Opened without waiting: a pipe or a device under
// the name would otherwise block here until someone writes to it.
int openRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    // Checked on the open descriptor rather than the path, so the file examined is the very one
    // that will be read, even if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    return fd;
}
} // namespace

std::FILE* openFile(const char* path, const char* mode)
{
    if (!path || !*path || !mode)
        return nullptr;
    const std::string p = toSystemPath(path);
    // "r" and "rb" take this way; "r+" goes on to fopen below, since the helper's descriptor is
    // read-only.
    if (mode[0] == 'r' && !std::strchr(mode, '+'))
    {
        // Only regular files are read.
        const int fd = openRegularFile(p);
        if (fd < 0)
            return nullptr;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // On success the stream owns the descriptor and fclose closes it; on failure it is still
        // ours to close.
        std::FILE* file = ::fdopen(fd, mode);
        if (!file)
            ::close(fd);
        return file;
    }
    // Folders open as streams on POSIX; callers expect only files here.
    struct stat info;
    if (::stat(p.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return nullptr;
    return std::fopen(p.c_str(), mode);
}

bool canReadFile(const char* path)
{
    if (!path || !*path)
        return false;
    const int fd = openRegularFile(toSystemPath(path));
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool regularFileSize(std::FILE* file, std::int64_t& size)
{
    struct stat info;
    if (!file || ::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // The size the file system knows: bytes still waiting in the stream's write buffer are not
    // counted. On failure `size` keeps its old value.
    size = static_cast<std::int64_t>(info.st_size);
    return true;
}

bool removeFile(const char* path)
{
    if (!path || !*path)
        return false;
    // For a symbolic link the link itself goes and its target stays; a folder is refused.
    return ::unlink(toSystemPath(path).c_str()) == 0;
}

bool renameFile(const char* oldPath, const char* newPath)
{
    if (!oldPath || !*oldPath || !newPath || !*newPath)
        return false;
    // An existing file under the new name is replaced without a warning. A move to another file
    // system fails, as rename does not copy.
    return std::rename(toSystemPath(oldPath).c_str(), toSystemPath(newPath).c_str()) == 0;
}

bool pathExists(const char* path)
{
    if (!path || !*path)
        return false;
    struct stat info;
    // Links are followed, so a link whose target is missing counts as not there.
    return ::stat(toSystemPath(path).c_str(), &info) == 0;
}

bool isFolder(const char* path)
{
    if (!path || !*path)
        return false;
    struct stat info;
    return ::stat(toSystemPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

PathInfo inspectPath(const char* path)
{
    PathInfo info;
    if (!path || !*path)
        return info;
    const std::string p = toSystemPath(path);
    struct stat target;
    if (::stat(p.c_str(), &target) != 0)
    {
        struct stat link;
        // The name is there but following it failed, through a missing target or a loop of links
        // for example. When nothing has the name, `kind` keeps its initial value.
        if (::lstat(p.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            info.kind = PathInfo::DanglingLink;
        return info;
    }
    if (S_ISDIR(target.st_mode))
        info.kind = PathInfo::Folder;
    else if (!S_ISREG(target.st_mode))
        info.kind = PathInfo::OtherFile;
    else
    {
        info.kind = PathInfo::RegularFile;
        // Opened only to learn whether reading is allowed; the error, such as EACCES, is handed to
        // the caller in readError.
        const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            info.readError = errno;
        else
            ::close(fd);
    }
    return info;
}

MakeFolderResult makeFolder(const char* path)
{
    if (!path || !*path)
        return MakeFolderResult::Failed;
    // The umask cuts the mode: with 022 the folder gets 0755. Only the last level is made, so a
    // missing parent gives Failed.
    if (::mkdir(toSystemPath(path).c_str(), 0777) == 0)
        return MakeFolderResult::Created;
    // EEXIST also comes when a plain file has the name, so AlreadyExists does not promise a
    // folder.
    return errno == EEXIST ? MakeFolderResult::AlreadyExists : MakeFolderResult::Failed;
}

bool removeFolder(const char* path)
{
    if (!path || !*path)
        return false;
    return ::rmdir(toSystemPath(path).c_str()) == 0;
}

std::string getWorkingFolder()
{
    std::vector<char> buffer(1024);
    while (!::getcwd(buffer.data(), buffer.size()))
    {
        // The buffer doubles from 1024 while the path does not fit. 1048576 is not above the
        // limit, so the last try uses 2097152 bytes.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

bool setWorkingFolder(const char* path)
{
    if (!path || !*path)
        return false;
    return ::chdir(toSystemPath(path).c_str()) == 0;
}

// Works on the text alone: the path need not exist and links are not resolved, so ".." after a
// link drops the link's name. "/a/b/../c/" becomes "/a/c/"; an empty path gives the working
// folder.
std::string getAbsolutePath(const char* path)
{
    std::string p = toSystemPath(path);
    if (p.empty() || p[0] != '/')
    {
        const std::string cwd = getWorkingFolder();
        p = p.empty() ? cwd : cwd + "/" + p;
    }
    const bool trailing = p.size() > 1 && p.back() == '/';
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= p.size())
    {
        std::size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        const std::string part = p.substr(i, j - i);
        if (part == "..")
        {
            // At the root ".." has nothing to drop, so "/../a" becomes "/a".
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        i = j + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    // Nothing is left for "/" or "/a/..", which both mean the root.
    if (result.empty())
        return "/";
    if (trailing)
        result += "/";
    return result;
}

bool listFolder(const char* path, std::vector<FolderEntry>& entries)
{
    // Cleared first, so a folder that cannot be opened leaves an empty list, not old entries.
    entries.clear();
    const std::string folder = toSystemPath(path && *path ? path : ".");
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (dirent* entry = ::readdir(dir))
    {
        FolderEntry e;
        e.name = entry->d_name;
        struct stat info;
        // A link to a folder is listed as a folder. When stat fails, as for a dangling link, the
        // entry is still listed with its initial values. "." and ".." are listed too when readdir
        // gives them.
        if (::stat((folder + "/" + e.name).c_str(), &info) == 0)
        {
            e.isFolder = S_ISDIR(info.st_mode);
            e.size = e.isFolder ? 0 : static_cast<std::int64_t>(info.st_size);
        }
        entries.push_back(e);
    }
    ::closedir(dir);
    return true;
}

namespace
{
std::string environmentText(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and an empty one look the same to the callers.
    return value ? std::string(value) : std::string();
}
} // namespace

std::string getUserDataFolder()
{
    std::string folder = environmentText("KETRA_USER_DATA_HOME");
    if (!folder.empty())
        return folder;
    folder = environmentText("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over, while KETRA_USER_DATA_HOME above is taken as it
    // stands.
    if (!folder.empty() && folder[0] == '/')
        return folder;
    const std::string home = environmentText("HOME");
    if (home.empty())
        return std::string();
    return home + "/.local/share";
}

std::string getSharedDataFolder()
{
    const std::string folder = environmentText("KETRA_SHARED_DATA_HOME");
    if (!folder.empty())
        return folder;
    return "/var/tmp";
}

std::string getDocumentsFolder()
{
    const std::string home = environmentText("HOME");
    // Without HOME the answer is empty rather than "/Documents" at the root.
    return home.empty() ? std::string() : home + "/Documents";
}

bool shareFolderWithAllUsers(const char* path)
{
    if (!path || !*path)
        return false;
    // Unlike the mode given to mkdir, this one is not cut by the umask. It fails unless the
    // process owns the folder or is privileged, and what lies inside keeps its own modes.
    return ::chmod(toSystemPath(path).c_str(), 0777) == 0;
}
} // namespace ketra::platform
