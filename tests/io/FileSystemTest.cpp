/*
 * Exercises the file system against real files in a temporary folder and against archives made up
 * in memory. Fake loaders and archives replace real formats, so the tests control which loader
 * accepts a file and what each mounted archive answers. Files are looked up on disk first and then
 * in the archives in mount order. Further tests cover data folders, unique names, XML files,
 * renaming, removal and the sorted folder listing. Objects from the create calls are mostly
 * adopted into smart pointers, which release them.
 */
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/RandomGenerator.h"
#include "engine/core/RefPtr.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/BufferFile.h"
#include "engine/io/FileList.h"
#include "engine/io/VirtualFilesReader.h"
#include "engine/io/Win32FileSystem.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "tests/io/IoTestUtil.h"

using namespace ketra;
using namespace ketra::io;
using ketra::test::W;

namespace
{
// Sizes the string from the file and fills it with one read, so it expects a file still at its
// start.
std::string readFileText(IReadFile* file)
{
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    file->read(bytes.data(), static_cast<u32>(bytes.size()));
    return bytes;
}

// An archive of in-memory files, standing in for the real readers.
class CFakeArchive : public IVirtualFilesReader
{
public:
    explicit CFakeArchive(std::map<std::string, std::string> files) : m_files(std::move(files)) {}
    core::stringw getArchiveName() const override { return W("fake"); }
    core::stringw getArchiveType() const override { return W("fake"); }
    u32 getFileCount() const override { return static_cast<u32>(m_files.size()); }
    // Opening by index is not supported here; the tests reach the contents by path.
    IReadFile* createAndOpenFile(u32) override { return nullptr; }
    IReadFile* createAndOpenFile(const core::stringw& path) override
    {
        auto it = m_files.find(core::wideToUtf8(path).c_str());
        if (it == m_files.end())
            return nullptr;
        // Each call makes a new file object, which the caller has to release.
        return new CBufferFile(it->second.data(), static_cast<s32>(it->second.size()), path, false);
    }
    s32 findFile(const core::stringw& path) override
    {
        // Any name that is found answers 0, so the result tells only whether the file exists and
        // is no usable index.
        return m_files.count(core::wideToUtf8(path).c_str()) ? 0 : -1;
    }
    const SVirtualFileEntry* getFileInfo(u32) const override { return nullptr; }

private:
    std::map<std::string, std::string> m_files;
};

// Takes names ending in ".fake" and files starting with "FAKE".
class CFakeLoader : public IArchiveLoader
{
public:
    bool isLoadableFile(IReadFile* file) const override
    {
        char magic[4] = {};
        // A file shorter than four bytes fails on the count, before its bytes are compared.
        return file->read(magic, 4) == 4 && std::string(magic, 4) == "FAKE";
    }
    bool isLoadableFile(const core::stringw& path) const override { return path.endsWith(W(".fake")); }
    IVirtualFilesReader* createArchive(IReadFile* file, const c8*) override
    {
        // Skips the four marker bytes wherever the earlier check left the position. "FAKEpayload"
        // has 11 bytes, so the 7 bytes of "payload" become inner.txt. The subtraction relies on
        // the file holding at least the marker.
        file->seek(4);
        std::string rest(static_cast<size_t>(file->getSize() - 4), '\0');
        file->read(rest.data(), static_cast<u32>(rest.size()));
        return new CFakeArchive({{"inner.txt", rest}});
    }
    IVirtualFilesReader* createArchive(const core::stringw& path, const c8*) override
    {
        // Builds the archive from the path text alone and opens nothing, so a name without a file
        // on disk can be mounted.
        return new CFakeArchive({{"shared.txt", "from " + std::string(core::wideToUtf8(path).c_str())}});
    }
};

class CSettings : public IFileSystemSettings
{
public:
    core::stringw getFileSystemSetting(const c8* name) const override
    {
        const std::string key = name;
        // The backslash is there on purpose: the folder test expects it to split this value into
        // two nested folders.
        if (key == "PublisherName")
            return W("Brennick\\North");
        if (key == "TitleName")
            return W("Title2");
        return core::stringw();
    }
};

// Tests work with relative paths such as "saves" and "doc.xml", which lie in the fixture's
// temporary folder.
class FileSystemTest : public ketra::test::InsideTempFolderTest
{
};

TEST_F(FileSystemTest, LooseFilesWinAndArchivesAnswerInMountOrder)
{
    CWin32FileSystem fs;
    writeBytes("scenes/a.txt", "disk");
    // A null loader must be tolerated, since the mounts below go through the same file system.
    fs.addArchiveLoader(nullptr);
    auto* first = new CFakeArchive({{"scenes/a.txt", "first"}, {"b.txt", "first b"}});
    auto* second = new CFakeArchive({{"b.txt", "second b"}, {"c.txt", "second c"}});
    CFakeArchive* both[] = {first, second};
    for (CFakeArchive* archive : both)
    {
        // Mount through a loader that answers a prepared archive.
        class COneShot : public IArchiveLoader
        {
        public:
            // Hands out its archive once. After that m_archive is null and the loader refuses
            // names, so the second mount passes over the first loader and reaches the new one.
            explicit COneShot(IVirtualFilesReader* a) : m_archive(a) {}
            bool isLoadableFile(IReadFile*) const override { return false; }
            bool isLoadableFile(const core::stringw&) const override { return m_archive != nullptr; }
            IVirtualFilesReader* createArchive(IReadFile*, const c8*) override { return nullptr; }
            IVirtualFilesReader* createArchive(const core::stringw&, const c8*) override
            {
                IVirtualFilesReader* a = m_archive;
                m_archive = nullptr;
                return a;
            }

        private:
            IVirtualFilesReader* m_archive;
        };
        fs.addArchiveLoader(new COneShot(archive));
        // The same pointer must come back, which proves that the prepared archive itself was
        // mounted.
        ASSERT_EQ(fs.addFileArchive(W("whatever")), archive);
    }
    ASSERT_EQ(fs.getFileArchiveCount(), 2u);
    EXPECT_EQ(fs.getFileArchive(0), first);
    // With two archives mounted the valid indexes are 0 and 1, so 2 answers null.
    EXPECT_EQ(fs.getFileArchive(2), nullptr);

    // Each name tests one step of the order: a.txt is on disk and in the first archive, b.txt is
    // in both archives, and c.txt is only in the second.
    for (const auto& [name, expected] : std::map<std::string, std::string>{
             {"scenes/a.txt", "disk"}, {"b.txt", "first b"}, {"c.txt", "second c"}})
    {
        auto file = core::adopt<IReadFile>(fs.createAndOpenFile(W(name.c_str())));
        ASSERT_NE(file.get(), nullptr) << name;
        EXPECT_EQ(readFileText(file.get()), expected) << name;
    }
    EXPECT_EQ(fs.createAndOpenFile(W("missing.txt")), nullptr);
    // The second archive holds "c.txt", so the capital letter shows that lookup minds case.
    EXPECT_EQ(fs.createAndOpenFile(W("C.txt")), nullptr);

    // The flag decides whether archives are searched too; c.txt was never written to disk, so it
    // is found only with true.
    EXPECT_TRUE(fs.exists(W("c.txt"), true));
    EXPECT_FALSE(fs.exists(W("c.txt"), false));
    EXPECT_TRUE(fs.exists(W("scenes/a.txt"), false));
    EXPECT_TRUE(fs.exists(W("scenes"), false)); // folders exist too

    // Unmounting hands the reference back.
    fs.removeFileArchive(first);
    auto unmounted = core::adopt<IVirtualFilesReader>(first);
    EXPECT_EQ(fs.getFileArchiveCount(), 1u);
    auto b = core::adopt<IReadFile>(fs.createAndOpenFile(W("b.txt")));
    ASSERT_NE(b.get(), nullptr);
    // The name that the first archive answered before now falls through to the second.
    EXPECT_EQ(readFileText(b.get()), "second b");
    b.reset();
}

TEST_F(FileSystemTest, MountingByNameByBytesAndFailure)
{
    CWin32FileSystem fs;
    fs.addArchiveLoader(new CFakeLoader());
    // No data.fake exists on disk, so the name check alone must lead to the mount.
    IVirtualFilesReader* byName = fs.addFileArchive(W("data.fake"));
    ASSERT_NE(byName, nullptr);

    writeBytes("packed.bin", "FAKEpayload");
    // This name does not end in ".fake", so the loader can accept it only by its first four bytes.
    IVirtualFilesReader* byBytes = fs.addFileArchive(W("packed.bin"));
    ASSERT_NE(byBytes, nullptr);
    auto inner = core::adopt<IReadFile>(fs.createAndOpenFile(W("inner.txt")));
    ASSERT_NE(inner.get(), nullptr);
    EXPECT_EQ(readFileText(inner.get()), "payload");
    inner.reset();

    std::string memory = "FAKEmem";
    auto file = core::adopt(new CBufferFile(memory.data(), 7, W("mem"), false));
    EXPECT_NE(fs.addFileArchive(file.get()), nullptr);
    file.reset();

    writeBytes("plain.bin", "nothing");
    ::testing::internal::CaptureStdout();
    // Neither the name nor the leading bytes "noth" suit the loader, so the mount must fail with a
    // null answer and a logged error.
    EXPECT_EQ(fs.addFileArchive(W("plain.bin")), nullptr);
    EXPECT_EQ(fs.addFileArchive(W("missing.bin")), nullptr);
    EXPECT_EQ(fs.addFileArchive(static_cast<IReadFile*>(nullptr)), nullptr);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ERR: Could not create archive for: plain.bin"), std::string::npos) << log;
    EXPECT_NE(log.find("ERR: Could not create archive for: missing.bin"), std::string::npos) << log;
    // Three mounts succeeded, by name, by bytes and from memory; the failed ones must not be
    // counted.
    EXPECT_EQ(fs.getFileArchiveCount(), 3u);
}

TEST_F(FileSystemTest, DataFoldersAreMadeUnderTheirBases)
{
    const std::string userBase = path("home/share");
    const std::string sharedBase = path("var");
    // Only the shared base is made beforehand. The user base does not exist yet, so
    // getUserDataDirectory has to create the whole chain of folders.
    std::filesystem::create_directories(sharedBase);
    ::setenv("KETRA_USER_DATA_HOME", userBase.c_str(), 1);
    ::setenv("KETRA_SHARED_DATA_HOME", sharedBase.c_str(), 1);

    CSettings settings;
    CWin32FileSystem fs(&settings);
    const core::stringw user = fs.getUserDataDirectory();
    EXPECT_EQ(user, W((userBase + "/Brennick/North/Title2").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(userBase + "/Brennick/North/Title2"));

    const core::stringw shared = fs.getSharedDataDirectory();
    EXPECT_EQ(shared, W((sharedBase + "/Brennick/North/Title2").c_str()));
    const auto perms = std::filesystem::status(sharedBase + "/Brennick/North/Title2").permissions();
    // The shared folder must be open to every user. The mask keeps the nine read, write and
    // execute bits and ignores special ones such as the sticky bit.
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::all);

    // A set folder is answered as it is and nothing is made.
    fs.setUserDataDirectory(W("elsewhere"));
    EXPECT_EQ(fs.getUserDataDirectory(), W("elsewhere"));
    EXPECT_FALSE(std::filesystem::exists("elsewhere"));

    // The cache folder is relative and is made by the call that asks for it.
    EXPECT_EQ(fs.getCacheDirectory(), W("cache"));
    EXPECT_TRUE(std::filesystem::is_directory("cache"));
    fs.setCacheDirectory(W("c2"));
    EXPECT_EQ(fs.getCacheDirectory(), W("c2"));

    // Without settings the device's default names are used.
    CWin32FileSystem plain;
    EXPECT_EQ(plain.getUserDataDirectory(), W((userBase + "/Ketra/Ketra Title").c_str()));
    ::setenv("KETRA_USER_DATA_HOME", "", 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // An empty variable counts as no base, and the other two are removed so that they cannot
    // supply one. The same object answered a path just before, so the environment is looked at
    // again on this call.
    EXPECT_TRUE(plain.getUserDataDirectory().empty());

    // The base class knows no platform folders and answers empty texts.
    CFileSystemBase base;
    EXPECT_TRUE(base.getUserDataDirectory().empty());
    EXPECT_TRUE(base.getCacheDirectory().empty());
}

TEST_F(FileSystemTest, UniqueNamesSkipExistingFiles)
{
    // The first number of a generator seeded alike names a file that exists.
    core::CRandomGenerator probe;
    probe.seed(77);
    char digits[16];
    // This must repeat the formula of makeUniqueFileName, or no collision would occur and the test
    // would prove nothing. The remainder runs from 0 to 999998, so it fits six digits; 42 would
    // give "000042".
    std::snprintf(digits, sizeof digits, "%06u", probe.next() % 999999u);
    writeBytes(std::string("saves/shot") + digits, "taken");

    auto generator = core::adopt(new core::CRandomGenerator());
    generator->seed(77);
    CWin32FileSystem fs;
    fs.setRandomGenerator(generator.get());
    // The test drops its own reference before a name is made, so the file system has to keep the
    // generator alive itself.
    generator.reset();
    const core::stringw name = fs.makeUniqueFileName(W("saves"), W("shot"));
    // Four letters of "shot" and six digits make ten characters.
    EXPECT_EQ(name.size(), 10u);
    EXPECT_TRUE(name.startsWith(W("shot")));
    EXPECT_NE(name, W((std::string("shot") + digits).c_str()));
    EXPECT_FALSE(std::filesystem::exists("saves/" + std::string(core::wideToUtf8(name).c_str())));

    CFileSystemBase own; // a generator of its own until one is set
    // An empty prefix leaves just the six digits.
    EXPECT_EQ(own.makeUniqueFileName(W("saves"), W("")).size(), 6u);
}

TEST_F(FileSystemTest, FilesXmlAndRemoval)
{
    CWin32FileSystem fs;
    EXPECT_EQ(fs.createXMLReader(W("missing.xml")), nullptr);
    EXPECT_EQ(fs.createXMLReader(static_cast<IReadFile*>(nullptr)), nullptr);
    // The parent folder does not exist, and the writer must answer null rather than create it.
    EXPECT_EQ(fs.createXMLWriter(W("no/folder/x.xml")), nullptr);
    auto writer = core::adopt<IXmlWriter>(fs.createXMLWriter(W("doc.xml")));
    ASSERT_NE(writer.get(), nullptr);
    writer->writeXMLHeader();
    writer->writeElement(u"Root", true, u"a", u"1");
    // The writer is released first so that the document is complete on disk before it is read
    // back.
    writer.reset();
    auto reader = core::adopt<IXmlReader>(fs.createXMLReader(W("doc.xml")));
    ASSERT_NE(reader.get(), nullptr);
    ASSERT_TRUE(reader->read());
    // Two reads are needed because the XML header comes before the Root element.
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getNodeName(), W("Root"));
    EXPECT_EQ(reader->getAttributeValueAsInt(W("a"), 0), 1);
    reader.reset();

    // A null buffer is refused even though the size given is not zero.
    EXPECT_EQ(fs.createMemoryReadFile(nullptr, 4, W("m")), nullptr);
    EXPECT_EQ(fs.createMemoryWriteFile(nullptr, 4, W("m")), nullptr);
    auto virt = core::adopt<IWriteFile>(fs.createVirtualFile(W("v"), 16));
    EXPECT_EQ(virt->write("abc", 3), 3);
    virt.reset();

    auto out = core::adopt<IWriteFile>(fs.createAndWriteFile(W("a.txt")));
    ASSERT_NE(out.get(), nullptr);
    out->write("x", 1);
    // Releasing the file closes it before it is renamed.
    out.reset();
    EXPECT_TRUE(fs.rename(W("a.txt"), W("b.txt")));
    EXPECT_FALSE(fs.exists(W("a.txt")));
    EXPECT_TRUE(fs.remove(W("b.txt")));
    // The file went with the first call, so removing it again must report failure.
    EXPECT_FALSE(fs.remove(W("b.txt")));

    CFileSystemBase base;
    writeBytes("c.txt", "1");
    EXPECT_TRUE(base.exists(W("c.txt")));
    EXPECT_FALSE(base.exists(W("d.txt")));
}

TEST_F(FileSystemTest, ListingPutsFoldersFirstInNameOrder)
{
    writeBytes("b.txt", "12345");
    writeBytes("A.txt", "1");
    writeBytes("a", "");
    std::filesystem::create_directories("Zeta");
    std::filesystem::create_directories("alpha");
    auto list = core::adopt<IFileList>(createFileList());
    std::vector<std::string> names;
    for (u32 i = 0; i < list->getFileCount(); ++i)
        names.push_back(std::string(core::wideToUtf8(list->getFileName(i)).c_str()) + (list->isDirectory(i) ? "/" : ""));
    // Folders come before files and "./" and "../" lead them. Letter case is ignored in the order,
    // since by plain character codes "Zeta" would stand before "alpha" and "A.txt" before "a".
    EXPECT_EQ(names, (std::vector<std::string>{"./", "../", "alpha/", "Zeta/", "a", "A.txt", "b.txt"}));
    EXPECT_EQ(core::stringw(list->getFullFileName(6)), W((m_folder.string() + "/b.txt").c_str()));
    // Seven entries use the indexes 0 to 6, so 7 is the first one past the end and must give null
    // or false.
    EXPECT_EQ(list->getFileName(7), nullptr);
    EXPECT_EQ(list->getFullFileName(7), nullptr);
    EXPECT_FALSE(list->isDirectory(7));
}
} // namespace
