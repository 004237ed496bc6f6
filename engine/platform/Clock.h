#pragma once

#include <cstdint>

// The system's clocks and sleeping, behind plain C++ types.
namespace ketra::platform
{
// Milliseconds of a monotonic clock (never set back), cut to 32 bits, so the
// value wraps after 2^32 ms.  Only differences are meaningful.
std::uint32_t getMonotonicMilliseconds();

// The same clock in microseconds, 64 bits.
std::uint64_t getMonotonicMicroseconds();

// Suspends the calling thread for at least the given time (0 yields).
void sleepMilliseconds(std::uint32_t milliseconds);

// The local wall-clock date and time as the C run time prints them:
// "MM/DD/YY" and "HH:MM:SS".  Each buffer needs 9 bytes.
void getLocalDateText(char* date9);
void getLocalTimeText(char* time9);
} // namespace ketra::platform
