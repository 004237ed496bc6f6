/*
 * Turns class names into new nodes and actions through two maps of creator functions. Registrars
 * stand on one process-wide list, kept in ascending order, and the factory's constructor runs that
 * list once to fill its maps. Lookups then go to the maps alone, so a registrar added after a
 * factory was built does not reach that factory.
 */
#include "engine/scene/NodeFactory.h"

#include <algorithm>
#include <vector>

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
// One instance per class, so that its plain address fits the NodeCreator type. The new object's
// first reference passes to the caller.
template <class T>
CBaseNode* createNodeOf(const content::SContentRef& ref)
{
    return new T(ref, nullptr, nullptr);
}

struct SRegistrarEntry
{
    s32 order;
    NodeTypeRegistrar registrar;
};

// A local static, so the list is built at the first call: registrars are added while the program's
// globals are being initialized, in an order across source files that C++ leaves open.
std::vector<SRegistrarEntry>& registrars()
{
    static std::vector<SRegistrarEntry> list;
    return list;
}

void registerActionTypes(CNodeFactory* factory)
{
    registerKeyFrameActionType(factory);
    registerSetPropsActionType(factory);
    registerSetStatesActionType(factory);
}

// The classes of this folder; the modules above add theirs in between.
const bool g_sceneClassesAdded = [] {
    addNodeTypeRegistrar(10, &registerBaseNodeType);
    addNodeTypeRegistrar(20, &registerTemplateCollectionNodeType);
    addNodeTypeRegistrar(30, &registerSpriteNodeType);
    addNodeTypeRegistrar(40, &registerTextNodeType);
    addNodeTypeRegistrar(50, &registerControlNodeType);
    addNodeTypeRegistrar(70, &registerSceneNodeType);
    addNodeTypeRegistrar(100, &registerActionTypes);
    return true;
}();
} // namespace

// With orders 10, 20 and 70 on the list, a new 60 goes before 70, the first entry with a greater
// order; another 20 goes after the old 20. A null registrar, or one already listed under whatever
// order, changes nothing.
void addNodeTypeRegistrar(s32 order, NodeTypeRegistrar registrar)
{
    if (!registrar)
        return;
    std::vector<SRegistrarEntry>& list = registrars();
    for (const SRegistrarEntry& entry : list)
        if (entry.registrar == registrar)
            return;
    // Stable: registrars of the same order keep the order they were added in.
    auto at = std::upper_bound(list.begin(), list.end(), order,
                               [](s32 value, const SRegistrarEntry& entry) { return value < entry.order; });
    list.insert(at, SRegistrarEntry{order, registrar});
}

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
    for (const SRegistrarEntry& entry : registrars())
        entry.registrar(this);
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

// The creator's result goes out as it is, with the one reference that the caller must adopt or
// release.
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
