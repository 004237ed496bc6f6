#pragma once

#include <cstdint>
#include <string>

// Facts about the machine and the system clipboard, behind plain types.
namespace ketra::platform
{
// The system's name and version: the distribution's name when known, then
// the kernel's name, release, build and machine, e.g.
// "Debian GNU/Linux 12 (bookworm) Linux 6.1.0-18-amd64 (Build #1 SMP ...) x86_64".
// Empty when the kernel cannot be asked.
std::string getOperatingSystemVersionText();

// The first processor's clock in MHz: its nominal maximum from cpufreq when
// offered, else the speed the kernel lists in /proc/cpuinfo.
bool getProcessorSpeedMHz(std::uint32_t& megahertz);

// Physical memory and the part of it available to programs, in kilobytes
// (from /proc/meminfo).  False, values unchanged, when it cannot be read.
bool getSystemMemoryKB(std::uint64_t& total, std::uint64_t& available);

// The clipboard as UTF-8 text (needs the video subsystem).
bool setClipboardText(const std::string& utf8);
std::string getClipboardText();
} // namespace ketra::platform
