#pragma once

// KETRA_ASSERT(condition, message): checks an invariant of the engine in
// debug builds (NDEBUG not defined).  A false condition prints the condition,
// the message and the place on the error stream and stops the program at
// once, so the fault is seen where it happens.  Release builds do not
// evaluate the condition.
#ifndef NDEBUG
#include <cstdio>
#include <cstdlib>

namespace ketra::detail
{
[[noreturn]] inline void assertionFailed(const char* condition, const char* message, const char* file, int line)
{
    std::fprintf(stderr, "Assertion failed: %s (%s) at %s:%d\n", condition, message, file, line);
    std::fflush(stderr);
    std::abort();
}
} // namespace ketra::detail

#define KETRA_ASSERT(condition, message)                                                                               \
    ((condition) ? static_cast<void>(0) : ::ketra::detail::assertionFailed(#condition, message, __FILE__, __LINE__))
#else
#define KETRA_ASSERT(condition, message) static_cast<void>(0)
#endif
