// The particle module's node class, emitter factory and content processors
// join the engine's lists.

#include "engine/content/ContentProcessorsManager.h"
#include "engine/particles/EmitterFactory.h"
#include "engine/particles/ParticleProcessors.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"

namespace ketra::scene
{
namespace
{
void makeEmitterFactory(CEngineRegistry& registry)
{
    CEmitterFactory* factory = new CEmitterFactory();
    registry.setEmitterFactory(factory, factory);
}

// Particle files loaded through the content processors use this registry's
// factory.
void installEmitterFactory(CEngineRegistry& registry)
{
    setEmitterFactory(registry.getEmitterFactory());
}

content::IContentProcessor* makeCollectionProcessor(const content::SContentProcessorServices& services)
{
    return new content::CParticleCollectionProcessor(services.fileSystem);
}

content::IContentProcessor* makeEmitterProcessor(const content::SContentProcessorServices& services)
{
    return new content::CParticleEmitterProcessor(services.fileSystem);
}

const bool g_added = [] {
    addNodeTypeRegistrar(80, &registerParticleSystemNodeType);
    addEngineRegistryStep(80, &makeEmitterFactory, &installEmitterFactory);
    content::addContentProcessorMaker(70, &makeCollectionProcessor);
    content::addContentProcessorMaker(80, &makeEmitterProcessor);
    return true;
}();
} // namespace
} // namespace ketra::scene
