/*
 * Holds cue definitions in a map by name and the playing instances in a list, with settings for
 * each group beside them. A call to play looks up the definition and lets the cue make its
 * instance; canStartInstance tests the group's limit and addInstance puts an instance in the list.
 * The flow event then drives update, which steps the instances, announces the stopped ones and
 * removes them. Cues know their manager by a plain pointer, so it has to be set and cleared
 * together with registration.
 */
#include "engine/audio/SoundManager.h"

#include "engine/core/AudioDevice.h"
#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundEvents.h"
#include "engine/core/DeviceServices.h"

namespace ketra::audio
{
KETRA_EVENT_MAP_BEGIN(CSoundManager, IEventHandler)
KETRA_EVENT_HANDLER(CEventSystemFlowUpdate::staticTypeId(), &ThisClass::onUpdate)
KETRA_EVENT_HANDLER(CEventSystemAudioDriverReleased::staticTypeId(), &ThisClass::onAudioDriverReleased)
KETRA_EVENT_HANDLER(CEventSystemAudioDriverCreated::staticTypeId(), &ThisClass::onAudioDriverCreated)
KETRA_EVENT_MAP_END()

CSoundManager::CSoundManager(IAudioDevice* audioDevice) : m_audioDevice(audioDevice)
{
    m_categoryMask = EC_SYSTEM | EC_FLOW;
}

// References held elsewhere can keep a cue or instance alive after the manager. The plain manager
// pointer is therefore cleared on everything still listed before the lists let go.
CSoundManager::~CSoundManager()
{
    for (auto it = m_cues.begin(); it != m_cues.end(); ++it)
        it->getValue()->setManager(nullptr);
    m_cues.clear();
    for (u32 i = 0; i < m_instances.size(); ++i)
        m_instances[i]->setManager(nullptr);
    m_instances.clear();
    m_audioDevice = nullptr;
}

// ---- groups ---------------------------------------------------------------------

SSoundGroupSettings& CSoundManager::getGroupSettings(s32 groupId)
{
    // Indexing adds a default entry for an unknown group, so even getGroupVolume can grow the map
    // and cannot be const.
    return m_groupSettings[groupId];
}

// Replaces both earlier sets. An empty name list switches the checks off for groups too, because
// isKnownGroup asks knowsCues first.
void CSoundManager::setKnownCues(const core::array<core::NameId>& names, const core::array<s32>& groups)
{
    m_knownCueNames.clear();
    m_knownGroups.clear();
    for (u32 i = 0; i < names.size(); ++i)
        m_knownCueNames[names[i]] = true;
    for (u32 i = 0; i < groups.size(); ++i)
        m_knownGroups[groups[i]] = true;
}

f32 CSoundManager::getGroupVolume(s32 groupId)
{
    return getGroupSettings(groupId).volume;
}

void CSoundManager::setGroupVolume(f32 volume, s32 groupId)
{
    getGroupSettings(groupId).volume = volume;
    // Definitions are refreshed whatever their group; the instances below are filtered. Group -1
    // reaches all of them because the master volume is a factor in every effective volume.
    for (auto it = m_cues.begin(); it != m_cues.end(); ++it)
        it->getValue()->updateVolume();
    for (u32 i = 0; i < m_instances.size(); ++i)
        if (groupId == -1 || m_instances[i]->getGroupId() == groupId)
            m_instances[i]->updateVolume();
}

void CSoundManager::setGroupPaused(bool paused, s32 groupId)
{
    // For -1 no flag is stored: only the instances listed now are paused or resumed.
    if (groupId != -1)
        getGroupSettings(groupId).paused = paused;
    for (u32 i = 0; i < m_instances.size(); ++i)
        if (groupId == -1 || m_instances[i]->getGroupId() == groupId)
            m_instances[i]->setPaused(paused);
}

void CSoundManager::stopGroup(s32 groupId)
{
    // Stopped instances stay listed until update removes them, so the indices hold during this
    // loop.
    for (u32 i = 0; i < m_instances.size(); ++i)
        if (groupId == -1 || m_instances[i]->getGroupId() == groupId)
            m_instances[i]->stop(0);
}

// ---- cues ---------------------------------------------------------------------------

bool CSoundManager::registerCue(CSoundCue* cue)
{
    if (!cue)
        return false;
    // The insert decides: on a taken name the cue is left without any change. The manager is set
    // before updateVolume, which needs the group volumes.
    if (!m_cues.insert(cue->getName(), core::share(cue)).inserted)
        return false;
    cue->setManager(this);
    cue->updateVolume();
    return true;
}

void CSoundManager::unregisterCue(CSoundCue* cue)
{
    if (!cue)
        return;
    // Held to the end: the lists may hold the only references.
    const auto held = core::share(cue);
    for (u32 i = 0; i < m_instances.size();)
    {
        // After eraseUnordered another instance may stand at i, so i advances only when nothing
        // was erased.
        if (m_instances[i] != cue)
        {
            ++i;
            continue;
        }
        cue->setManager(nullptr);
        m_instances.eraseUnordered(i);
    }
    // The definition is found by name, not by pointer, so passing an instance also removes the
    // definition it was cloned from. Other instances of that cue stay listed.
    auto it = m_cues.find(cue->getName());
    if (it != m_cues.end())
    {
        // This reference keeps the definition alive past the erase, so its manager can still be
        // cleared.
        const auto registered = it->getValue();
        m_cues.erase(cue->getName());
        registered->setManager(nullptr);
    }
}

CSoundCue* CSoundManager::findCue(core::NameId cueName) const
{
    auto it = m_cues.find(cueName);
    return it != m_cues.end() ? it->getValue().get() : nullptr;
}

bool CSoundManager::isCuePlaying(core::NameId cueName) const
{
    // Being listed is enough: a paused instance counts, and so does a stopped one that update has
    // not yet removed.
    for (u32 i = 0; i < m_instances.size(); ++i)
        if (m_instances[i]->getName() == cueName)
            return true;
    return false;
}

// Refuses a group at volume 0, then applies its limit, where maxInstances 0 means none. Stopped
// instances and those in fade state 2 take no place. With maxInstances 2, two counted instances
// and policy 1, the first in the list is stopped over the group's fadeOutMs and the answer is
// true; policy 0 would answer false.
bool CSoundManager::canStartInstance(CSoundCue* cue)
{
    if (!cue)
        return false;
    const s32 group = cue->getGroupId();
    const SSoundGroupSettings settings = getGroupSettings(group);
    if (settings.volume == 0.0f)
        return false;
    if (settings.maxInstances == 0)
        return true;
    u32 counted = 0;
    CSoundCue* oldest = nullptr;
    for (u32 i = 0; i < m_instances.size(); ++i)
    {
        CSoundCue* instance = m_instances[i].get();
        if (instance->getGroupId() != group || instance->getState() == 0 || instance->getFadeState() == 2)
            continue;
        if (!oldest)
            oldest = instance;
        ++counted;
    }
    if (counted < settings.maxInstances)
        return true;
    if (settings.policy == 0)
        return false;
    if (settings.policy == 1 && oldest)
        oldest->stop(settings.fadeOutMs);
    return true;
}

void CSoundManager::addInstance(CSoundCue* instance)
{
    if (!instance)
        return;
    m_instances.push_back(core::share(instance));
}

// ---- playing ------------------------------------------------------------------------

CSoundCue* CSoundManager::play(core::NameId cueName, bool onlyIfNotPlaying, s32 fadeInMs)
{
    if (onlyIfNotPlaying && isCuePlaying(cueName))
        return nullptr;
    // Told before the lookup, so the listener also hears names that have no registered cue.
    if (m_playListener)
        m_playListener(m_playListenerContext, cueName);
    CSoundCue* cue = findCue(cueName);
    if (!cue)
        return nullptr;
    if (fadeInMs == 0)
        fadeInMs = getGroupSettings(cue->getGroupId()).fadeInMs;
    return cue->play(fadeInMs);
}

void CSoundManager::stopCue(core::NameId cueName, s32 fadeOutMs)
{
    // Only the first match in the list is stopped, and new instances are appended at the end.
    for (u32 i = 0; i < m_instances.size(); ++i)
    {
        CSoundCue* instance = m_instances[i].get();
        if (instance->getName() != cueName)
            continue;
        if (fadeOutMs == 0)
            fadeOutMs = getGroupSettings(instance->getGroupId()).fadeOutMs;
        instance->stop(fadeOutMs);
        return;
    }
}

void CSoundManager::update(u32 elapsedMs)
{
    // The index advances only past instances that go on; after a removal the next one already
    // stands at i.
    for (u32 i = 0; i < m_instances.size();)
    {
        CSoundCue* instance = m_instances[i].get();
        instance->update(elapsedMs);
        if (instance->getState() != 0)
        {
            ++i;
            continue;
        }
        // Held while the handlers run: one of them may unregister it.
        const auto held = core::share(instance);
        {
            const auto event = core::adopt(new CEventSoundCueStopped(instance));
            instance->onEvent(event.get());
            // The instance's own handlers always get the event; the device gets it only for cues
            // that track play states.
            if (instance->getTrackPlayStates())
                if (IDeviceServices* device = getDeviceServices())
                    device->deliverEvent(event.get());
        }
        // Handlers may have changed the list, so the instance is searched for again. Say it was
        // last of four, at i = 3, and a handler unregistered the one at 1: the instance now stands
        // at 1, erasing it shifts the rest down, and i becomes 2. If it is gone already, nothing
        // is erased.
        for (u32 j = 0; j < m_instances.size(); ++j)
        {
            if (m_instances[j] == instance)
            {
                // Unlike unregisterCue, this leaves the manager pointer set: CSoundNode calls play
                // on an ended instance it still holds.
                m_instances.erase(j);
                if (j < i)
                    --i;
                break;
            }
        }
    }
}

bool CSoundManager::onUpdate(CEventSystemFlowUpdate* event)
{
    // A null event counts as 0 ms, which still clears out stopped instances.
    update(event ? event->elapsed : 0);
    return false;
}

bool CSoundManager::onAudioDriverReleased(CEventSystemAudioDriverReleased*)
{
    m_audioDevice = nullptr;
    return false;
}

bool CSoundManager::onAudioDriverCreated(CEventSystemAudioDriverCreated* event)
{
    m_audioDevice.reset(event ? event->device : nullptr);
    return false;
}
} // namespace ketra::audio
