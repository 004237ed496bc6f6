#pragma once

#include <cstdio>
#include <vector>

#include "engine/core/Mutex.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"

namespace ketra
{
enum ELogLevel : s32
{
    LOG_DEBUG = 0,
    LOG_INFO = 1,
    LOG_WARNING = 2,
    LOG_ERROR = 3,
    LOG_USER = 4,
};

// The process-wide log.  Every line goes to standard output and, once a
// file is open, to a UTF-16 little-endian file ("LOGGER.txt") where lines
// end with "\r".  Reachable from any thread; file writes are serialized.
class CLogger : public IReferenceCounted
{
public:
    CLogger();
    ~CLogger() override;

    static CLogger* getInstance();

    // Opens (truncating, or appending) the log file and writes the header.
    // The first file opened after a close (or ever) receives the lines
    // logged while none was open, in order.  A failed open leaves no file
    // and says so in one line on the error stream; the earlier lines stay
    // kept for a later open.  Answers whether the file is open.
    bool open(const core::stringw& fileName, bool append = false);
    void close();
    bool isOpen() const { return m_file != nullptr; }

    void log(const core::stringw& text, s32 level = LOG_INFO);
    void log(const c16* text, s32 level = LOG_INFO);
    void log(const c8* text, s32 level = LOG_INFO);
    void log(const core::stringc& text, s32 level = LOG_INFO);

    // Diagnostic entry with an empty body: writes nothing.
    template <typename... Args>
    void trace(Args&&...)
    {
    }

    // Stored when below 5; larger values are ignored.
    void setMinimumLevel(s32 level);
    s32 getMinimumLevel() const { return m_minimumLevel; }

    static const c8* getPrefix(s32 level);

    // Lines logged by the calling thread are dropped while it is quiet: for
    // work done ahead on a worker that is done again, and reported, later.
    static void setQuietOnThisThread(bool quiet);

    // How many lines the calling thread has asked to log so far, whether
    // they were written, dropped by the level or quiet: work that compares
    // the count before and after knows whether it said anything.
    static u32 getLinesAskedOnThisThread();

private:
    void writeFile(const c16* text, u32 length);
    void keepEarlyLine(const core::stringw& line);
    void writeEarlyLines();

    s32 m_minimumLevel = LOG_INFO;
    std::FILE* m_file = nullptr;
    core::ref_ptr<core::CMutex> m_mutex;
    // Lines logged while no file was open, bounded; dropped ones counted.
    bool m_everOpened = false; // since the last close
    std::vector<core::stringw> m_earlyLines;
    u32 m_earlyDropped = 0;
};

// Shorthands used throughout the engine.
inline void logLine(const core::stringw& text, s32 level = LOG_INFO) { CLogger::getInstance()->log(text, level); }
inline void logLine(const c8* text, s32 level = LOG_INFO) { CLogger::getInstance()->log(text, level); }
inline void logLine(const core::stringc& text, s32 level = LOG_INFO) { CLogger::getInstance()->log(text, level); }
} // namespace ketra
