#pragma once

#include "engine/core/NameId.h"
#include "engine/scene/BaseNode.h"

namespace ketra::audio
{
class CSoundCue;
class CSoundManager;
} // namespace ketra::audio

namespace ketra::scene
{
class CNodeFactory;

// Puts a sound cue into the scene graph: once attached to a scene manager
// and drawn visible it starts its cue (when Play is set), keeps the
// instance and stops it with its fade-out when told to stop, when the cue
// name changes or when the node goes.  Draws nothing.  Main thread only.
class CSoundNode : public CBaseNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_SOUND_NODE, CBaseNode, "SoundNode")
    KETRA_NODE_PASSES_FLOW_EVENTS(CSoundNode)
    KETRA_DECLARE_PROPERTIES()

public:
    CSoundNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSoundNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void collectRenderList(RenderList& list) override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    core::NameId getSoundCueName() const { return m_cueName; }
    // A new name stops the held instance (with the fade-out) and lets it go.
    void setSoundCueName(core::NameId name);
    // The Play flag, not the state of the sound.
    bool isPlaying() const { return m_play; }
    void setPlaying(bool play);
    s32 getFadeOutTime() const { return m_fadeOutTime; }
    // Values below 1 are stored as 0.
    void setFadeOutTime(s32 milliseconds) { m_fadeOutTime = milliseconds < 1 ? 0 : milliseconds; }

    // The instance started for this node (not an added reference), or null.
    audio::CSoundCue* getInstance() const { return m_instance.get(); }

    // Starts or stops the cue as the flag says, while the node is attached
    // and visible.
    void refresh();

private:
    core::NameId m_cueName;
    core::ref_ptr<audio::CSoundCue> m_instance;
    bool m_play = false;
    s32 m_fadeOutTime = 0;
};

// Registers "SoundNode" with the factory.
void registerSoundNodeType(CNodeFactory* factory);
} // namespace ketra::scene
