#pragma once

#include "engine/content/ContentProcessor.h"

namespace ketra::audio
{
class IAudioDevice;
}

namespace ketra::content
{
// 'isnd': sounds made by the audio device.  Follows the audio device and
// forgets the cached sounds when it is released.
class CSoundProcessor : public IContentProcessor
{
public:
    explicit CSoundProcessor(audio::IAudioDevice* device);
    ~CSoundProcessor() override;

    s32 getPriority() const override { return 1; }
    u32 getType() const override { return CT_SOUND; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override;
    bool save(CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return false; }
    void onCachedContentEvent(CEvent* event, ContentCacheMap& cached) override;

    bool onAudioDriverReleased(CEventSystemAudioDriverReleased* event) override;
    bool onAudioDriverCreated(CEventSystemAudioDriverCreated* event) override;

    audio::IAudioDevice* getAudioDevice() const { return m_audioDevice.get(); }

private:
    core::ref_ptr<audio::IAudioDevice> m_audioDevice;
};

// 'sndp': sound packs.
class CSoundPackProcessor : public CXmlContentProcessor
{
public:
    using CXmlContentProcessor::CXmlContentProcessor;
    u32 getType() const override { return CT_SOUND_PACK; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override;
    // Writes nothing: the created file stays empty.
    bool save(CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return true; }
    void onCachedContentEvent(CEvent*, ContentCacheMap&) override {}
};
} // namespace ketra::content
