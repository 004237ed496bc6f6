/*
 * Stands in for a playable sound, so that code using ISound can be tested without audio output or
 * waiting. Sounds enter themselves in the SShared record when made and leave it when destroyed,
 * which lets a test reach clones made by the code under test. The record must therefore outlive
 * its sounds. The states are 0 stopped, 1 paused and 2 playing.
 */
#pragma once

#include <vector>

#include "engine/core/Sound.h"

namespace ketra::test
{
// A sound whose state the test decides: play makes it playing until the
// test ends it.  Clones are listed in the prototype's shared record.
class CFakeSound : public audio::ISound
{
public:
    struct SShared
    {
        std::vector<CFakeSound*> live;
        int plays = 0;
        bool refusePlay = false;
    };

    explicit CFakeSound(SShared* shared, int id = 0)
        : ISound(content::SContentRef(), content::CONTENT_CLONED), m_shared(shared), m_id(id)
    {
        m_shared->live.push_back(this);
    }
    ~CFakeSound() override
    {
        auto& live = m_shared->live;
        for (size_t i = 0; i < live.size(); ++i)
            if (live[i] == this)
            {
                live.erase(live.begin() + static_cast<long>(i));
                break;
            }
    }

    ISound* clone() override
    {
        // The clone starts stopped with no plays of its own, whatever the prototype is doing.
        CFakeSound* copy = new CFakeSound(m_shared, m_id);
        copy->m_volume = m_volume;
        copy->m_looping = m_looping;
        return copy;
    }
    s32 getState() const override { return m_state; }
    bool play() override
    {
        // A refused play changes neither the state nor the counts, so plays tells successful
        // starts over all sounds of the record.
        if (m_shared->refusePlay)
            return false;
        ++m_shared->plays;
        ++m_playCount;
        m_state = 2;
        return true;
    }
    void stop() override { m_state = 0; }
    void setPaused(bool paused) override
    {
        // A stopped sound stays stopped, so unpausing cannot start it.
        if (m_state != 0)
            m_state = paused ? 1 : 2;
    }
    f32 getVolume() const override { return m_volume; }
    void setVolume(f32 gain) override { m_volume = gain; }
    bool isLooping() const override { return m_looping; }
    void setLooping(bool looping) override { m_looping = looping; }

    // The sound reaches its end.
    void end() { m_state = 0; }
    int getId() const { return m_id; }
    int getPlayCount() const { return m_playCount; }

private:
    SShared* m_shared;
    int m_id;
    s32 m_state = 0;
    f32 m_volume = 1.0f;
    bool m_looping = false;
    int m_playCount = 0;
};
} // namespace ketra::test
