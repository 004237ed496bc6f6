/*
 * Checks reading and writing of ZIP and KCA archives and the order in which a file system searches
 * them. Small helpers make archive bytes in memory and open a reader on them, so that single
 * header bytes can be changed to see how damage is handled. Damage to the structure ends in an
 * empty reader, while an entry with bad contents stays listed and gives null when opened. Readers
 * and opened files keep what they need, so the tests let go of the source early. The folder tests
 * run inside a temporary folder and use relative names.
 */
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/io/ArchivePassword.h"
#include "engine/io/BufferFile.h"
#include "engine/io/FolderReader.h"
#include "engine/io/KcaReader.h"
#include "engine/io/KcaWriter.h"
#include "engine/io/VirtualFile.h"
#include "engine/io/Win32FileSystem.h"
#include "engine/io/ZipReader.h"
#include "tests/io/ArchiveTestUtil.h"
#include "tests/io/IoTestUtil.h"

using namespace ketra;
using namespace ketra::io;
using ketra::test::buildZip;
using ketra::test::W;
using ketra::test::ZipItem;

namespace
{
std::string readAll(IReadFile* file)
{
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    // Reads from the current position, so a file that was partly read gives its remainder; a
    // result of zero or less gives an empty string.
    const s32 got = file->read(bytes.data(), static_cast<u32>(bytes.size()));
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

std::string patternBytes(size_t size, unsigned seed)
{
    std::string out(size, '\0');
    // The i >> 5 term keeps the bytes from repeating after 256, so data from a wrong offset is
    // noticed. For i = 32 and seed 1 the sum is 992 + 7 + 1 = 1000, stored as 232.
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 31 + seed * 7 + (i >> 5)) & 0xFF);
    return out;
}

// A memory file holding its own copy of the bytes.
IReadFile* memoryFile(const std::string& bytes, const char* name)
{
    // One byte more than needed, so that an empty input still gets a buffer.
    u8* copy = new u8[bytes.size() + 1];
    std::memcpy(copy, bytes.data(), bytes.size());
    return new CBufferFile(copy, static_cast<s32>(bytes.size()), W(name), true);
}

IVirtualFilesReader* zipReader(const std::string& bytes)
{
    // The backslash in this name comes back as a slash in the archive name.
    auto file = core::adopt<IReadFile>(memoryFile(bytes, "dir\\test.zip"));
    CZipArchiveLoader loader(nullptr);
    // The loader and this reference to the file end with the function; the reader has to live on
    // without them.
    IVirtualFilesReader* reader = loader.createArchive(file.get(), nullptr);
    return reader;
}

// Gives the folder tests a suite of their own; m_folder from the base is the current folder,
// against which their relative names are resolved.
class ArchiveFolderTest : public ketra::test::InsideTempFolderTest
{
};

