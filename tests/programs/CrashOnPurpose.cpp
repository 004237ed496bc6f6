// Installs the crash handler as the game does and then crashes in the way
// named by the first argument: "segv" (a write to address 16), "abort",
// "overflow" (endless recursion), "thread" (a write to address 16 on a
// second thread) or "nospace" (a write to address 16 after the process may
// no longer write a byte to a file, as on a full disk).  Prints "installed"
// first.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <thread>

#include "engine/device/CrashHandler.h"

namespace
{
// The sanitizers would report these faults themselves; the handler is what
// is under test.
__attribute__((noinline, no_sanitize("address", "undefined"))) void writeToBadAddress()
{
    // The address is read at run time: the compiler sees no object there.
    volatile std::uintptr_t where = 16;
    volatile int* address = reinterpret_cast<volatile int*>(where);
    *address = 1;
}

// The stop condition is never met in practice; it keeps the compiler from
// seeing a recursion without end.
__attribute__((noinline, no_sanitize("address", "undefined"))) int recurse(int depth, int limit)
{
    volatile char block[1024];
    block[0] = static_cast<char>(depth);
    if (depth == limit)
        return block[0];
    return recurse(depth + 1, limit) + block[0];
}
} // namespace

int main(int argc, char** argv)
{
    std::puts(ketra::CCrashHandler::install(true, 0) ? "installed" : "not installed");
    std::fflush(stdout);
    const char* mode = argc > 1 ? argv[1] : "segv";
    if (std::strcmp(mode, "abort") == 0)
        std::abort();
    if (std::strcmp(mode, "overflow") == 0)
        return recurse(0, argc > 2 ? std::atoi(argv[2]) : -1);
    if (std::strcmp(mode, "nospace") == 0)
    {
        // A write past the limit fails (EFBIG) instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (std::strcmp(mode, "thread") == 0)
    {
        std::thread worker(writeToBadAddress);
        worker.join();
        return 0;
    }
    writeToBadAddress();
    return 0;
}
