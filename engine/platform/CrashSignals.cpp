#include "engine/platform/CrashSignals.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace ketra::platform
{
namespace
{
constexpr std::size_t kFolderSize = 4096;
constexpr std::size_t kNameSize = 256;
constexpr std::size_t kReportNameSize = kFolderSize + kNameSize + 32;
constexpr std::size_t kMessageSize = kReportNameSize + 256;
constexpr int kMaxFrames = 64;

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Everything the handler needs, filled in at installation: after a crash
// the heap and the loader may be unusable.
struct CrashState
{
    char folder[kFolderSize];
    char name[kNameSize];
    char reportName[kReportNameSize];
    char message[kMessageSize];
    void* frames[kMaxFrames];
    bool ask;
    bool displayAvailable;
    int dumpKind;
};

CrashState g_state;
std::atomic<bool> g_installed{false};
// Thread id of the thread writing the report; 0 while no crash is handled.
std::atomic<long> g_reportingThread{0};

// The handlers run on their own stack so that a stack overflow is reported
// too; the message box needs a fair amount of it.  Mapped rather than
// static: a sanitizer runtime unmaps the alternate stack of a thread that
// ends, which must not tear a hole into our data.
constexpr std::size_t kAlternateStackSize = 256 * 1024;

// Bounded text building without allocation: the text stays terminated and
// 'fits' turns false once something did not fit.
struct TextBuffer
{
    char* data;
    std::size_t size;
    std::size_t length = 0;
    bool fits = true;

    TextBuffer(char* buffer, std::size_t bufferSize) : data(buffer), size(bufferSize)
    {
        if (size > 0)
            data[0] = 0;
        else
            fits = false;
    }

    void add(const char* text)
    {
        for (; *text; ++text)
        {
            if (length + 1 >= size)
            {
                fits = false;
                return;
            }
            data[length++] = *text;
            data[length] = 0;
        }
    }

    void addNumber(unsigned long value, unsigned base = 10, bool negative = false)
    {
        char digits[24];
        int count = 0;
        do
        {
            const unsigned digit = static_cast<unsigned>(value % base);
            digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= base;
        } while (value != 0);
        char text[28];
        int length = 0;
        if (negative)
            text[length++] = '-';
        if (base == 16)
        {
            text[length++] = '0';
            text[length++] = 'x';
        }
        while (count > 0)
            text[length++] = digits[--count];
        text[length] = 0;
        add(text);
    }

    void addSigned(long value)
    {
        const bool negative = value < 0;
        const unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        addNumber(magnitude, 10, negative);
    }
};

void writeAll(int fd, const char* text, std::size_t length, bool& ok)
{
    while (length > 0)
    {
        const ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            ok = false;
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeText(int fd, const char* text, bool& ok)
{
    writeAll(fd, text, std::strlen(text), ok);
}

void writeLine(int fd, const char* label, unsigned long value, unsigned base, bool& ok)
{
    char line[128];
    TextBuffer text(line, sizeof(line));
    text.add(label);
    text.addNumber(value, base);
    text.add("\n");
    writeText(fd, line, ok);
}

// Copies a small /proc file into the report.
void copyFile(int fd, const char* path, bool& ok)
{
    const int source = open(path, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return;
    char block[4096];
    for (;;)
    {
        const ssize_t got = read(source, block, sizeof(block));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        writeAll(fd, block, static_cast<std::size_t>(got), ok);
    }
    close(source);
}

const char* signalName(int signalNumber)
{
    switch (signalNumber)
    {
    case SIGSEGV:
        return "SIGSEGV (segmentation fault)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGABRT:
        return "SIGABRT (abort)";
    default:
        return "unknown";
    }
}

unsigned long instructionAddress(void* context)
{
    if (!context)
        return 0;
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<unsigned long>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<unsigned long>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

bool writeReport(int fd, int signalNumber, const siginfo_t* info, void* context, long seconds)
{
    bool ok = true;
    writeText(fd, "Crash report\nExecutable: ", ok);
    writeText(fd, g_state.folder, ok);
    writeText(fd, g_state.name, ok);
    writeText(fd, "\nSignal: ", ok);
    writeText(fd, signalName(signalNumber), ok);
    writeLine(fd, "\nSignal number: ", static_cast<unsigned long>(signalNumber), 10, ok);
    writeLine(fd, "Signal code: ", static_cast<unsigned long>(info ? info->si_code : 0), 10, ok);
    writeLine(fd, "Faulting address: ",
              info ? static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(info->si_addr)) : 0UL, 16, ok);
    writeLine(fd, "Instruction address: ", instructionAddress(context), 16, ok);
    writeLine(fd, "Process: ", static_cast<unsigned long>(getpid()), 10, ok);
    writeLine(fd, "Thread: ", static_cast<unsigned long>(syscall(SYS_gettid)), 10, ok);
    writeLine(fd, "Time: ", static_cast<unsigned long>(seconds), 10, ok);
    writeText(fd, g_state.dumpKind == 1 ? "Kind: full\n" : "Kind: normal\n", ok);

    writeText(fd, "\nBacktrace:\n", ok);
    const int count = backtrace(g_state.frames, kMaxFrames);
    if (count > 0)
        backtrace_symbols_fd(g_state.frames, count, fd);

    // The map turns the addresses above into module offsets.
    writeText(fd, "\nMemory map:\n", ok);
    copyFile(fd, "/proc/self/maps", ok);
    if (g_state.dumpKind == 1)
    {
        writeText(fd, "\nProcess status:\n", ok);
        copyFile(fd, "/proc/self/status", ok);
    }
    return ok;
}

// Shows a message where the player can see it; the standard error stream
// always gets it.  Answers true for "yes" when a question was asked.
bool showMessage(const char* text, bool question)
{
    bool ok = true;
    if (!g_state.ask || !g_state.displayAvailable)
    {
        // Nobody to ask: the report stays, and the error stream says where.
        if (question)
        {
            writeText(STDERR_FILENO, "Crash report written to ", ok);
            writeText(STDERR_FILENO, g_state.reportName, ok);
        }
        else
            writeText(STDERR_FILENO, text, ok);
        writeText(STDERR_FILENO, "\n", ok);
        return true;
    }
    writeText(STDERR_FILENO, text, ok);
    writeText(STDERR_FILENO, "\n", ok);
    // Not async-signal-safe: the one risk taken, since the player has to be
    // asked.  The report is already on disk by then.
    const SDL_MessageBoxButtonData yesNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxButtonData okOnly[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"},
    };
    SDL_MessageBoxData box = {};
    box.flags = question ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR;
    box.title = "";
    box.message = text;
    box.numbuttons = question ? 2 : 1;
    box.buttons = question ? yesNo : okOnly;
    int answer = -1;
    if (SDL_ShowMessageBox(&box, &answer) != 0)
        return true; // no box could be shown: nobody said no
    return answer == 1;
}

[[noreturn]] void endProcess(int signalNumber)
{
    _exit(128 + signalNumber);
}

[[noreturn]] void failToCreate(TextBuffer& message, int error, int signalNumber)
{
    message.add("Failed to create the mini-dump file '");
    message.add(g_state.reportName);
    message.add("' (error ");
    message.addSigned(error);
    message.add(")");
    showMessage(g_state.message, false);
    endProcess(signalNumber);
}

// Gives a file opened with O_TMPFILE its name; an older file of that name
// is replaced.  0, or the system's error.
int linkUnnamedFile(int fd, const char* name)
{
    char path[64];
    TextBuffer text(path, sizeof(path));
    text.add("/proc/self/fd/");
    text.addNumber(static_cast<unsigned long>(fd));
    if (linkat(AT_FDCWD, path, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    if (unlink(name) != 0)
        return errno;
    return linkat(AT_FDCWD, path, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

void onFatalSignal(int signalNumber, siginfo_t* info, void* context)
{
    const long self = static_cast<long>(syscall(SYS_gettid));
    long expected = 0;
    if (!g_reportingThread.compare_exchange_strong(expected, self))
    {
        // A fault inside the report itself ends at once; another thread
        // that crashes meanwhile waits for the first report to end the
        // process.
        if (expected == self)
            endProcess(signalNumber);
        for (;;)
            pause();
    }

    const long seconds = static_cast<long>(time(nullptr));
    TextBuffer message(g_state.message, sizeof(g_state.message));
    if (!formatCrashReportName(g_state.reportName, sizeof(g_state.reportName), g_state.folder, g_state.name, seconds))
    {
        message.add("Failed to create the mini-dump file '' (error ");
        message.addSigned(ENAMETOOLONG);
        message.add(")");
        showMessage(g_state.message, false);
        endProcess(signalNumber);
    }

    // The report is written without a name and linked in under its name
    // only when whole: a process that ends meanwhile (another thread's exit
    // running on) or a disk that refuses the bytes leaves no empty or cut
    // report behind.  Where the file system cannot do that, the named file
    // is written and removed again when the writing fails.
    int fd = open(g_state.folder[0] ? g_state.folder : ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    const bool unnamed = fd >= 0;
    if (!unnamed)
        fd = open(g_state.reportName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        failToCreate(message, errno, signalNumber);
    const bool written = writeReport(fd, signalNumber, info, context, seconds);
    const int writeError = errno;
    if (!written)
    {
        close(fd);
        if (!unnamed)
            unlink(g_state.reportName);
        message.add("Failed to save the mini-dump file to '");
        message.add(g_state.reportName);
        message.add("' (error ");
        message.addSigned(writeError);
        message.add(")");
        showMessage(g_state.message, false);
        endProcess(signalNumber);
    }
    if (unnamed)
    {
        const int linkError = linkUnnamedFile(fd, g_state.reportName);
        if (linkError != 0)
        {
            close(fd);
            failToCreate(message, linkError, signalNumber);
        }
    }
    close(fd);

    message.add("There was an unexpected error:\n\nWould you like to create a mini-dump file?\n\n");
    message.add(g_state.reportName);
    message.add(" ");
    if (!showMessage(g_state.message, true))
        unlink(g_state.reportName);
    endProcess(signalNumber);
}
} // namespace

bool formatCrashReportName(char* buffer, std::size_t size, const char* folder, const char* name, long seconds)
{
    TextBuffer text(buffer, size);
    text.add(folder ? folder : "");
    text.add(name ? name : "");
    text.add(".");
    text.addSigned(seconds);
    text.add(".dmp");
    if (!text.fits && size > 0)
        buffer[0] = 0;
    return text.fits;
}

bool readExecutablePath(char* folder, std::size_t folderSize, char* name, std::size_t nameSize)
{
    if (folderSize == 0 || nameSize == 0)
        return false;
    folder[0] = 0;
    name[0] = 0;
    char path[kFolderSize + kNameSize];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(path) - 1)
        return false;
    path[length] = 0;
    char* slash = std::strrchr(path, '/');
    const char* fileName = slash ? slash + 1 : path;
    const std::size_t folderLength = slash ? static_cast<std::size_t>(slash + 1 - path) : 0;
    if (folderLength >= folderSize || std::strlen(fileName) >= nameSize)
        return false;
    std::memcpy(folder, path, folderLength);
    folder[folderLength] = 0;
    std::strcpy(name, fileName);
    return true;
}

bool installCrashSignals(const CrashSignalSettings& settings)
{
    bool expected = false;
    if (!g_installed.compare_exchange_strong(expected, true))
        return true;

    g_state.ask = settings.ask;
    g_state.dumpKind = settings.dumpKind;
    const char* noAsk = std::getenv("KETRA_CRASH_NO_ASK");
    if (noAsk && *noAsk && std::strcmp(noAsk, "0") != 0)
        g_state.ask = false;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    g_state.displayAvailable = (display && *display) || (wayland && *wayland);
    if (!readExecutablePath(g_state.folder, sizeof(g_state.folder), g_state.name, sizeof(g_state.name)))
    {
        // Still report, under the working folder.
        g_state.folder[0] = 0;
        std::strcpy(g_state.name, "crash");
    }

    // The first backtrace loads the unwinder, which allocates: do it now.
    backtrace(g_state.frames, kMaxFrames);

    // For the installing (main) thread; other threads report on their own
    // stacks.
    bool haveStack = false;
    void* stackMemory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stackMemory != MAP_FAILED)
    {
        stack_t stack = {};
        stack.ss_sp = stackMemory;
        stack.ss_size = kAlternateStackSize;
        haveStack = sigaltstack(&stack, nullptr) == 0;
        if (!haveStack)
            munmap(stackMemory, kAlternateStackSize);
    }

    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | (haveStack ? SA_ONSTACK : 0);
    sigemptyset(&action.sa_mask);
    bool all = true;
    for (int signalNumber : kFatalSignals)
        all = sigaction(signalNumber, &action, nullptr) == 0 && all;
    return all;
}
} // namespace ketra::platform