TEST(ZipArchive, StoredAndDeflatedEntriesReadBackExactly)
{
    const std::string big = patternBytes(70000, 1);
    // Method 0 is stored and 8 is deflated. The extra field of 40000 bytes is longer than a signed
    // 16-bit length can express, and the data behind it must still be found.
    auto zip = core::adopt<IVirtualFilesReader>(
        zipReader(buildZip({{"scenes/b.txt", "stored bytes", 0},
                            {"images/a.bin", big, 8},
                            {"empty.txt", "", 8},
                            {"z/late.txt", "descriptor", 8, true},
                            {"x.txt", "extra field", 0, false, std::string(40000, 'e')}})));
    ASSERT_NE(zip.get(), nullptr);
    EXPECT_EQ(zip->getArchiveType(), W("zip"));
    EXPECT_EQ(zip->getArchiveName(), W("dir/test.zip"));
    ASSERT_EQ(zip->getFileCount(), 5u);
    // The whole path is compared: empty.txt, images/a.bin, scenes/b.txt, x.txt, z/late.txt. An
    // index past the last of these gives null.
    EXPECT_EQ(zip->getFileInfo(0)->name, W("empty.txt")); // sorted by name
    EXPECT_EQ(zip->getFileInfo(1)->path, W("images/"));
    EXPECT_EQ(zip->getFileInfo(5), nullptr);

    const std::map<std::string, std::string> expected = {{"scenes/b.txt", "stored bytes"},
                                                         {"images/a.bin", big},
                                                         {"empty.txt", ""},
                                                         {"z/late.txt", "descriptor"},
                                                         {"x.txt", "extra field"}};
    for (const auto& [name, data] : expected)
    {
        auto file = core::adopt<IReadFile>(zip->createAndOpenFile(W(name.c_str())));
        ASSERT_NE(file.get(), nullptr) << name;
        EXPECT_EQ(file->getSize(), static_cast<s32>(data.size())) << name;
        EXPECT_EQ(readAll(file.get()), data) << name;
    }
    // Lookup is exact, both in case and in the separator.
    EXPECT_EQ(zip->findFile(W("Scenes/b.txt")), -1);
    EXPECT_EQ(zip->findFile(W("scenes\\b.txt")), -1);
    EXPECT_EQ(zip->createAndOpenFile(W("missing")), nullptr);
    EXPECT_EQ(zip->createAndOpenFile(99u), nullptr);

    // Two windows on one stored entry read in any interleaving.
    auto one = core::adopt<IReadFile>(zip->createAndOpenFile(W("scenes/b.txt")));
    auto two = core::adopt<IReadFile>(zip->createAndOpenFile(W("scenes/b.txt")));
    char a[6] = {}, b[6] = {};
    // The reads alternate and differ in length, so a position shared by the two files would mix up
    // their bytes.
    one->read(a, 3);
    two->read(b, 4);
    one->read(a + 3, 3);
    two->read(b + 4, 2);
    EXPECT_EQ(std::string(a, 6), "stored");
    EXPECT_EQ(std::string(b, 6), "stored");
    zip.reset(); // the files keep what they need
    // Six of the 12 bytes were read above, so the rest starts at the blank.
    EXPECT_EQ(readAll(one.get()), " bytes");
    one.reset();
}

