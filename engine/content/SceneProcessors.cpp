#include "engine/content/SceneProcessors.h"

#include "engine/core/Logger.h"
#include "engine/io/ReadFile.h"

namespace ketra::content
{
namespace
{
// Node trees, fonts and atlas collections are read by their own classes;
// until those exist a request is answered with null and one warning.
IContentObject* refuseUnavailable(const c16* what, io::IReadFile* file)
{
    core::stringw text(what);
    text += u" can't be loaded, no reader is available: ";
    if (file)
        text += file->getFileName();
    logLine(text, LOG_WARNING);
    return nullptr;
}
} // namespace

IContentObject* CSceneNodeProcessor::load(CContentManager*, io::IReadFile* file, const SContentRef&)
{
    return refuseUnavailable(u"Scene", file);
}

bool CSceneNodeProcessor::save(CContentManager*, IContentObject*, io::IWriteFile*, void*)
{
    return false;
}

IContentObject* CFontProcessor::load(CContentManager*, io::IReadFile* file, const SContentRef&)
{
    return refuseUnavailable(u"Font", file);
}

IContentObject* CAtlasTextureCollectionProcessor::load(CContentManager*, io::IReadFile* file, const SContentRef&)
{
    return refuseUnavailable(u"Atlas texture collection", file);
}

bool CAtlasTextureCollectionProcessor::save(CContentManager*, IContentObject*, io::IWriteFile*, void*)
{
    return false;
}
} // namespace ketra::content
