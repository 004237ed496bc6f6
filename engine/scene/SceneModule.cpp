// The scene folder's content processors join the content manager's list.

#include "engine/content/ContentProcessorsManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneProcessors.h"

namespace ketra::scene
{
namespace
{
content::IContentProcessor* makeAtlasCollectionProcessor(const content::SContentProcessorServices& services)
{
    return new content::CAtlasTextureCollectionProcessor(services.fileSystem);
}

content::IContentProcessor* makeSceneNodeProcessor(const content::SContentProcessorServices& services)
{
    // Without a factory of its own the manager's scenes use the registry's.
    CNodeFactory* factory = services.nodeFactory ? services.nodeFactory : getEngineRegistry()->getNodeFactory();
    return new content::CSceneNodeProcessor(services.fileSystem, factory);
}

content::IContentProcessor* makeFontProcessor(const content::SContentProcessorServices& services)
{
    return new content::CFontProcessor(services.fileSystem);
}

const bool g_added = [] {
    content::addContentProcessorMaker(30, &makeAtlasCollectionProcessor);
    content::addContentProcessorMaker(50, &makeSceneNodeProcessor);
    content::addContentProcessorMaker(60, &makeFontProcessor);
    return true;
}();
} // namespace
} // namespace ketra::scene
