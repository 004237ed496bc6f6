/*
 * Keeps a process-wide set of factories and shared tables and hands it out through
 * getEngineRegistry. Modules first add build steps to a sorted list; the constructor merges these
 * with its own by ascending order, so a step can use what earlier ones made. References to the
 * made objects are held in m_owned, while the typed pointers only give access. Building a registry
 * does not publish it: getEngineRegistry or setInstance does that, then runs installSharedServices
 * to point the shared services at its members.
 */
#include "engine/scene/EngineRegistry.h"

#include <algorithm>
#include <vector>

#include "engine/content/ContentServices.h"
#include "engine/content/Dictionary.h"
#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/RandomGenerator.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/ImageCodecManager.h"

namespace ketra
{
namespace
{
// Not owned: it points to the static in getEngineRegistry or to a registry that the caller of
// setInstance must keep alive.
CEngineRegistry* s_instance = nullptr;
u32 s_constructions = 0;

struct SRegistryStep
{
    s32 order;
    EngineRegistryStep make;
    EngineRegistryStep install;
};

std::vector<SRegistryStep>& registrySteps()
{
    // Made on first use, so a step added while another source file's statics are being set up
    // finds the list already constructed.
    static std::vector<SRegistryStep> steps;
    return steps;
}
} // namespace

void addEngineRegistryStep(s32 order, EngineRegistryStep make, EngineRegistryStep install)
{
    if (!make)
        return;
    std::vector<SRegistryStep>& steps = registrySteps();
    // Only make is compared: adding it again with another order or install changes nothing.
    for (const SRegistryStep& step : steps)
        if (step.make == make)
            return;
    // Stable: steps of the same order keep the order they were added in.
    auto at = std::upper_bound(steps.begin(), steps.end(), order,
                               [](s32 value, const SRegistryStep& step) { return value < step.order; });
    steps.insert(at, SRegistryStep{order, make, install});
}

// ---- named objects ---------------------------------------------------------

CNamedObjectMap::~CNamedObjectMap()
{
    // Released in the order of their names.
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it)
        it->getValue() = nullptr;
    m_objects.clear();
}

bool CNamedObjectMap::registerObject(const core::stringc& name, IReferenceCounted* object)
{
    if (!object || m_objects.contains(name))
        return false;
    m_objects.insert(name, core::share(object));
    return true;
}

IReferenceCounted* CNamedObjectMap::findObject(const core::stringc& name) const
{
    auto it = m_objects.find(name);
    return it != m_objects.end() ? it->getValue().get() : nullptr;
}

// ---- registry --------------------------------------------------------------

CEngineRegistry::CEngineRegistry()
{
    ++s_constructions;
    // The creation order is fixed: later members may use earlier ones.  The
    // own members are made at their places among the modules' steps.
    struct SOwnStep
    {
        s32 order;
        void (*make)(CEngineRegistry& registry);
    };
    // These must stay sorted by ascending order, as the merge below walks them once.
    static constexpr SOwnStep ownSteps[] = {
        {10, [](CEngineRegistry& r) { r.own(r.m_propertyDataFactory = new CPropertyDataFactory()); }},
        // The content values complete the factory's fifteen types.
        {20, [](CEngineRegistry& r) { content::registerContentPropertyTypes(r.m_propertyDataFactory); }},
        {40, [](CEngineRegistry& r) { r.own(r.m_dictionary = new CDictionary()); }},
        {50, [](CEngineRegistry& r) { r.own(r.m_namedObjects = new CNamedObjectMap()); }},
        {60, [](CEngineRegistry& r) { r.own(r.m_imageCodecManager = new video::CImageCodecManager()); }},
        {70, [](CEngineRegistry& r) { r.own(r.m_nodeFactory = new scene::CNodeFactory()); }},
        {90, [](CEngineRegistry& r) { r.own(r.m_randomGenerator = new core::CRandomGenerator()); }},
    };
    const std::vector<SRegistryStep>& moduleSteps = registrySteps();
    auto next = moduleSteps.begin();
    for (const SOwnStep& step : ownSteps)
    {
        // The strict comparison puts an own step before a module step of equal order: a module
        // step of 30 runs before own step 40, while one of 40 runs after it.
        for (; next != moduleSteps.end() && next->order < step.order; ++next)
            next->make(*this);
        step.make(*this);
    }
    for (; next != moduleSteps.end(); ++next)
        next->make(*this);
}

void CEngineRegistry::own(IReferenceCounted* object)
{
    if (object)
        m_owned.push_back(core::adopt(object));
}

void CEngineRegistry::setSoundCodecManager(audio::CSoundCodecManager* manager, IReferenceCounted* owned)
{
    // A second call replaces the pointer, but the former object's reference stays in m_owned until
    // the registry goes.
    m_soundCodecManager = manager;
    own(owned);
}

void CEngineRegistry::setEmitterFactory(scene::CEmitterFactory* factory, IReferenceCounted* owned)
{
    m_emitterFactory = factory;
    own(owned);
}

void CEngineRegistry::installSharedServices()
{
    // Property documents, image and particle loaders read through these.
    // Only the registry that getEngineRegistry answers installs them: a
    // registry built beside it must not take them over.
    CPropertyDataFactory::setShared(m_propertyDataFactory);
    content::setImageCodecManager(m_imageCodecManager);
    for (const SRegistryStep& step : registrySteps())
        if (step.install)
            step.install(*this);
}

CEngineRegistry::~CEngineRegistry()
{
    // A registry built beside the answered one leaves that one in place when it goes.
    if (s_instance == this)
        s_instance = nullptr;
    // The members go in the order they were made.
    m_owned.clear();
    m_propertyDataFactory = nullptr;
    m_soundCodecManager = nullptr;
    m_dictionary = nullptr;
    m_namedObjects = nullptr;
    m_imageCodecManager = nullptr;
    m_nodeFactory = nullptr;
    m_emitterFactory = nullptr;
    m_randomGenerator = nullptr;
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
        // Built once, even when setInstance(nullptr) leads here again. A make step must not call
        // getEngineRegistry during this construction: s_instance is still null, and entering the
        // static's initialisation again is undefined.
        static CEngineRegistry registry;
        // Set before installing, so an install step that calls getEngineRegistry gets this
        // registry.
        s_instance = &registry;
        registry.installSharedServices();
    }
    return s_instance;
}
} // namespace ketra
