#include "engine/scene/NodeFactory.h"

#include "engine/audio/SoundNode.h"
#include "engine/gui/GuiNodeTypes.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/KeyFrameAction.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SetPropsAction.h"
#include "engine/scene/SetStatesAction.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/scene/TextNode.h"

namespace ketra::scene
{
namespace
{
template <class T>
CBaseNode* createNodeOf(const content::SContentRef& ref)
{
    return new T(ref, nullptr, nullptr);
}
} // namespace

void registerBaseNodeType(CNodeFactory* factory)
{
    if (factory)
        factory->registerNodeType(u"BaseNode", &createNodeOf<CBaseNode>);
}

void registerTemplateCollectionNodeType(CNodeFactory* factory)
{
    if (factory)
        factory->registerNodeType(u"TemplateCollectionNode", &createNodeOf<CTemplateCollectionNode>);
}

void registerSceneNodeType(CNodeFactory* factory)
{
    if (factory)
        factory->registerNodeType(u"SceneNode", &createNodeOf<CSceneNode>);
}

CNodeFactory::CNodeFactory()
{
    // Engine classes in their fixed order; game classes come later and
    // cannot take these names.
    registerNodeType(u"BaseNode", &createNodeOf<CBaseNode>);
    registerNodeType(u"TemplateCollectionNode", &createNodeOf<CTemplateCollectionNode>);
    registerSpriteNodeType(this);
    registerTextNodeType(this);
    registerControlNodeType(this);
    // The GUI control classes (nine-grid sprite, buttons, check box ...).
    registerGuiNodeTypes(this);
    registerNodeType(u"SceneNode", &createNodeOf<CSceneNode>);
    registerParticleSystemNodeType(this);
    registerSoundNodeType(this);

    registerKeyFrameActionType(this);
    registerSetPropsActionType(this);
    registerSetStatesActionType(this);
}

CNodeFactory::~CNodeFactory() = default;

void CNodeFactory::registerNodeType(const core::stringw& className, NodeCreator creator)
{
    if (creator)
        m_nodeCreators.insert(className, creator);
}

void CNodeFactory::registerActionType(const core::stringw& name, ActionCreator creator)
{
    if (creator)
        m_actionCreators.insert(name, creator);
}

CBaseNode* CNodeFactory::createNode(const core::stringw& className, const content::SContentRef& ref) const
{
    auto it = m_nodeCreators.find(className);
    return it != m_nodeCreators.end() ? it->getValue()(ref) : nullptr;
}

CBaseAction* CNodeFactory::createAction(const core::stringw& name, const content::SContentRef&) const
{
    auto it = m_actionCreators.find(name);
    return it != m_actionCreators.end() ? it->getValue()() : nullptr;
}

core::array<core::stringw> CNodeFactory::getNodeTypeNames() const
{
    core::array<core::stringw> names;
    for (auto it = m_nodeCreators.begin(); it != m_nodeCreators.end(); ++it)
        names.push_back(it->getKey());
    return names;
}
} // namespace ketra::scene
