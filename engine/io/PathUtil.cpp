/*
 * Splits, joins and compares paths as text, and passes the disk operations to the platform layer,
 * converting between the engine's 16-bit strings and UTF-8 on the way. The text functions work
 * from the position of the last separator, or of the last separator or colon where a drive also
 * ends the folder part. getRelativePath and resolvePath are near opposites: both take base as a
 * file and start from its folder. The two createDirectory functions differ in their answer: one
 * tells whether the last level was new, the other whether the folder exists now.
 */
#include "engine/io/PathUtil.h"

#include "engine/core/Utf8.h"
#include "engine/platform/Files.h"

namespace ketra::core
{
const stringw PathSeparators(u"/\\");
const stringw DriveSeparator(u":");

namespace
{
inline bool isSeparator(c16 c) { return c == u'/' || c == u'\\'; }

s32 lastSeparator(const stringw& path)
{
    return path.findLastOf(u"/\\", 2);
}
} // namespace

stringw getFileExtension(const stringw& path)
{
    const s32 dot = path.findLast(u'.');
    // A dot inside a folder name starts no extension: in "a.b/c" the dot is at 1 and the separator
    // at 3, so the result is empty.
    if (dot < 0 || dot < lastSeparator(path))
        return stringw();
    return path.subString(static_cast<u32>(dot) + 1, static_cast<s32>(path.size()) - dot - 1);
}

stringw getDrive(const stringw& path)
{
    if (path.size() < 2)
        return stringw();
    if (path[1] == u':')
        return path.subString(0, 1);
    if (isSeparator(path[0]) && isSeparator(path[1]))
    {
        // The network root ends at the second separator after the leading pair: "//srv/share/x"
        // stops at index 11 and gives "//srv/share". With fewer separators the whole path is the
        // root.
        u32 passed = 0;
        for (u32 i = 2; i < path.size(); ++i)
            if (isSeparator(path[i]) && ++passed == 2)
                return path.subString(0, static_cast<s32>(i));
        return path;
    }
    return stringw();
}

bool hasDrive(const stringw& path) { return !getDrive(path).empty(); }

stringw getDirectory(const stringw& path)
{
    const s32 last = path.findLastOf(u"/\\:", 3);
    if (last > 0)
        return path.subString(0, last + 1);
    return stringw();
}

stringw getFileName(const stringw& path)
{
    const s32 last = path.findLastOf(u"/\\:", 3);
    if (last < 0)
        return path;
    return path.subString(static_cast<u32>(last) + 1, static_cast<s32>(path.size()) - last - 1);
}

stringw getAbsolutePath(const stringw& path)
{
    const std::string absolute = platform::getAbsolutePath(wideToUtf8(path).c_str());
    return utf8ToWide(absolute.c_str(), static_cast<u32>(absolute.size()));
}

stringw getRelativePath(const stringw& base, const stringw& target)
{
    if (base.empty() || getDrive(base) != getDrive(target))
        return target;
    s32 lastCommon = -1;
    for (u32 i = 0; i < target.size() && i < base.size(); ++i)
    {
        // Only a shared separator moves the common part on, so "a/bc" and "a/bd" share "a/" and
        // not "a/b". The two kinds of separator match each other here.
        if (isSeparator(base[i]) && isSeparator(target[i]))
            lastCommon = static_cast<s32>(i);
        else if (base[i] != target[i])
            break;
    }
    const u32 start = static_cast<u32>(lastCommon + 1);
    stringw result;
    // Each separator left in base is one folder to climb out of. From "a/b/c.txt" to "a/d/e.txt"
    // the common part is "a/", "b/c.txt" holds one separator, and the result is "../d/e.txt".
    for (u32 i = start; i < base.size(); ++i)
        if (isSeparator(base[i]))
            result += u"../";
    result += target.subString(start, static_cast<s32>(target.size() - start));
    result.replace(u'\\', u'/');
    return result;
}

stringw resolvePath(const stringw& base, const stringw& relative)
{
    const s32 last = lastSeparator(base);
    if (base.empty() || !getDrive(relative).empty() || last < 0)
        return relative;
    stringw folder = base.subString(0, last);
    stringw rest = relative;
    // Only leading "./" and "../" are worked off, one per pass. With base "a/b/c.xml" and
    // "../d.png" the folder "a/b" shrinks to "a" and the result is "a/d.png".
    for (;;)
    {
        if (rest.size() >= 3 && rest[0] == u'.' && rest[1] == u'.' && isSeparator(rest[2]))
        {
            rest = rest.subString(3, static_cast<s32>(rest.size()) - 3);
            const s32 up = lastSeparator(folder);
            folder = up < 0 ? stringw() : folder.subString(0, up);
        }
        else if (rest.size() >= 2 && rest[0] == u'.' && isSeparator(rest[1]))
            rest = rest.subString(2, static_cast<s32>(rest.size()) - 2);
        else
            break;
    }
    if (folder.empty())
        return rest;
    return folder + u"/" + rest;
}

bool createDirectory(const stringw& path, bool recursive)
{
    if (!recursive)
        return platform::makeFolder(wideToUtf8(path).c_str()) == platform::MakeFolderResult::Created;
    stringw accumulated;
    bool lastCreated = false;
    u32 partStart = 0;
    // The index runs one past the end, so the last part is handled even without a closing
    // separator.
    for (u32 i = 0; i <= path.size(); ++i)
    {
        if (i < path.size() && !isSeparator(path[i]))
            continue;
        const stringw part = path.subString(partStart, static_cast<s32>(i - partStart));
        partStart = i + 1;
        accumulated += part;
        accumulated += u"/";
        // Empty parts (a leading "/" or a doubled or trailing separator) name
        // no new level.
        if (part.empty())
            continue;
        const platform::MakeFolderResult made = platform::makeFolder(wideToUtf8(accumulated).c_str());
        if (made == platform::MakeFolderResult::Failed)
            return false;
        lastCreated = made == platform::MakeFolderResult::Created;
    }
    return lastCreated;
}

bool removeDirectory(const stringw& path) { return platform::removeFolder(wideToUtf8(path).c_str()); }

bool renameFile(const stringw& oldPath, const stringw& newPath)
{
    return platform::renameFile(wideToUtf8(oldPath).c_str(), wideToUtf8(newPath).c_str());
}
} // namespace ketra::core

namespace ketra::io
{
core::stringw getCurrentWorkingDirectory()
{
    const std::string folder = platform::getWorkingFolder();
    return core::utf8ToWide(folder.c_str(), static_cast<u32>(folder.size()));
}

bool createDirectory(const core::stringw& path, bool withParents)
{
    if (path.empty())
        return false;
    // The call also answers false when the last level was already there, so the disk is asked
    // before this counts as a failure.
    if (core::createDirectory(path, withParents))
        return true;
    return platform::isFolder(core::wideToUtf8(path).c_str());
}
} // namespace ketra::io
