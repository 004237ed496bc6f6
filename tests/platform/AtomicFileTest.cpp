/*
 * Saves, sets aside and links files in real folders below the working directory and reads the
 * results back from disk. Each test works in a top folder of its own, so none depends on files
 * another one made. After the saves a count of the folder's entries shows whether a temporary file
 * stayed beside the target. The tests rely on POSIX file size limits and signals and on a file
 * system with symbolic links.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/Files.h"

using namespace ketra::platform;

namespace
{
// A file that cannot be opened also reads as an empty string, so an expected "" alone does not
// prove that the file exists; the entry count has to show that.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The subtraction counts on both dot entries being listed. On a list left empty the unsigned
// result wraps to a huge number, so a comparison with 1 still fails.
size_t countEntries(const char* folder)
{
    std::vector<FolderEntry> entries;
    listFolder(folder, entries);
    return entries.size() - 2; // without "." and ".."
}
} // namespace

TEST(AtomicFile, ReplacesWholeFilesAndKeepsNoTemporaries)
{
    // The file goes before its folder, so that leftovers of an earlier run do not count as entries
    // below. Any answer of makeFolder but Failed will do.
    removeFile("atomic/a.dat");
    removeFolder("atomic");
    ASSERT_NE(makeFolder("atomic"), MakeFolderResult::Failed);

    ASSERT_TRUE(replaceFileAtomically("atomic/a.dat", "first", 5));
    EXPECT_EQ(readAll("atomic/a.dat"), "first");
    // On this system a backslash is an ordinary character of a file name. Reading through the
    // slash path shows that it was taken as a separator and the same file was replaced.
    ASSERT_TRUE(replaceFileAtomically("atomic\\a.dat", "second version", 14));
    EXPECT_EQ(readAll("atomic/a.dat"), "second version");
    // Null data with size 0 is valid content: the file becomes empty but stays in the folder, as
    // the count of 1 confirms.
    ASSERT_TRUE(replaceFileAtomically("atomic/a.dat", nullptr, 0));
    EXPECT_EQ(readAll("atomic/a.dat"), "");
    EXPECT_EQ(countEntries("atomic"), 1u);

    std::string error;
    EXPECT_FALSE(replaceFileAtomically("atomic/missing/a.dat", "x", 1, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(replaceFileAtomically("atomic", "x", 1)) << "a folder is not replaced";
    EXPECT_FALSE(replaceFileAtomically("", "x", 1));
    EXPECT_TRUE(isFolder("atomic"));
}

TEST(AtomicFile, FailedWriteLeavesTheOldFile)
{
    ASSERT_NE(makeFolder("atomic2"), MakeFolderResult::Failed);
    const std::string old(100, 'o');
    ASSERT_TRUE(replaceFileAtomically("atomic2/p.dat", old.data(), old.size()));

    // Files may not grow past 64 bytes: the new content cannot be written.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, which lets the process raise it again later. A write past it
    // would raise SIGXFSZ, which ends the process by default; with the signal ignored the write
    // just fails. Of the 5000 bytes at most 64 fit, while the old 100 bytes were written before
    // the limit applied.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string fresh(5000, 'n');
    std::string error;
    EXPECT_FALSE(replaceFileAtomically("atomic2/p.dat", fresh.data(), fresh.size(), &error));
    // The limit holds for the whole process, so it is lifted before a check can write a report to
    // a file.
    setrlimit(RLIMIT_FSIZE, &limit);

    EXPECT_NE(error.find("write"), std::string::npos) << error;
    EXPECT_EQ(readAll("atomic2/p.dat"), old);
    EXPECT_EQ(countEntries("atomic2"), 1u) << "the temporary file is removed";
}

TEST(AtomicFile, MoveAsideFindsAFreeName)
{
    ASSERT_NE(makeFolder("aside"), MakeFolderResult::Failed);
    // A name left by an earlier run would shift the results: with "p.dat.bad" still there, the
    // first move would already answer "p.dat.bad.2".
    for (const char* name : {"aside/p.dat.bad", "aside/p.dat.bad.2"})
        removeFile(name);
    ASSERT_TRUE(replaceFileAtomically("aside/p.dat", "one", 3));
    EXPECT_EQ(moveFileAside("aside/p.dat", ".bad"), "aside/p.dat.bad");
    EXPECT_FALSE(pathExists("aside/p.dat"));
    ASSERT_TRUE(replaceFileAtomically("aside/p.dat", "two", 3));
    EXPECT_EQ(moveFileAside("aside/p.dat", ".bad"), "aside/p.dat.bad.2");
    EXPECT_EQ(readAll("aside/p.dat.bad"), "one");
    EXPECT_EQ(readAll("aside/p.dat.bad.2"), "two");
    // With nothing to move, whether the path is missing or null, the answer is an empty name.
    EXPECT_EQ(moveFileAside("aside/none.dat", ".bad"), "");
    EXPECT_EQ(moveFileAside(nullptr, ".bad"), "");
}

// A file kept elsewhere behind a symbolic link stays there: saves replace
// the file the link leads to, a damaged one goes aside beside it, and the
// link itself is never replaced: a link into a missing folder (a drive not
// mounted) refuses the save.
TEST(AtomicFile, LinksAreWrittenThrough)
{
    std::filesystem::remove_all("linked");
    std::filesystem::create_directories("linked/home");
    std::filesystem::create_directories("linked/elsewhere");
    ASSERT_TRUE(replaceFileAtomically("linked/elsewhere/save.dat", "old", 3));
    // A relative target counts from the folder of the link, here "linked/home", not from the
    // working directory. The chain adds an absolute link on top, so both kinds are followed in one
    // path.
    std::filesystem::create_symlink("../elsewhere/save.dat", "linked/home/relative.dat");
    std::filesystem::create_symlink(std::filesystem::absolute("linked/home/relative.dat"), "linked/home/chain.dat");
    std::filesystem::create_symlink("loop-b.dat", "linked/home/loop-a.dat");
    std::filesystem::create_symlink("loop-a.dat", "linked/home/loop-b.dat");
    std::filesystem::create_symlink("../elsewhere/new.dat", "linked/home/dangling.dat");
    std::filesystem::create_symlink("../nowhere/new.dat", "linked/home/nowhere.dat");

    // The target is joined to the link's folder as text and ".." stays in it. The chain begins
    // with an absolute path, so it is compared in canonical form instead.
    EXPECT_EQ(followFileLinks("linked/home/relative.dat"), "linked/home/../elsewhere/save.dat");
    EXPECT_EQ(std::filesystem::canonical(followFileLinks("linked/home/chain.dat")),
              std::filesystem::canonical("linked/elsewhere/save.dat"));
    EXPECT_EQ(followFileLinks("linked/home/loop-a.dat"), "linked/home/loop-a.dat") << "a loop leads nowhere";
    EXPECT_EQ(followFileLinks("linked/elsewhere/save.dat"), "linked/elsewhere/save.dat");

    for (const char* link : {"linked/home/relative.dat", "linked/home/chain.dat"})
    {
        SCOPED_TRACE(link);
        const std::string text = std::string("through ") + link;
        ASSERT_TRUE(replaceFileAtomically(link, text.data(), text.size()));
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(readAll("linked/elsewhere/save.dat"), text);
    }
    EXPECT_EQ(countEntries("linked/elsewhere"), 1u) << "no temporary file is left beside the target";

    ASSERT_TRUE(replaceFileAtomically("linked/home/dangling.dat", "new", 3));
    EXPECT_TRUE(std::filesystem::is_symlink("linked/home/dangling.dat"));
    EXPECT_EQ(readAll("linked/elsewhere/new.dat"), "new");
    std::string target;
    EXPECT_TRUE(isLinkIntoMissingFolder("linked/home/nowhere.dat", &target));
    EXPECT_EQ(target, "linked/home/../nowhere/new.dat");
    // The folder decides, not the file: this link's target lies in an existing folder, and a path
    // that is no link answers false as well.
    EXPECT_FALSE(isLinkIntoMissingFolder("linked/home/dangling.dat"));
    EXPECT_FALSE(isLinkIntoMissingFolder("linked/elsewhere/save.dat"));
    std::string error;
    int code = 0;
    EXPECT_FALSE(replaceFileAtomically("linked/home/nowhere.dat", "here", 4, &error, &code));
    EXPECT_EQ(code, ENOENT) << error;
    EXPECT_TRUE(std::filesystem::is_symlink("linked/home/nowhere.dat"));
    EXPECT_FALSE(std::filesystem::exists("linked/nowhere"));

    // The new name is built from the link's target, so the file stays in its own folder and the
    // link is left pointing at nothing. Its text comes from the chain link, the last one written
    // through in the loop above.
    EXPECT_EQ(moveFileAside("linked/home/relative.dat", ".bad"), "linked/home/../elsewhere/save.dat.bad");
    EXPECT_TRUE(std::filesystem::is_symlink("linked/home/relative.dat"));
    EXPECT_EQ(readAll("linked/elsewhere/save.dat.bad"), "through linked/home/chain.dat");
    std::filesystem::remove_all("linked");
}
