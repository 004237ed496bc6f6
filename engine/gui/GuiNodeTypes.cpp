/*
 * Links the names under which GUI nodes are created to functions that build them.
 * registerGuiNodeTypes gives a node factory one name and one createNode instance for each control
 * class. The factory keeps the function pointers and no node is built during registration.
 */
#include "engine/gui/GuiNodeTypes.h"

#include "engine/gui/ButtonNode.h"
#include "engine/gui/CheckBoxNode.h"
#include "engine/gui/EditNode.h"
#include "engine/gui/ListNode.h"
#include "engine/gui/NineGridSpriteNode.h"
#include "engine/gui/ProgressBarNode.h"
#include "engine/gui/SliderNode.h"
#include "engine/gui/SpawnerNode.h"
#include "engine/gui/TabSceneNode.h"
#include "engine/scene/NodeFactory.h"

namespace ketra::scene
{
namespace
{
// Each instance is a plain function with the same signature, so its address fits registerNodeType.
// T needs a constructor taking reference, parent and scene manager.
template <class T>
CBaseNode* createNode(const content::SContentRef& ref)
{
    // The node starts without a parent and without a scene manager.
    return new T(ref, nullptr, nullptr);
}
} // namespace

void registerGuiNodeTypes(CNodeFactory* factory)
{
    if (!factory)
        return;
    factory->registerNodeType(u"NineGridSpriteNode", &createNode<CNineGridSpriteNode>);
    factory->registerNodeType(u"ButtonNode", &createNode<CButtonNode>);
    factory->registerNodeType(u"BackButtonNode", &createNode<CBackButtonNode>);
    factory->registerNodeType(u"CheckBoxNode", &createNode<CCheckBoxNode>);
    factory->registerNodeType(u"ProgressBarNode", &createNode<CProgressBarNode>);
    factory->registerNodeType(u"SliderNode", &createNode<CSliderNode>);
    factory->registerNodeType(u"ListNode", &createNode<CListNode>);
    factory->registerNodeType(u"EditNode", &createNode<CEditNode>);
    factory->registerNodeType(u"TabSceneNode", &createNode<CTabSceneNode>);
    factory->registerNodeType(u"SpawnerNode", &createNode<CSpawnerNode>);
}
} // namespace ketra::scene
