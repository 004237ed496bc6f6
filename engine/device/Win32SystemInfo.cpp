/*
 * Passes each query to the platform layer and converts what comes back: UTF-8 to wide text, 64-bit
 * kilobytes to 32 bits. Numeric outputs are written only after the platform call has succeeded,
 * which keeps the caller's values intact on failure.
 */
#include "engine/device/Win32SystemInfo.h"

#include <string>

#include "engine/core/Utf8.h"
#include "engine/platform/OSServices.h"

namespace ketra
{
core::stringw CWin32SystemInfo::getOperatingSystemVersion() const
{
    const std::string text = platform::getOperatingSystemVersionText();
    return core::utf8ToWide(text.c_str(), static_cast<u32>(text.size()));
}

void CWin32SystemInfo::copyToClipboard(const c16* text) const
{
    if (!text || !*text)
        return;
    const core::stringc utf8 = core::wideToUtf8(text);
    platform::setClipboardText(std::string(utf8.c_str(), utf8.size()));
}

core::stringw CWin32SystemInfo::getTextFromClipboard() const
{
    const std::string text = platform::getClipboardText();
    return core::utf8ToWide(text.c_str(), static_cast<u32>(text.size()));
}

bool CWin32SystemInfo::getProcessorSpeedMHz(u32* megahertz) const
{
    u32 value = 0;
    if (!platform::getProcessorSpeedMHz(value))
        return false;
    // A null pointer still gets true, so a caller can ask just whether the speed is known.
    if (megahertz)
        *megahertz = value;
    return true;
}

bool CWin32SystemInfo::getSystemMemory(u32* totalKB, u32* availableKB) const
{
    u64 total = 0, available = 0;
    if (!platform::getSystemMemoryKB(total, available))
        return false;
    // Kilobytes in 32 bits reach 4 TB; beyond that the largest value stands.
    if (totalKB)
        *totalKB = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(total);
    // Limited separately from the total: 5368709120 KB (5 TB) reads as 4294967295, where a plain
    // cast would wrap to 1073741824.
    if (availableKB)
        *availableKB = available > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(available);
    return true;
}
} // namespace ketra
