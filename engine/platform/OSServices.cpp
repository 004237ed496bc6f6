/*
 * Answers questions about the machine (system version, processor speed, memory) and passes text to
 * and from the clipboard. The machine facts come from uname and from small text files of the
 * system, read afresh on each call by two helpers that scan for the first line with a given key.
 * Where a preferred source is missing, a second one is tried before the function gives up. The
 * clipboard goes through SDL and needs its video subsystem running.
 */
#include "engine/platform/OSServices.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>

namespace ketra::platform
{
namespace
{
// The value of "KEY=value" or KEY="value" in /etc/os-release.
std::string readOsReleaseValue(const char* key)
{
    std::FILE* file = std::fopen("/etc/os-release", "r");
    if (!file)
        file = std::fopen("/usr/lib/os-release", "r");
    if (!file)
        return {};
    std::string value;
    char line[512];
    const std::size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof(line), file))
    {
        // The test for "=" right after the key keeps a longer key with the same beginning from
        // matching.
        if (std::strncmp(line, key, keyLength) != 0 || line[keyLength] != '=')
            continue;
        value = line + keyLength + 1;
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
        // Quotes are dropped only as a matching pair, so "Name" in quotes gives Name, and a lone
        // quote stays.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        break;
    }
    std::fclose(file);
    return value;
}

// Reads "<key><spaces>: <number>" lines of a /proc file.
bool readProcNumber(const char* path, const char* key, double& number)
{
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return false;
    bool found = false;
    char line[512];
    const std::size_t keyLength = std::strlen(key);
    while (std::fgets(line, sizeof(line), file))
    {
        if (std::strncmp(line, key, keyLength) != 0)
            continue;
        const char* rest = line + keyLength;
        while (*rest == ' ' || *rest == '\t')
            ++rest;
        // The colon must follow the key and its blanks, so a longer key that merely starts the
        // same is passed over.
        if (*rest != ':')
            continue;
        char* end = nullptr;
        number = std::strtod(rest + 1, &end);
        // strtod skips the blanks before the number and stops at a unit such as " kB". If it
        // consumed nothing, the line held no number.
        found = end != rest + 1;
        break;
    }
    std::fclose(file);
    return found;
}
} // namespace

std::string getOperatingSystemVersionText()
{
    utsname names;
    if (uname(&names) != 0)
        return {};
    // The result reads like "Name Linux 6.1.0 (Build #1 SMP) x86_64"; without a release name it
    // starts at the system name.
    std::string text = readOsReleaseValue("PRETTY_NAME");
    if (!text.empty())
        text += ' ';
    text += names.sysname;
    text += ' ';
    text += names.release;
    text += " (Build ";
    text += names.version;
    text += ") ";
    text += names.machine;
    return text;
}

bool getProcessorSpeedMHz(std::uint32_t& megahertz)
{
    // The nominal top speed (in kHz), like the figure a system panel shows.
    if (std::FILE* file = std::fopen("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", "r"))
    {
        unsigned long kilohertz = 0;
        const bool read = std::fscanf(file, "%lu", &kilohertz) == 1;
        std::fclose(file);
        if (read && kilohertz >= 1000)
        {
            // Adding 500 rounds to the nearest MHz: 2899999 kHz gives 2900. Readings below 1000
            // kHz fall through to /proc/cpuinfo.
            megahertz = static_cast<std::uint32_t>((kilohertz + 500) / 1000);
            return true;
        }
    }
    double listed = 0.0;
    // The negated range test also rejects NaN, and the upper bound keeps the value within 32 bits
    // for the cast below.
    if (!readProcNumber("/proc/cpuinfo", "cpu MHz", listed) || !(listed >= 1.0 && listed < 4.0e9))
        return false;
    megahertz = static_cast<std::uint32_t>(listed + 0.5);
    return true;
}

bool getSystemMemoryKB(std::uint64_t& total, std::uint64_t& available)
{
    double totalKB = 0.0, availableKB = 0.0;
    if (!readProcNumber("/proc/meminfo", "MemTotal", totalKB) || totalKB < 0.0)
        return false;
    // Kernels before 3.14 have no estimate of the available memory.
    if (!readProcNumber("/proc/meminfo", "MemAvailable", availableKB) &&
        !readProcNumber("/proc/meminfo", "MemFree", availableKB))
        return false;
    // Both results are written only once both figures are read, so a failed call leaves the
    // caller's values alone.
    total = static_cast<std::uint64_t>(totalKB);
    available = static_cast<std::uint64_t>(availableKB < 0.0 ? 0.0 : availableKB);
    return true;
}

bool setClipboardText(const std::string& utf8)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::string getClipboardText()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText())
        return {};
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    // SDL allocated the text, so it is copied and then given back with SDL_free.
    std::string result(text);
    SDL_free(text);
    return result;
}
} // namespace ketra::platform
