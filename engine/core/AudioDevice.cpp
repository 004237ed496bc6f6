/*
 * Routes the flow update event to the virtual onUpdate of the device.
 */
#include "engine/core/AudioDevice.h"

namespace ketra::audio
{
KETRA_EVENT_MAP_BEGIN(IAudioDevice, IEventHandler)
KETRA_EVENT_HANDLER(CEventSystemFlowUpdate::staticTypeId(), &ThisClass::onUpdate)
KETRA_EVENT_MAP_END()
} // namespace ketra::audio
