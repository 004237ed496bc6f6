/*
 * Plays one sound out of a set, as described by a SoundCue element. load() fills a cue with
 * settings and sounds; play() leaves that cue silent, builds an instance with cloned sounds,
 * starts one of them and hands the instance to the manager. From then on update() carries the
 * instance: it notices the end of the sound, repeats looping cues and runs the fades that play()
 * and stop() set up. m_currentSound is set to -1 when nothing plays, and m_effectiveVolume is the
 * full level that fades rise to or fall from.
 */
#include "engine/audio/SoundCue.h"

#include <cmath>

#include "engine/core/AudioDevice.h"
#include "engine/core/Sound.h"
#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/DeviceServices.h"
#include "engine/core/XmlReader.h"
#include "engine/io/DataDamage.h"
#include "engine/scene/EngineRegistry.h"

namespace ketra::audio
{
namespace
{
// The audio device that creates the cue's sounds: the device's, else the
// one the content manager's processors follow.
IAudioDevice* audioDeviceFor(content::CContentManager* contentManager)
{
    if (IDeviceServices* device = getDeviceServices())
    {
        // The cue's sounds are made now: an audio device still waiting to
        // be opened is opened first.
        device->openPendingAudioDevice();
        return device->getAudioDevice();
    }
    if (!contentManager)
        return nullptr;
    // The content manager may have processors of another kind; the cast then gives null and the
    // cue loads without an audio device.
    content::CContentProcessorsManager* processors =
        dynamic_cast<content::CContentProcessorsManager*>(contentManager->getProcessorsManager());
    return processors ? processors->getAudioDevice() : nullptr;
}
} // namespace

CSoundCue::CSoundCue(core::NameId name) : m_name(name)
{
    m_categoryMask = EC_SOUND;
    updateVolume();
}

CSoundCue::~CSoundCue() = default;

bool CSoundCue::onEvent(CEvent* event)
{
    return event && dispatchEvent(event, nullptr);
}

void CSoundCue::addSound(ISound* sound)
{
    if (!sound)
        return;
    m_sounds.push_back(core::share(sound));
}

// The negative case is tested before the cast, which would turn -1 into a huge index.
ISound* CSoundCue::getCurrentSound() const
{
    if (m_currentSound < 0 || static_cast<u32>(m_currentSound) >= m_sounds.size())
        return nullptr;
    return m_sounds[static_cast<u32>(m_currentSound)].get();
}

// The reader must stand on the SoundCue element, and its attributes are read before the loop moves
// it on. Only the reader is required; the other arguments may be null and switch off what depends
// on them.
void CSoundCue::load(io::IXmlReader* reader, content::CContentManager* contentManager,
                     core::array<core::stringw>* soundFiles, u32* nestedCues, io::CDataDamage* damage)
{
    if (!reader)
        return;
    m_groupId = reader->getAttributeValueAsInt(core::stringw(u"GroupID"), -1);
    m_vol = reader->getAttributeValueAsFloat(core::stringw(u"Vol"), 1.0f);
    // Only the exact text true switches this on; anything else, or no attribute, means off.
    m_loop = reader->getAttributeValue(core::stringw(u"Loop")) == core::stringw(u"true");
    m_trackPlayStates = reader->getAttributeValue(core::stringw(u"TrackPlayStates")) == core::stringw(u"true");
    if (damage)
        checkCueAttributes(reader, *damage);

    IAudioDevice* audio = audioDeviceFor(contentManager);
    u32 keptThreshold = 0;
    bool thresholdChanged = false;
    if (audio)
    {
        // The threshold belongs to the whole audio device, so it is changed only while this cue's
        // sounds load and the old value is kept for afterwards.
        keptThreshold = audio->getStreamingThreshold();
        const s32 streamingType = reader->getAttributeValueAsInt(core::stringw(u"StreamingType"), 0);
        if (streamingType == 1)
        {
            audio->setStreamingThreshold(0);
            thresholdChanged = true;
        }
        else if (streamingType == 2)
        {
            audio->setStreamingThreshold(0xFFFFFFFFu);
            thresholdChanged = true;
        }
    }

    // A cue written as an empty element has no sounds; reading on would take
    // the next cue's sounds.
    if (!reader->isEmptyElement())
    {
        core::array<core::stringw> resolvedHere;
        while (reader->read())
        {
            const io::XmlNodeType type = reader->getNodeType();
            if (type == io::EXN_ELEMENT_END && reader->getNodeName() == core::stringw(u"SoundCue"))
                break;
            if (type != io::EXN_ELEMENT)
                continue;
            // A cue inside a cue is only counted: its attributes are not read, and the sounds
            // found in it join this cue.
            if (reader->getNodeName() == core::stringw(u"SoundCue"))
            {
                if (nestedCues)
                    ++*nestedCues;
                continue;
            }
            if (reader->getNodeName() != core::stringw(u"Sound"))
            {
                if (damage)
                    damage->noteElement(reader->getNodeName(), u"is not known inside a cue");
                continue;
            }
            const core::stringw fileName = reader->getAttributeValue(core::stringw(u"Filename"));
            // The resolved name serves the file list and the checks; loading below uses the name
            // as written.
            const core::stringw resolved =
                contentManager ? contentManager->resolveFromBaseDirectory(fileName) : fileName;
            if (soundFiles && !fileName.empty())
                soundFiles->push_back(resolved);
            if (damage)
                checkSound(reader, contentManager, resolved, resolvedHere, *damage);
            if (!contentManager)
                continue;
            // A sound that cannot be loaded is left out, so the cue may hold fewer sounds than its
            // element names.
            if (auto sound = contentManager->loadContent<ISound>(content::CT_SOUND, fileName, true))
                m_sounds.push_back(sound);
        }
    }

    // The loop above has no early return, so a changed threshold is put back before anything else
    // loads.
    if (audio && thresholdChanged)
        audio->setStreamingThreshold(keptThreshold);
    // Runs after loading, so that the new sounds get the cue's volume as well.
    updateVolume();
}

core::stringw CSoundCue::describeElement() const
{
    core::stringw element(u"SoundCue Name=\"");
    element += core::stringw(m_name.getText());
    element += u"\"";
    return element;
}

// Goes through the attributes present instead of the known names, so misspelt ones are noted too.
// It relies on load() having set m_vol already, and the range test is written so that NaN fails
// it. Nothing is corrected: a Vol of 5 is noted and still used.
void CSoundCue::checkCueAttributes(io::IXmlReader* reader, io::CDataDamage& damage) const
{
    const core::stringw element = describeElement();
    for (u32 i = 0; i < reader->getAttributeCount(); ++i)
    {
        const core::stringw& name = reader->getAttributeName(i);
        const core::stringw& value = reader->getAttributeValue(i);
        if (name == u"Name")
            continue;
        if (name == u"GroupID")
        {
            if (!io::isWholeNumberText(value))
                damage.note(element, name, value, u"is not a number");
        }
        else if (name == u"Vol")
        {
            // A factor on the group's volume: above a few times louder is
            // no volume a cue is written with.
            if (!io::isNumberText(value))
                damage.note(element, name, value, u"is not a number");
            else if (!(m_vol >= 0.0f && m_vol <= 4.0f))
                damage.note(element, name, value, u"is no volume");
        }
        else if (name == u"Loop" || name == u"TrackPlayStates")
        {
            if (!io::isBooleanText(value))
                damage.note(element, name, value, u"is neither true nor false");
        }
        else if (name == u"StreamingType")
        {
            if (!io::isWholeNumberText(value))
                damage.note(element, name, value, u"is not a number");
            else if (const s32 streaming = reader->getAttributeValueAsInt(i, 0); streaming < 0 || streaming > 2)
                damage.note(element, name, value, u"is no streaming type");
        }
        else
            damage.note(element, name, value, u"is not an attribute of a cue");
    }
}

// Only takes notes; load() goes on to load the sound whatever is found here.
void CSoundCue::checkSound(io::IXmlReader* reader, content::CContentManager* contentManager,
                           const core::stringw& resolved, core::array<core::stringw>& resolvedHere,
                           io::CDataDamage& damage) const
{
    core::stringw element = describeElement();
    element += u"><Sound";
    for (u32 i = 0; i < reader->getAttributeCount(); ++i)
        if (reader->getAttributeName(i) != u"Filename")
            damage.note(element, reader->getAttributeName(i), reader->getAttributeValue(i),
                        u"is not an attribute of a sound");
    const core::stringw& fileName = reader->getAttributeValue(core::stringw(u"Filename"));
    if (fileName.empty())
    {
        damage.noteMissing(element, u"Filename");
        return;
    }
    // Resolved names are compared, so two spellings that lead to the same path count as one sound.
    for (u32 i = 0; i < resolvedHere.size(); ++i)
        if (resolvedHere[i] == resolved)
        {
            damage.note(element, core::stringw(u"Filename"), fileName, u"names a sound of the cue twice");
            return;
        }
    // Remembered before the file is looked for: a missing file named twice is noted once as
    // missing and once as a repeat.
    resolvedHere.push_back(resolved);
    if (contentManager && !contentManager->hasContentFile(content::CT_SOUND, resolved))
        damage.note(element, core::stringw(u"Filename"), fileName, u"names no file");
}

// Each instance gets its own clones, so several can play at once without disturbing each other or
// the cue they come from. The caller owns the result.
CSoundCue* CSoundCue::createInstance(CSoundManager* manager) const
{
    CSoundCue* instance = new CSoundCue(m_name);
    instance->m_manager = manager;
    instance->m_groupId = m_groupId;
    instance->m_vol = m_vol;
    instance->m_loop = m_loop;
    instance->m_trackPlayStates = m_trackPlayStates;
    for (u32 i = 0; i < m_sounds.size(); ++i)
    {
        // A sound that gives no clone is skipped; if none is left, startRandomSound() fails and
        // play() answers null.
        if (auto copy = core::adopt(m_sounds[i]->clone()))
            instance->m_sounds.push_back(copy);
    }
    // Needs the manager and the copied sounds in place, as it multiplies in the group volumes and
    // sets every sound.
    instance->updateVolume();
    return instance;
}

bool CSoundCue::startRandomSound()
{
    const u32 count = m_sounds.size();
    if (count == 0)
        return false;
    u32 index = 0;
    // A single sound loops by itself. With several, the sounds are not told to loop; update()
    // picks again each time one ends.
    if (count == 1)
        m_sounds[0]->setLooping(m_loop);
    else
    {
        core::CRandomGenerator* random = getEngineRegistry()->getRandomGenerator();
        index = random ? random->next() % count : 0;
    }
    if (!m_sounds[index]->play())
        return false;
    // Set only after the sound has started, so a failed start does not leave the index on a silent
    // sound.
    m_currentSound = static_cast<s32>(index);
    return true;
}

CSoundCue* CSoundCue::play(s32 fadeInMs)
{
    if (!m_manager || !m_manager->canStartInstance(this))
        return nullptr;
    // Holds the only reference until addInstance(), so each early return below destroys the
    // unfinished instance.
    const auto instance = core::adopt(createInstance(m_manager));
    if (!instance)
        return nullptr;
    if (!instance->startRandomSound())
        return nullptr;
    // The sound is already running, so it is silenced here and update() raises it. There is a
    // current sound, because startRandomSound() has just succeeded.
    if (fadeInMs > 0)
    {
        instance->m_fadeState = 1;
        instance->m_fadePosMs = 0;
        instance->m_fadeLengthMs = fadeInMs;
        instance->getCurrentSound()->setVolume(0.0f);
    }
    // In a paused group the instance is started and paused at once, so it waits with the others.
    if (m_manager->getGroupSettings(m_groupId).paused)
        instance->setPaused(true);
    m_manager->addInstance(instance.get());
    return instance.get(); // the manager holds the instance now
}

// Answers -1 when nothing plays, otherwise 0, even though a fading sound goes on until update()
// has brought it down.
s32 CSoundCue::stop(s32 fadeOutMs)
{
    ISound* sound = getCurrentSound();
    if (!sound)
        return -1;
    if (fadeOutMs > 0 && m_playTimeMs >= 50 && sound->getState() != 1)
    {
        if (m_fadeState == 0)
            m_fadeLengthMs = m_fadePosMs = fadeOutMs;
        else if (m_fadeState == 1)
        {
            // A fade-in cut short passes its level on, so the volume does not jump. At 300 of 1000
            // ms, a fade-out of 500 ms starts at position 150, and 150 / 500 is again 0.3.
            const f32 reached =
                m_fadeLengthMs > 0 ? static_cast<f32>(m_fadePosMs) / static_cast<f32>(m_fadeLengthMs) : 1.0f;
            m_fadeLengthMs = fadeOutMs;
            const f32 position = std::floor(static_cast<f32>(fadeOutMs) * reached + 0.5f);
            // Never beyond the fade-out (nor outside the integer range).
            m_fadePosMs = position >= static_cast<f32>(fadeOutMs) ? fadeOutMs : static_cast<s32>(position);
        }
        // If a fade-out is already running, it keeps its own length and position; a second stop()
        // does not begin it anew.
        m_fadeState = 2;
        return 0;
    }
    m_fadeState = 0;
    sound->stop();
    m_currentSound = -1;
    return 0;
}

void CSoundCue::update(u32 elapsedMs)
{
    ISound* sound = getCurrentSound();
    if (!sound)
        return;
    m_playTimeMs += elapsedMs;
    // Capped before the cast, so a huge step does not become negative and run the fade backwards.
    const s32 elapsed = elapsedMs > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<s32>(elapsedMs);
    switch (m_fadeState)
    {
    case 0:
        if (sound->getState() == 0)
        {
            // Cleared first, so if no new sound can be started the cue stays ended.
            m_currentSound = -1;
            if (m_loop)
                startRandomSound();
        }
        break;
    // The level is the full volume times the share of the fade that has passed: at 250 of 1000 ms
    // and a full volume of 0.8 it is 0.2. An end of the sound during the fade is noticed only by a
    // later update, in state 0.
    case 1:
    {
        // Long fades and long steps must not overflow the position.
        const s64 position = static_cast<s64>(m_fadePosMs) + elapsed;
        m_fadePosMs = position > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<s32>(position);
        if (m_fadePosMs < m_fadeLengthMs)
            sound->setVolume(m_effectiveVolume * static_cast<f32>(m_fadePosMs) / static_cast<f32>(m_fadeLengthMs));
        else
        {
            m_fadeState = 0;
            sound->setVolume(m_effectiveVolume);
        }
        break;
    }
    case 2:
        // Counts down to zero. The position is not negative before this and the step is at most
        // 0x7FFFFFFF, so the subtraction cannot overflow.
        m_fadePosMs -= elapsed;
        if (m_fadePosMs > 0)
            sound->setVolume(m_effectiveVolume * static_cast<f32>(m_fadePosMs) / static_cast<f32>(m_fadeLengthMs));
        else
        {
            sound->stop();
            m_currentSound = -1;
            m_fadeState = 0;
        }
        break;
    default:
        break;
    }
}

s32 CSoundCue::getState() const
{
    ISound* sound = getCurrentSound();
    return sound ? sound->getState() : 0;
}

// Reaches only the current sound; the fade position and the play time are left as they are.
void CSoundCue::setPaused(bool paused)
{
    if (ISound* sound = getCurrentSound())
        sound->setPaused(paused);
}

// Group -1 applies to every cue, and the cue's own group is multiplied in on top: 0.5 with group
// volumes of 0.8 and 0.5 gives 0.2. A cue without a group counts -1 once.
void CSoundCue::updateVolume()
{
    f32 volume = m_vol;
    if (m_manager)
    {
        volume *= m_manager->getGroupVolume(-1);
        if (m_groupId != -1)
            volume *= m_manager->getGroupVolume(m_groupId);
    }
    m_effectiveVolume = volume;
    // All sounds are set, not just the current one, so whichever is picked next starts at the
    // right level. A running fade sets its own level again at the next update().
    for (u32 i = 0; i < m_sounds.size(); ++i)
        m_sounds[i]->setVolume(volume);
}
} // namespace ketra::audio
