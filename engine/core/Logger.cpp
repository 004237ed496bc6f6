/*
 * Writes each accepted line to stdout as UTF-8 and to the log file as UTF-16. Until a file is
 * first opened, lines are kept in memory, and open writes them after its header. The mutex guards
 * the file and the kept lines; writeFile, keepEarlyLine and writeEarlyLines don't lock, so their
 * callers must hold it.
 */
#include "engine/core/Logger.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Singleton.h"
#include "engine/core/Utf8.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Files.h"

namespace ketra
{
namespace
{
const c8* const kDashes = "\r---------------------------------------------------------------\r";
// What is kept of the lines logged while no log file is open.
constexpr std::size_t kMaxEarlyLines = 4096;
}

CLogger::CLogger() : m_mutex(core::adopt(new core::CMutex())) {}

CLogger::~CLogger()
{
    close();
}

CLogger* CLogger::getInstance() { return core::CSingleton<CLogger>::getInstance(); }

const c8* CLogger::getPrefix(s32 level)
{
    switch (level)
    {
    case LOG_DEBUG:
        return "DBG: ";
    case LOG_INFO:
        return "INF: ";
    case LOG_WARNING:
        return "WRN: ";
    case LOG_ERROR:
        return "ERR: ";
    case LOG_USER:
        return "USR: ";
    default:
        return "";
    }
}

bool CLogger::open(const core::stringw& fileName, bool append)
{
    // Writing the log must fail with an error, not end the process, when the
    // process is over its file-size limit.
    platform::ignoreFileSizeLimitSignal();
    core::CMutexLock lock(*m_mutex);
    // Opening again replaces the current file. m_everOpened stays true in that case, so no early
    // lines are written a second time.
    if (m_file)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
    const core::stringc path = core::wideToUtf8(fileName);
    m_file = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (!m_file)
    {
        // Saved at once, because the output calls that follow may change errno.
        const int code = errno;
        std::fprintf(stderr, "Could not open the log file %s: %s\n", path.c_str(), std::strerror(code));
        std::fflush(stderr);
        // m_everOpened is left as it was, so after a failed first open lines go on being kept for
        // a later one.
        return false;
    }
    // Must come before any other operation on the new stream.
    std::setvbuf(m_file, nullptr, _IONBF, 0);

    // The byte order mark U+FEFF, low byte first to match writeFile.
    const unsigned char bom[2] = {0xFF, 0xFE};
    std::fwrite(bom, 1, 2, m_file);

    char date[9];
    char time[9];
    platform::getLocalDateText(date);
    platform::getLocalTimeText(time);

    core::stringw header(kDashes);
    header += "Logging started, ";
    header += date;
    header += " ";
    header += time;
    header += kDashes;
    writeFile(header.c_str(), header.size());
    if (!m_everOpened)
    {
        m_everOpened = true;
        writeEarlyLines();
    }
    return true;
}

void CLogger::keepEarlyLine(const core::stringw& line)
{
    // The oldest lines are the ones kept: of 5000 early lines the first 4096 stay and the other
    // 904 are only counted.
    if (m_earlyLines.size() < kMaxEarlyLines)
        m_earlyLines.push_back(line);
    else
        ++m_earlyDropped;
}

void CLogger::writeEarlyLines()
{
    for (const core::stringw& line : m_earlyLines)
        writeFile(line.c_str(), line.size());
    if (m_earlyDropped > 0)
    {
        core::stringw line(getPrefix(LOG_WARNING));
        line += core::stringw(core::stringc(m_earlyDropped));
        line += u" more lines logged before the log file opened were not kept.\r";
        writeFile(line.c_str(), line.size());
    }
    // Swapping with an empty temporary also gives the memory back, which clear() would not do.
    std::vector<core::stringw>().swap(m_earlyLines);
    m_earlyDropped = 0;
}

void CLogger::close()
{
    core::CMutexLock lock(*m_mutex);
    if (m_file)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
    // A game started later in the same process gets the lines of its own
    // start in its own file.
    m_everOpened = false;
}

void CLogger::writeFile(const c16* text, u32 length)
{
    // Little-endian 16-bit units regardless of the host's order.
    unsigned char buffer[512];
    u32 done = 0;
    while (done < length)
    {
        u32 n = 0;
        // The buffer takes 256 units a round, so a text of 600 units goes out as 256, 256 and 88.
        while (done < length && n + 2 <= sizeof buffer)
        {
            buffer[n++] = static_cast<unsigned char>(text[done] & 0xFF);
            buffer[n++] = static_cast<unsigned char>(text[done] >> 8);
            ++done;
        }
        std::fwrite(buffer, 1, n, m_file);
    }
    std::fflush(m_file);
}

namespace
{
thread_local bool t_quietThread = false;
thread_local u32 t_linesAsked = 0;
}

u32 CLogger::getLinesAskedOnThisThread()
{
    return t_linesAsked;
}

void CLogger::setQuietOnThisThread(bool quiet)
{
    t_quietThread = quiet;
}

void CLogger::log(const core::stringw& text, s32 level)
{
    // Counted before the filter, so lines dropped by level or by a quiet thread are included.
    ++t_linesAsked;
    if (level < m_minimumLevel || t_quietThread)
        return;
    core::stringw line(getPrefix(level));
    line += text;
    line += u'\r';

    // The console part runs before the lock is taken, so lines from several threads may appear
    // there in another order than in the file. Only the console gets a line feed after the
    // carriage return.
    const core::stringc console = core::wideToUtf8(line);
    std::fwrite(console.c_str(), 1, console.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);

    core::CMutexLock lock(*m_mutex);
    // With no file open but one opened since the last close, as after a failed reopen, the line
    // reaches the console only.
    if (m_file)
        writeFile(line.c_str(), line.size());
    else if (!m_everOpened)
        keepEarlyLine(line);
}

void CLogger::log(const c16* text, s32 level) { log(core::stringw(text), level); }

void CLogger::log(const c8* text, s32 level) { log(core::stringw(text), level); }

void CLogger::log(const core::stringc& text, s32 level) { log(core::stringw(text), level); }

void CLogger::setMinimumLevel(s32 level)
{
    // A level of 5 or more is ignored and the previous minimum stays.
    if (level < 5)
        m_minimumLevel = level;
}
} // namespace ketra
