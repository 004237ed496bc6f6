/*
 * Checks the file classes against small known byte patterns: buffers in memory, a block-grown
 * virtual file, windows onto a parent file, and files on disk. The cases fix the shared contract
 * that reads and writes answer the number of bytes really moved and stop at the end instead of
 * failing. Seeking differs by class: a buffer or virtual file refuses a position beyond its size,
 * while a window clamps it. The disk tests take their folder from TempFolderTest.
 */
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/io/BufferFile.h"
#include "engine/io/DiskReadFile.h"
#include "engine/io/DiskWriteFile.h"
#include "engine/io/RangeReadFile.h"
#include "engine/io/VirtualFile.h"
#include "tests/io/IoTestUtil.h"

using namespace ketra;
using namespace ketra::io;
using ketra::test::W;

namespace
{
// Adds nothing to its base; it exists so that the folder of each test carries this suite's name.
class DiskFileTest : public ketra::test::TempFolderTest
{
};

TEST(BufferFile, ReadsAreClampedAtTheEnd)
{
    std::unique_ptr<u8[]> data(new u8[100]);
    for (int i = 0; i < 100; ++i)
        data[i] = static_cast<u8>(i);
    CBufferFile file(std::move(data), 100, W("mem"));
    // Position 95 of 100 leaves five bytes, so the request for ten yields the values 95 to 99. The
    // next read finds nothing left and the position stays at 100.
    ASSERT_TRUE(file.seek(95));
    u8 out[10] = {};
    EXPECT_EQ(file.read(out, 10), 5);
    EXPECT_EQ(out[0], 95);
    EXPECT_EQ(out[4], 99);
    EXPECT_EQ(file.read(out, 10), 0);
    EXPECT_EQ(file.getPos(), 100);
}

TEST(BufferFile, HugeRequestsClampWithoutOverflow)
{
    std::string bytes(64, 'x');
    // The file works directly on the string's storage, as the last check on bytes shows, so bytes
    // must not be resized or destroyed while the file is in use.
    CBufferFile file(bytes.data(), 64, W("mem"), false);
    ASSERT_TRUE(file.seek(60));
    std::string out(64, '\0');
    // position + n overflows 32 bits here; the count must still be 4.
    EXPECT_EQ(file.read(out.data(), 0xFFFFFFFFu), 4);
    ASSERT_TRUE(file.seek(62));
    // Two bytes remain at 62. The literal is far shorter than the claimed count, so the clamp must
    // come before any copying.
    EXPECT_EQ(file.write("abcdef", 0x7FFFFFFFu), 2);
    EXPECT_EQ(bytes.substr(60), "xxab");
}

TEST(BufferFile, SeekLimitsAndWritesThatReachTheEnd)
{
    char data[8] = {};
    CBufferFile file(data, 8, W("mem"), false);
    EXPECT_TRUE(file.seek(8));
    // The size itself is a legal position and one past it is not; a refused seek leaves the
    // position at 8.
    EXPECT_FALSE(file.seek(9));
    EXPECT_EQ(file.getPos(), 8);
    // From 8 a relative step of -9 would land at -1 and is refused. The step of -3 lands at 5,
    // where three of the five bytes fit.
    EXPECT_FALSE(file.seek(-9, true));
    EXPECT_TRUE(file.seek(-3, true));
    EXPECT_EQ(file.write("12345", 5), 3);
    EXPECT_EQ(std::string(data + 5, 3), "123");
    EXPECT_EQ(file.getSize(), 8);
}

TEST(VirtualFile, GrowsInBlocks)
{
    CVirtualFile file(W("virt"), 4);
    EXPECT_EQ(file.write("abcd", 4), 4);
    EXPECT_EQ(file.getBlockCount(), 2u); // ending exactly on a block end still adds one
    EXPECT_EQ(file.getSize(), 4);
    ASSERT_TRUE(file.seek(0));
    char out[10] = {};
    EXPECT_EQ(file.read(out, 10), 4);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_TRUE(file.seek(4));
    // The second block gives room for 8 bytes, but seeking is bound by the 4 bytes written, not by
    // the room.
    EXPECT_FALSE(file.seek(5));
    EXPECT_EQ(file.getPos(), 4);
    EXPECT_EQ(file.write("", 0), 0);
}

TEST(VirtualFile, WritesAcrossBlocksAndInsideKeepTheSize)
{
    CVirtualFile file(W("virt"), 8);
    const std::string text = "0123456789";
    EXPECT_EQ(file.write(text.data(), 10), 10);
    ASSERT_TRUE(file.seek(2));
    EXPECT_EQ(file.write("abc", 3), 3);
    EXPECT_EQ(file.getSize(), 10);
    EXPECT_EQ(file.getPos(), 5);

    // Long writes that span several blocks read back exactly.
    std::string big(1000, '\0');
    // The factor 7 makes the pattern repeat only after 256 bytes, so a block of 8 read from the
    // wrong place shows up.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    // Position 7 is the last byte of the first block, so the write begins with a single byte
    // there. It replaces the old bytes 7 to 9 and ends at 7 + 1000 = 1007.
    ASSERT_TRUE(file.seek(7));
    EXPECT_EQ(file.write(big.data(), 1000), 1000);
    EXPECT_EQ(file.getSize(), 1007);
    ASSERT_TRUE(file.seek(0));
    std::string back(1007, '\0');
    // back holds 1007 bytes only; the larger request stays within it because the file stops at its
    // size.
    EXPECT_EQ(file.read(back.data(), 2000), 1007);
    EXPECT_EQ(back.substr(0, 7), "01abc56");
    EXPECT_EQ(back.substr(7), big);
}

TEST(RangeReadFile, WindowOfItsParent)
{
    std::string bytes(200, '\0');
    for (int i = 0; i < 200; ++i)
        bytes[i] = static_cast<char>(i);
    auto parent = core::adopt(new CBufferFile(bytes.data(), 200, W("parent"), false));
    auto range = core::adopt<IReadFile>(createRangeReadFile(W("part"), parent.get(), 100, 50));
    parent.reset(); // the window keeps it alive
    EXPECT_EQ(range->getSize(), 50);
    // A window clamps where a buffer file refuses: -5 becomes 0 and 80 becomes 50, and both calls
    // answer true.
    EXPECT_TRUE(range->seek(-5));
    EXPECT_EQ(range->getPos(), 0);
    EXPECT_TRUE(range->seek(80));
    EXPECT_EQ(range->getPos(), 50);
    EXPECT_TRUE(range->seek(40));
    u8 out[20] = {};
    // Window position 40 is parent byte 140, and ten bytes remain before the window ends at 150,
    // though the parent goes on to 200.
    EXPECT_EQ(range->read(out, 20), 10);
    EXPECT_EQ(out[0], 140);
    EXPECT_EQ(out[9], 149);
    EXPECT_EQ(range->read(out, 0xFFFFFFFFu), 0);
    EXPECT_EQ(range->getFileName(), W("part"));
    range.reset();

    // Without a parent the factory still returns an object, and its reads answer 0.
    auto orphan = core::adopt<IReadFile>(createRangeReadFile(W("none"), nullptr, 0, 10));
    EXPECT_EQ(orphan->read(out, 5), 0);
}

TEST(RangeReadFile, WindowsShareOneParent)
{
    std::string bytes = "abcdefghijklmnopqrstuvwxyz";
    auto parent = core::adopt(new CBufferFile(bytes.data(), 26, W("parent"), false));
    auto a = core::adopt<IReadFile>(createRangeReadFile(W("a"), parent.get(), 0, 10));
    auto b = core::adopt<IReadFile>(createRangeReadFile(W("b"), parent.get(), 10, 10));
    char x[4] = {}, y[4] = {};
    // The reads alternate on purpose. After b has read, the parent stands at 12, so a must go back
    // to its own position 2 or it would get "mn" instead of "cd".
    a->read(x, 2);
    b->read(y, 2);
    a->read(x + 2, 2);
    b->read(y + 2, 2);
    EXPECT_EQ(std::string(x, 4), "abcd");
    EXPECT_EQ(std::string(y, 4), "klmn");
    a.reset();
}

TEST_F(DiskFileTest, WriteAppendAndReadBack)
{
    auto out = core::adopt<IWriteFile>(createWriteFile(wpath("f.bin"), false));
    ASSERT_NE(out.get(), nullptr);
    EXPECT_EQ(out->write("hello", 5), 5);

    // The right side runs first, so the second file opens while the first still exists; the
    // assignment then releases the first.
    out = core::adopt<IWriteFile>(createWriteFile(wpath("f.bin"), true));
    ASSERT_NE(out.get(), nullptr);
    EXPECT_TRUE(out->seek(0));
    EXPECT_EQ(out->write(" world", 6), 6); // append mode writes at the end whatever seek did
    out.reset();

    auto in = core::adopt<IReadFile>(createReadFile(wpath("f.bin")));
    ASSERT_NE(in.get(), nullptr);
    EXPECT_EQ(in->getSize(), 11);
    char buf[32] = {};
    EXPECT_EQ(in->read(buf, 32), 11);
    EXPECT_EQ(std::string(buf, 11), "hello world");
    EXPECT_TRUE(in->seek(-5, true));
    EXPECT_EQ(in->getPos(), 6);
    EXPECT_EQ(in->getFileName(), wpath("f.bin"));
    in.reset();

    // Opening without append empties the file at once, even if nothing is written.
    out = core::adopt<IWriteFile>(createWriteFile(wpath("f.bin"), false));
    ASSERT_NE(out.get(), nullptr);
    out.reset();
    EXPECT_EQ(readBytes("f.bin"), "");
}

TEST_F(DiskFileTest, MissingEmptyAndBackslashNames)
{
    EXPECT_EQ(createReadFile(W("")), nullptr);
    // Built directly, the object exists without an open file and each call on it fails mildly; the
    // factory answers null instead.
    CDiskReadFile empty(W(""));
    EXPECT_FALSE(empty.isOpen());
    char c;
    EXPECT_EQ(empty.read(&c, 1), 0);
    EXPECT_FALSE(empty.seek(0));
    EXPECT_EQ(createReadFile(wpath("missing.bin")), nullptr);
    EXPECT_EQ(createReadFile(wpath("")), nullptr) << "a folder is not a file";
    EXPECT_EQ(createWriteFile(wpath("no/such/folder.bin"), false), nullptr);

    writeBytes("sub/x.txt", "abc");
    // The file was made with a forward slash, so the reader has to convert the backslash to find
    // it.
    auto in = core::adopt<IReadFile>(createReadFile(wpath("sub\\x.txt")));
    ASSERT_NE(in.get(), nullptr);
    EXPECT_EQ(in->getSize(), 3);
}

TEST_F(DiskFileTest, FolderEntryAnswersItsEntryName)
{
    writeBytes("assets/scenes/a.kscn", "<a/>");
    // The first argument is the path opened, the second only the name answered.
    CFolderEntryReadFile file(wpath("assets/") + W("scenes/a.kscn"), W("scenes/a.kscn"));
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.getFileName(), W("scenes/a.kscn"));
    EXPECT_EQ(file.getSize(), 4);
}
} // namespace
