/*
 * Runs the profile manager against real files in a fresh folder per test: one file for the user's
 * players and their common settings, one in a shared folder. Most tests save with one manager,
 * release it, change the bytes or the folder on disk and load with a second manager, so that
 * nothing can come from memory. They then compare file states, log lines and the copies kept
 * aside. Some let a forked child work under another user or signal setting and report through its
 * exit code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "IoTestUtil.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/io/ProfileManager.h"
#include "engine/io/VirtualFile.h"
#include "engine/io/Win32FileSystem.h"
#include "tests/TestPaths.h"
#include "tests/device/ProgressClock.h"

using namespace ketra;
using namespace ketra::core;
using namespace ketra::io;

namespace
{
// The tests index this key modulo 36, so another length would need changes there too.
const char* const kProfileKey = "K3y-of-thirty-six-characters!#012345"; // 36 bytes

// Gives each test its own user and shared folder and a file system object that points at them, so
// no save reaches the real folders of the person running the tests.
class ProfileTest : public ketra::test::TempFolderTest
{
protected:
    void SetUp() override
    {
        // path and wpath depend on the folder the base creates, so the base goes first.
        TempFolderTest::SetUp();
        std::filesystem::create_directories(path("user"));
        std::filesystem::create_directories(path("shared"));
        fileSystem = core::adopt(new CWin32FileSystem());
        fileSystem->setUserDataDirectory(wpath("user"));
        fileSystem->setSharedDataDirectory(wpath("shared"));
    }
    void TearDown() override
    {
        // The file system object goes before the folders it points at, and the base deletes those
        // last.
        fileSystem.reset();
        TempFolderTest::TearDown();
    }

    // A manager as the game sets it up: key and defaults.
    CProfileManager* makeManager(const char* key) const
    {
        // The caller owns the result and wraps it with core::adopt. The two player defaults below
        // also count as values of each player, which is why a player without stored values has a
        // count of 2.
        CProfileManager* manager = new CProfileManager(fileSystem.get(), nullptr);
        // An empty key makes the manager write plain files.
        manager->setCryptKey(stringc(key));
        manager->getPlayerDefaults()->setInt("Level1", 4);
        manager->getPlayerDefaults()->setFloat("SoundVolume", 50.0f);
        manager->getCommonDefaults()->setBool("FullScreen", true);
        return manager;
    }

    // The plain document the manager would write for the user file.
    static std::string userDocument(const CProfileManager* manager)
    {
        // The document is taken before any cipher step, so tests can compare it byte for byte with
        // the file on disk and find offsets in it.
        auto memory = core::adopt(new CVirtualFile(stringw(u"doc"), 4096));
        manager->writeUserDocument(memory.get());
        std::string bytes(static_cast<size_t>(memory->getSize()), '\0');
        // Writing left the position at the end; without this the read would return nothing.
        memory->seek(0);
        memory->read(bytes.data(), static_cast<u32>(bytes.size()));
        return bytes;
    }

    // Managers look up their folders here when they save, so a test can redirect a living manager
    // by changing the directory, as FailedSaveLeavesTheOldFile does.
    core::ref_ptr<CWin32FileSystem> fileSystem;
};

TEST_F(ProfileTest, SaveAndLoadRoundTripWithAndWithoutKey)
{
    for (const char* key : {"", kProfileKey})
    {
        SCOPED_TRACE(key);
        auto writer = core::adopt<CProfileManager>(makeManager(key));
        ASSERT_TRUE(writer->addProfile(stringw(u"Anna")));
        // The name holds a letter beyond ASCII and the characters that XML must escape, so it
        // survives only if writing and reading agree on both.
        ASSERT_TRUE(writer->addProfile(stringw(u"B\u00f6b <&>\"")));
        writer->getProfile(0)->setInt("Level1", 2);
        writer->getProfile(0)->setString("Note", stringc("first"));
        writer->getProfile(1)->setFloat("SoundVolume", 12.5f);
        ASSERT_TRUE(writer->setActiveProfile(stringw(u"B\u00f6b <&>\"")));
        writer->getUserGlobalProfile()->setBool("FullScreen", false);
        writer->getGlobalProfile()->setStringW("Shared", stringw(u"all users"));
        ASSERT_TRUE(writer->saveUserProfiles());
        // The shared profile goes to its own file through its own save; saving the user's profiles
        // does not stand in for it.
        ASSERT_TRUE(writer->getGlobalProfile()->save());
        // Taken while the writer still lives, to compare with the file and later with what the
        // reader would write.
        const std::string plain = userDocument(writer.get());
        writer.reset();

        const std::string file = readBytes("user/profile.dat");
        ASSERT_GE(plain.size(), 2u);
        EXPECT_EQ(plain.substr(0, 2), "\xFF\xFE") << "UTF-16 with its byte-order mark";
        if (*key)
        {
            ASSERT_EQ(file.size(), plain.size() + 4);
            const u32 crc = CProfileCipher::updateCrc32(0, plain.data(), static_cast<u32>(plain.size()));
            // The four trailer bytes are the checksum of the plain document, low byte first.
            EXPECT_EQ(file.substr(plain.size()), std::string({char(crc), char(crc >> 8), char(crc >> 16), char(crc >> 24)}));
            // The byte-order mark is enciphered like the rest: 0xFF XOR 'K' (0x4B) gives 0xB4 as
            // the first byte in the file.
            EXPECT_EQ(static_cast<u8>(file[0]), static_cast<u8>(plain[0] ^ kProfileKey[0]));
        }
        else
        {
            EXPECT_EQ(file, plain) << "no key: the plain document";
        }

        // A second manager with the same defaults: it can know the players only from the disk.
        auto reader = core::adopt<CProfileManager>(makeManager(key));
        ASSERT_TRUE(reader->loadProfiles());
        EXPECT_EQ(reader->getUserFileState(), CProfileManager::FILE_VALID);
        EXPECT_EQ(reader->getSharedFileState(), CProfileManager::FILE_VALID);
        EXPECT_TRUE(reader->isLastReadValid());
        ASSERT_EQ(reader->getProfileCount(), 2u);
        EXPECT_EQ(reader->getProfile(0)->getName(), u"Anna");
        EXPECT_EQ(reader->getProfile(1)->getName(), u"B\u00f6b <&>\"");
        // The active player is stored with the file. It was the second one added, so index 1 also
        // shows that the order is kept.
        EXPECT_EQ(reader->getActiveProfile(), reader->getProfile(1));
        EXPECT_EQ(reader->getProfile(0)->getInt("Level1"), 2) << "stored values win over defaults";
        EXPECT_EQ(reader->getProfile(0)->getString("Note"), "first");
        EXPECT_EQ(reader->getProfile(0)->getFloat("SoundVolume"), 50.0f) << "missing values come from the defaults";
        EXPECT_EQ(reader->getProfile(1)->getFloat("SoundVolume"), 12.5f);
        EXPECT_FALSE(reader->getUserGlobalProfile()->getBool("FullScreen"));
        EXPECT_EQ(reader->getGlobalProfile()->getStringW("Shared"), u"all users");
        // Equal bytes mean that order, names, active player and values all survived, including
        // those the checks above do not name.
        EXPECT_EQ(userDocument(reader.get()), plain) << "what was read writes back the same";
    }
}

TEST_F(ProfileTest, PlainFileLoadsWhileAKeyIsSet)
{
    // The empty key writes the file in plain form, as a game without a key would have left it.
    auto writer = core::adopt<CProfileManager>(makeManager(""));
    writer->addProfile(stringw(u"Old"));
    writer->setActiveProfile(0u);
    ASSERT_TRUE(writer->saveUserProfiles());
    writer.reset();

    auto reader = core::adopt<CProfileManager>(makeManager(kProfileKey));
    EXPECT_TRUE(reader->loadUserProfiles());
    // Two answers that look opposed: the load succeeds because the text is readable as it stands,
    // yet the last read does not count as valid because the trailer check with the key failed.
    // FILE_PLAIN records this case, and nothing is moved aside.
    EXPECT_FALSE(reader->isLastReadValid()) << "the keyed check failed";
    EXPECT_EQ(reader->getUserFileState(), CProfileManager::FILE_PLAIN);
    EXPECT_TRUE(reader->getUserFileKeptAside().isEmpty());
    ASSERT_EQ(reader->getProfileCount(), 1u);
    EXPECT_EQ(reader->getActiveProfile(), reader->getProfile(0));
    // The next save enciphers it.
    ASSERT_TRUE(reader->saveUserProfiles());
    reader.reset();
    auto again = core::adopt<CProfileManager>(makeManager(kProfileKey));
    EXPECT_TRUE(again->loadUserProfiles());
    // Now the check passes, so the file on disk carries a trailer made with the key.
    EXPECT_TRUE(again->isLastReadValid());
    EXPECT_EQ(again->getProfileCount(), 1u);
}

TEST_F(ProfileTest, KeyWrapsAcrossTheBlockBoundary)
{
    auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
    manager->addProfile(stringw(u"Big"));
    // The document is UTF-16 with two bytes for each of these characters, so 120 values take it
    // past offset 8192, the second block edge.
    for (int i = 0; i < 120; ++i)
        manager->getProfile(0)->setInt(stringc("Level") + stringc(i), i);
    ASSERT_TRUE(manager->saveUserProfiles());
    const std::string plain = userDocument(manager.get());
    const std::string file = readBytes("user/profile.dat");
    ASSERT_GT(plain.size(), 8200u);
    ASSERT_EQ(file.size(), plain.size() + 4);
    // XOR of file and plain text gives back the key byte. At 4096 it must be number 28 and at 8192
    // number 20, because the key runs on over block edges instead of starting again.
    for (size_t offset : {size_t(0), size_t(35), size_t(36), size_t(72), size_t(4095), size_t(4096), size_t(4097), size_t(8192), plain.size() - 1})
        EXPECT_EQ(static_cast<u8>(file[offset] ^ plain[offset]), static_cast<u8>(kProfileKey[offset % 36])) << offset;
}

TEST_F(ProfileTest, DamagedFileIsKeptAsideAndReported)
{
    auto writer = core::adopt<CProfileManager>(makeManager(kProfileKey));
    writer->addProfile(stringw(u"Anna"));
    writer->getGlobalProfile()->setInt("Shared", 1);
    ASSERT_TRUE(writer->saveUserProfiles());
    ASSERT_TRUE(writer->saveSharedProfile());
    writer.reset();

    std::string damaged = readBytes("user/profile.dat");
    // Changes one byte without changing the length, so only the content can give the damage away.
    damaged[damaged.size() / 2] ^= 0x55;
    writeBytes("user/profile.dat", damaged);

    auto reader = core::adopt<CProfileManager>(makeManager(kProfileKey));
    // The two loads are called separately to show that isLastReadValid speaks for the latest read
    // alone, while each file keeps a state of its own.
    EXPECT_FALSE(reader->loadUserProfiles());
    EXPECT_TRUE(reader->loadSharedProfile());
    EXPECT_TRUE(reader->isLastReadValid()) << "the last read (shared) was good";
    EXPECT_EQ(reader->getUserFileState(), CProfileManager::FILE_DAMAGED) << "the user file's failure stays visible";
    EXPECT_EQ(reader->getSharedFileState(), CProfileManager::FILE_VALID);
    ASSERT_FALSE(reader->getUserFileKeptAside().isEmpty());
    EXPECT_EQ(readBytes("user/profile.dat.bad"), damaged);
    // The damaged file was renamed, not copied, so its old name is free for the next save.
    EXPECT_FALSE(std::filesystem::exists(path("user/profile.dat")));

    // Saving now writes a new file and leaves the kept one alone.
    reader->addProfile(stringw(u"New"));
    ASSERT_TRUE(reader->saveUserProfiles());
    EXPECT_EQ(readBytes("user/profile.dat.bad"), damaged);
    reader.reset();

    // Garbage without a key is no profile file either.
    writeBytes("user/profile.dat", "this is not XML at all");
    auto plain = core::adopt<CProfileManager>(makeManager(""));
    EXPECT_FALSE(plain->loadUserProfiles());
    EXPECT_EQ(plain->getUserFileState(), CProfileManager::FILE_DAMAGED);
    // The name ending in ".bad" is still taken by the first damaged file, so the second one gets
    // ".bad.2" and neither is lost.
    EXPECT_EQ(readBytes("user/profile.dat.bad.2"), "this is not XML at all");
}

// A plain profile file (written without a key) that was damaged is kept
// aside like an enciphered one, whether a key is set or not, before any save
// can replace it.
TEST_F(ProfileTest, DamagedPlainFileIsKeptAside)
{
    auto writer = core::adopt<CProfileManager>(makeManager(""));
    writer->addProfile(stringw(u"Anna"));
    writer->addProfile(stringw(u"Bert"));
    ASSERT_TRUE(writer->saveUserProfiles());
    writer.reset();
    const std::string plain = readBytes("user/profile.dat");
    // Makes sure that the cuts below leave a real part of the document standing.
    ASSERT_GT(plain.size(), 200u);

    // A name for the failure trace and the exact bytes the file gets.
    struct SDamage
    {
        const char* what;
        std::string bytes;
    };
    // Three kinds of damage to the same good document. The 8 bytes taken off the end are four
    // UTF-16 characters, and the overwritten variant keeps the full length, so a check of the size
    // alone would not notice it.
    const SDamage damages[] = {
        {"cut short in the middle", plain.substr(0, plain.size() / 2)},
        {"cut short before its end tag", plain.substr(0, plain.size() - 8)},
        {"its end overwritten", plain.substr(0, plain.size() - 40) + std::string(40, '\x7f')},
    };
    for (const char* key : {"", kProfileKey})
        for (const SDamage& damage : damages)
        {
            SCOPED_TRACE(std::string(damage.what) + (*key ? " (key set)" : " (no key)"));
            // The round before left a new save and a kept copy. If the copy stayed, the next one
            // would be named ".bad.2" and the comparison below would read the old one.
            for (const char* name : {"user/profile.dat.bad", "user/profile.dat"})
                std::filesystem::remove(path(name));
            writeBytes("user/profile.dat", damage.bytes);
            // With the key set, the trailer check fails first and the attempt to read the text as
            // plain must then fail too.
            auto manager = core::adopt<CProfileManager>(makeManager(key));
            EXPECT_FALSE(manager->loadUserProfiles());
            EXPECT_EQ(manager->getUserFileState(), CProfileManager::FILE_DAMAGED);
            EXPECT_EQ(readBytes("user/profile.dat.bad"), damage.bytes);
            // A new player makes the next save differ from the damaged file, so a kept copy that
            // had been overwritten would be noticed.
            manager->addProfile(stringw(u"Cleo"));
            ASSERT_TRUE(manager->saveUserProfiles());
            EXPECT_EQ(readBytes("user/profile.dat.bad"), damage.bytes) << "the save leaves the kept copy alone";
        }
}

// A file cut short inside a player's level entries: the players before the
// cut are read whole, the one at the cut only up to it, and the manager says
// which; the damaged file stays kept however often the players are saved,
// and a second damaged file is kept beside the first.
TEST_F(ProfileTest, CutShortFileTellsWhichPlayersWereRestored)
{
    auto writer = core::adopt<CProfileManager>(makeManager(kProfileKey));
    for (const char16_t* name : {u"Anna", u"Bert"})
    {
        writer->addProfile(stringw(name));
        CProfile* player = writer->findProfile(stringw(name));
        // Twenty levels give each player a long run of entries, so that a cut can fall well inside
        // it.
        for (int level = 1; level <= 20; ++level)
            player->setInt(stringc("Level") + stringc(level), 1);
        player->setInt("achiv_food_count", 700);
    }
    ASSERT_TRUE(writer->setActiveProfile(stringw(u"Bert")));
    ASSERT_TRUE(writer->saveUserProfiles());
    const std::string plain = userDocument(writer.get());
    writer.reset();
    const std::string whole = readBytes("user/profile.dat");

    // The byte offsets of the enciphered file are those of the plain text.
    auto utf16 = [](const std::string& text) {
        // Widens ASCII text to UTF-16 with the low byte first, as the document stores it: "A"
        // becomes the bytes 0x41 and 0x00.
        std::string wide;
        for (char c : text)
            wide += std::string{c, '\0'};
        return wide;
    };
    const size_t bert = plain.find(utf16("Name=\"Bert\""));
    ASSERT_NE(bert, std::string::npos);
    // The search starts at Bert because Anna has a Level12 as well. Values are written in the
    // order of their names, so Level1, Level10 and Level11 stand before the cut.
    const size_t cut = plain.find(utf16("Level12"), bert);
    ASSERT_NE(cut, std::string::npos);
    // The cut also removes the trailer, so the last four bytes left are enciphered text and cannot
    // serve as a checksum.
    writeBytes("user/profile.dat", whole.substr(0, cut));

    auto reader = core::adopt<CProfileManager>(makeManager(kProfileKey));
    EXPECT_FALSE(reader->loadUserProfiles());
    EXPECT_EQ(reader->getUserFileState(), CProfileManager::FILE_DAMAGED);
    // One player is listed as whole and one as partly read; together they are the players the file
    // gave back.
    ASSERT_EQ(reader->getPlayersRestoredWhole().size(), 1u);
    EXPECT_EQ(reader->getPlayersRestoredWhole()[0], stringw(u"Anna"));
    ASSERT_EQ(reader->getPlayersRestoredInPart().size(), 1u);
    EXPECT_EQ(reader->getPlayersRestoredInPart()[0], stringw(u"Bert"));
    CProfile* anna = reader->findProfile(stringw(u"Anna"));
    CProfile* bert2 = reader->findProfile(stringw(u"Bert"));
    ASSERT_TRUE(anna && bert2);
    // In name order Level20 and the count come after the place where Bert is cut, so finding both
    // shows that Anna's entries were read to their end.
    EXPECT_EQ(anna->getInt("Level20"), 1);
    EXPECT_EQ(anna->getInt("achiv_food_count"), 700);
    EXPECT_EQ(bert2->getInt("Level11"), 1) << "read up to the cut";
    EXPECT_FALSE(bert2->contains("Level12")) << "lost at the cut";
    EXPECT_FALSE(reader->isUserFileLeftAlone()) << "kept aside: the players can be saved";
    EXPECT_EQ(readBytes("user/profile.dat.bad"), whole.substr(0, cut));

    // Saved again and again (the game saves at every start): the kept copy stays.
    ASSERT_TRUE(reader->saveUserProfiles());
    ASSERT_TRUE(reader->saveUserProfiles());
    EXPECT_EQ(readBytes("user/profile.dat.bad"), whole.substr(0, cut));
    // The state at load is held apart from later events: the saves since then do not replace what
    // was found at the start.
    EXPECT_EQ(reader->getUserFileStateAtLoad(), CProfileManager::FILE_DAMAGED) << "what the start found stays known";
    reader.reset();
    auto again = core::adopt<CProfileManager>(makeManager(kProfileKey));
    EXPECT_TRUE(again->loadUserProfiles());
    EXPECT_EQ(again->getUserFileState(), CProfileManager::FILE_VALID);
    EXPECT_TRUE(again->getPlayersRestoredWhole().empty()) << "only a damaged file's players are listed";
    again.reset();

    // This cut falls directly before Bert's name. A player whose name was lost is not listed at
    // all, so the list of partly read players stays empty.
    writeBytes("user/profile.dat", whole.substr(0, bert));
    auto second = core::adopt<CProfileManager>(makeManager(kProfileKey));
    EXPECT_FALSE(second->loadUserProfiles());
    EXPECT_EQ(second->getPlayersRestoredWhole().size(), 1u);
    EXPECT_TRUE(second->getPlayersRestoredInPart().empty());
    // The first kept copy must be untouched by the second damage, which goes to the next free
    // name.
    EXPECT_EQ(readBytes("user/profile.dat.bad"), whole.substr(0, cut));
    EXPECT_EQ(readBytes("user/profile.dat.bad.2"), whole.substr(0, bert));
}

// Wherever a file is cut, the load says it was damaged (never a silent
// partial read), keeps the cut file, and lists only players it read.
TEST_F(ProfileTest, EveryCutOfAFileIsReportedAsDamage)
{
    auto writer = core::adopt<CProfileManager>(makeManager(kProfileKey));
    for (const char16_t* name : {u"Anna", u"Bert", u"Cleo"})
    {
        writer->addProfile(stringw(name));
        for (int level = 1; level <= 20; ++level)
            writer->findProfile(stringw(name))->setInt(stringc("Level") + stringc(level), 2);
        // This name sorts behind all the levels, so its value can only be there if the player was
        // read to the end.
        writer->findProfile(stringw(name))->setInt("achiv_war_count", 90);
    }
    ASSERT_TRUE(writer->saveUserProfiles());
    writer.reset();
    const std::string whole = readBytes("user/profile.dat");
    for (int i = 1; i <= 10; ++i)
    {
        // Cuts at one to ten elevenths of the size. For 1100 bytes that is 100, 200 and so on up
        // to 1000, so neither an empty nor a complete file occurs.
        const size_t cut = whole.size() * static_cast<size_t>(i) / 11;
        SCOPED_TRACE(cut);
        // Frees the name for this round's copy; otherwise it would be kept under a numbered name.
        // In the first round there is nothing to remove, which is no error.
        std::filesystem::remove(path("user/profile.dat.bad"));
        writeBytes("user/profile.dat", whole.substr(0, cut));
        auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
        EXPECT_FALSE(manager->loadUserProfiles());
        EXPECT_EQ(manager->getUserFileStateAtLoad(), CProfileManager::FILE_DAMAGED);
        EXPECT_EQ(readBytes("user/profile.dat.bad"), whole.substr(0, cut));
        // Each player in memory stands in exactly one of the two lists, so the numbers must add
        // up.
        EXPECT_EQ(manager->getPlayersRestoredWhole().size() + manager->getPlayersRestoredInPart().size(),
                  manager->getProfileCount());
        EXPECT_LE(manager->getPlayersRestoredInPart().size(), 1u) << "only the player at the cut is read in part";
        // Each name listed as whole must lead to a player that really has its last value.
        for (u32 p = 0; p < manager->getPlayersRestoredWhole().size(); ++p)
            EXPECT_EQ(manager->findProfile(manager->getPlayersRestoredWhole()[p])->getInt("achiv_war_count"), 90);
    }
}

// A save the disk refuses is owed: the manager says so until a later save
// (of any change, or the retry at exit) gets it onto the disk.  A file that
// is left alone owes nothing: its players live in memory by design.
TEST_F(ProfileTest, ARefusedSaveIsOwedUntilASaveSucceeds)
{
    auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
    manager->addProfile(stringw(u"Anna"));
    ASSERT_TRUE(manager->saveUserProfiles());
    EXPECT_FALSE(manager->hasUnsavedChanges());
    const std::string old = readBytes("user/profile.dat");

    // These values make the next document larger than the old file, whose size becomes the limit
    // below.
    for (int i = 0; i < 100; ++i)
        manager->getProfile(0)->setInt(stringc("Value") + stringc(i), i);
    // By default this signal ends a process that writes past its file-size limit. Ignored, it lets
    // the write fail with an error the manager can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = static_cast<rlim_t>(old.size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = manager->saveUserProfiles();
    const bool retried = manager->saveUnsavedProfiles();
    // The limit is lifted before the first check, since it holds for each file the process writes,
    // and a failed check has to be reported too.
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(retried);
    // Both the save and the retry failed, so the change is still owed, and the old file must be
    // exactly as before.
    EXPECT_TRUE(manager->hasUnsavedChanges());
    EXPECT_FALSE(manager->isUserFileLeftAlone());
    EXPECT_EQ(readBytes("user/profile.dat"), old);

    // The retry needs no new change: the manager remembers that a save is outstanding.
    EXPECT_TRUE(manager->saveUnsavedProfiles());
    EXPECT_FALSE(manager->hasUnsavedChanges());
    manager.reset();
    auto reader = core::adopt<CProfileManager>(makeManager(kProfileKey));
    ASSERT_TRUE(reader->loadUserProfiles());
    ASSERT_EQ(reader->getProfileCount(), 1u);
    // The last of the hundred values shows that the retried save is complete.
    EXPECT_EQ(reader->getProfile(0)->getInt("Value99"), 99);
    reader.reset();

    std::filesystem::remove(path("user/profile.dat"));
    // A folder under the file's name can never be replaced by a save, so the manager has to leave
    // it alone.
    std::filesystem::create_directory(path("user/profile.dat"));
    auto alone = core::adopt<CProfileManager>(makeManager(kProfileKey));
    alone->loadUserProfiles();
    alone->addProfile(stringw(u"Kept"));
    EXPECT_FALSE(alone->saveUserProfiles());
    EXPECT_TRUE(alone->isUserFileLeftAlone());
    // The save was refused, but by decision and not by failure, so nothing counts as owed and the
    // retry below answers true.
    EXPECT_FALSE(alone->hasUnsavedChanges());
    EXPECT_TRUE(alone->saveUnsavedProfiles()) << "nothing to write again";
    EXPECT_TRUE(std::filesystem::is_directory(path("user/profile.dat")));
}

// A profile file that is a symbolic link to a save kept elsewhere stays a
// link: the save is written through it, and a damaged save is kept aside
// beside itself.
TEST_F(ProfileTest, AProfileFileThatIsALinkIsWrittenThroughIt)
{
    std::filesystem::create_directories(path("synced"));
    auto writer = core::adopt<CProfileManager>(makeManager(kProfileKey));
    writer->addProfile(stringw(u"Anna"));
    ASSERT_TRUE(writer->saveUserProfiles());
    writer.reset();
    std::filesystem::rename(path("user/profile.dat"), path("synced/save.dat"));
    // A relative target is resolved from the folder of the link, here "user", which is why it
    // begins with "..".
    std::filesystem::create_symlink("../synced/save.dat", path("user/profile.dat"));

    auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
    ASSERT_TRUE(manager->loadUserProfiles());
    ASSERT_EQ(manager->getProfileCount(), 1u);
    manager->addProfile(stringw(u"Bert"));
    ASSERT_TRUE(manager->saveUserProfiles());
    // Renaming a finished temporary file over the link would have replaced the link itself, so the
    // manager must follow it to the target first.
    EXPECT_TRUE(std::filesystem::is_symlink(path("user/profile.dat")));
    manager.reset();
    auto reader = core::adopt<CProfileManager>(makeManager(kProfileKey));
    ASSERT_TRUE(reader->loadUserProfiles());
    EXPECT_EQ(reader->getProfileCount(), 2u) << "the save behind the link holds the new player";
    reader.reset();

    std::string damaged = readBytes("synced/save.dat");
    // Half the bytes are gone, and with them the trailer.
    damaged.resize(damaged.size() / 2);
    writeBytes("synced/save.dat", damaged);
    auto restorer = core::adopt<CProfileManager>(makeManager(kProfileKey));
    EXPECT_FALSE(restorer->loadUserProfiles());
    // The copy lies next to the real file in "synced", not next to the link in "user".
    EXPECT_EQ(readBytes("synced/save.dat.bad"), damaged);
    EXPECT_NE(std::string(core::wideToUtf8(restorer->getUserFileKeptAside()).c_str()).find("save.dat.bad"),
              std::string::npos);
    // The target was moved aside, so the link points at nothing for the moment; it has to stay for
    // the next save to find its way.
    EXPECT_TRUE(std::filesystem::is_symlink(path("user/profile.dat")));
    // Saving through the link creates the target anew.
    ASSERT_TRUE(restorer->saveUserProfiles());
    EXPECT_TRUE(std::filesystem::is_symlink(path("user/profile.dat")));
    EXPECT_TRUE(std::filesystem::is_regular_file(path("synced/save.dat")));
    EXPECT_EQ(readBytes("synced/save.dat.bad"), damaged);
}

TEST_F(ProfileTest, ShortFilesReadAsEmpty)
{
    // Lengths of 0, 1 and 3 bytes, all below the four bytes of a trailer, so there is no text left
    // to decipher.
    for (const std::string& bytes : {std::string(), std::string("\xFF"), std::string("\xFF\xFE\x3C")})
    {
        SCOPED_TRACE(bytes.size());
        writeBytes("user/profile.dat", bytes);
        auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
        manager->loadUserProfiles();
        EXPECT_FALSE(manager->isLastReadValid());
        EXPECT_EQ(manager->getProfileCount(), 0u);
        EXPECT_EQ(manager->getUserFileState(), CProfileManager::FILE_DAMAGED);
        manager.reset();
        // Each length needs the same free name for its kept copy.
        std::filesystem::remove(path("user/profile.dat.bad"));
    }
}

TEST_F(ProfileTest, FailedSaveLeavesTheOldFile)
{
    auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
    manager->addProfile(stringw(u"Anna"));
    ASSERT_TRUE(manager->saveUserProfiles());
    // The reference for each failed save below: whatever goes wrong, the file must still hold
    // these bytes.
    const std::string old = readBytes("user/profile.dat");

    for (int i = 0; i < 100; ++i)
        manager->getProfile(0)->setInt(stringc("Value") + stringc(i), i);
    // As in the test of the owed save: the signal is ignored and the soft limit is set to the old
    // size, so that the larger document is refused while being written.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    small.rlim_cur = static_cast<rlim_t>(old.size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = manager->saveUserProfiles();
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_FALSE(saved);
    // The limit gives a different system error than a full disk, but the manager puts both under
    // the same problem; the text still carries the system's own words.
    EXPECT_EQ(manager->getUserFileSaveProblem(), CProfileManager::SAVE_DISK_FULL) << "as a full disk refuses it";
    EXPECT_EQ(manager->getUserFileSaveText(), stringw(u"File too large"));
    EXPECT_EQ(readBytes("user/profile.dat"), old);
    // Counts the files by hand, so that a leftover is noticed whatever its name.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path("user")))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";

    // A folder that cannot be written (permissions do not stop root, whom
    // the file-size limit above stands in for).
    if (geteuid() != 0)
    {
        // The folder can be listed and entered but takes no new files. A save that works through a
        // temporary file cannot even begin.
        std::filesystem::permissions(path("user"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(manager->saveUserProfiles());
        // Full rights come back before anything else runs, since TearDown must be able to empty
        // the folder.
        std::filesystem::permissions(path("user"), std::filesystem::perms::owner_all);
        EXPECT_EQ(readBytes("user/profile.dat"), old);
    }

    // A folder that is not there: nothing is written anywhere, and the
    // problem is named; a save that succeeds clears it.
    fileSystem->setUserDataDirectory(wpath("user/missing/folder"));
    EXPECT_FALSE(manager->saveUserProfiles());
    EXPECT_EQ(manager->getUserFileSaveProblem(), CProfileManager::SAVE_NO_FOLDER);
    EXPECT_FALSE(std::filesystem::exists(path("user/missing")));
    EXPECT_EQ(manager->getUserProfileFolder(), wpath("user/missing/folder"));
    fileSystem->setUserDataDirectory(wpath("user"));
    EXPECT_TRUE(manager->saveUserProfiles());
    EXPECT_EQ(manager->getUserFileSaveProblem(), CProfileManager::SAVE_PROBLEM_NONE);
}

// A save folder the user may not make (a home without write rights) says
// so, not "no folder".  Root writes anywhere: as root the save runs in a
// child process as the user "nobody".
TEST_F(ProfileTest, ASaveFolderTheUserMayNotMakeIsNamedAsSuch)
{
    std::filesystem::create_directories(path("locked"));
    // Others may list and enter the folder but not write in it. Its owner may write, so a run as
    // an ordinary user takes the skip below; only a run started as root gets to the real check.
    std::filesystem::permissions(path("locked"), std::filesystem::perms::owner_all |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_read |
                                                     std::filesystem::perms::others_exec);
    fileSystem->setUserDataDirectory(wpath("locked/saves"));
    constexpr uid_t kNobody = 65534;
    // Empties the output buffers first. The child would otherwise inherit a copy of the pending
    // text and might print it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports by number: 0 is the expected outcome, 10 and 11 are failures to prepare
    // it, 20 and 21 mean that the folder does not suit the test, and 12 and 13 are wrong answers
    // from the manager.
    if (child == 0)
    {
        if (!std::freopen("/dev/null", "w", stdout))
            _exit(10);
        // The group has to change first, because after setuid the process no longer has the right
        // to change it.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(11);
        if (access(path("locked").c_str(), X_OK) != 0)
            _exit(20);
        if (access(path("locked").c_str(), W_OK) == 0)
            _exit(21);
        auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
        manager->addProfile(stringw(u"Anna"));
        if (manager->saveUserProfiles())
            _exit(12);
        // _exit leaves at once. A normal return would run the rest of the test and TearDown in the
        // child and delete the parent's folder.
        _exit(manager->getUserFileSaveProblem() == CProfileManager::SAVE_NO_PERMISSION ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Checked before the result is judged, so that an unsuitable folder skips the test instead of
    // failing it.
    if (WEXITSTATUS(status) == 20 || WEXITSTATUS(status) == 21)
        GTEST_SKIP() << "the test folder does not let the user \"nobody\" in, or lets him write";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Seen from the parent: the refused save must not have left the folder behind.
    EXPECT_FALSE(std::filesystem::exists(path("locked/saves")));
}

TEST_F(ProfileTest, SaveOverAFileSizeLimitFailsWithItsReason)
{
    auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
    manager->addProfile(stringw(u"Anna"));
    ASSERT_TRUE(manager->saveUserProfiles());
    const std::string old = readBytes("user/profile.dat");
    // Enlarges the document in the parent, so the child inherits a manager with the changes still
    // to be saved.
    for (int i = 0; i < 100; ++i)
        manager->getProfile(0)->setInt(stringc("Value") + stringc(i), i);

    // A child process with the system's default for SIGXFSZ (which ends the
    // process) and a file-size limit below the new file's size.
    const std::string console = path("child-console.txt");
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Another test in the same process may have set the signal to be ignored, and a child
        // inherits that; the default has to be set again for this test to mean anything.
        std::signal(SIGXFSZ, SIG_DFL);
        // The log goes to a file, because the parent cannot see the child's memory but can read
        // this afterwards.
        if (!std::freopen(console.c_str(), "w", stdout))
            _exit(3);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        // The limit holds for the console file as well, so the log of the failed save must stay
        // shorter than the old profile file.
        small.rlim_cur = static_cast<rlim_t>(old.size());
        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
            _exit(4);
        const bool saved = manager->saveUserProfiles();
        // _exit does not flush standard output, so without this the log could be lost.
        std::fflush(stdout);
        _exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by SIGXFSZ would show that the save does not guard itself against the signal;
    // a return of false is what the game can handle.
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save answers false";

    const std::string said = readBytes("child-console.txt");
    // The line is checked in two pieces because the path of the test folder stands between them.
    EXPECT_NE(said.find("ERR: Saving user profile to "), std::string::npos) << said;
    EXPECT_NE(said.find(": fail (write failed: File too large)"), std::string::npos) << said;
    EXPECT_EQ(readBytes("user/profile.dat"), old);
    // A failed save must also remove the temporary file it had begun.
    for (const auto& entry : std::filesystem::directory_iterator(path("user")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A leftover is recognised by "profile.dat.tmp-" followed by exactly six letters or digits, and it
// must be a regular file that nobody has locked. The kept names each break one of these rules:
// five or seven characters, a hyphen among them, another beginning, or a folder.
TEST_F(ProfileTest, UnfinishedSavesAreRemovedAtStartAndNothingElse)
{
    auto writer = core::adopt<CProfileManager>(makeManager(kProfileKey));
    writer->addProfile(stringw(u"Anna"));
    ASSERT_TRUE(writer->saveUserProfiles());
    ASSERT_TRUE(writer->saveSharedProfile());
    writer.reset();

    // Left by saves killed in flight, an hour or a moment ago: removed.
    const char* const stale[] = {"user/profile.dat.tmp-Ab12Cd", "user/profile.dat.tmp-000000",
                                 "shared/profile.dat.tmp-zZ9yX8"};
    const char* const justLeft = "user/profile.dat.tmp-Kill99";
    // Not ours or not a file: kept.
    const char* const kept[] = {"user/profile.dat.tmp-Ab12C",  "user/profile.dat.tmp-Ab12Cd1",
                                "user/profile.dat.tmp-Ab-2Cd", "user/other.dat.tmp-Ab12Cd",
                                "user/profile.dat.bad",        "user/notes.txt",
                                "user/xprofile.dat.tmp-Ab12Cd", "user/profile.dat.tmp-Folder/inside"};
    // All get the same old time, so the kept ones are kept for what they are and not because they
    // look recent.
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : stale)
        writeBytes(name, "partial");
    for (const char* name : kept)
        writeBytes(name, "someone else's");
    for (const char* name : stale)
        std::filesystem::last_write_time(path(name), anHourAgo);
    for (const char* name : kept)
        std::filesystem::last_write_time(path(name), anHourAgo);
    // The folder's own time is set too, since creating the file inside has just renewed it.
    std::filesystem::last_write_time(path("user/profile.dat.tmp-Folder"), anHourAgo);
    writeBytes(justLeft, "partial");
    // A save in flight in another process holds its file locked: kept.
    writeBytes("user/profile.dat.tmp-New123", "being written now");
    // The lock belongs to this opening of the file. The manager opens the file for itself and so
    // meets the lock as if another process held it, although both run in one process.
    const int inFlight = open(path("user/profile.dat.tmp-New123").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(inFlight, 0);
    ASSERT_EQ(flock(inFlight, LOCK_EX), 0);

    auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
    EXPECT_TRUE(manager->loadProfiles());
    // Closing gives the lock up, so it must come after the load.
    close(inFlight);
    EXPECT_EQ(manager->getProfileCount(), 1u);
    for (const char* name : stale)
        EXPECT_FALSE(std::filesystem::exists(path(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(path(justLeft))) << "no need to wait before removing it";
    for (const char* name : kept)
        EXPECT_EQ(readBytes(name), "someone else's") << name;
    EXPECT_TRUE(std::filesystem::exists(path("user/profile.dat.tmp-New123")));
    // The real files lie beside the leftovers and must come through the tidying unharmed.
    EXPECT_TRUE(std::filesystem::exists(path("user/profile.dat")));
    EXPECT_TRUE(std::filesystem::exists(path("shared/profile.dat")));
}

// A pipe or a device named "profile.dat" is no profile: the start does not
// wait on it.  Should the load hang anyway, a writer releases it so that the
// test ends and fails.
TEST_F(ProfileTest, NonRegularProfileFilesDoNotHoldTheStart)
{
    // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody
    // does here; a load that simply opened the file would hang.
    ASSERT_EQ(mkfifo(path("user/profile.dat").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path("shared/profile.dat").c_str(), 0600), 0);
    auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
    // Two signals from the loader: this one says that the load has returned, the other hands over
    // the thread's id, which is needed before the clock can be made.
    std::promise<void> loaded;
    std::future<void> done = loaded.get_future();
    std::promise<int> started;
    std::future<int> loaderThread = started.get_future();
    std::thread loader([&] {
        // The kernel's id of the thread rather than the C++ one, given to the progress clock
        // below.
        started.set_value(static_cast<int>(gettid()));
        manager->loadProfiles();
        loaded.set_value();
    });
    // 60 s of the loader's progress (see CProgressClock): a load held up by
    // a busy machine is not taken for one that waits on a pipe.
    const ketra::test::CProgressClock clock(loaderThread.get());
    // Ends as soon as the load is done, or when the clock has counted 60 seconds for that thread.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready && clock.seconds() < 60)
    {
    }
    // Noted before the loop below, because that loop releases a hanging load and would make it
    // look finished.
    const bool finished = done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    // Opening for writing without waiting fails while no reader is there. If the loader does wait
    // on a pipe, the open succeeds, and closing again gives the reader its end of file. The loop
    // runs on because the loader may go from the first pipe to the second.
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        for (const char* name : {"user/profile.dat", "shared/profile.dat"})
            if (const int fd = open(path(name).c_str(), O_WRONLY | O_NONBLOCK); fd >= 0)
                close(fd);
    // The thread is joined before the check that can leave the test, since destroying a running
    // std::thread ends the program.
    loader.join();
    ASSERT_TRUE(finished) << "the load waited on a pipe";
    EXPECT_EQ(manager->getProfileCount(), 0u);
    EXPECT_NE(manager->getUserFileState(), CProfileManager::FILE_VALID);
}

// A profile file the player's user may not read is no missing file: it is
// reported and no save replaces it.  Root reads any file whatever its mode,
// so as root the game runs in a child process as the user "nobody".
TEST_F(ProfileTest, AFileTheUserMayNotReadIsNeverWrittenOver)
{
    auto writer = core::adopt<CProfileManager>(makeManager(kProfileKey));
    writer->addProfile(stringw(u"Anna"));
    ASSERT_TRUE(writer->saveUserProfiles());
    writer.reset();
    // Read while the file is still readable, for the comparison at the end.
    const std::string saved = readBytes("user/profile.dat");
    // Takes away all rights, the owner's included.
    std::filesystem::permissions(path("user/profile.dat"), std::filesystem::perms::none);
    constexpr uid_t kNobody = 65534;
    const bool asRoot = geteuid() == 0;
    if (asRoot)
    {
        // The child's user must own the folders and the file, otherwise the save could fail for
        // lack of rights in the folder. As it is, the user could replace the file, and only the
        // manager's own decision prevents it.
        for (const char* name : {"user", "user/profile.dat", "shared"})
            ASSERT_EQ(chown(path(name).c_str(), kNobody, kNobody), 0) << name;
    }

    const std::string console = path("child-console.txt");
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Exit codes again: 10 and 11 for the preparation, 20 for a folder out of reach, 12 for a
        // wrong account of the file, and 13 for a save that went through.
        if (!std::freopen(console.c_str(), "w", stdout))
            _exit(10);
        if (asRoot && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(11);
        if (access(path("user").c_str(), X_OK) != 0)
            _exit(20);
        auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
        manager->loadProfiles();
        // The state, the reason and the system's text must all agree, as each is asked for
        // separately.
        if (manager->getUserFileState() != CProfileManager::FILE_UNREADABLE ||
            manager->getUserFileUnreadableReason() != CProfileManager::UNREADABLE_NO_PERMISSION ||
            manager->getUserFileUnreadableText() != stringw(u"Permission denied"))
            _exit(12);
        // Gives the save something to write, so that its refusal is not for want of changes.
        manager->addProfile(stringw(u"New"));
        if (manager->saveUserProfiles())
            _exit(13);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Read before the status is judged, so that the child's log appears in the failure messages.
    const std::string said = readBytes("child-console.txt");
    ASSERT_TRUE(WIFEXITED(status)) << said;
    if (WEXITSTATUS(status) == 20)
        GTEST_SKIP() << "the user \"nobody\" cannot reach the test folder";
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;

    EXPECT_NE(said.find("ERR: Profile file "), std::string::npos) << said;
    EXPECT_NE(said.find("profile.dat cannot be read (Permission denied); it is left as it is and nothing will be "
                        "saved over it."),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(": fail (the file there cannot be read and is kept as it is)"), std::string::npos) << said;
    // A replaced file would have come with other rights, so the unchanged mode also speaks for the
    // old file.
    EXPECT_EQ(std::filesystem::status(path("user/profile.dat")).permissions(), std::filesystem::perms::none);
    // Only now may the owner read the file again, which a run as an ordinary user needs for the
    // comparison.
    std::filesystem::permissions(path("user/profile.dat"), std::filesystem::perms::owner_read);
    EXPECT_EQ(readBytes("user/profile.dat"), saved);
}

// Whatever is there under the name and is no regular file stays as it is.
TEST_F(ProfileTest, ThingsThatAreNoFilesAreNeverWrittenOver)
{
    // Each case brings a function that puts the thing in place, the file type that must still be
    // there afterwards, and the reason the manager must give.
    struct SCase
    {
        const char* what;
        std::function<void(const std::string&)> make;
        std::filesystem::file_type type;
        CProfileManager::EUnreadableReason reason;
    };
    const SCase cases[] = {
        {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         std::filesystem::file_type::fifo, CProfileManager::UNREADABLE_NOT_A_FILE},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         std::filesystem::file_type::directory, CProfileManager::UNREADABLE_FOLDER},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, be it a pipe or a folder; a profile name that does not
        // exist is no error.
        std::filesystem::remove_all(path("user/profile.dat"));
        c.make(path("user/profile.dat"));
        auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
        testing::internal::CaptureStdout();
        // Load and save both run under one capture, so the log of either may hold the expected
        // line. The results are checked after the capture has ended.
        manager->loadUserProfiles();
        manager->addProfile(stringw(u"New"));
        const bool saved = manager->saveUserProfiles();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(saved);
        EXPECT_EQ(manager->getUserFileState(), CProfileManager::FILE_UNREADABLE);
        EXPECT_EQ(manager->getUserFileUnreadableReason(), c.reason);
        EXPECT_TRUE(manager->isUserFileLeftAlone());
        EXPECT_NE(said.find("profile.dat cannot be read (it is"), std::string::npos) << said;
        // Asks for the type of the entry itself, so a regular file put in its place would be
        // noticed.
        EXPECT_EQ(std::filesystem::symlink_status(path("user/profile.dat")).type(), c.type);
    }
}

// A profile file that holds nothing is said in one line each: the game
// starts without players, and the log tells why.
TEST_F(ProfileTest, ProfileFilesThatHoldNothingAreReported)
{
    // Besides the state, each case fixes how the log line begins and whether a later save may go
    // through.
    struct SCase
    {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* line;
        CProfileManager::EFileState state;
        bool saves;
    };
    // The three links differ in where they lead. An endless device cannot be read as a file. A
    // target absent from an existing folder counts as no file, and a save may create it. A target
    // whose folder is absent is left alone, because writing there cannot work.
    const SCase cases[] = {
        {"a link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "ERR: Profile file ", CProfileManager::FILE_UNREADABLE, false},
        {"a link to nothing", [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); },
         "WRN: Profile file links to a file that is not there, read as none: ", CProfileManager::FILE_MISSING,
         true},
        // A save on a drive that is not mounted: the link is its way there.
        {"a link into a folder that is not there",
         [](const std::string& p) { std::filesystem::create_symlink("/nonexistent-drive/saves/profile.dat", p); },
         "ERR: Profile file ", CProfileManager::FILE_UNREADABLE, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Rebuilds the folder, since the second case's save leaves a real file behind the link.
        std::filesystem::remove_all(path("user"));
        std::filesystem::create_directories(path("user"));
        c.make(path("user/profile.dat"));
        auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
        testing::internal::CaptureStdout();
        manager->loadUserProfiles();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(manager->getProfileCount(), 0u);
        EXPECT_EQ(manager->getUserFileState(), c.state);
        // One line break means one line: the player's log names the cause once, without further
        // messages.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // Position 0, not merely found: the line must begin with this text.
        EXPECT_EQ(said.find(c.line), 0u) << said;
        EXPECT_NE(said.find("profile.dat"), std::string::npos) << said;
        testing::internal::CaptureStdout();
        EXPECT_EQ(manager->saveUserProfiles(), c.saves);
        // Only keeps the save's log out of the test output; the text is not needed.
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(manager->hasUnsavedChanges()) << "a file left alone owes nothing";
    }
    // The unreachable link's target is what the player is told.
    auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
    testing::internal::CaptureStdout();
    manager->loadUserProfiles();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(manager->getUserFileUnreadableReason(), CProfileManager::UNREADABLE_LINK_NOWHERE);
    EXPECT_EQ(manager->getUserFileUnreadableText(), stringw(u"/nonexistent-drive/saves/profile.dat"));
    EXPECT_TRUE(manager->isUserFileLeftAlone());
    EXPECT_TRUE(std::filesystem::is_symlink(path("user/profile.dat")));
}

// Saves never write an empty file: an empty one lost what saves held,
// whatever lies beside it, and it is kept aside (beside the earlier copies,
// which stay as they were) and reported as damage.  Alike for the players'
// file and the shared one.
TEST_F(ProfileTest, AnEmptyFileIsKeptAsideAndReported)
{
    // Pairs the empty file with one neighbour, to see whether the manager takes that neighbour for
    // a trace of earlier saves.
    struct SCase
    {
        const char* what;
        const char* beside; // a file made beside "profile.dat", or null
        bool told;
        const char* keptAs; // where the empty file goes when told
    };
    // Only a kept copy or an unfinished save counts as a trace. "profile.datx" shares the
    // beginning of the name and must not count. Where ".bad" is already taken, the empty file goes
    // to ".bad.2".
    const SCase cases[] = {
        {"nothing beside it", nullptr, false, "profile.dat.bad"},
        {"a file of another name", "notes.txt", false, "profile.dat.bad"},
        {"a name that only starts alike", "profile.datx", false, "profile.dat.bad"},
        {"a kept copy of an earlier damage", "profile.dat.bad", true, "profile.dat.bad.2"},
        {"an unfinished save", "profile.dat.tmp-Ab12Cd", true, "profile.dat.bad"},
    };
    // Both folders go through all five cases, and the flag `user` below picks the matching half of
    // the manager's functions.
    for (const char* folder : {"user", "shared"})
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(std::string(folder) + ": " + c.what);
            const std::string base = std::string(folder) + "/";
            std::filesystem::remove_all(path(folder));
            std::filesystem::create_directories(path(folder));
            writeBytes(base + "profile.dat", "");
            if (c.beside)
                writeBytes(base + c.beside, "earlier");
            const bool user = std::string(folder) == "user";
            auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
            testing::internal::CaptureStdout();
            const bool loaded = user ? manager->loadUserProfiles() : manager->loadSharedProfile();
            const std::string said = testing::internal::GetCapturedStdout();
            EXPECT_FALSE(loaded);
            const CProfileManager::EFileState state =
                user ? manager->getUserFileStateAtLoad() : manager->getSharedFileStateAtLoad();
            // An empty file is put under damage, with a separate flag that tells it from a file
            // with broken content.
            EXPECT_EQ(state, CProfileManager::FILE_DAMAGED);
            EXPECT_TRUE(user ? manager->wasUserFileEmptyAtLoad() : manager->wasSharedFileEmptyAtLoad());
            EXPECT_NE(said.find("ERR: Profile file is empty"), std::string::npos) << said;
            // `told`: the line says that earlier saves lie beside it.
            EXPECT_EQ(said.find("earlier saves lie beside it") != std::string::npos, c.told) << said;
            const stringw kept = user ? manager->getUserFileKeptAside() : manager->getSharedFileKeptAside();
            EXPECT_EQ(kept, wpath(base + c.keptAs));
            EXPECT_TRUE(std::filesystem::exists(path(base + c.keptAs)));
            EXPECT_FALSE(std::filesystem::exists(path(base + "profile.dat")));
            // Nothing was in the file, so no settings can have come back from it.
            EXPECT_EQ(user ? manager->getUserProfileRestored() : manager->getGlobalProfileRestored(),
                      CProfileManager::RESTORED_NOTHING);
            // The unfinished save is left out of this check, since a load clears such files away,
            // as the test of unfinished saves shows.
            if (c.beside && std::string(c.beside).find(".tmp-") == std::string::npos)
            {
                EXPECT_EQ(readBytes(base + c.beside), "earlier");
            }

            // The next save writes a new file beside the kept one.
            manager->addProfile(stringw(u"Anna"));
            testing::internal::CaptureStdout();
            EXPECT_TRUE(user ? manager->saveUserProfiles() : manager->saveSharedProfile());
            testing::internal::GetCapturedStdout();
            // The new file must have content, because an empty one would be reported as damage at
            // the next start.
            EXPECT_GT(std::filesystem::file_size(path(base + "profile.dat")), 0u);
            EXPECT_TRUE(std::filesystem::exists(path(base + c.keptAs)));
        }
}

// A damaged file says how much of its fixed profile it gave back: the
// settings all players of the user share ("CommonProfile"), and the profile
// of the shared folder's file, each whole, in part (cut inside it) or not
// at all (cut before it).  The shared file is kept aside like the players'
// one, and its saves never replace the kept copy.
TEST_F(ProfileTest, ADamagedFileSaysWhatItGaveBackOfTheSharedSettings)
{
    auto writer = core::adopt<CProfileManager>(makeManager(kProfileKey));
    for (int i = 0; i < 12; ++i)
    {
        // Two digits: the values stand in the order of their names.
        const stringc number = stringc(i < 10 ? "0" : "") + stringc(i);
        // Twelve values on each side, so a cut at number 06 leaves a clear part before it and a
        // clear part behind it.
        writer->getUserGlobalProfile()->setInt(stringc("Common") + number, i);
        writer->getGlobalProfile()->setInt(stringc("Global") + number, i);
    }
    writer->addProfile(stringw(u"Anna"));
    ASSERT_TRUE(writer->saveUserProfiles());
    ASSERT_TRUE(writer->saveSharedProfile());
    const std::string plainUser = userDocument(writer.get());
    std::string plainShared;
    {
        // The shared document has no helper of its own, so it is written to memory here in the way
        // userDocument does it for the players' file.
        auto memory = core::adopt(new CVirtualFile(stringw(u"doc"), 4096));
        ASSERT_TRUE(writer->writeSharedDocument(memory.get()));
        plainShared.resize(static_cast<size_t>(memory->getSize()));
        memory->seek(0);
        memory->read(plainShared.data(), static_cast<u32>(plainShared.size()));
    }
    writer.reset();
    const std::string user = readBytes("user/profile.dat");
    const std::string shared = readBytes("shared/profile.dat");
    // The enciphered file cut where the plain text holds `text` (at its "<"
    // with `back` 2).
    auto cutAt = [](const std::string& file, const std::string& plain, const std::string& text, size_t back = 0) {
        // Searches the plain text in its two-byte form and cuts the enciphered file at the same
        // offset. The step back of 2 bytes is one character, so the element's "<" goes as well. A
        // text that is not found records a failure and gives an empty file.
        std::string wide;
        for (char c : text)
            wide += std::string{c, '\0'};
        const size_t at = plain.find(wide);
        EXPECT_NE(at, std::string::npos) << text;
        return file.substr(0, at == std::string::npos ? 0 : at - back);
    };

    // sharedFile picks which of the two files is cut; the other is then written whole.
    struct SCase
    {
        const char* what;
        bool sharedFile;
        std::string bytes;
        CProfileManager::ERestored restored;
        const char* lastValue; // read when restored at all
    };
    // Cutting at "Common06" leaves 00 to 05, so Common05 is the last value to expect. A cut at
    // "Anna" lies behind the common settings, so these are whole although the file as a whole is
    // damaged.
    const SCase cases[] = {
        {"players' file cut before its shared settings", false, cutAt(user, plainUser, "CommonProfile", 2),
         CProfileManager::RESTORED_NOTHING, nullptr},
        {"players' file cut inside its shared settings", false, cutAt(user, plainUser, "Common06"),
         CProfileManager::RESTORED_IN_PART, "Common05"},
        {"players' file cut after its shared settings", false, cutAt(user, plainUser, "Anna"),
         CProfileManager::RESTORED_WHOLE, "Common11"},
        {"shared file cut before its profile", true, cutAt(shared, plainShared, "GlobalProfile", 2),
         CProfileManager::RESTORED_NOTHING, nullptr},
        {"shared file cut inside its profile", true, cutAt(shared, plainShared, "Global06"),
         CProfileManager::RESTORED_IN_PART, "Global05"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = c.sharedFile ? "shared/" : "user/";
        // The name is freed for each case, because the checks expect the first kept name and not a
        // numbered one.
        std::filesystem::remove(path(folder + "profile.dat.bad"));
        writeBytes("user/profile.dat", c.sharedFile ? user : c.bytes);
        writeBytes("shared/profile.dat", c.sharedFile ? c.bytes : shared);
        auto manager = core::adopt<CProfileManager>(makeManager(kProfileKey));
        testing::internal::CaptureStdout();
        manager->loadProfiles();
        testing::internal::GetCapturedStdout();
        // Only the file that was cut may count as damaged; trouble in one must not colour the
        // other.
        EXPECT_EQ(manager->getUserFileStateAtLoad(),
                  c.sharedFile ? CProfileManager::FILE_VALID : CProfileManager::FILE_DAMAGED);
        EXPECT_EQ(manager->getSharedFileStateAtLoad(),
                  c.sharedFile ? CProfileManager::FILE_DAMAGED : CProfileManager::FILE_VALID);
        EXPECT_EQ(manager->getUserProfileRestored(), c.sharedFile ? CProfileManager::RESTORED_WHOLE : c.restored);
        EXPECT_EQ(manager->getGlobalProfileRestored(), c.sharedFile ? c.restored : CProfileManager::RESTORED_WHOLE);
        CProfile* profile = c.sharedFile ? manager->getGlobalProfile() : manager->getUserGlobalProfile();
        if (c.lastValue)
        {
            EXPECT_TRUE(profile->contains(c.lastValue)) << c.lastValue;
        }
        // Number 11 is the last value written, so it must be lost in each case that is not whole.
        if (c.restored != CProfileManager::RESTORED_WHOLE)
        {
            EXPECT_FALSE(profile->contains(c.sharedFile ? "Global11" : "Common11"));
        }
        const stringw kept = c.sharedFile ? manager->getSharedFileKeptAside() : manager->getUserFileKeptAside();
        EXPECT_EQ(kept, wpath(folder + "profile.dat.bad"));
        EXPECT_EQ(readBytes(folder + "profile.dat.bad"), c.bytes);

        testing::internal::CaptureStdout();
        // Both files are saved, the undamaged one included, to show that neither save touches the
        // kept copy.
        EXPECT_TRUE(manager->saveUserProfiles());
        EXPECT_TRUE(manager->saveSharedProfile());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(readBytes(folder + "profile.dat.bad"), c.bytes) << "the saves leave the kept copy alone";
        EXPECT_EQ(c.sharedFile ? manager->getSharedFileStateAtLoad() : manager->getUserFileStateAtLoad(),
                  CProfileManager::FILE_DAMAGED)
            << "what the start found stays known";
    }
}

TEST_F(ProfileTest, PlayersDefaultsAndTheActivePlayer)
{
    auto manager = core::adopt<CProfileManager>(makeManager(""));
    EXPECT_TRUE(manager->addProfile(stringw(u"Anna")));
    EXPECT_FALSE(manager->addProfile(stringw(u"Anna")));
    EXPECT_TRUE(manager->addProfile(stringw(u"anna"))) << "names compare exactly";
    EXPECT_TRUE(manager->addProfile(stringw(u"Cleo")));
    EXPECT_EQ(manager->getActiveProfile(), nullptr) << "adding activates nothing";
    EXPECT_EQ(manager->getProfile(2)->getInt("Level1"), 4) << "defaults merged";
    // Compares the pointers: the player refers to the very value object the defaults hold, so
    // changing that object in place would reach each player that has not set a value of its own.
    EXPECT_EQ(manager->getProfile(2)->get("Level1"), manager->getPlayerDefaults()->get("Level1"))
        << "default values are shared, not copied";
    EXPECT_EQ(manager->getProfile(3), nullptr);
    // Three players have the indexes 0 to 2, so 3 is refused.
    EXPECT_FALSE(manager->setActiveProfile(3u));
    EXPECT_FALSE(manager->setActiveProfile(stringw(u"Nobody")));

    // Removing any player clears the active one.
    ASSERT_TRUE(manager->setActiveProfile(stringw(u"Cleo")));
    // Index 0 is Anna, not the active Cleo. The players behind move down one place, which makes
    // "anna" number 0 and Cleo number 1.
    manager->removeProfile(0);
    EXPECT_EQ(manager->getActiveProfile(), nullptr);
    EXPECT_EQ(manager->getProfile(0)->getName(), u"anna");
    // An index beyond the end is ignored, as the unchanged count shows.
    manager->removeProfile(7);
    EXPECT_EQ(manager->getProfileCount(), 2u);
    ASSERT_TRUE(manager->setActiveProfile(1u));
    // Nobody has this name, so nothing is removed and the active player stays; only a real removal
    // clears it.
    manager->removeProfileByName(stringw(u"nobody"));
    EXPECT_NE(manager->getActiveProfile(), nullptr);
    manager->removeProfileByName(stringw(u"anna"));
    EXPECT_EQ(manager->getActiveProfile(), nullptr);
    EXPECT_TRUE(manager->hasProfile(stringw(u"Cleo")));

    // Only the manager's own profiles are saved; a kept profile outlives it.
    CProfile stranger(manager.get());
    EXPECT_FALSE(manager->saveProfile(&stranger));
    EXPECT_FALSE(manager->saveProfile(manager->getPlayerDefaults()));
    // Takes a further reference, unlike adopt, which takes over the one that exists. The profile
    // therefore lives on after the manager.
    auto kept = core::share(manager->getProfile(0));
    manager.reset();
    // The manager is gone by now, so the profile must know this and answer false instead of
    // calling into it.
    EXPECT_FALSE(kept->save());
}

TEST_F(ProfileTest, ReadsHandWrittenFiles)
{
    // Nameless players are passed over, a repeated name is given a free one
    // ("A (2)": both players are kept, and saved again); the last active
    // wins; a player without "Parameters" does not read into the next one.
    writeBytes("user/profile.dat",
               "<?xml version=\"1.0\"?>\n<Profiles>\n"
               "<CommonProfile><Parameters><bool Name=\"FullScreen\" Value=\"false\"/></Parameters></CommonProfile>\n"
               "<Profile Name=\"A\" Active=\"true\"><Parameters><int Name=\"Level1\" Value=\"1\"/></Parameters></Profile>\n"
               "<Profile Name=\"A\"><Parameters><int Name=\"Level1\" Value=\"3\"/></Parameters></Profile>\n"
               "<Profile><Parameters><int Name=\"Level1\" Value=\"9\"/></Parameters></Profile>\n"
               "<Profile Name=\"Empty\" Active=\"true\"></Profile>\n"
               "<Profile Name=\"C\" Active=\"True\"><Parameters><int Name=\"Level2\" Value=\"2\"/></Parameters></Profile>\n"
               "<Profile Name=\"D\"/>\n"
               "</Profiles>\n<Profile Name=\"After\"/>\n");
    // The second round reads what the save at the end of the first one wrote, to show that the
    // repairs last.
    for (const bool again : {false, true})
    {
        SCOPED_TRACE(again ? "saved and read again" : "as written by hand");
        auto manager = core::adopt<CProfileManager>(makeManager(""));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(manager->loadProfiles());
        const std::string said = testing::internal::GetCapturedStdout();
        // Five of the seven players in the text: the nameless one is dropped, and "After" stands
        // behind the closing tag of the document.
        ASSERT_EQ(manager->getProfileCount(), 5u);
        EXPECT_EQ(manager->getProfile(0)->getInt("Level1"), 1);
        EXPECT_EQ(manager->getProfile(1)->getName(), u"A (2)");
        EXPECT_EQ(manager->getProfile(1)->getInt("Level1"), 3);
        EXPECT_EQ(manager->getProfile(2)->getName(), u"Empty");
        // These are Level1 and SoundVolume. A third value would be Level2, taken by mistake from
        // the player that follows.
        EXPECT_EQ(manager->getProfile(2)->getCount(), 2u) << "only the defaults";
        EXPECT_EQ(manager->getProfile(3)->getName(), u"C");
        EXPECT_EQ(manager->getProfile(3)->getInt("Level2"), 2);
        EXPECT_EQ(manager->getProfile(4)->getName(), u"D");
        // Index 2 is "Empty", the last one marked with a lower-case "true". C comes later, but its
        // spelling does not count.
        EXPECT_EQ(manager->getActiveProfile(), manager->getProfile(2)) << "\"True\" is not \"true\"";
        EXPECT_FALSE(manager->getUserGlobalProfile()->getBool("FullScreen"));
        EXPECT_EQ(manager->getSharedFileState(), CProfileManager::FILE_MISSING);
        EXPECT_EQ(manager->getUserFileState(), CProfileManager::FILE_VALID);
        // The saved file already holds "A (2)", so the second round has nothing to rename and must
        // not warn again.
        EXPECT_EQ(manager->getPlayersRenamedAtLoad().size(), again ? 0u : 1u);
        EXPECT_EQ(said.find("WRN: Profile file holds two players named A; the later one is kept as A (2)") !=
                      std::string::npos,
                  !again)
            << said;
        // Writes the file that the second round loads.
        ASSERT_TRUE(manager->saveUserProfiles());
    }
}

// A file holding what this version does not know (a newer version's) is
// kept aside whole, with a line in the log; what this version knows of it
// is loaded, and saves write a new file beside the kept one.  A file as
// this version writes it is no such file.
TEST_F(ProfileTest, AFileOfANewerVersionIsKeptAsideWhole)
{
    // Ends inside the open "Parameters" element on purpose: each case closes it in its own way or
    // adds unknown values first.
    const std::string player = "<Profile Name=\"Ann\" Active=\"true\"><Parameters>"
                               "<int Name=\"Level1\" Value=\"1\"/><int Name=\"achiv_food_count\" Value=\"777\"/>";
    struct SCase
    {
        const char* what;
        std::string document;
    };
    // The unknown part appears in each place where a later format could grow: on the root, among a
    // player's values, inside a player, beside the players, and as an attribute of a player.
    const SCase cases[] = {
        {"a version on the profiles",
         "<Profiles Version=\"3\" MinReader=\"3\">\n" + player + "</Parameters></Profile>\n</Profiles>\n"},
        {"values of unknown kinds",
         "<Profiles>\n" + player +
             "<int64 Name=\"Big\" Value=\"9000000000\"/><double Name=\"Exact\" Value=\"0.1\"/>"
             "</Parameters></Profile>\n</Profiles>\n"},
        {"an unknown element in a player",
         "<Profiles>\n" + player + "</Parameters><Achievements><Won Level=\"1\"/></Achievements></Profile>\n"
                                   "</Profiles>\n"},
        {"an unknown element at the end",
         "<Profiles>\n" + player + "</Parameters></Profile>\n<CloudSync Account=\"ann\"/>\n</Profiles>\n"},
        {"an unknown attribute of a player",
         "<Profiles>\n<Profile Name=\"Ann\" Active=\"true\" Colour=\"red\"><Parameters>"
         "<int Name=\"Level1\" Value=\"1\"/><int Name=\"achiv_food_count\" Value=\"777\"/>"
         "</Parameters></Profile>\n</Profiles>\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts from an empty folder, so that a kept copy of the case before cannot take the
        // name.
        std::filesystem::remove_all(path("user"));
        std::filesystem::create_directories(path("user"));
        writeBytes("user/profile.dat", c.document);
        auto manager = core::adopt<CProfileManager>(makeManager(""));
        testing::internal::CaptureStdout();
        // Answers false although all the known values arrive. The state is the one for damage; the
        // flag for a newer file and the ending ".newer" tell the two situations apart.
        EXPECT_FALSE(manager->loadUserProfiles());
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NE(said.find("holds what this version does not know"), std::string::npos) << said;
        EXPECT_TRUE(manager->wasUserFileNewerAtLoad());
        EXPECT_EQ(manager->getUserFileStateAtLoad(), CProfileManager::FILE_DAMAGED);
        EXPECT_EQ(manager->getUserFileKeptAside(), wpath("user/profile.dat.newer"));
        EXPECT_EQ(readBytes("user/profile.dat.newer"), c.document);
        ASSERT_EQ(manager->getProfileCount(), 1u);
        // The known values are read in spite of the unknown ones around them, so the player can go
        // on with them.
        EXPECT_EQ(manager->getProfile(0)->getInt("achiv_food_count"), 777);
        EXPECT_EQ(manager->getActiveProfile(), manager->getProfile(0));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(manager->saveUserProfiles());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(readBytes("user/profile.dat.newer"), c.document);

        // What this version wrote is its own again.
        auto reader = core::adopt<CProfileManager>(makeManager(""));
        // The new file holds only what this version writes, so the unknown part lives on in the
        // kept copy alone.
        EXPECT_TRUE(reader->loadUserProfiles());
        EXPECT_FALSE(reader->wasUserFileNewerAtLoad());
    }
}

// The fuzz seeds are made by another tool (XOR and a library CRC-32): they
// must read back as valid files with two players.
TEST_F(ProfileTest, ReadsFilesMadeElsewhere)
{
    // The build supplies the source folder as a macro.
    const std::string seeds = std::string(KETRA_SOURCE_DIR) + "/tests/fuzz/corpus/ProfileLoad/";
    // The seeds are copied, because a load may rename a file it finds damaged and the originals
    // must stay in place.
    std::filesystem::copy_file(seeds + "user-keyed.dat", path("user/profile.dat"));
    std::filesystem::copy_file(seeds + "shared-keyed.dat", path("shared/profile.dat"));
    // This must be the key the seeds were made with, or the trailer check fails.
    auto manager = core::adopt<CProfileManager>(makeManager("fuzz-profile-key-of-36-characters!!!"));
    EXPECT_TRUE(manager->loadUserProfiles());
    // Asked before the shared file is loaded, since the next read replaces the answer.
    EXPECT_TRUE(manager->isLastReadValid());
    EXPECT_TRUE(manager->loadSharedProfile());
    EXPECT_EQ(manager->getUserFileState(), CProfileManager::FILE_VALID);
    EXPECT_EQ(manager->getSharedFileState(), CProfileManager::FILE_VALID);
    ASSERT_EQ(manager->getProfileCount(), 2u);
    EXPECT_EQ(manager->getActiveProfile(), manager->getProfile(0));
    // The text comes back with a bare "&", so the escaped form that XML needs has been undone.
    EXPECT_EQ(manager->getProfile(0)->getString("Note"), "a & b");
    EXPECT_EQ(manager->getProfile(1)->getStringWArray("List").size(), 1u);
    EXPECT_EQ(manager->getGlobalProfile()->getInt("Installs"), 3);
}
} // namespace
