/*
 * Checks the logger by writing real files into the working folder and reading them back as UTF-16.
 * Covered are the header, the level prefixes and filter, appending, whole lines from several
 * threads, the console output, failed opens, and the lines kept while no file is open. The first
 * three tests share the single instance, so its level and open file carry over from one to the
 * next. The later ones create a logger of their own, because they need one that has not opened a
 * file yet.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"

using namespace ketra;
using namespace ketra::core;

namespace
{
// Joins two bytes into one character, low byte first: FF FE becomes 0xFEFF. An odd byte at the end
// is dropped, and a file that cannot be opened gives an empty text.
std::u16string readUtf16(const std::string& path)
{
    // Binary mode keeps the carriage returns and line feeds exactly as written, which the tests
    // below depend on.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    // The casts to unsigned char matter where char is signed: a byte such as 0xFF would otherwise
    // widen to -1 and set the upper half of the character too.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}

size_t count(const std::u16string& text, const std::u16string& what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::u16string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}
} // namespace

TEST(Logger, FileHasBomHeaderPrefixesAndLevels)
{
    CLogger* logger = CLogger::getInstance();
    logger->open(u"LoggerTest.txt");
    logger->log("information");
    logger->log(u"debug is dropped", LOG_DEBUG);
    logger->log(stringc("a failure"), LOG_ERROR);
    logger->log(stringw(u"line\nfeed kept"), LOG_WARNING);
    // The value is out of range and leaves the level as it was; the lines logged so far do not
    // depend on it, the user line after it must still appear.
    logger->setMinimumLevel(7); // ignored
    logger->log("user", LOG_USER);
    logger->trace("nothing", 3);
    logger->close();

    const std::u16string text = readUtf16("LoggerTest.txt");
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[0], 0xFEFF);
    const std::u16string dashes = u"\r---------------------------------------------------------------\r";
    // 17 is the length of "Logging started, ". The comparison starts at 1, behind the byte order
    // mark.
    EXPECT_EQ(text.substr(1, dashes.size() + 17), dashes + u"Logging started, ");
    EXPECT_NE(text.find(u"INF: information\r"), std::u16string::npos);
    EXPECT_EQ(text.find(u"debug is dropped"), std::u16string::npos);
    EXPECT_NE(text.find(u"ERR: a failure\r"), std::u16string::npos);
    EXPECT_NE(text.find(u"WRN: line\nfeed kept\r"), std::u16string::npos);
    EXPECT_NE(text.find(u"USR: user\r"), std::u16string::npos);
    // Lines in the file end in a carriage return alone, so the only line feed is the one from the
    // warning.
    EXPECT_EQ(count(text, u"\n"), 1u) << "no line feeds but the one inside the message";
}

TEST(Logger, AppendAddsSecondHeaderAndThreadsWriteWholeLines)
{
    CLogger* logger = CLogger::getInstance();
    logger->open(u"LoggerThreads.txt");
    logger->log("first session");
    // Opening again ends the first session and, with append set, keeps its text. The new session
    // writes its own byte order mark and header behind it, hence two of each below.
    logger->open(u"LoggerThreads.txt", true);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([logger, t] {
            // The message is put together first and handed over in one call, so the logger has to
            // keep prefix, text and line end together. Four threads with 200 lines each make the
            // 800 counted below.
            for (int i = 0; i < 200; ++i)
                logger->log(stringc("thread ") + stringc(t) + " line " + stringc(i) + " end");
        });
    // All threads must be done before close, or their last lines would miss the file.
    for (auto& th : threads)
        th.join();
    logger->close();

    const std::u16string text = readUtf16("LoggerThreads.txt");
    EXPECT_EQ(count(text, u"Logging started, "), 2u);
    EXPECT_EQ(count(text, std::u16string(1, 0xFEFF)), 2u);
    EXPECT_NE(text.find(u"INF: first session\r"), std::u16string::npos);
    // Every line is whole: prefix ... "end" then the carriage return.
    EXPECT_EQ(count(text, u"INF: thread "), 800u);
    EXPECT_EQ(count(text, u" end\r"), 800u);
    size_t pos = 0;
    // The counts alone would not notice two lines mixed into each other. So each line is followed
    // from its prefix to the next carriage return: it must end in " end" and hold no second
    // prefix.
    while ((pos = text.find(u"INF: thread ", pos)) != std::u16string::npos)
    {
        const size_t cr = text.find(u'\r', pos);
        ASSERT_NE(cr, std::u16string::npos);
        EXPECT_EQ(text.substr(cr - 4, 4), u" end");
        // Skips the five characters of "INF: " to look only at what follows the line's own prefix.
        EXPECT_EQ(text.substr(pos + 5, cr - pos - 5).find(u"INF"), std::u16string::npos);
        pos = cr;
    }
}

TEST(Logger, HeaderDateTimeConsoleAndFailedOpen)
{
    CLogger* logger = CLogger::getInstance();
    logger->open(u"LoggerFirst.txt");
    logger->open(u"LoggerSecond.txt"); // closes the first
    logger->log("to the second");

    testing::internal::CaptureStdout();
    logger->log(u"hidden debug", LOG_DEBUG);
    logger->log(u"shown", LOG_INFO);
    logger->setMinimumLevel(LOG_DEBUG);
    logger->log(u"visible debug", LOG_DEBUG);
    // Puts the level back, because the instance is shared with other tests in the same process.
    logger->setMinimumLevel(LOG_INFO);
    const std::string console = testing::internal::GetCapturedStdout();
    // The console gets a carriage return and a line feed after each line, the file only the
    // carriage return.
    EXPECT_EQ(console, "INF: shown\r\nDBG: visible debug\r\n");

    // A file that cannot be opened leaves the logger without one.
    logger->open(u"no-such-folder/LOGGER.txt");
    EXPECT_FALSE(logger->isOpen());
    // The failed open has already closed the second file, so this line must not turn up there.
    logger->log("console only");

    const std::u16string first = readUtf16("LoggerFirst.txt");
    const std::u16string second = readUtf16("LoggerSecond.txt");
    EXPECT_EQ(first.find(u"to the second"), std::u16string::npos);
    EXPECT_NE(second.find(u"INF: to the second\r"), std::u16string::npos);
    EXPECT_EQ(second.find(u"hidden debug"), std::u16string::npos);
    EXPECT_NE(second.find(u"DBG: visible debug\r"), std::u16string::npos);
    EXPECT_EQ(second.find(u"console only"), std::u16string::npos);

    // "Logging started, MM/DD/YY HH:MM:SS" between the two dashed lines.
    const std::u16string dashes = u"\r---------------------------------------------------------------\r";
    ASSERT_EQ(dashes.size(), 65u);
    // Position of the date: 1 for the byte order mark, 65 for the dashed line and 17 for the words
    // before it, 83 in all.
    const size_t start = 1 + dashes.size() + 17;
    // The first file received no messages, so it is the header alone: 83 + 17 + 65 = 165
    // characters.
    ASSERT_EQ(first.size(), start + 17 + dashes.size());
    const std::u16string stamp = first.substr(start, 17);
    // The digits of the six two-digit fields; the positions between them, 2, 5, 8, 11 and 14, are
    // the separators checked below.
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 9u, 10u, 12u, 13u, 15u, 16u})
        EXPECT_TRUE(stamp[i] >= u'0' && stamp[i] <= u'9') << i;
    EXPECT_EQ(stamp[2], u'/');
    EXPECT_EQ(stamp[5], u'/');
    EXPECT_EQ(stamp[8], u' ');
    EXPECT_EQ(stamp[11], u':');
    EXPECT_EQ(stamp[14], u':');
    EXPECT_EQ(first.substr(start + 17), dashes) << "nothing after the header";
}

TEST(Logger, LinesBeforeTheFirstOpenAreWrittenIntoTheFile)
{
    std::filesystem::remove_all("LoggerEarlyFolder.txt");
    // A folder with the name of the log makes the open fail. A leftover from an earlier run is
    // removed first.
    std::filesystem::create_directory("LoggerEarlyFolder.txt");
    auto logger = core::adopt(new CLogger());
    testing::internal::CaptureStdout();
    logger->log("early one");
    // The level filter works when the line is logged, so a dropped line is not among those kept
    // for the file.
    logger->log(u"early debug is dropped", LOG_DEBUG);
    logger->log("early two", LOG_ERROR);

    // A log that cannot be opened (a folder of that name) says so once on the
    // error stream; the game goes on and the kept lines wait.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(logger->open(u"LoggerEarlyFolder.txt"));
    const std::string error = testing::internal::GetCapturedStderr();
    // One line feed means one message for the failed open.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find("LoggerEarlyFolder.txt"), std::string::npos) << error;
    logger->log("after the failed open");

    ASSERT_TRUE(logger->open(u"LoggerEarly.txt"));
    logger->log("after the open");
    logger->open(u"LoggerEarlyAgain.txt"); // a later file gets no copy
    logger->log("in the second file");
    // Lets go of the logger before its files are read back, so that everything it wrote is in
    // them.
    logger.reset();
    testing::internal::GetCapturedStdout();

    const std::u16string text = readUtf16("LoggerEarly.txt");
    const std::u16string dashes = u"\r---------------------------------------------------------------\r";
    const size_t header = text.find(u"Logging started, ");
    ASSERT_NE(header, std::u16string::npos);
    // The search starts behind the first dashed line, at the header's words, so it finds the
    // closing one; the messages begin right after it.
    const size_t body = text.find(dashes, header) + dashes.size();
    // The kept lines come first and in the order they were logged, including the one after the
    // failed open, then the line logged with the file open.
    EXPECT_EQ(text.substr(body),
              u"INF: early one\rERR: early two\rINF: after the failed open\rINF: after the open\r");
    const std::u16string again = readUtf16("LoggerEarlyAgain.txt");
    EXPECT_EQ(again.find(u"early"), std::u16string::npos);
    EXPECT_NE(again.find(u"INF: in the second file\r"), std::u16string::npos);
    std::filesystem::remove_all("LoggerEarlyFolder.txt");
}

// At most 4096 lines are kept, and they are the oldest: 0 to 4095 of the 5000. The other 904 are
// only counted, and a warning in the file gives their number.
TEST(Logger, KeptLinesAreBounded)
{
    auto logger = core::adopt(new CLogger());
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5000; ++i)
        logger->log(stringc("line ") + stringc(i));
    ASSERT_TRUE(logger->open(u"LoggerEarlyBounded.txt"));
    logger.reset();
    testing::internal::GetCapturedStdout();
    const std::u16string text = readUtf16("LoggerEarlyBounded.txt");
    EXPECT_NE(text.find(u"INF: line 0\r"), std::u16string::npos);
    EXPECT_NE(text.find(u"INF: line 4095\r"), std::u16string::npos);
    EXPECT_EQ(text.find(u"INF: line 4096\r"), std::u16string::npos);
    EXPECT_NE(text.find(u"WRN: 904 more lines logged before the log file opened were not kept.\r"),
              std::u16string::npos);
}

// A game that ends closes its log; the next game in the same process opens
// its own file, which receives the lines of its start (logged while no file
// was open), and the closed file gets none of them.
TEST(Logger, LinesWhileNoFileIsOpenGoToTheNextFile)
{
    auto logger = core::adopt(new CLogger());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(logger->open(u"LoggerClosedFirst.txt"));
    logger->log("first game");
    logger->close();
    // Logged between close and the next open, so it is kept for the second file just as lines
    // before the very first open are.
    logger->log("second game starting");
    ASSERT_TRUE(logger->open(u"LoggerClosedSecond.txt"));
    logger->log("second game");
    logger.reset();
    testing::internal::GetCapturedStdout();

    const std::u16string first = readUtf16("LoggerClosedFirst.txt");
    const std::u16string second = readUtf16("LoggerClosedSecond.txt");
    EXPECT_NE(first.find(u"INF: first game\r"), std::u16string::npos);
    EXPECT_EQ(first.find(u"second game"), std::u16string::npos);
    const std::u16string dashes = u"\r---------------------------------------------------------------\r";
    const size_t body = second.find(dashes, second.find(u"Logging started, ")) + dashes.size();
    // Compares everything after the header, so a line carried over from the first game would show
    // as well.
    EXPECT_EQ(second.substr(body), u"INF: second game starting\rINF: second game\r");
}
