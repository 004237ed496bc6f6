#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra
{
// What the device can tell about the machine, and the clipboard.
class ISystemInfo : public IReferenceCounted
{
public:
    ~ISystemInfo() override = default;

    // The system's name and version as one line; empty when unknown.
    virtual core::stringw getOperatingSystemVersion() const = 0;

    // Puts the text on the clipboard; an empty text leaves it untouched.
    virtual void copyToClipboard(const c16* text) const = 0;

    // The clipboard's text; empty when it holds none or cannot be read.
    virtual core::stringw getTextFromClipboard() const = 0;

    // The processor's clock; false, value unchanged, when unknown.
    virtual bool getProcessorSpeedMHz(u32* megahertz) const = 0;

    // Physical memory, total and available to programs, in kilobytes;
    // either output may be null.  False, outputs unchanged, when unknown.
    virtual bool getSystemMemory(u32* totalKB, u32* availableKB) const = 0;
};
} // namespace ketra
