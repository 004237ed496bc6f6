/*
 * Checks the path helpers in two groups. The first works on text alone, through tables of inputs
 * and expected results that mix both kinds of slash, drive letters and network shares. The second
 * creates, renames and removes real folders below a temporary one, after making it the working
 * folder so that relative names land there. The core and io versions of createDirectory differ,
 * and both are covered.
 */
#include <filesystem>

#include "engine/io/PathUtil.h"
#include "engine/platform/Files.h"
#include "tests/io/IoTestUtil.h"

using namespace ketra;
using namespace ketra::core;
using ketra::test::W;

namespace
{
// One input and its result; the input is also printed on failure to tell the rows apart.
struct PathCase
{
    const char* input;
    const char* expected;
};

// The base names a file, not a folder: its last part is dropped before the other path is applied.
struct PairCase
{
    const char* base;
    const char* other;
    const char* expected;
};

class PathFolderTest : public ketra::test::TempFolderTest
{
};

TEST(PathUtil, FileExtension)
{
    // Only a dot after the last slash counts, so "data.d/file" has no extension. Of several dots
    // the last one wins, and the letter case is kept.
    for (const PathCase& c : {PathCase{"images/a.PNG", "PNG"}, PathCase{"data.d/file", ""},
                              PathCase{"data.d\\file", ""}, PathCase{"archive.tar.gz", "gz"}, PathCase{"name.", ""},
                              PathCase{"assets", ""}, PathCase{"c:a.kca", "kca"}, PathCase{"", ""}})
        EXPECT_EQ(getFileExtension(W(c.input)), W(c.expected)) << c.input;
}

TEST(PathUtil, DriveDirectoryAndFileName)
{
    // A drive is either the letter without its colon or the server and share of a network path,
    // with the slashes as they were given.
    for (const PathCase& c :
         {PathCase{"C:\\games\\x", "C"}, PathCase{"\\\\srv\\share\\more\\x", "\\\\srv\\share"},
          PathCase{"//srv/share", "//srv/share"}, PathCase{"a", ""}, PathCase{"/x/y", ""}, PathCase{"", ""}})
        EXPECT_EQ(getDrive(W(c.input)), W(c.expected)) << c.input;
    EXPECT_TRUE(hasDrive(W("d:x")));
    EXPECT_FALSE(hasDrive(W("/x/y")));

    // The result keeps its closing slash or colon, but a file directly below the root gives an
    // empty directory, not "/".
    for (const PathCase& c : {PathCase{"scenes/a.kscn", "scenes/"}, PathCase{"/a.kscn", ""}, PathCase{"a.kscn", ""},
                              PathCase{"a\\b/c", "a\\b/"}, PathCase{"c:x", "c:"}})
        EXPECT_EQ(getDirectory(W(c.input)), W(c.expected)) << c.input;

    for (const PathCase& c : {PathCase{"scenes/a.kscn", "a.kscn"}, PathCase{"a.kscn", "a.kscn"},
                              PathCase{"c:x", "x"}, PathCase{"a\\b", "b"}, PathCase{"dir/", ""}})
        EXPECT_EQ(getFileName(W(c.input)), W(c.expected)) << c.input;
}

TEST(PathUtil, ResolveAndRelativePaths)
{
    // For the first row the folder is "scenes/menu/" and ".." takes "menu" away, leaving
    // "scenes/images/bg.png". A ".." with no folder in the base stays in the result, and a path
    // with a drive ignores the base.
    for (const PairCase& c : {PairCase{"scenes/menu/Main.kscn", "../images/bg.png", "scenes/images/bg.png"},
                              PairCase{"scenes/Main.kscn", "./x.png", "scenes/x.png"},
                              PairCase{"Main.kscn", "../x.png", "../x.png"},
                              PairCase{"scenes/Main.kscn", "../../x.png", "x.png"},
                              PairCase{"scenes\\Main.kscn", "..\\a\\b.png", "a\\b.png"},
                              PairCase{"", "x.png", "x.png"},
                              PairCase{"scenes/Main.kscn", "c:\\x.png", "c:\\x.png"},
                              PairCase{"a/b/c.kscn", "x/y.png", "a/b/x/y.png"}})
        EXPECT_EQ(resolvePath(W(c.base), W(c.other)), W(c.expected)) << c.base << " + " << c.other;

    // Shared leading folders are dropped and each folder left in the base becomes one "..". From
    // "a\b\c.kscn" to "a\d\e.png" only "a" is shared, so "b" gives "../d/e.png". With another
    // drive or an empty base the path comes back untouched, backslashes included.
    for (const PairCase& c : {PairCase{"scenes/Main.kscn", "images/bg.png", "../images/bg.png"},
                              PairCase{"scenes/Main.kscn", "scenes/bg.png", "bg.png"},
                              PairCase{"c:\\a\\b.kscn", "d:\\a\\x.png", "d:\\a\\x.png"},
                              PairCase{"", "x\\y.png", "x\\y.png"},
                              PairCase{"a\\b\\c.kscn", "a\\d\\e.png", "../d/e.png"},
                              PairCase{"a/b/c.kscn", "a/b/c/d.png", "c/d.png"}})
        EXPECT_EQ(getRelativePath(W(c.base), W(c.other)), W(c.expected)) << c.base << " -> " << c.other;

    // What getRelativePath writes, resolvePath reads back.
    EXPECT_EQ(resolvePath(W("scenes/menu/Main.kscn"), getRelativePath(W("scenes/menu/Main.kscn"), W("images/bg.png"))),
              W("images/bg.png"));
}

TEST_F(PathFolderTest, CreateDirectoryLevelByLevel)
{
    std::filesystem::current_path(m_folder);
    EXPECT_TRUE(core::createDirectory(W("a/b/c"), true));
    EXPECT_TRUE(std::filesystem::is_directory("a/b/c"));
    // This version answers false for a folder that already exists, unlike the io one in the next
    // test.
    EXPECT_FALSE(core::createDirectory(W("a/b/c"), true));
    EXPECT_TRUE(core::createDirectory(W("a\\b\\d\\"), true));
    EXPECT_TRUE(std::filesystem::is_directory("a/b/d"));
    EXPECT_FALSE(core::createDirectory(W("x/y"), false)); // one level only
    EXPECT_TRUE(core::createDirectory(W("x"), false));
    EXPECT_FALSE(core::createDirectory(W("x"), false));

    writeBytes("file", "1");
    EXPECT_FALSE(core::createDirectory(W("file/sub"), true)); // a file stands in the way

    EXPECT_TRUE(renameFile(W("x"), W("z")));
    // The first rename took "x" away, so there is no source any more.
    EXPECT_FALSE(renameFile(W("x"), W("z2")));
    EXPECT_TRUE(removeDirectory(W("z")));
    EXPECT_FALSE(removeDirectory(W("a"))); // not empty

    // The "." vanishes and "b/.." cancels out, which leaves "a/b/c" below the working folder.
    const stringw absolute = getAbsolutePath(W("a/./b/../b/c"));
    EXPECT_EQ(absolute, utf8ToWide((m_folder / "a/b/c").string().c_str()));
    // The closing slash survives the shortening.
    EXPECT_EQ(getAbsolutePath(W("/x/../y/")), W("/y/"));
}

TEST_F(PathFolderTest, GameFolderHelpers)
{
    std::filesystem::current_path(m_folder);
    EXPECT_EQ(io::getCurrentWorkingDirectory(), utf8ToWide(m_folder.string().c_str()));

    // A folder that is already there counts as success here.
    EXPECT_TRUE(io::createDirectory(W("p\\q/r"), true));
    EXPECT_TRUE(io::createDirectory(W("p/q/r"), true));
    EXPECT_TRUE(std::filesystem::is_directory("p/q/r"));
    // The parent "s" does not exist and only one level may be made.
    EXPECT_FALSE(io::createDirectory(W("s/t"), false));
    writeBytes("plain", "1");
    // Success for an existing name holds for folders only; a file of that name still fails.
    EXPECT_FALSE(io::createDirectory(W("plain"), true));
    EXPECT_FALSE(io::createDirectory(W(""), true));

    EXPECT_EQ(getFileDirectory(W("scenes/a.kscn")), W("scenes/"));
    EXPECT_EQ(getFileDirectory(W("c:a.kscn")), W("c:"));
    EXPECT_TRUE(getFileDirectory(W("/a.kscn")).empty());
}
} // namespace
