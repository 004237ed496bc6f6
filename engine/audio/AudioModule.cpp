// The audio module's node class, codec manager and content processors join
// the engine's lists.

#include "engine/audio/SoundCodecManager.h"
#include "engine/audio/SoundNode.h"
#include "engine/audio/SoundProcessors.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"

namespace ketra::audio
{
namespace
{
void makeSoundCodecManager(CEngineRegistry& registry)
{
    CSoundCodecManager* manager = new CSoundCodecManager();
    // The one manager object fills both parameters, and this function neither keeps nor releases
    // it afterwards.
    registry.setSoundCodecManager(manager, manager);
}

content::IContentProcessor* makeSoundProcessor(const content::SContentProcessorServices& services)
{
    // Registration stores only this function's address; the audio device is taken from the
    // services each time the maker is called.
    return new content::CSoundProcessor(services.audioDevice);
}

content::IContentProcessor* makeSoundPackProcessor(const content::SContentProcessorServices& services)
{
    return new content::CSoundPackProcessor(services.fileSystem);
}

// Initialising this constant runs the lambda during static initialisation, so the registrations
// need no explicit call; the returned true merely gives the constant a value.
const bool g_added = [] {
    scene::addNodeTypeRegistrar(90, &scene::registerSoundNodeType);
    addEngineRegistryStep(30, &makeSoundCodecManager);
    content::addContentProcessorMaker(90, &makeSoundProcessor);
    content::addContentProcessorMaker(100, &makeSoundPackProcessor);
    return true;
}();
} // namespace
} // namespace ketra::audio
