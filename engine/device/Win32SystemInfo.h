#pragma once

#include "engine/device/SystemInfo.h"

namespace ketra
{
// The system information of this machine: version text from the kernel and
// the distribution, processor speed and memory from /proc, the clipboard
// through the window layer (it needs the video subsystem up).
class CWin32SystemInfo : public ISystemInfo
{
public:
    core::stringw getOperatingSystemVersion() const override;
    void copyToClipboard(const c16* text) const override;
    core::stringw getTextFromClipboard() const override;
    bool getProcessorSpeedMHz(u32* megahertz) const override;
    bool getSystemMemory(u32* totalKB, u32* availableKB) const override;
};
} // namespace ketra
