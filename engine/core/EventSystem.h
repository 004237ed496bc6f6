#pragma once

#include "engine/core/Event.h"

namespace ketra
{
namespace video
{
class IVideoDriver;
}
namespace audio
{
class IAudioDevice;
}

// Base of the events about drivers, the display and the window size.
class CEventSystem : public CEvent
{
    KETRA_EVENT_CLASS(EV_SYSTEM, CEvent)
protected:
    CEventSystem() : CEvent(EC_SYSTEM) {}
};

// Base of the events of the frame flow, activation and closing.
class CEventSystemFlow : public CEvent
{
    KETRA_EVENT_CLASS(EV_SYSTEM_FLOW, CEvent)
protected:
    CEventSystemFlow() : CEvent(EC_FLOW) {}
};

// Posted before the device drops its video driver: holders release it.
class CEventSystemVideoDriverReleased : public CEventSystem
{
    KETRA_EVENT_CLASS(EV_SYSTEM_VIDEO_DRIVER_RELEASED, CEventSystem)
public:
    CEventSystemVideoDriverReleased() = default;
};

class CEventSystemVideoDriverCreated : public CEventSystem
{
    KETRA_EVENT_CLASS(EV_SYSTEM_VIDEO_DRIVER_CREATED, CEventSystem)
public:
    explicit CEventSystemVideoDriverCreated(video::IVideoDriver* newDriver) : driver(newDriver) {}
    video::IVideoDriver* driver;
};

class CEventSystemAudioDriverReleased : public CEventSystem
{
    KETRA_EVENT_CLASS(EV_SYSTEM_AUDIO_DRIVER_RELEASED, CEventSystem)
public:
    CEventSystemAudioDriverReleased() = default;
};

class CEventSystemAudioDriverCreated : public CEventSystem
{
    KETRA_EVENT_CLASS(EV_SYSTEM_AUDIO_DRIVER_CREATED, CEventSystem)
public:
    explicit CEventSystemAudioDriverCreated(audio::IAudioDevice* newDevice) : device(newDevice) {}
    audio::IAudioDevice* device;
};

class CEventSystemDisplayChanged : public CEventSystem
{
    KETRA_EVENT_CLASS(EV_SYSTEM_DISPLAY_CHANGED, CEventSystem)
public:
    CEventSystemDisplayChanged(s32 bitsPerPixel, s32 displayWidth, s32 displayHeight)
        : bits(bitsPerPixel), width(displayWidth), height(displayHeight)
    {
    }
    s32 bits;
    s32 width;
    s32 height;
};

// A new client-area size was handed to the video driver.
class CEventSystemWindowResized : public CEventSystem
{
    KETRA_EVENT_CLASS(EV_SYSTEM_WINDOW_RESIZED, CEventSystem)
public:
    CEventSystemWindowResized(s32 newWidth, s32 newHeight) : width(newWidth), height(newHeight) {}
    s32 width;
    s32 height;
};

// The update phase of a frame step: the game-clock milliseconds it covers.
class CEventSystemFlowUpdate : public CEventSystemFlow
{
    KETRA_EVENT_CLASS(EV_SYSTEM_FLOW_UPDATE, CEventSystemFlow)
public:
    explicit CEventSystemFlowUpdate(u32 elapsedMs) : elapsed(elapsedMs) {}
    u32 elapsed;
};

class CEventSystemFlowRender : public CEventSystemFlow
{
    KETRA_EVENT_CLASS(EV_SYSTEM_FLOW_RENDER, CEventSystemFlow)
public:
    CEventSystemFlowRender() = default;
};

class CEventSystemFlowWindowActivate : public CEventSystemFlow
{
    KETRA_EVENT_CLASS(EV_SYSTEM_FLOW_WINDOW_ACTIVATE, CEventSystemFlow)
public:
    explicit CEventSystemFlowWindowActivate(s32 isActive) : active(isActive) {}
    s32 active;
};

class CEventSystemFlowApplicationActivate : public CEventSystemFlow
{
    KETRA_EVENT_CLASS(EV_SYSTEM_FLOW_APPLICATION_ACTIVATE, CEventSystemFlow)
public:
    explicit CEventSystemFlowApplicationActivate(s32 isActive) : active(isActive) {}
    s32 active;
};

// The user asks to close the window; a handler that takes it keeps the
// window open.
class CEventSystemFlowCloseRequest : public CEventSystemFlow
{
    KETRA_EVENT_CLASS(EV_SYSTEM_FLOW_CLOSE_REQUEST, CEventSystemFlow)
public:
    CEventSystemFlowCloseRequest() = default;
};

class CEventSystemFlowDestroy : public CEventSystemFlow
{
    KETRA_EVENT_CLASS(EV_SYSTEM_FLOW_DESTROY, CEventSystemFlow)
public:
    CEventSystemFlowDestroy() = default;
};
} // namespace ketra
