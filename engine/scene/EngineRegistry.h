#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"

namespace ketra
{
class CPropertyDataFactory;
class CDictionary;

namespace core
{
class CRandomGenerator;
}
namespace video
{
class CImageCodecManager;
}
namespace scene
{
class CNodeFactory;
class CEmitterFactory;
} // namespace scene
namespace audio
{
class CSoundCodecManager;
}
class CEngineRegistry;
CEngineRegistry* getEngineRegistry();

// One step of building a registry: makes one or more members.  A module
// above this folder adds the steps for its members when the program starts.
using EngineRegistryStep = void (*)(CEngineRegistry& registry);
// Every registry built later runs the steps, among its own, by ascending
// order (the same step twice counts once); the install step of a module runs
// when its registry becomes the one getEngineRegistry answers.  The
// engine's order: property data factory 10, content property types 20,
// sound codec manager 30, dictionary 40, named objects 50, image codec
// manager 60, node factory 70, emitter factory 80, random generator 90.
void addEngineRegistryStep(s32 order, EngineRegistryStep make, EngineRegistryStep install = nullptr);

// Shared objects stored by name; each entry holds one reference.  Takes no
// part in event routing (its category mask is 0).
class CNamedObjectMap : public IEventHandler
{
public:
    CNamedObjectMap() = default;
    ~CNamedObjectMap() override;

    // Null objects are ignored; a name already present keeps its first
    // object (false then).
    bool registerObject(const core::stringc& name, IReferenceCounted* object);
    // No reference is added; null for an unknown name.
    IReferenceCounted* findObject(const core::stringc& name) const;
    u32 getObjectCount() const { return m_objects.size(); }

private:
    core::map<core::stringc, core::ref_ptr<IReferenceCounted>> m_objects;
};

// The process-wide holder of the engine's factories and shared tables that
// do not depend on the device.  Built on the first getEngineRegistry call
// and destroyed with the other statics at exit.  Accessors add no
// reference.  The registry that getEngineRegistry answers also serves the
// shared property data factory, image codec manager and emitter factory.
class CEngineRegistry
{
public:
    CEngineRegistry();
    ~CEngineRegistry();

    CEngineRegistry(const CEngineRegistry&) = delete;
    CEngineRegistry& operator=(const CEngineRegistry&) = delete;

    CPropertyDataFactory* getPropertyDataFactory() const { return m_propertyDataFactory; }
    CDictionary* getDictionary() const { return m_dictionary; }
    CNamedObjectMap* getNamedObjectMap() const { return m_namedObjects; }
    video::CImageCodecManager* getImageCodecManager() const { return m_imageCodecManager; }
    scene::CNodeFactory* getNodeFactory() const { return m_nodeFactory; }
    scene::CEmitterFactory* getEmitterFactory() const { return m_emitterFactory; }
    core::CRandomGenerator* getRandomGenerator() const { return m_randomGenerator; }
    audio::CSoundCodecManager* getSoundCodecManager() const { return m_soundCodecManager; }

    // Replaces the registry that getEngineRegistry answers (null: the
    // built-in one again on the next call) and installs its shared services.
    static void setInstance(CEngineRegistry* registry);
    // How many registries were ever constructed in this process.
    static u32 getConstructionCount();

    // For the modules' steps: the registry holds the object's creation
    // reference (given as `owned`) and drops it with its own members, in
    // the order they were made.
    void setSoundCodecManager(audio::CSoundCodecManager* manager, IReferenceCounted* owned);
    void setEmitterFactory(scene::CEmitterFactory* factory, IReferenceCounted* owned);

private:
    friend CEngineRegistry* getEngineRegistry();
    void installSharedServices();
    // Keeps the creation reference of a member until the registry goes.
    void own(IReferenceCounted* object);

    CPropertyDataFactory* m_propertyDataFactory = nullptr;
    CDictionary* m_dictionary = nullptr;
    CNamedObjectMap* m_namedObjects = nullptr;
    video::CImageCodecManager* m_imageCodecManager = nullptr;
    scene::CNodeFactory* m_nodeFactory = nullptr;
    scene::CEmitterFactory* m_emitterFactory = nullptr;
    core::CRandomGenerator* m_randomGenerator = nullptr;
    audio::CSoundCodecManager* m_soundCodecManager = nullptr;
    // Every member's creation reference, in the order the members were made.
    core::array<core::ref_ptr<IReferenceCounted>> m_owned;
};

// The registry, built on first use.
CEngineRegistry* getEngineRegistry();
} // namespace ketra