TEST(ZipArchive, BadEntriesGiveNullWithTheirLogLines)
{
    // A local header takes 30 bytes and the name follows it, so the data of bad.bin starts at 37;
    // the loop below flips bits in bytes 47 to 76, inside the deflated stream.
    std::string bytes = buildZip({{"bad.bin", patternBytes(5000, 2), 8},
                                  {"short.bin", "0123456789abcdef", 8},
                                  {"method12.bin", "xyz", 12},
                                  {"../escape.txt", "no", 0},
                                  {"/abs.txt", "no", 0}});
    // Scramble the middle of the first deflated stream.
    for (size_t i = 30 + 7 + 10; i < 30 + 7 + 40; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    // Claim more inflated bytes than the second stream holds.
    const size_t second = bytes.find("short.bin") - 30;
    // Offset 22 in the local header is the low byte of the inflated size; the text really has 16
    // bytes.
    bytes[second + 22] = 17;

    ::testing::internal::CaptureStdout();
    auto zip = core::adopt<IVirtualFilesReader>(zipReader(bytes));
    ASSERT_NE(zip.get(), nullptr);
    EXPECT_EQ(zip->getFileCount(), 3u); // the climbing names are refused
    // These three entries are listed like others; the failure shows when they are opened.
    EXPECT_EQ(zip->createAndOpenFile(W("bad.bin")), nullptr);
    EXPECT_EQ(zip->createAndOpenFile(W("short.bin")), nullptr);
    EXPECT_EQ(zip->createAndOpenFile(W("method12.bin")), nullptr);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ERR: Error decompressing file: bad.bin"), std::string::npos) << log;
    EXPECT_NE(log.find("ERR: Error decompressing file: short.bin"), std::string::npos) << log;
    EXPECT_NE(log.find("ERR: File has unsupported compression method: method12.bin"), std::string::npos) << log;
}

TEST(ZipArchive, CraftedHeadersEndTheScan)
{
    // Name and extra lengths above 0x7FFF are lengths, not steps backwards.
    std::string bytes = buildZip({{"a.txt", "aa", 0}, {"b.txt", "bb", 0}}, false);
    // Bytes 28 and 29 are the extra length. 0xFFFF is 65535, but would be -1 as a signed 16-bit
    // number.
    std::string longExtra = bytes;
    longExtra[28] = static_cast<char>(0xFF);
    longExtra[29] = static_cast<char>(0xFF);
    // Bytes 26 and 27 are the name length, low byte first: 0xFFF0 is 65520.
    std::string longName = bytes;
    longName[26] = static_cast<char>(0xF0);
    longName[27] = static_cast<char>(0xFF);
    // Byte 21 is the top byte of the compressed size, so 2 becomes 0x7F000002.
    std::string hugeData = bytes;
    hugeData[21] = static_cast<char>(0x7F); // compressed size far past the end
    // Byte 25 is the top byte of the inflated size. The compressed data still fits the file, so
    // the entry is listed and the refusal comes on opening.
    std::string hugeInflate = buildZip({{"z.bin", "zz", 8}}, false);
    hugeInflate[25] = static_cast<char>(0x7F); // two gigabytes out of a few bytes

    // 33 bytes end inside the first name, and the last case is a bare signature with no header
    // behind it.
    for (const std::string& crafted : {longExtra, longName, hugeData, bytes.substr(0, 33), std::string("PK\3\4")})
    {
        auto zip = core::adopt<IVirtualFilesReader>(zipReader(crafted));
        // In the first three cases b.txt follows undamaged, but the scan has ended before it.
        EXPECT_EQ(zip->getFileCount(), 0u);
    }
    auto zip = core::adopt<IVirtualFilesReader>(zipReader(hugeInflate));
    ASSERT_EQ(zip->getFileCount(), 1u);
    EXPECT_EQ(zip->createAndOpenFile(0u), nullptr);
}

TEST(ZipArchive, LoaderRecognisesNamesAndBytes)
{
    CZipArchiveLoader loader(nullptr);
    // The ending decides, without regard to case. It has to be the last one, and the word without
    // a dot is not enough.
    for (const char* name : {"a.zip", "b.PK3", "c.Zip"})
        EXPECT_TRUE(loader.isLoadableFile(W(name))) << name;
    for (const char* name : {"a.zip.txt", "zip", "a.kca"})
        EXPECT_FALSE(loader.isLoadableFile(W(name))) << name;
    // When bytes are checked the name plays no part: this file is called just m.
    auto zip = core::adopt<IReadFile>(memoryFile(buildZip({{"a", "b", 0}}), "m"));
    EXPECT_TRUE(loader.isLoadableFile(zip.get()));
    zip.reset();
    auto other = core::adopt<IReadFile>(memoryFile("KCA", "m"));
    EXPECT_FALSE(loader.isLoadableFile(other.get()));
    other.reset();
    EXPECT_EQ(loader.createArchive(static_cast<IReadFile*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(loader.createArchive(W("a.zip"), nullptr), nullptr);
}

TEST(KcaArchive, BytesAreEncipheredByTheirPosition)
{
    // Two sources whose sizes put the directory at a position that is not
    // a multiple of the password length.
    const std::string first = "0123456789", second = "abcdefghijk";
    const std::filesystem::path folder = std::filesystem::current_path() / "io-kca-bytes";
    // Files left by a run that stopped early are cleared away first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        // The temporary streams close at the end of their statements, so the bytes are written out
        // before packing starts.
        std::ofstream(folder / "one.txt", std::ios::binary) << first;
        std::ofstream(folder / "two.txt", std::ios::binary) << second;
    }
    core::array<SKcaSource> sources;
    sources.push_back(SKcaSource{W("one.txt"), W((folder / "one.txt").c_str())});
    sources.push_back(SKcaSource{W("two.txt"), W((folder / "two.txt").c_str())});
    auto out = core::adopt(new CVirtualFile(W("out.kca"), 64));
    ASSERT_TRUE(writeKcaArchive(out.get(), sources, "xyz"));
    std::string bytes(static_cast<size_t>(out->getSize()), '\0');
    // Writing leaves the position behind the data, so it is set back before reading.
    out->seek(0);
    out->read(bytes.data(), static_cast<u32>(bytes.size()));
    out.reset();
    std::filesystem::remove_all(folder);

    ASSERT_EQ(bytes.substr(0, 4), std::string("KCA\0", 4));
    // The directory's position is stored low byte first, and two bytes are enough for an archive
    // this small. It follows the 16-byte header and both files: 16 + 10 + 11 = 37.
    const u32 directory = static_cast<u8>(bytes[4]) | (static_cast<u8>(bytes[5]) << 8);
    EXPECT_EQ(directory, 16u + 10 + 11);
    EXPECT_EQ(bytes[8], 2);
    // The header stays plain and the key starts with the first data byte: position 16 uses x, 17
    // uses y, 18 uses z, and 19 uses x again.
    EXPECT_EQ(bytes[16], '0' ^ 'x');
    EXPECT_EQ(bytes[17], '1' ^ 'y');
    EXPECT_EQ(bytes[18], '2' ^ 'z');
    EXPECT_EQ(bytes[19], '3' ^ 'x');
    // The directory (at 37: key byte (37 - 16) mod 3 = 0) starts with the
    // first name's length, 7.
    EXPECT_EQ(static_cast<u8>(bytes[directory]), 7 ^ 'x');
    // The length takes two bytes, and the high one is 0.
    EXPECT_EQ(static_cast<u8>(bytes[directory + 1]), 0 ^ 'y');

    auto file = core::adopt<IReadFile>(memoryFile(bytes, "out.kca"));
    CVirtualFilesReaderKca reader(file.get(), "xyz");
    file.reset();
    ASSERT_EQ(reader.getFileCount(), 2u);
    for (const auto& [name, data] : std::map<std::string, std::string>{{"one.txt", first}, {"two.txt", second}})
    {
        auto entry = core::adopt<IReadFile>(reader.createAndOpenFile(W(name.c_str())));
        ASSERT_NE(entry.get(), nullptr);
        EXPECT_EQ(readAll(entry.get()), data);
        EXPECT_EQ(entry->getFileName(), W(name.c_str()));
    }
    EXPECT_EQ(reader.findFile(W("One.txt")), -1);
    EXPECT_EQ(reader.getArchiveType(), W("kca"));

    // A wrong password reads no directory: the archive mounts empty.
    auto again = core::adopt<IReadFile>(memoryFile(bytes, "out.kca"));
    ::testing::internal::CaptureStdout();
    // With this key the first name length decodes to the bytes 30 and 27, that is 27 * 256 + 30 =
    // 6942, which runs past the end of the archive.
    CVirtualFilesReaderKca wrong(again.get(), "abc");
    const std::string log = ::testing::internal::GetCapturedStdout();
    again.reset();
    EXPECT_EQ(wrong.getFileCount(), 0u);
    EXPECT_NE(log.find("WRN: Packed archive has a damaged directory"), std::string::npos) << log;
}

TEST_F(ArchiveFolderTest, PackedFolderMountsAndReadsBackEveryFile)
{
    const std::map<std::string, std::string> files = {{"scenes/Main.kscn", "<SceneNode />"},
                                                      {"images/big.png", patternBytes(200000, 3)},
                                                      {"images/sub/tiny.bin", "t"},
                                                      {"empty.txt", ""},
                                                      {"Readme", "case"}};
    for (const auto& [name, data] : files)
        writeBytes("src/" + name, data);
    ASSERT_TRUE(packFolderToKca(W("src"), W("data.kca"), getArchivePassword()));
    EXPECT_FALSE(packFolderToKca(W("missing"), W("x.kca"), nullptr));

    CWin32FileSystem fs;
    IVirtualFilesReader* archive = fs.addFileArchive(W("data.kca"), getArchivePassword());
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ(archive->getArchiveType(), W("kca"));
    EXPECT_EQ(archive->getFileCount(), files.size());
    for (const auto& [name, data] : files)
    {
        // The sources lie under src, so these names can come from nowhere but the archive.
        auto file = core::adopt<IReadFile>(fs.createAndOpenFile(W(name.c_str())));
        if (data.empty())
        {
            EXPECT_EQ(file.get(), nullptr) << "an empty entry cannot be opened";
            EXPECT_TRUE(fs.exists(W(name.c_str())));
            continue;
        }
        ASSERT_NE(file.get(), nullptr) << name;
        EXPECT_EQ(readAll(file.get()), data) << name;
    }
    // The entry is called Readme, and the archive does not match another case.
    EXPECT_EQ(fs.createAndOpenFile(W("readme")), nullptr);

    // Another password can be passed; the built-in one stays the default.
    setArchivePassword("other");
    EXPECT_STREQ(getArchivePassword(), "other");
    ASSERT_TRUE(packFolderToKca(W("src"), W("other.kca"), getArchivePassword()));
    // Null switches back to the built-in password. The archive just packed keeps the one it was
    // written with, so that one is passed by hand below.
    setArchivePassword(nullptr);
    EXPECT_STREQ(getArchivePassword(), kBuiltInArchivePassword);
    // The cipher repeats the password over the data, so another length would change how existing
    // archives are read.
    EXPECT_EQ(std::string(kBuiltInArchivePassword).size(), 59u);
    IVirtualFilesReader* other = fs.addFileArchive(W("other.kca"), "other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getFileCount(), files.size());

    // An archive written inside the folder it packs leaves itself out, also
    // when an earlier run left it there.
    ASSERT_TRUE(packFolderToKca(W("src"), W("src/self.kca"), nullptr));
    ASSERT_TRUE(packFolderToKca(W("src"), W("src/self.kca"), nullptr));
    IVirtualFilesReader* self = fs.addFileArchive(W("src/self.kca"), nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->getFileCount(), files.size());
    EXPECT_EQ(self->findFile(W("self.kca")), -1);
    // Left in place, it would be packed into plain.kca below like an ordinary file.
    std::filesystem::remove("src/self.kca");

    // Unpassworded archives are stored plain.
    ASSERT_TRUE(packFolderToKca(W("src"), W("plain.kca"), nullptr));
    EXPECT_NE(readBytes("plain.kca").find("<SceneNode />"), std::string::npos);
}

TEST_F(ArchiveFolderTest, DamagedPackedArchivesMountEmpty)
{
    // Four data bytes after the 16-byte header put the directory at 20, the number the damaged
    // copies below start from.
    writeBytes("src/a.txt", "aaaa");
    ASSERT_TRUE(packFolderToKca(W("src"), W("ok.kca"), "pw"));
    const std::string good = readBytes("ok.kca");
    std::string pastEnd = good;
    pastEnd[4] = static_cast<char>(0xF0); // directory far past the end
    std::string intoHeader = good;
    // 3 points into the header, where no directory can start; the other three bytes are cleared so
    // that the offset is exactly 3.
    intoHeader[4] = 3;
    intoHeader[5] = intoHeader[6] = intoHeader[7] = 0;
    std::string manyEntries = good;
    // Byte 11 is the top byte of the entry count. This makes 0x40000001 entries, a number that has
    // to be checked against the file before it is used.
    manyEntries[11] = 0x40;
    // Without its last 3 bytes the directory breaks off inside its entry, and 10 bytes end inside
    // the header.
    for (const std::string& damaged : {pastEnd, intoHeader, manyEntries, good.substr(0, good.size() - 3),
                                       good.substr(0, 10), std::string("KCA")})
    {
        auto file = core::adopt<IReadFile>(memoryFile(damaged, "bad.kca"));
        CVirtualFilesReaderKca reader(file.get(), "pw");
        file.reset();
        EXPECT_EQ(reader.getFileCount(), 0u);
    }

    // An entry whose data would run past the end is refused before any
    // allocation (a plain archive, so the directory can be patched).
    ASSERT_TRUE(packFolderToKca(W("src"), W("plain.kca"), nullptr));
    // The directory at 20 starts with two length bytes, so the name fills 22 to 26; after four
    // more bytes the size field begins at 31.
    std::string pastData = readBytes("plain.kca");
    ASSERT_EQ(pastData.substr(22, 5), "a.txt");
    // The third byte of the size adds 0x100000, so 4 becomes 1048580.
    pastData[31 + 2] = 0x10; // size field of the entry
    auto file = core::adopt<IReadFile>(memoryFile(pastData, "past.kca"));
    CVirtualFilesReaderKca reader(file.get(), nullptr);
    file.reset();
    // The directory itself is intact, so the entry is listed and the refusal comes on opening.
    ASSERT_EQ(reader.getFileCount(), 1u);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(reader.createAndOpenFile(0u), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("ERR: Packed entry lies outside its archive: a.txt"),
              std::string::npos);

    CKcaArchiveLoader loader(nullptr);
    EXPECT_TRUE(loader.isLoadableFile(W("DATA.KCA")));
    EXPECT_FALSE(loader.isLoadableFile(W("data.kcb")));
    auto magic = core::adopt<IReadFile>(memoryFile(good, "x"));
    EXPECT_TRUE(loader.isLoadableFile(magic.get()));
    // Looking at the signature has to leave the position at the start for whoever reads the file
    // next.
    EXPECT_EQ(magic->getPos(), 0);
}

TEST_F(ArchiveFolderTest, LooseFilesWinOverFolderAndArchives)
{
    // The same names are placed in several sources with different contents, so the text that comes
    // back tells which source answered.
    writeBytes("assets/scenes/Interface.kscn", "from folder");
    writeBytes("assets/only.txt", "folder only");
    writeBytes("scenes/Interface.kscn", "loose");
    writeBytes("secret.txt", "outside");
    writeBytes("pack/scenes/Interface.kscn", "from kca");
    writeBytes("pack/kca.txt", "kca only");
    writeBytes("pack/only.txt", "kca copy");
    ASSERT_TRUE(packFolderToKca(W("pack"), W("data.kca"), "pw"));
    writeBytes("data.zip", buildZip({{"zip.txt", "zipped", 8}, {"kca.txt", "zip copy", 0}}));

    CWin32FileSystem fs;
    IVirtualFilesReader* folder = fs.addFileArchive(W("assets"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->getArchiveType(), W("mount"));
    // A folder is named by its full path with a slash at the end, although it was mounted by a
    // relative name.
    EXPECT_EQ(folder->getArchiveName(), W((m_folder.string() + "/assets/").c_str()));
    ASSERT_NE(fs.addFileArchive(W("data.kca"), "pw"), nullptr);
    ASSERT_NE(fs.addFileArchive(W("data.zip")), nullptr);

    // Loose files come first, then the mounts in the order they were added: folder, KCA, ZIP. So
    // kca.txt comes from the KCA although the ZIP holds one too.
    const std::map<std::string, std::string> expected = {{"scenes/Interface.kscn", "loose"},
                                                         {"only.txt", "folder only"},
                                                         {"kca.txt", "kca only"},
                                                         {"zip.txt", "zipped"}};
    for (const auto& [name, data] : expected)
    {
        auto file = core::adopt<IReadFile>(fs.createAndOpenFile(W(name.c_str())));
        ASSERT_NE(file.get(), nullptr) << name;
        EXPECT_EQ(readAll(file.get()), data) << name;
    }

    // The folder answers the name it was asked for.
    std::filesystem::remove("scenes/Interface.kscn");
    // The loose copy is gone, so the folder is next in line.
    auto fromFolder = core::adopt<IReadFile>(fs.createAndOpenFile(W("scenes/Interface.kscn")));
    ASSERT_NE(fromFolder.get(), nullptr);
    EXPECT_EQ(readAll(fromFolder.get()), "from folder");
    // The name is the one asked for, without the assets folder in front.
    EXPECT_EQ(fromFolder->getFileName(), W("scenes/Interface.kscn"));
    fromFolder.reset();
    // 1 means found and is no index: the folder counts no files, as the checks below show.
    EXPECT_EQ(folder->findFile(W("scenes/Interface.kscn")), 1);
    EXPECT_EQ(folder->findFile(W("scenes/Missing.kscn")), -1);
    // Only a regular file is found, as only one is opened: not a folder, nor
    // a pipe (which nobody writes to: the look must not wait on it).
    std::filesystem::create_directories("assets/folder.kscn");
    // Opening a pipe for reading blocks until a writer appears, so the kind of file has to be
    // known before it is opened.
    ASSERT_EQ(mkfifo("assets/pipe.kscn", 0600), 0);
    for (const char* name : {"folder.kscn", "pipe.kscn"})
    {
        EXPECT_EQ(folder->findFile(W(name)), -1) << name;
        EXPECT_FALSE(fs.exists(W(name))) << name;
        // Adopted, so that a file opened by mistake would still be released.
        EXPECT_EQ(core::adopt<IReadFile>(fs.createAndOpenFile(W(name))).get(), nullptr) << name;
    }
    // Access by index gives nothing for a folder; its files are reached by name.
    EXPECT_EQ(folder->getFileCount(), 0u);
    EXPECT_EQ(folder->createAndOpenFile(0u), nullptr);
    EXPECT_EQ(folder->getFileInfo(0), nullptr);

    // Nothing climbs out of the mounted folder.
    EXPECT_EQ(folder->createAndOpenFile(W("../secret.txt")), nullptr);
    // One step in and two back end above the folder. The file does exist there, so a lookup that
    // climbed would find it.
    EXPECT_EQ(folder->findFile(W("scenes/../../secret.txt")), -1);
    // The single dot is no step into a folder, so the two dots after it still lead outside.
    EXPECT_EQ(folder->findFile(W("./../secret.txt")), -1);
    EXPECT_EQ(folder->findFile(W("scenes/./../scenes/Interface.kscn")), 1) << "a step back that stays inside";
    // A full path is refused as well, though it names an existing file.
    EXPECT_EQ(folder->createAndOpenFile(W((m_folder.string() + "/secret.txt").c_str())), nullptr);

    // A ZIP inside a mounted archive mounts through the file system.
    writeBytes("inner/nested.zip", buildZip({{"nested.txt", "deep", 0}}));
    ASSERT_TRUE(packFolderToKca(W("inner"), W("outer.kca"), nullptr));
    // Without the loose folder, nested.zip can only come out of outer.kca.
    std::filesystem::remove_all("inner");
    ASSERT_NE(fs.addFileArchive(W("outer.kca")), nullptr);
    ASSERT_NE(fs.addFileArchive(W("nested.zip")), nullptr);
    // This read passes through two archives, a ZIP entry inside a KCA entry.
    auto nested = core::adopt<IReadFile>(fs.createAndOpenFile(W("nested.txt")));
    ASSERT_NE(nested.get(), nullptr);
    EXPECT_EQ(readAll(nested.get()), "deep");
    nested.reset();

    EXPECT_EQ(fs.addFileArchive(W("no-such-folder")), nullptr);
}
} // namespace
