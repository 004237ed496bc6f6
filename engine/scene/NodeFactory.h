#pragma once

#include "engine/core/Array.h"
#include "engine/core/ContentRef.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"

namespace ketra::scene
{
class CBaseNode;
class CBaseAction;

// Creates nodes and animation actions by the class names that scene files
// give them.  Names compare as whole 16-bit texts, letter case included.
// The first creator registered under a name stays; the engine registers its
// classes in the constructor, before any game class.
class CNodeFactory : public IEventHandler
{
public:
    // A new node of one class (content reference given, no parent, no scene
    // manager) with one reference owned by the caller.
    using NodeCreator = CBaseNode* (*)(const content::SContentRef& ref);
    // A new action with one reference owned by the caller.
    using ActionCreator = CBaseAction* (*)();

    CNodeFactory();
    ~CNodeFactory() override;

    void registerNodeType(const core::stringw& className, NodeCreator creator);
    void registerActionType(const core::stringw& name, ActionCreator creator);

    // Null, without a message, for a name nobody registered.
    CBaseNode* createNode(const core::stringw& className, const content::SContentRef& ref) const;
    // The reference is not passed on: actions take their node from their
    // state.
    CBaseAction* createAction(const core::stringw& name, const content::SContentRef& ref) const;

    bool isNodeTypeRegistered(const core::stringw& className) const { return m_nodeCreators.contains(className); }
    bool isActionTypeRegistered(const core::stringw& name) const { return m_actionCreators.contains(name); }

    // Every registered node class name, in map (text) order.
    core::array<core::stringw> getNodeTypeNames() const;

private:
    core::map<core::stringw, NodeCreator> m_nodeCreators;
    core::map<core::stringw, ActionCreator> m_actionCreators;
};

// Registers some classes with a factory.
using NodeTypeRegistrar = void (*)(CNodeFactory* factory);

// The modules above this folder (GUI, particles, audio) add their
// registrars when the program starts; every factory built later runs them,
// among its own, by ascending order (the same registrar twice counts once).
// The engine's order: base node 10, template collection 20, sprite 30,
// text 40, control 50, GUI controls 60, scene node 70, particle system 80,
// sound 90, actions 100.
void addNodeTypeRegistrar(s32 order, NodeTypeRegistrar registrar);

// One registration each, as the constructor makes them.
void registerBaseNodeType(CNodeFactory* factory);
void registerTemplateCollectionNodeType(CNodeFactory* factory);
void registerSceneNodeType(CNodeFactory* factory);
} // namespace ketra::scene
