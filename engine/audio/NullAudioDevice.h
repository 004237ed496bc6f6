#pragma once

#include "engine/core/AudioDevice.h"
#include "engine/core/RefPtr.h"
#include "engine/video/CreationParameters.h"

namespace ketra::audio
{
// The audio device that creates no sounds; also the base of real devices,
// holding what they share.
class CNullAudioDevice : public IAudioDevice
{
public:
    CNullAudioDevice(const SKetraAudioParameters& parameters, io::IFileSystem* fileSystem,
                     CSoundCodecManager* codecManager);
    ~CNullAudioDevice() override;

    void setActive(bool) override {}
    bool isActive() const override { return false; }
    void setStreamingThreshold(u32 bytes) override { m_streamingThreshold = bytes; }
    u32 getStreamingThreshold() const override { return m_streamingThreshold; }
    ISound* createSound(io::IReadFile* file, const content::SContentRef& contentRef) override;
    ISound* createSoundFromFile(const core::stringw& path, const content::SContentRef& contentRef) override;
    const core::stringc& getName() const override;
    bool onUpdate(CEventSystemFlowUpdate*) override { return false; }

    io::IFileSystem* getFileSystem() const { return m_fileSystem.get(); }
    CSoundCodecManager* getCodecManager() const { return m_codecManager.get(); }
    const SKetraAudioParameters& getParameters() const { return m_parameters; }

protected:
    SKetraAudioParameters m_parameters;
    // One reference held.
    core::ref_ptr<io::IFileSystem> m_fileSystem;
    // One reference held.
    core::ref_ptr<CSoundCodecManager> m_codecManager;
    u32 m_streamingThreshold = 0x40000;
};

class COpenALDeviceOpening;

// The OpenAL device (engine/audio/OpenALAudioDevice.cpp), taking the device
// and context of the opening when one is given; null when it cannot be
// opened.
IAudioDevice* createOpenALAudioDevice(const SKetraAudioParameters& parameters, io::IFileSystem* fileSystem,
                                      CSoundCodecManager* codecManager, COpenALDeviceOpening* opening = nullptr);
} // namespace ketra::audio
