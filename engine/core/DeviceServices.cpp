/*
 * Holds one process-wide device pointer and an optional maker callback, called only when no device
 * is installed.
 */
#include "engine/core/DeviceServices.h"

namespace ketra
{
namespace
{
IDeviceServices* g_services = nullptr;
IDeviceServices* (*g_maker)() = nullptr;
} // namespace

IDeviceServices* getDeviceServices()
{
    return g_services;
}

void setDeviceServices(IDeviceServices* services)
{
    g_services = services;
}

IDeviceServices* requireDeviceServices()
{
    // The maker's result is ignored: its device must install itself through setDeviceServices.
    if (!g_services && g_maker)
        g_maker();
    return g_services;
}

void setDeviceServicesMaker(IDeviceServices* (*maker)())
{
    g_maker = maker;
}
} // namespace ketra
