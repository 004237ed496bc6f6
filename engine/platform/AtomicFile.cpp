/*
 * Replaces files so that a reader finds either the whole old content or the whole new one: the
 * data goes to a temporary file beside the target, is flushed and then renamed over it. Links are
 * followed first, so the file at the end of a link is replaced and the link stays. The lock on the
 * temporary file ties saving to cleaning up: a save holds it until after the rename, and the
 * cleanup deletes only files it can lock itself. The remaining functions find out why a folder
 * refuses writes, move a file aside under a free name and look for files named after another.
 */
#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "engine/platform/Files.h"

namespace ketra::platform
{
namespace
{
// A null error means the caller wants no text. Code 0 leaves out the system's explanation, for
// failures that have no errno.
void setAtomicError(std::string* error, const char* what, int code)
{
    if (error)
    {
        *error = what;
        if (code)
        {
            *error += ": ";
            *error += std::strerror(code);
        }
    }
}

// "a/b.dat" gives "a", "/b.dat" gives "/" and "b.dat" gives ".", so the result can always be
// opened or joined as a folder name.
std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// One write may take fewer bytes than asked: if 6 of 10 go through, the loop goes on with the last
// 4. On false, errno holds the reason.
bool writeAllBytes(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
        {
            // A signal interrupted the call before any byte was written, so the same piece is
            // tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
        {
            // A write of zero bytes sets no errno, and the caller reads one.
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

// Follows a chain of links by hand, so that the last name is returned even when nothing exists
// there. A path that is no link comes back in its system form, as does the starting path when a
// link cannot be read or the chain is too long.
std::string followFileLinks(const char* path)
{
    if (!path || !*path)
        return std::string();
    const std::string start = toSystemPath(path);
    std::string current = start;
    // As deep as the system itself follows.
    for (int depth = 0; depth < 40; ++depth)
    {
        struct stat link{};
        if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return current;
        // Some file systems report a link's length as 0, hence the 255. The extra byte shows a
        // cut-off text: a result that fills the buffer counts as unreadable.
        std::vector<char> buffer(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
            return start;
        const std::string to(buffer.data(), static_cast<std::size_t>(n));
        // A relative link counts from the folder it lies in: "/saves/a" leading to "../b" becomes
        // "/saves/../b".
        current = to[0] == '/' ? to : folderOf(current) + "/" + to;
    }
    return start;
}

bool isLinkIntoMissingFolder(const char* path, std::string* target)
{
    if (!path || !*path)
        return false;
    const std::string own = toSystemPath(path);
    const std::string linked = followFileLinks(path);
    if (target)
        *target = linked;
    // The target is filled in even when the answer is false; replaceFileAtomically then writes to
    // that path.
    return linked != own && !isFolder(folderOf(linked).c_str());
}

// Returns an errno value for a known obstacle. Zero means that none was found, not that a write
// will succeed.
int folderWriteProblem(const char* folder)
{
    if (!folder || !*folder)
        return 0;
    std::string at = toSystemPath(folder);
    // The folder may not exist yet, so the nearest existing one above it is tested: for "/a/b/c"
    // with only "/a" present, that is "/a".
    for (int depth = 0; depth < 256 && !isFolder(at.c_str()); ++depth)
    {
        const std::string parent = folderOf(at);
        // "/" and "." are their own parents, which ends the climb.
        if (parent == at)
            break;
        at = parent;
    }
    struct statvfs disk{};
    if (::statvfs(at.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY))
        return EROFS;
    // Making an entry in a folder needs both write and search permission. Other errors are not
    // reported as a write problem.
    if (::access(at.c_str(), W_OK | X_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        return errno;
    return 0;
}

// True once the new file has taken the target's name. On false the target keeps its old content,
// and the error text and code tell why; on success the code is 0.
bool replaceFileAtomically(const char* path, const void* data, std::size_t size, std::string* error,
                           int* errorCode)
{
    int ignoredCode = 0;
    int& code = errorCode ? *errorCode : ignoredCode;
    code = 0;
    // Null data with size 0 is accepted and makes an empty file.
    if (!path || !*path || (!data && size > 0))
    {
        setAtomicError(error, "no path or no data", 0);
        code = EINVAL;
        return false;
    }
    ignoreFileSizeLimitSignal();
    // Written through a link, so that a save kept elsewhere stays where its
    // owner put it.  A link into a missing folder is left as it is: its
    // folder may be a drive not mounted, and a file put in the link's place
    // would cut the real save off.
    std::string target;
    if (isLinkIntoMissingFolder(path, &target))
    {
        setAtomicError(error, ("the link leads into a folder that is not there: " + target).c_str(), ENOENT);
        code = ENOENT;
        return false;
    }
    if (isFolder(target.c_str()))
    {
        setAtomicError(error, "the path is a folder", EISDIR);
        code = EISDIR;
        return false;
    }
    // The temporary file stays locked while it is written and renamed: an
    // unlocked one is left from a save that died (see
    // removeStaleTemporaryFiles).  One removed between its making and its
    // locking is made anew.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        // Made in the target's own folder, since a rename cannot cross file systems. The name is
        // rebuilt on each attempt because mkstemp overwrites the X's.
        temp = target + ".tmp-XXXXXX";
        fd = mkstemp(temp.data());
        if (fd < 0)
        {
            code = errno;
            setAtomicError(error, "cannot create a temporary file", code);
            return false;
        }
        struct stat made{};
        // A link count of zero means the name is already gone though the descriptor still works;
        // nothing written to it could be renamed into place.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &made) == 0 && made.st_nlink == 0)
        {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
    {
        code = EAGAIN;
        setAtomicError(error, "cannot create a temporary file", EAGAIN);
        return false;
    }
    // Keep the mode of the file being replaced, or the usual one for a new file.
    struct stat old{};
    // mkstemp makes files only their owner can use, so the mode has to be set explicitly.
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    fchmod(fd, mode);

    const char* failure = nullptr;
    if (!writeAllBytes(fd, static_cast<const unsigned char*>(data), size))
    {
        // Saved at once, before the unlink and close below can change errno.
        code = errno;
        failure = "write failed";
    }
    else if (::fsync(fd) != 0)
    {
        code = errno;
        failure = "flush failed";
    }
    // Renamed while still locked; every byte is on the disk by then.
    if (!failure && ::rename(temp.c_str(), target.c_str()) != 0)
    {
        code = errno;
        failure = "rename failed";
    }
    // After a successful rename the temporary name no longer exists, so it is removed on failure
    // only.
    if (failure)
        ::unlink(temp.c_str());
    ::close(fd);
    if (failure)
    {
        setAtomicError(error, failure, code);
        return false;
    }
    // Make the rename itself durable; a failure here loses nothing.
    const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

namespace
{
int removeStaleTemporaryFilesBeside(const std::string& target);
} // namespace

// Looks beside the path itself and, if that is a link, beside the file it leads to, where saves
// through the link put their temporary files. Returns how many were removed.
int removeStaleTemporaryFiles(const char* path)
{
    if (!path || !*path)
        return 0;
    const std::string own = toSystemPath(path);
    const std::string linked = followFileLinks(path);
    return removeStaleTemporaryFilesBeside(own) + (linked != own ? removeStaleTemporaryFilesBeside(linked) : 0);
}

namespace
{
int removeStaleTemporaryFilesBeside(const std::string& target)
{
    const std::string folder = folderOf(target);
    const std::string::size_type slash = target.rfind('/');
    // For "/saves/game.dat" the prefix is "game.dat.tmp-", 13 characters, so only names of exactly
    // 19 are considered.
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp-";
    std::vector<FolderEntry> entries;
    if (!listFolder(folder.c_str(), entries))
        return 0;
    int removed = 0;
    for (const FolderEntry& entry : entries)
    {
        // mkstemp's six characters are letters and digits.
        if (entry.isFolder || entry.name.size() != prefix.size() + 6 || entry.name.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool ours = true;
        for (std::size_t i = prefix.size(); i < entry.name.size(); ++i)
            ours = ours && std::isalnum(static_cast<unsigned char>(entry.name[i]));
        if (!ours)
            continue;
        // A save in flight holds its file locked; the lock of one that died
        // went with its process.
        const std::string candidate = folder + "/" + entry.name;
        // A link is refused, and opening a pipe does not block waiting for a writer.
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened{};
        struct stat named{};
        // The lock is tried without waiting, so a save in progress is passed over. As unlink goes
        // by name, inode and device are compared after locking: the name must still lead to the
        // file that was locked. The descriptor stays open until after the unlink, which keeps the
        // lock through it.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(candidate.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev && ::unlink(candidate.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
} // namespace

// Returns the new path, or an empty string when nothing was moved.
std::string moveFileAside(const char* path, const char* suffix)
{
    if (!path || !*path)
        return std::string();
    // The file itself goes aside, not the link that leads to it.
    const std::string source = followFileLinks(path);
    const std::string base = source + (suffix ? suffix : "");
    for (int n = 1; n < 1000; ++n)
    {
        // With the suffix ".bad", "game.dat" becomes "game.dat.bad", or "game.dat.bad.2" if that
        // is taken. Without a suffix the first candidate is the file's own name, so numbering
        // starts at ".2".
        const std::string candidate = n == 1 ? base : base + "." + std::to_string(n);
        if (pathExists(candidate.c_str()))
            continue;
        if (::rename(source.c_str(), candidate.c_str()) == 0)
            return candidate;
        // A failed rename ends the search; further numbers are tried only for names already taken.
        return std::string();
    }
    return std::string();
}

namespace
{
// For "game.dat", both "game.dat.bad" and "game.dat.tmp-abc123" count, but not "game.dat" itself
// or a folder. A folder that cannot be listed counts as having none.
bool hasFilesNamedAfterBeside(const std::string& target)
{
    const std::string::size_type slash = target.rfind('/');
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".";
    std::vector<FolderEntry> entries;
    if (!listFolder(folderOf(target).c_str(), entries))
        return false;
    for (const FolderEntry& entry : entries)
        if (!entry.isFolder && entry.name.size() > prefix.size() && entry.name.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}
} // namespace

bool hasFilesNamedAfter(const char* path)
{
    if (!path || !*path)
        return false;
    const std::string own = toSystemPath(path);
    const std::string linked = followFileLinks(path);
    // The second folder is searched only when the path is a link and nothing was found beside the
    // link itself.
    return hasFilesNamedAfterBeside(own) || (linked != own && hasFilesNamedAfterBeside(linked));
}
} // namespace ketra::platform
