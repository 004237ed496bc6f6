/*
 * Keeps display modes in ascending order without duplicates and reads them back by index.
 */
#include "engine/device/VideoModeList.h"

namespace ketra::video
{
void CVideoModeList::addMode(u32 width, u32 height, u32 bits)
{
    const SVideoMode mode{width, height, bits};
    u32 index = 0;
    // Stops at the first mode not less than the new one, so an equal mode can only stand at this
    // index.
    while (index < m_modes.size() && m_modes[index] < mode)
        ++index;
    if (index < m_modes.size() && m_modes[index] == mode)
        return;
    m_modes.insert(mode, index);
}

SVideoMode CVideoModeList::getMode(u32 index) const
{
    return index < m_modes.size() ? m_modes[index] : SVideoMode();
}
} // namespace ketra::video
