/*
 * Ties one cue instance to a scene node. The setters record what is wanted and refresh brings the
 * sound into line with it, also on each render pass, so a node told to play before it is visible
 * or in a scene starts later by itself. The node's reference to its instance outlasts the
 * manager's, which is how it tells a sound that has ended from one never started.
 */
#include "engine/audio/SoundNode.h"

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/DeviceServices.h"
#include "engine/scene/NodeFactory.h"

namespace ketra::scene
{
namespace
{
audio::CSoundManager* soundManager()
{
    IDeviceServices* device = getDeviceServices();
    return device ? device->getSoundManager() : nullptr;
}
} // namespace

KETRA_PROPERTIES_BEGIN(CSoundNode, CBaseNode)
KETRA_PROPERTY("SoundCueName", (callNameSetter<ThisClass, &ThisClass::setSoundCueName>),
               (callNameGetter<ThisClass, &ThisClass::getSoundCueName>))
KETRA_PROPERTY("Play", (callSetter<ThisClass, &ThisClass::setPlaying>), (callGetter<ThisClass, &ThisClass::isPlaying>))
KETRA_PROPERTY("FadeOutTime", (callSetter<ThisClass, &ThisClass::setFadeOutTime>),
               (callGetter<ThisClass, &ThisClass::getFadeOutTime>))
KETRA_PROPERTIES_END()

CSoundNode::CSoundNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(ref, parent, sceneManager)
{
}

CSoundNode::~CSoundNode()
{
    // The manager's list still holds the instance, so it can fade out after the node is gone.
    if (m_instance)
    {
        m_instance->stop(m_fadeOutTime);
        m_instance = nullptr;
    }
}

CBaseNode* CSoundNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

void CSoundNode::setSoundCueName(core::NameId name)
{
    // Setting the same name again must not cut off and restart the running sound.
    if (name == m_cueName)
        return;
    if (m_instance)
    {
        // The old instance has to be released, not just stopped, because refresh starts nothing
        // while one is held.
        m_instance->stop(m_fadeOutTime);
        m_instance = nullptr;
    }
    m_cueName = name;
    refresh();
}

// Starts at most one instance. A held one blocks a new start even after it has ended, otherwise a
// sound without a loop would begin again at the next render pass. When the manager returns null,
// nothing is held and the next call tries again.
void CSoundNode::refresh()
{
    if (!getSceneManager() || !isVisible())
        return;
    if (!m_play)
    {
        if (m_instance)
            m_instance->stop(m_fadeOutTime);
        return;
    }
    if (m_cueName.isEmpty() || m_instance)
        return;
    if (audio::CSoundManager* manager = soundManager())
        m_instance.reset(manager->play(m_cueName, false, 0));
}

void CSoundNode::setPlaying(bool play)
{
    m_play = play;
    // May already start the sound, in which case the state test below finds it playing and
    // returns. While the node is invisible only m_play changes.
    refresh();
    if (!isVisible() || !m_instance)
        return;
    if (!play)
    {
        // Also reached without a scene manager, where refresh returns before its own stop.
        m_instance->stop(m_fadeOutTime);
        return;
    }
    if (m_instance->getState() == 2)
        return;
    // Ended or paused: a new instance from the held one, without fade-in.
    auto fresh = core::share(m_instance->play(0));
    m_instance = std::move(fresh);
}

void CSoundNode::collectRenderList(RenderList& list)
{
    if (!isVisible())
        return;
    if (isTransformDirty())
        updateAbsoluteTransformation();
    if (isTintDirty())
        updateAbsoluteTintColor();
    // Runs before the children are visited; the node itself adds nothing to the list.
    refresh();
    const core::array<CBaseNode*>& children = getChildren();
    for (u32 i = 0; i < children.size(); ++i)
        children[i]->collectRenderList(list);
}

void CSoundNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseNode::copyFrom(source, sceneManager);
    const CSoundNode* sound = nodeCast<const CSoundNode>(source);
    if (!sound || sound == this)
        return;
    // Name and fade time come before setPlaying, which may use them at once. The instance is not
    // copied: each node starts its own.
    m_cueName = sound->m_cueName;
    setFadeOutTime(sound->m_fadeOutTime);
    setPlaying(sound->m_play);
}

void CSoundNode::saveProperties(CPropertyContainer* container) const
{
    CBaseNode::saveProperties(container);
    if (!container)
        return;
    // An empty name and a zero fade time are left out, and loadProperties keeps the current value
    // for a missing key.
    if (!m_cueName.isEmpty())
        container->setString("SoundCueName", m_cueName.getText());
    if (m_fadeOutTime != 0)
        container->setInt("FadeOutTime", m_fadeOutTime);
    container->setBool("Play", m_play);
}

void CSoundNode::loadProperties(const CPropertyContainer* container)
{
    CBaseNode::loadProperties(container);
    if (!container)
        return;
    // On a new node Play = true starts nothing yet, as the name is empty; setting the name then
    // calls refresh, which can start the cue.
    if (container->contains("Play"))
        setPlaying(readPropertyValue<bool>(container->get("Play")));
    if (container->contains("SoundCueName"))
        setSoundCueName(core::NameId(propertyToString(container->get("SoundCueName"))));
    if (container->contains("FadeOutTime"))
        setFadeOutTime(readPropertyValue<s32>(container->get("FadeOutTime")));
}

void registerSoundNodeType(CNodeFactory* factory)
{
    if (!factory)
        return;
    // Nodes are made without parent or scene manager, so they stay silent until they have a scene
    // manager.
    factory->registerNodeType(u"SoundNode", [](const content::SContentRef& ref) -> CBaseNode* {
        return new CSoundNode(ref, nullptr, nullptr);
    });
}
} // namespace ketra::scene
