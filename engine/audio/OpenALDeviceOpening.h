#pragma once

#include <atomic>

#include "engine/core/Thread.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace ketra::audio
{
// Opens the OpenAL device and its context on a thread of its own, so that
// the slow part of opening sound (the library's set-up and its back end)
// can run while the window and the video driver are made.  Nothing is
// logged here: the device that takes the result reports failures in the
// order it always does.  A result never taken is closed again.
class COpenALDeviceOpening : public core::CThread
{
public:
    struct SResult
    {
        ALCdevice_struct* device = nullptr;
        ALCcontext_struct* context = nullptr;
        // The first device asked for could not be opened.
        bool genericDeviceFailed = false;
        // A device was opened but gave no context (it is closed again).
        bool contextFailed = false;
    };

    COpenALDeviceOpening() = default;
    ~COpenALDeviceOpening() override;

    // Waits for the opening and hands its device and context to the caller,
    // who then owns them; later calls give an empty result.
    SResult take();
    // Whether the opening has ended, so that take() would not wait.
    bool isFinished() const { return m_finished.load(std::memory_order_acquire); }

    // The opening itself, on the calling thread: the "Generic Software"
    // device, else the default one, then its context (a device without one
    // is closed again).  The caller owns what it gives.
    static SResult openDeviceAndContext();

protected:
    u32 run() override;

private:
    SResult m_result;
    bool m_taken = false;
    std::atomic<bool> m_finished{false};
};

// Starts opening the device in the background; null when no thread could
// be started (the device then opens the usual way).
COpenALDeviceOpening* startOpenALDeviceOpening();
} // namespace ketra::audio
