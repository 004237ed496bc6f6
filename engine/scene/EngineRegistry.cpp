#include "engine/scene/EngineRegistry.h"

#include "engine/audio/SoundCodecManager.h"
#include "engine/content/ContentServices.h"
#include "engine/content/Dictionary.h"
#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/RandomGenerator.h"
#include "engine/particles/EmitterFactory.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/ImageCodecManager.h"

namespace ketra
{
namespace
{
CEngineRegistry* s_instance = nullptr;
u32 s_constructions = 0;
} // namespace

// ---- named objects ---------------------------------------------------------

CNamedObjectMap::~CNamedObjectMap()
{
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it)
        it->getValue()->drop();
    m_objects.clear();
}

bool CNamedObjectMap::registerObject(const core::stringc& name, IReferenceCounted* object)
{
    if (!object || m_objects.contains(name))
        return false;
    object->grab();
    m_objects.insert(name, object);
    return true;
}

IReferenceCounted* CNamedObjectMap::findObject(const core::stringc& name) const
{
    auto it = m_objects.find(name);
    return it != m_objects.end() ? it->getValue() : nullptr;
}

// ---- registry --------------------------------------------------------------

CEngineRegistry::CEngineRegistry()
{
    ++s_constructions;
    // The creation order is fixed: later members may use earlier ones.
    m_propertyDataFactory = new CPropertyDataFactory();
    // The content values complete the factory's fifteen types.
    content::registerContentPropertyTypes(m_propertyDataFactory);
    m_soundCodecManager = new audio::CSoundCodecManager();
    m_dictionary = new CDictionary();
    m_namedObjects = new CNamedObjectMap();
    m_imageCodecManager = new video::CImageCodecManager();
    m_nodeFactory = new scene::CNodeFactory();
    m_emitterFactory = new scene::CEmitterFactory();
    m_randomGenerator = new core::CRandomGenerator();
}

void CEngineRegistry::installSharedServices()
{
    // Property documents, image and particle loaders read through these.
    // Only the registry that getEngineRegistry answers installs them: a
    // registry built beside it must not take them over.
    CPropertyDataFactory::setShared(m_propertyDataFactory);
    content::setImageCodecManager(m_imageCodecManager);
    content::setEmitterFactory(m_emitterFactory);
}

CEngineRegistry::~CEngineRegistry()
{
    if (s_instance == this)
        s_instance = nullptr;
    dropAndClear(m_propertyDataFactory);
    dropAndClear(m_soundCodecManager);
    dropAndClear(m_dictionary);
    dropAndClear(m_namedObjects);
    dropAndClear(m_imageCodecManager);
    dropAndClear(m_nodeFactory);
    dropAndClear(m_emitterFactory);
    dropAndClear(m_randomGenerator);
}

void CEngineRegistry::setInstance(CEngineRegistry* registry)
{
    s_instance = registry;
    if (registry)
        registry->installSharedServices();
}

u32 CEngineRegistry::getConstructionCount()
{
    return s_constructions;
}

CEngineRegistry* getEngineRegistry()
{
    if (!s_instance)
    {
        static CEngineRegistry registry;
        s_instance = &registry;
        registry.installSharedServices();
    }
    return s_instance;
}
} // namespace ketra
